#pragma once

#include <string_view>

#include "report_table.h"

class QWidget;

namespace orv::report {

// "Сохранить .xls": asks for the file name, then writes the table in the spreadsheet layout of
// the report called `reportName`. Nothing happens when the user cancels.
void SaveTableAsSpreadsheet(QWidget* parent, const ReportTable& table, std::string_view reportName);

}  // namespace orv::report
