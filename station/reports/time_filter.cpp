/*
 * Reads a time box as hours and minutes, clamps them to 0-23 and 0-59, and derives the corrected
 * box text, the quoted SQL time literal and the minute of day; also formats quoted SQL dates.
 */
#include "time_filter.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "whole_number.h"

namespace orv::report {
namespace {

// One "%d" conversion at `pos`; values past the range of int end up clamped to the time range.
std::optional<int> scanTimePart(std::string_view text, std::size_t& pos) {
    const ScannedNumber scanned = scanWholeNumber(text, pos);
    if (!scanned.hasDigits) {
        return std::nullopt;
    }
    pos = scanned.end;
    // Clamping to -1..1000 before the cast keeps huge values from wrapping; the later clamp brings
    // them into the time range.
    return static_cast<int>(std::clamp<std::int64_t>(scanned.value, -1, 1000));
}

}  // namespace

TimeBoxValue ParseTimeBox(std::string_view text) {
    int hours = 0;
    int minutes = 0;
    std::size_t pos = 0;
    // Text without a leading number reads as 00:00; hours without a colon leave minutes at 0.
    // Example: "25:7" gives "23:07", literal "'23:07:00'", minute 1387.
    if (const std::optional<int> h = scanTimePart(text, pos)) {
        hours = *h;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            minutes = scanTimePart(text, pos).value_or(0);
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
    std::snprintf(buffer, sizeof buffer, "'%4.4d-%2.2d-%2.2d'", year, month, day);
    return buffer;
}

std::string DateLiteral(const QDate& date) {
    return DateLiteral(date.year(), date.month(), date.day());
}

}  // namespace orv::report
