#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "report_table.h"

// The report table as an Office Open XML workbook (".xlsx"), written by libxlsxwriter. Its first
// sheet, named after the report, holds a bold header row of the captions, frozen and under an
// autofilter, then one row per table row with each cell typed by the report's spreadsheet layout:
// whole numbers as numbers, dates and times as date cells shown "dd.mm.yyyy" and "hh:mm:ss",
// everything else (and whatever does not read as its kind) as text. Columns 1 onwards are
// exported; column 0 "N" and the row captions are not. The notes above the table go on a second
// sheet "Примечания", a line a row.
namespace orv::report {

// The sheet's name for a report name ("sEVENT" gives "События"), UTF-8: "Отчёт" for any other.
std::string_view XlsxSheetName(std::string_view reportName);

// Table and notes hold Windows-1251 texts. Rows go out as they are written, whatever the table's
// length (libxlsxwriter's constant-memory mode, its scratch files in the file's folder). The
// workbook is written under a temporary name in the file's folder and takes the file's name only
// when it is whole, so an earlier file stays as it was on any failure. A table without rows
// writes nothing and succeeds. False when the file cannot be created or any write fails.
bool WriteXlsxWorkbook(const ReportTable& table, const std::vector<std::string>& notes,
                       std::string_view reportName, const std::filesystem::path& file);

}  // namespace orv::report
