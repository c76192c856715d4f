#pragma once

#include <cstdint>
#include <string>

// The station's server writing while a benchmark measures: one event per statement, on a day
// after any generated history, so that the rows never fall into a measured window and are
// deleted afterwards by their day.
namespace orv::bench {

inline constexpr const char* kLiveDay = "2099-01-01";

// The INSERT of the station's `n`-th event: its lamp and time of day vary with `n`.
std::string StationEventInsert(std::uint64_t n);

// Deletes what StationEventInsert wrote.
std::string StationEventsDelete();

}  // namespace orv::bench
