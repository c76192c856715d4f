#include "spreadsheet_save.h"

#include <QFile>

#include "messages.h"
#include "sheet_layouts.h"

namespace orv::report {

void WriteSpreadsheet(const ReportTable& table, SheetOutput& output, QWidget* parent,
                      std::chrono::system_clock::time_point created) {
    if (!WriteSpreadsheetOutput(table, output, created)) {
        showMessage(parent, QStringLiteral("Файл не создан"), QStringLiteral("Ошибка"));
    }
}

void WriteSpreadsheet(const ReportTable& table, const QString& fileName, QWidget* parent,
                      std::chrono::system_clock::time_point created) {
    SheetFile file(QFile::encodeName(fileName).toStdString());
    WriteSpreadsheet(table, file, parent, created);
}

void SaveTableAsSpreadsheet(QWidget* parent, const ReportTable& table, std::string_view reportName,
                            std::chrono::system_clock::time_point created) {
    const SaveFileRequest SaveDG{QStringLiteral("Сохранить как"), QStringLiteral("xls (*.xls)"),
                                 QStringLiteral("xls")};
    const QString fileName = askSaveFileName(parent, SaveDG);
    if (fileName.isEmpty()) {
        return;
    }
    FillSheetLayout(reportName);
    WriteSpreadsheet(table, fileName, parent, created);
}

}  // namespace orv::report
