#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A station at work: keeps writing the event log of the lamps and employees it finds in a
// database, from several connections at once, as the station's own server does while the office
// reads. Some writers hold a transaction open over a few events while the others commit, so that
// rows become visible out of DATA_ID order, which every reader of the log has to survive.
namespace orv::gen {

// The server and the database of a station.
struct StationTarget {
    std::string host = "127.0.0.1";
    std::string user = "root";
    std::string password;
    std::string database = "orvbase";
};

struct LiveOptions {
    double speed = 1.0;  // station seconds per real second
    int writers = 3;     // connections writing at once
    std::uint64_t seed = 1;
    double transactionChance = 0.3;  // of a writer's turn, to hold a transaction open
    // How long a transaction stays open at most before it commits, in real time.
    std::chrono::milliseconds longestHold{1500};
    // Bounds for a test or a benchmark; none means until stopped.
    std::optional<std::uint64_t> maxEvents;
    std::optional<std::chrono::milliseconds> maxDuration;
};

struct LiveSummary {
    int lamps = 0;
    int lampsOutAtStart = 0;
    std::uint64_t events = 0;  // written and committed
    std::vector<std::uint64_t> eventsPerWriter;
    std::uint64_t heldTransactions = 0;
    // Commits of a row whose DATA_ID is below that of a row committed before them.
    std::uint64_t commitsBelowCommittedIds = 0;
    double seconds = 0;
    bool historyRanOut = false;
};

// What the live station found in the database before it started writing.
struct LiveStart {
    int lamps = 0;
    int lampsOut = 0;
};

// Runs until `stop` is set or a bound is reached; what was written by then is committed.
// `started` is called once the station has been read. Throws ServerError (station_loader.h),
// and std::runtime_error when the database has no lamps.
LiveSummary runLiveStation(const StationTarget& target, const LiveOptions& options,
                           const std::atomic<bool>& stop,
                           const std::function<void(const LiveStart&)>& started = {});

}  // namespace orv::gen
