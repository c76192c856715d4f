/*
 * Turns event texts into moments and keeps, per lamp number, the latest removal or put-back, then
 * lists the lamps out in board order. PutEvent updates a lamp's entry and queues the entry on
 * changed_ once. ListLampsOut then brings the kept order up to date, looks up holders and clears
 * the queue, so a listing touches mostly the queued entries. ordered_ holds places sorted by the
 * moment each lamp was listed with, so a changed lamp can still be found by binary search after
 * its own moment has moved.
 */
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
    // The day count times the seconds of a day, plus the parsed time: day 1 with a time of 10
    // gives 86410.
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
    // The double remainder keeps the second of the day in 0..86399 for negative moments: -1 %
    // 86400 is -1, plus 86400 and again % 86400 gives 86399, so "23:59:59".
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
    // These three codes put the lamp back; every other code gives nothing, and PutEvent then drops
    // the event.
    if (ksob == "12289" || ksob == "12304" || ksob == "12305") {
        return false;
    }
    return std::nullopt;
}

void LampBook::Clear() {
    // Entries, order and queue are cleared together, so no place or queued pointer is left naming
    // a removed entry.
    lamps_.clear();
    ordered_.clear();
    changed_.clear();
    holdersVersion_ = 0;
}

bool LampBook::PutEvent(const BoardEvent& event) {
    const std::optional<bool> out = TakesLampOut(event.ksob);
    const std::optional<BoardMoment> moment = ParseBoardMoment(event.date, event.time);
    if (!out || !moment) {
        return false;
    }
    // A new number gets an empty entry; only an existing one has a stored lamp to compare with.
    auto [found, added] = lamps_.try_emplace(std::string(event.tabNum));
    Entry& entry = found->second;
    Lamp& lamp = entry.lamp;
    // Of two events at the same second the one stored later is the later one.
    if (!added &&
        (lamp.moment > *moment || (lamp.moment == *moment && lamp.dataId > event.dataId))) {
        // An older event still counts as entered though it changes nothing: with id 7 stored at
        // 10:00:05, id 5 at the same second is ignored while id 9 replaces it.
        return true;
    }
    lamp.tabNum.assign(event.tabNum);
    lamp.wtbNum.assign(event.wtbNum);
    lamp.date.assign(event.date);
    lamp.time.assign(event.time);
    lamp.moment = *moment;
    lamp.dataId = event.dataId;
    lamp.out = *out;
    // Queued once however many events change the entry before the next listing, so changed_ never
    // holds an entry twice.
    if (!entry.changed) {
        entry.changed = true;
        changed_.push_back(&entry);
    }
    return true;
}

// The longest out first, then by number; a place's moment is the one it was listed with.
bool LampBook::inBoardOrder(const Place& a, const Place& b) {
    return a.moment != b.moment ? a.moment < b.moment : a.entry->lamp.tabNum < b.entry->lamp.tabNum;
}

void LampBook::order() const {
    if (changed_.empty()) {
        return;
    }
    // A load changes most lamps: sorting them all is then the cheaper way.
    if (changed_.size() * 4 >= ordered_.size() || !orderChanged()) {
        orderWhole();
    }
}

void LampBook::orderWhole() const {
    ordered_.clear();
    for (const auto& [number, entry] : lamps_) {
        if (entry.lamp.out) {
            ordered_.push_back({entry.lamp.moment, &entry});
        }
    }
    std::sort(ordered_.begin(), ordered_.end(), inBoardOrder);
}

// The changed lamps leave their places, found by the moments they were listed with, and those
// out now are merged in at their new ones. False, the order untouched, where a lamp listed is not
// at its place, which only a fault could do: the caller then sorts the whole.
bool LampBook::orderChanged() const {
    std::vector<std::size_t> left;
    std::vector<Place> moved;
    for (const Entry* entry : changed_) {
        if (entry->listed) {
            const Place old{entry->listedMoment, entry};
            // The search uses the moment the lamp was listed with, which is what ordered_ is
            // sorted by; the lamp number breaks ties, and the book keeps one entry per number.
            const auto place =
                std::lower_bound(ordered_.begin(), ordered_.end(), old, inBoardOrder);
            if (place == ordered_.end() || place->entry != entry) {
                return false;
            }
            // Positions are only gathered here and cleared after the loop, so every search still
            // runs on an unaltered, sorted vector.
            left.push_back(static_cast<std::size_t>(place - ordered_.begin()));
        }
        // A put-back lamp only leaves; a lamp out that was not listed only enters.
        if (entry->lamp.out) {
            moved.push_back({entry->lamp.moment, entry});
        }
    }
    for (const std::size_t place : left) {
        ordered_[place].entry = nullptr;
    }
    std::erase_if(ordered_, [](const Place& place) { return place.entry == nullptr; });
    std::sort(moved.begin(), moved.end(), inBoardOrder);
    std::vector<Place> merged;
    merged.reserve(ordered_.size() + moved.size());
    // Both ranges are sorted, so the merge keeps board order in one linear pass.
    std::merge(ordered_.begin(), ordered_.end(), moved.begin(), moved.end(),
               std::back_inserter(merged), inBoardOrder);
    ordered_ = std::move(merged);
    return true;
}

void LampBook::findHolders(const LampHolders& holders) const {
    const auto find = [&holders](const Entry& entry) {
        entry.holder = holders.FindHolder(entry.lamp.wtbNum, entry.lamp.tabNum);
    };
    // A new register version invalidates every stored holder pointer, so every lamp out is looked
    // up again; order() must run first so ordered_ already has the lamps out now.
    if (holders.version() != holdersVersion_) {
        for (const Place& place : ordered_) {
            find(*place.entry);
        }
        holdersVersion_ = holders.version();
        return;
    }
    for (const Entry* entry : changed_) {
        if (entry->lamp.out) {
            find(*entry);
        }
    }
}

void LampBook::markListed() const {
    for (const Entry* entry : changed_) {
        // The moment stored here is what orderChanged searches with at the next listing, and
        // clearing changed lets PutEvent queue the entry again.
        entry->listed = entry->lamp.out;
        entry->listedMoment = entry->lamp.moment;
        entry->changed = false;
    }
    changed_.clear();
}

std::vector<LampBook::Lamp> LampBook::ListLampsOut(const LampHolders& holders) const {
    // The order of these steps matters: both order() and findHolders read changed_, and markListed
    // empties it.
    order();
    findHolders(holders);
    markListed();
    std::vector<Lamp> out;
    out.reserve(ordered_.size());
    for (const Place& place : ordered_) {
        out.push_back(place.entry->lamp);
        // The holder comes from the entry, since the lamp kept in the book never carries one.
        out.back().holder = place.entry->holder;
    }
    return out;
}

const LampBook::Lamp* LampBook::find(std::string_view tabNum) const {
    const auto found = lamps_.find(tabNum);
    // The lamp returned has no holder; that is set only in listed copies.
    return found == lamps_.end() ? nullptr : &found->second.lamp;
}

}  // namespace orv::report
