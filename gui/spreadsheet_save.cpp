/*
 * Holds the spreadsheet save commands for a report table. Each asks for a file name with a fixed
 * suffix and hands the table to the spreadsheet or workbook writer. A false result becomes one
 * "Файл не создан" message. The file-name overload of WriteSpreadsheet opens a SheetFile on the
 * name encoded for the file system, then goes through the SheetOutput overload, so both overloads
 * report failure the same way.
 */
#include "spreadsheet_save.h"

#include <QFile>

#include "messages.h"
#include "sheet_layouts.h"
#include "xlsx_workbook.h"

namespace orv::report {
namespace {

void tellFileNotCreated(QWidget* parent) {
    showMessage(parent, QStringLiteral("Файл не создан"), QStringLiteral("Ошибка"));
}

// "xls (*.xls)" and the like; an empty name when the user cancels.
QString askFileNameWithSuffix(QWidget* parent, const QString& suffix) {
    // The suffix fills the filter twice, so "xls" gives "xls (*.xls)", and it is also passed as
    // the request's third field.
    const SaveFileRequest SaveDG{QStringLiteral("Сохранить как"),
                                 QStringLiteral("%1 (*.%1)").arg(suffix), suffix};
    return askSaveFileName(parent, SaveDG);
}

}  // namespace

void WriteSpreadsheet(const ReportTable& table, SheetOutput& output, QWidget* parent,
                      std::chrono::system_clock::time_point created) {
    if (!WriteSpreadsheetOutput(table, output, created)) {
        tellFileNotCreated(parent);
    }
}

void WriteSpreadsheet(const ReportTable& table, const QString& fileName, QWidget* parent,
                      std::chrono::system_clock::time_point created) {
    SheetFile file(QFile::encodeName(fileName).toStdString());
    WriteSpreadsheet(table, file, parent, created);
}

void SaveTableAsSpreadsheet(QWidget* parent, const ReportTable& table, std::string_view reportName,
                            std::chrono::system_clock::time_point created) {
    const QString fileName = askFileNameWithSuffix(parent, QStringLiteral("xls"));
    if (fileName.isEmpty()) {
        return;
    }
    // The layout is filled only after a name was chosen, so a cancel leaves it as it was.
    FillSheetLayout(reportName);
    WriteSpreadsheet(table, fileName, parent, created);
}

void SaveTableAsXlsx(QWidget* parent, const ReportTable& table,
                     const std::vector<std::string>& notes, std::string_view reportName) {
    const QString fileName = askFileNameWithSuffix(parent, QStringLiteral("xlsx"));
    if (fileName.isEmpty()) {
        return;
    }
    if (!WriteXlsxWorkbook(table, notes, reportName, QFile::encodeName(fileName).toStdString())) {
        tellFileNotCreated(parent);
    }
}

}  // namespace orv::report
