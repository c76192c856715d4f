#include "print_commands.h"

#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "messages.h"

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
    if (fileName.isEmpty()) {
        return;
    }
    // Written beside the target and put in its place only when complete. Qt's commit() misses a
    // failure of the last buffered write, all of a file smaller than the buffer (a few pages on
    // a full disk): the buffer is written out and checked first.
    QSaveFile file(fileName);
    const bool written = file.open(QIODevice::WriteOnly) && write(file) && file.flush();
    if (!written || !file.commit()) {
        file.cancelWriting();
        showMessage(parent, QStringLiteral("Файл не создан"), QStringLiteral("Ошибка"));
    }
}

}  // namespace orv
