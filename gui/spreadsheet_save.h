#pragma once

#include <QString>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "report_table.h"
#include "xml_spreadsheet.h"

class QWidget;

namespace orv::report {

// Writes the table as the spreadsheet (see WriteSpreadsheetOutput); when that fails, the user is
// told "Файл не создан" ("Ошибка") once.
// `created` is the workbook's creation time.
void WriteSpreadsheet(
    const ReportTable& table, SheetOutput& output, QWidget* parent = nullptr,
    std::chrono::system_clock::time_point created = std::chrono::system_clock::now());
void WriteSpreadsheet(
    const ReportTable& table, const QString& fileName, QWidget* parent = nullptr,
    std::chrono::system_clock::time_point created = std::chrono::system_clock::now());

// "Сохранить .xls": asks for the file name, then writes the table in the spreadsheet layout of
// the report called `reportName`. Nothing happens when the user cancels.
void SaveTableAsSpreadsheet(
    QWidget* parent, const ReportTable& table, std::string_view reportName,
    std::chrono::system_clock::time_point created = std::chrono::system_clock::now());

// "Сохранить .xlsx...": asks for the file name, then writes the table and the notes above it
// (Windows-1251 lines) as the workbook of the report called `reportName` (see WriteXlsxWorkbook);
// when that fails, the user is told as for the spreadsheet. Nothing happens when the user cancels.
void SaveTableAsXlsx(QWidget* parent, const ReportTable& table,
                     const std::vector<std::string>& notes, std::string_view reportName);

}  // namespace orv::report
