#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "report_table.h"

// The fixed texts a report declares (its title line and its columns) are written in UTF-8 in the
// source and held as the Windows-1251 bytes that the table and the notes carry.
namespace orv::report {

// A UTF-8 source text as Windows-1251; a text that Windows-1251 cannot hold is a programming
// error and throws std::logic_error.
std::string Cp1251Text(std::string_view utf8);

// A report's title line: the text between double-quote characters.
std::string QuotedTitleLine(std::string_view utf8);

struct Utf8Column {
    const char* caption;  // UTF-8
    int width;
};

// Columns 1 onwards of a report (the frame adds "N"), captions converted to Windows-1251.
std::vector<ReportColumn> ReportColumnsFromUtf8(std::initializer_list<Utf8Column> columns);

}  // namespace orv::report
