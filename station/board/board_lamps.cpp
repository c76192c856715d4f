#include "board_lamps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "server_dates.h"

namespace orv::report {
namespace {

constexpr BoardMoment kSecondsPerDay = 86400;

}  // namespace

std::optional<BoardMoment> ParseBoardMoment(std::string_view date, std::string_view time) {
    const std::optional<std::chrono::sys_days> day = ParseServerDate(date);
    const std::optional<int> second = ParseServerTime(time);
    if (!day || !second) {
        return std::nullopt;
    }
    return day->time_since_epoch().count() * kSecondsPerDay + *second;
}

std::string BoardMomentDate(BoardMoment moment) {
    const auto days = std::chrono::sys_days(std::chrono::days(
        moment >= 0 ? moment / kSecondsPerDay : (moment - kSecondsPerDay + 1) / kSecondsPerDay));
    const std::chrono::year_month_day day(days);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::string BoardMomentTime(BoardMoment moment) {
    const BoardMoment inDay = ((moment % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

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
    if (!out || !moment) {
        return false;
    }
    auto [found, added] = lamps_.try_emplace(std::string(event.tabNum));
    Lamp& lamp = found->second;
    // Of two events at the same second the one stored later is the later one.
    if (!added &&
        (lamp.moment > *moment || (lamp.moment == *moment && lamp.dataId > event.dataId))) {
        return true;
    }
    lamp.tabNum.assign(event.tabNum);
    lamp.wtbNum.assign(event.wtbNum);
    lamp.date.assign(event.date);
    lamp.time.assign(event.time);
    lamp.moment = *moment;
    lamp.dataId = event.dataId;
    lamp.out = *out;
    return true;
}

std::vector<const LampBook::Lamp*> LampBook::LampsOut() const {
    std::vector<const Lamp*> out;
    for (const auto& [number, lamp] : lamps_) {
        if (lamp.out) {
            out.push_back(&lamp);
        }
    }
    return out;
}

std::vector<LampBook::Lamp> LampBook::ListLampsOut() const {
    // Sorted as pointers and copied once in order: a lamp is four texts, too dear to swap.
    std::vector<const Lamp*> order = LampsOut();
    std::sort(order.begin(), order.end(), [](const Lamp* a, const Lamp* b) {
        return a->moment != b->moment ? a->moment < b->moment : a->tabNum < b->tabNum;
    });
    std::vector<Lamp> out;
    out.reserve(order.size());
    for (const Lamp* lamp : order) {
        out.push_back(*lamp);
    }
    return out;
}

const LampBook::Lamp* LampBook::find(std::string_view tabNum) const {
    const auto found = lamps_.find(tabNum);
    return found == lamps_.end() ? nullptr : &found->second;
}

}  // namespace orv::report
