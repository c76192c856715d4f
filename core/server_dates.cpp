/*
 * Splits a server text into three whole numbers with readTriple, then checks them as a calendar
 * date or a clock time. Any malformed part yields nothing rather than a partial result.
 */
#include "server_dates.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace orv::report {
namespace {

std::optional<int> readNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The part must be only what from_chars reads (a leading minus included), so "12a", " 12" or
    // an empty part between two separators is refused.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "a-b-c" or "a:b:c" split at the separator into three whole numbers.
std::optional<std::array<int, 3>> readTriple(std::string_view text, char separator) {
    std::array<int, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first two parts end at the next separator and the last takes the rest, so
        // "2024-01-02-03" fails because "02-03" is not a number.
        const std::size_t end = i + 1 < parts.size() ? text.find(separator) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<int> value = readNumber(text.substr(0, end));
        if (!value) {
            return std::nullopt;
        }
        parts[i] = *value;
        // Skips the part and its separator; min keeps the last part, which ends at text.size(),
        // from stepping past the end.
        text.remove_prefix(std::min(text.size(), end + 1));
    }
    return parts;
}

}  // namespace

std::optional<std::chrono::sys_days> ParseServerDate(std::string_view text) {
    const auto ymd = readTriple(text, '-');
    // Month and day are checked before the unsigned casts so a negative never wraps; ok() then
    // rejects days that do not exist, such as 2023-02-29.
    if (!ymd || (*ymd)[1] < 1 || (*ymd)[2] < 1) {
        return std::nullopt;
    }
    const std::chrono::year_month_day day{std::chrono::year((*ymd)[0]),
                                          std::chrono::month(static_cast<unsigned>((*ymd)[1])),
                                          std::chrono::day(static_cast<unsigned>((*ymd)[2]))};
    if (!day.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days(day);
}

std::optional<int> ParseServerTime(std::string_view text) {
    const auto hms = readTriple(text, ':');
    if (!hms) {
        return std::nullopt;
    }
    const auto [hours, minutes, seconds] = *hms;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
        return std::nullopt;
    }
    // For example "13:05:09" gives 13*3600 + 5*60 + 9 = 47109; a seconds field of 60 was refused
    // above.
    return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace orv::report
