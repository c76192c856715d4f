#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// The dates and times the server sends ("YYYY-MM-DD", "HH:MM:SS") read as numbers, for the
// computations over rows that the statements cannot do: nothing for a text that is not a valid
// date or time.
namespace orv::report {

std::optional<std::chrono::sys_days> ParseServerDate(std::string_view text);
// Seconds since midnight.
std::optional<int> ParseServerTime(std::string_view text);

}  // namespace orv::report
