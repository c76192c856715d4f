#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "live_station.h"
#include "station_history.h"

// The command line of orv_gen.
namespace orv::gen {

struct GenOptions : StationTarget {
    bool create = false;
    bool reset = false;
    bool force = false;  // --reset drops even a database that orv_gen did not make
    bool bare = false;   // the tables alone, without the indexes the reports need
    bool quiet = false;
    HistoryOptions history;
    // --live: keep writing events into the station found in the database instead of filling it.
    bool live = false;
    LiveOptions liveOptions;
};

// The wall clock the default end of the period comes from.
struct LocalNow {
    Day today;
    std::chrono::seconds timeOfDay;
};
LocalNow readLocalNow();

struct ParseOutcome {
    enum class Kind { Run, Help, Error };
    Kind kind = Kind::Run;
    GenOptions options;
    std::string error;  // for Kind::Error: what was wrong, in one line
};

ParseOutcome parseOptions(std::span<const std::string_view> arguments, const LocalNow& now);

std::string helpText(std::string_view program);

}  // namespace orv::gen
