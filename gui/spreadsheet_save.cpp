#include "spreadsheet_save.h"

#include <QFile>

#include "messages.h"
#include "sheet_layouts.h"

namespace orv::report {

void WriteSpreadsheet(const ReportTable& table, SheetOutput& output, QWidget* parent) {
    if (!WriteSpreadsheetOutput(table, output)) {
        showMessage(parent, QStringLiteral("Файл не создан"), QStringLiteral("Ошибка"));
    }
}

void WriteSpreadsheet(const ReportTable& table, const QString& fileName, QWidget* parent) {
    SheetFile file(QFile::encodeName(fileName).toStdString());
    WriteSpreadsheet(table, file, parent);
}

void SaveTableAsSpreadsheet(QWidget* parent, const ReportTable& table,
                            std::string_view reportName) {
    const SaveFileRequest SaveDG{QStringLiteral("Сохранить как"), QStringLiteral("xls (*.xls)"),
                                 QStringLiteral("xls")};
    const QString fileName = askSaveFileName(parent, SaveDG);
    if (fileName.isEmpty()) {
        return;
    }
    FillSheetLayout(reportName);
    WriteSpreadsheet(table, fileName, parent);
}

}  // namespace orv::report
