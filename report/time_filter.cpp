/*
 * Parses a time box's text the way sscanf with "%d:%d" would, then clamps the hours to 0–23 and
 * the minutes to 0–59. From those it builds the normalised box text, a quoted literal with
 * seconds, and the minute of the day. DateLiteral formats dates as quoted literals in the same
 * style.
 */
#include "time_filter.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace orv::report {
namespace {

// The same six characters that isspace accepts in the C locale.
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion at `pos`: white space, an optional sign, at least one digit. Values past
// the range of int are clamped (they end up clamped to the time range anyway).
std::optional<int> scanWholeNumber(std::string_view text, std::size_t& pos) {
    std::size_t i = pos;
    while (i < text.size() && isCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at every digit keeps the long long from overflowing. "99999999999" becomes
        // INT_MAX, which later clamps to hour 23.
        value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
    }
    if (i == digitsStart) {
        return std::nullopt;
    }
    pos = i;
    // A negative value is returned as is and clamped to 0 by ParseTimeBox.
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

TimeBoxValue ParseTimeBox(std::string_view text) {
    int hours = 0;
    int minutes = 0;
    std::size_t pos = 0;
    // Text with no leading number gives 00:00, and hours without a colon leave minutes at 0. For
    // example, "7:5" gives "07:05", the literal "'07:05:00'" and minute 425, while "25:70" gives
    // "23:59".
    if (const std::optional<int> h = scanWholeNumber(text, pos)) {
        hours = *h;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            minutes = scanWholeNumber(text, pos).value_or(0);
        }
    }
    TimeBoxValue value;
    value.hours = std::clamp(hours, 0, 23);
    value.minutes = std::clamp(minutes, 0, 59);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2d:%2.2d", value.hours, value.minutes);
    value.boxText = buffer;
    value.literal = "'" + value.boxText + ":00'";
    value.minuteOfDay = value.hours * 60 + value.minutes;
    return value;
}

std::string DateLiteral(int year, int month, int day) {
    char buffer[64];
    // The year is zero-padded to four digits and the month and day to two.
    std::snprintf(buffer, sizeof buffer, "'%4.4d-%2.2d-%2.2d'", year, month, day);
    return buffer;
}

std::string DateLiteral(const QDate& date) {
    return DateLiteral(date.year(), date.month(), date.day());
}

}  // namespace orv::report
