/*
 * Keeps, for each tabNum, the latest board event and whether it took the lamp out, and converts an
 * event's "Y-M-D" date and "H:M:S" time into a count of seconds since the Unix epoch and back.
 * PutEvent checks the event's code with TakesLampOut and its moment with ParseBoardMoment before
 * it touches the book, then lets only a later event overwrite a stored one. LampsOut and find read
 * the stored entries. BoardMomentDate and BoardMomentTime turn a moment back into text for
 * display.
 */
#include "board_lamps.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace orv::report {
namespace {

constexpr BoardMoment kSecondsPerDay = 86400;

// The whole text must be a base-10 int: "12x" stops early and is refused, "" is refused, an
// overflowing value sets an error, and a leading '-' is read while a leading '+' is not.
std::optional<int> readNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "a-b-c" or "a:b:c" split at the separator into three whole numbers.
std::optional<std::array<int, 3>> readTriple(std::string_view text, char separator) {
    std::array<int, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first two parts end at the next separator and the last part takes the rest, so
        // "1-2-3-4" fails because "3-4" is not a number, and "1-2" fails because no second
        // separator is found.
        const std::size_t end = i + 1 < parts.size() ? text.find(separator) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<int> value = readNumber(text.substr(0, end));
        if (!value) {
            return std::nullopt;
        }
        parts[i] = *value;
        // min stops the last pass from cutting past the end, where end is the full size rather
        // than a separator's position.
        text.remove_prefix(std::min(text.size(), end + 1));
    }
    return parts;
}

}  // namespace

std::optional<BoardMoment> ParseBoardMoment(std::string_view date, std::string_view time) {
    const auto ymd = readTriple(date, '-');
    const auto hms = readTriple(time, ':');
    if (!ymd || !hms) {
        return std::nullopt;
    }
    const std::chrono::year_month_day day{std::chrono::year((*ymd)[0]),
                                          std::chrono::month(static_cast<unsigned>((*ymd)[1])),
                                          std::chrono::day(static_cast<unsigned>((*ymd)[2]))};
    const auto [hours, minutes, seconds] = *hms;
    // A negative month or day turns into a huge unsigned value and fails ok(); ok() also refuses
    // days a month does not have, and the clock fields are range-checked by hand.
    if (!day.ok() || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
        seconds > 59) {
        return std::nullopt;
    }
    const BoardMoment days = std::chrono::sys_days(day).time_since_epoch().count();
    // Example: time "08:30:15" adds 8*3600 + 30*60 + 15 = 30615 seconds to the start of the day.
    return days * kSecondsPerDay + hours * 3600 + minutes * 60 + seconds;
}

std::string BoardMomentDate(BoardMoment moment) {
    // Floor division, so a moment before the epoch lands on the right day: -1 gives (-1 - 86400 +
    // 1) / 86400 = -1, the day before the epoch, where plain division would give day 0.
    const auto days = std::chrono::sys_days(std::chrono::days(
        moment >= 0 ? moment / kSecondsPerDay : (moment - kSecondsPerDay + 1) / kSecondsPerDay));
    const std::chrono::year_month_day day(days);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::string BoardMomentTime(BoardMoment moment) {
    // Works for negative moments as well: -1 gives ((-1 % 86400) + 86400) % 86400 = 86399, printed
    // "23:59:59".
    const BoardMoment inDay = ((moment % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

// kRemovalCode means out, the three listed codes mean not out, and any other code gives nullopt,
// which PutEvent refuses.
std::optional<bool> TakesLampOut(std::string_view ksob) {
    if (ksob == kRemovalCode) {
        return true;
    }
    if (ksob == "12289" || ksob == "12304" || ksob == "12305") {
        return false;
    }
    return std::nullopt;
}

void LampBook::Clear() {
    lamps_.clear();
}

bool LampBook::PutEvent(const BoardEvent& event) {
    const std::optional<bool> out = TakesLampOut(event.ksob);
    const std::optional<BoardMoment> moment = ParseBoardMoment(event.date, event.time);
    // A refused event leaves the book unchanged, because the entry is only created after both
    // checks pass.
    if (!out || !moment) {
        return false;
    }
    auto [found, added] = lamps_.try_emplace(std::string(event.tabNum));
    Lamp& lamp = found->second;
    // Of two events at the same second the one stored later is the later one.
    if (!added &&
        (lamp.moment > *moment || (lamp.moment == *moment && lamp.dataId > event.dataId))) {
        // An older event is still reported as accepted: true means the event was readable, not
        // that it was stored.
        return true;
    }
    // A new entry, a later moment, or the same moment with an equal or higher dataId replaces
    // every field of the entry.
    lamp.tabNum.assign(event.tabNum);
    lamp.wtbNum.assign(event.wtbNum);
    lamp.date.assign(event.date);
    lamp.time.assign(event.time);
    lamp.moment = *moment;
    lamp.dataId = event.dataId;
    lamp.out = *out;
    return true;
}

// The pointers refer to the book's own entries and mean nothing once Clear empties it; they come
// in the map's iteration order.
std::vector<const LampBook::Lamp*> LampBook::LampsOut() const {
    std::vector<const Lamp*> out;
    for (const auto& [number, lamp] : lamps_) {
        if (lamp.out) {
            out.push_back(&lamp);
        }
    }
    return out;
}

// nullptr when no readable event for this tabNum has been stored.
const LampBook::Lamp* LampBook::find(std::string_view tabNum) const {
    const auto found = lamps_.find(tabNum);
    return found == lamps_.end() ? nullptr : &found->second;
}

}  // namespace orv::report
