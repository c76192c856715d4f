#pragma once

#include <QString>

#include <chrono>
#include <string_view>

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

}  // namespace orv::report
