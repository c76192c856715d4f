#pragma once

#include <QString>

#include <string_view>

#include "report_table.h"
#include "xml_spreadsheet.h"

class QWidget;

namespace orv::report {

// Writes the table as the spreadsheet (see WriteSpreadsheetOutput); when that fails, the user is
// told "Файл не создан" ("Ошибка") once.
void WriteSpreadsheet(const ReportTable& table, SheetOutput& output, QWidget* parent = nullptr);
void WriteSpreadsheet(const ReportTable& table, const QString& fileName, QWidget* parent = nullptr);

// "Сохранить .xls": asks for the file name, then writes the table in the spreadsheet layout of
// the report called `reportName`. Nothing happens when the user cancels.
void SaveTableAsSpreadsheet(QWidget* parent, const ReportTable& table, std::string_view reportName);

}  // namespace orv::report
