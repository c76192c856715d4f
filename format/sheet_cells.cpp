/*
 * Checks text read from a sheet: which bytes it may carry, and whether a cell reads as a date, a
 * time of day or a whole number. Each reader returns nullopt rather than a partial value when the
 * text does not fit.
 */
#include "sheet_cells.h"

#include <algorithm>
#include <string>

#include "cp1251_codec.h"
#include "whole_number.h"

namespace orv::report {
namespace {

constexpr int kFirstSheetYear = 1900;
// Whole numbers within 2^53 are held exactly by a double.
constexpr std::int64_t kLargestExactNumber = std::int64_t{1} << 53;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool SheetCarriesByte(unsigned char byte) {
    // Of the control bytes, only tab, line feed and carriage return are carried; other bytes count
    // if Windows-1251 assigns them.
    if (byte < 0x20) {
        return byte == '\t' || byte == '\n' || byte == '\r';
    }
    return cp1251::isAssigned(byte);
}

std::optional<std::chrono::year_month_day> ReadSheetDate(std::string_view text) {
    constexpr std::string_view kForm = "0000-00-00";
    // Only the exact form of four digits, two and two, joined by hyphens, passes.
    if (text.size() != kForm.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        if (kForm[i] == '-' ? text[i] != '-' : !isDigit(text[i])) {
            return std::nullopt;
        }
    }
    auto field = [&](std::size_t from, std::size_t length) {
        return static_cast<int>(leadingWholeNumber(text.substr(from, length)));
    };
    const std::chrono::year_month_day day{std::chrono::year(field(0, 4)),
                                          std::chrono::month(static_cast<unsigned>(field(5, 2))),
                                          std::chrono::day(static_cast<unsigned>(field(8, 2)))};
    // ok() rejects a 30th of February or a month 13; years before 1900 fail too.
    if (!day.ok() || day.year() < std::chrono::year(kFirstSheetYear)) {
        return std::nullopt;
    }
    return day;
}

std::optional<SheetTimeOfDay> ReadSheetTimeOfDay(std::string_view text) {
    std::string spaced(text);
    // Hyphens, colons and dots become blanks, so any of them can separate the parts.
    std::replace_if(
        spaced.begin(), spaced.end(), [](char c) { return c == '-' || c == ':' || c == '.'; }, ' ');
    std::int64_t parts[3] = {0, 0, 0};
    std::size_t read = 0;
    // Reads at most three numbers: "7:05" gives 7, 5 and a second of 0.
    for (std::size_t at = 0; read < 3; ++read) {
        const ScannedNumber number = scanWholeNumber(spaced, at);
        if (!number.hasDigits) {
            break;
        }
        parts[read] = number.value;
        at = number.end;
    }
    const SheetTimeOfDay time{parts[0], parts[1], parts[2]};
    const bool inDay = time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
                       time.second >= 0 && time.second < 60;
    // Hour and minute are both needed and must lie within a day: "7" and "25:00" fail.
    if (read < 2 || !inDay) {
        return std::nullopt;
    }
    return time;
}

std::optional<std::int64_t> ReadSheetWholeNumber(std::string_view text) {
    const ScannedNumber number = scanWholeNumber(text);
    const std::string_view rest = text.substr(number.end);
    // Only blanks may follow the number, and it must stay within 2^53 either way.
    if (!number.hasDigits || !std::all_of(rest.begin(), rest.end(), isBlank) ||
        number.value > kLargestExactNumber || number.value < -kLargestExactNumber) {
        return std::nullopt;
    }
    return number.value;
}

}  // namespace orv::report
