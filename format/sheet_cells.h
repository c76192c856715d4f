#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

// How the spreadsheet writers read a table's texts as the values of typed cells. Both the ".xls"
// and the ".xlsx" read them the same way, so that a cell is a date or a time in both or in none.
namespace orv::report {

// What a cell of either file can hold (XML 1.0 content): of the controls only tab, line feed and
// carriage return, and of the upper half only the bytes Windows-1251 assigns a character to. The
// writers drop the other bytes.
bool SheetCarriesByte(unsigned char byte);

// YYYY-MM-DD naming a day of the calendar (what the database returns for a DATE) that a
// spreadsheet can hold: its days start at 1900-01-01, and a date before that makes Excel refuse
// the whole file. The database takes years from 0000 on. Nothing for any other text.
std::optional<std::chrono::year_month_day> ReadSheetDate(std::string_view text);

struct SheetTimeOfDay {
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
};

// Hour, minute and an optional second, separated by "-", ":", "." or blanks, as in 08:05:03 or
// 8:5; nothing when the text does not begin with an hour and a minute of a day.
std::optional<SheetTimeOfDay> ReadSheetTimeOfDay(std::string_view text);

// A text that is a whole number and nothing else, blanks around it allowed, that a spreadsheet's
// number (a double) holds exactly; nothing for "", "12abc", "1.5" or a number past 2^53.
std::optional<std::int64_t> ReadSheetWholeNumber(std::string_view text);

}  // namespace orv::report
