/*
 * Adds Print and Save PDF entries to a menu and carries out both. Each asks for a target through
 * the messages helpers, returns silently when the user cancels, and shows an error box when the
 * drawing or the file writing reports failure.
 */
#include "print_commands.h"

#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>

#include "messages.h"
#include "whole_file.h"

namespace orv {

void AddPrintActions(QMenu& menu, const std::function<void()>& print,
                     const std::function<void()>& pdf) {
    QAction* printItem = menu.addAction(QStringLiteral("Печать..."), print);
    printItem->setObjectName("Print1");
    printItem->setShortcut(QKeySequence::Print);
    menu.addAction(QStringLiteral("Сохранить PDF..."), pdf)->setObjectName("Pdf1");
}

void PrintWithDialog(QWidget* parent, const PageDrawing& draw) {
    QPrinter printer(QPrinter::HighResolution);
    if (!askPrinter(parent, printer)) {
        return;
    }
    if (!draw(printer)) {
        showMessage(parent, QStringLiteral("Не удалось напечатать"), QStringLiteral("Ошибка"));
    }
}

void SaveAsPdf(QWidget* parent, const PageDrawing& draw) {
    // Capturing draw by reference holds because the lambda runs before SaveAsPdf returns; the
    // writer paints into the device that WriteWholeFile passes in.
    SaveAsPdfFile(parent, [&draw](QIODevice& file) {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("orv"));
        return draw(writer);
    });
}

void SaveAsPdfFile(QWidget* parent, const PdfWriting& write) {
    const SaveFileRequest request{QStringLiteral("Сохранить PDF"), QStringLiteral("PDF (*.pdf)"),
                                  QStringLiteral("pdf")};
    const QString fileName = askSaveFileName(parent, request);
    // An empty name means the dialog was cancelled, so nothing is written and nothing is shown.
    if (fileName.isEmpty()) {
        return;
    }
    if (!WriteWholeFile(fileName, write)) {
        showMessage(parent, QStringLiteral("Файл не создан"), QStringLiteral("Ошибка"));
    }
}

}  // namespace orv
