// orv_gen: fills a station database with a generated history (see --help).
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gen_options.h"
#include "live_station.h"
#include "mysql_connection.h"
#include "station_loader.h"

namespace {

using namespace orv::gen;
using Clock = std::chrono::steady_clock;

// main returns kExitServerFailure after a caught ServerError or runtime_error and kExitUsage when
// the options do not parse; help and a finished run return 0.
constexpr int kExitServerFailure = 1;
constexpr int kExitUsage = 2;

// Uses the steady clock, so a change of the wall clock during a long run cannot skew the reported
// rates.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// counts() is indexed by the numeric value of Table, the same order in which showSummary walks it.
std::uint64_t eventCount(const StationLoader& loader) {
    return loader.counts()[static_cast<std::size_t>(Table::Event)];
}

// The line on stderr that a long run keeps rewriting.
class ProgressLine {
  public:
    // The leading '\r' rewrites the same terminal line, and the trailing spaces cover the tail of
    // a longer earlier text. 120000 events after 8 s show as 15000 events/s; an elapsed time of 0
    // shows 0 instead of dividing by zero.
    void show(const StationLoader& loader, int done, int total, Clock::time_point start) {
        const double elapsed = secondsSince(start);
        const std::uint64_t events = eventCount(loader);
        std::fprintf(stderr, "\rorv_gen: day %d of %d, %llu events, %.0f events/s   ", done, total,
                     static_cast<unsigned long long>(events), elapsed > 0 ? events / elapsed : 0.0);
        std::fflush(stderr);
        shown_ = true;
    }

    // Moves on to a fresh line, so that what follows is not written over the progress.
    void leave() {
        // Adds the newline only while a progress line is on screen, so output from a run without
        // progress gains no blank line.
        if (shown_) {
            std::fputc('\n', stderr);
            shown_ = false;
        }
    }

  private:
    bool shown_ = false;
};

// Global so that main's ServerError handler can end the progress line before it prints the error.
ProgressLine progressLine;

void showSummary(const StationLoader& loader, double elapsed) {
    std::string tables;
    // Joins "table count" pairs with commas, putting none before the first table.
    for (std::size_t table = 0; table < kTableCount; ++table) {
        tables += (table == 0 ? "" : ", ") + std::string(tableName(static_cast<Table>(table))) +
                  " " + std::to_string(loader.counts()[table]);
    }
    const std::uint64_t events = eventCount(loader);
    std::printf("orv_gen: %s rows in %.1f s (%.0f events/s)\n", tables.c_str(), elapsed,
                elapsed > 0 ? events / elapsed : 0.0);
}

// The rows are all loaded: an index whose table another session holds is only said, for
// orv_patch to add once that session has ended.
void showPostponed(const orv::schema::PostponedIndex& index) {
    // Used when the server reported no session holding the table.
    std::string holder = "another session";
    if (index.holder) {
        holder = "the transaction of session " + std::to_string(index.holder->sessionId) + " (" +
                 index.holder->user + "@" + index.holder->host + "), open for " +
                 std::to_string(index.holder->seconds) + " s";
    }
    std::fprintf(stderr,
                 "orv_gen: index %.*s not made: table %.*s is held by %s; "
                 "run orv_patch once it has ended\n",
                 static_cast<int>(index.step.name.size()), index.step.name.data(),
                 static_cast<int>(index.step.table.size()), index.step.table.data(),
                 holder.c_str());
}

// reset takes precedence over create: reset gives Recreate, or RecreateAny with force; otherwise
// create gives CreateMissing, and neither gives UseExisting.
Preparation preparationFor(const GenOptions& options) {
    if (options.reset) {
        return options.force ? Preparation::RecreateAny : Preparation::Recreate;
    }
    return options.create ? Preparation::CreateMissing : Preparation::UseExisting;
}

int generate(const GenOptions& options) {
    const Clock::time_point start = Clock::now();
    orv::MysqlConnection connection;
    // Connects without choosing a database, because prepareDatabase chooses or creates it
    // afterwards.
    if (!connection.connect(options.host, options.user, options.password, "")) {
        throw ServerError(connection.errorNumber(), connection.errorText());
    }
    prepareDatabase(connection, options.database, preparationFor(options));

    StationLoader loader(connection);
    // Progress is shown only when stderr is a terminal, so a redirected log does not fill with
    // '\r' rewrites.
    const bool showsProgress = !options.quiet && isatty(STDERR_FILENO);
    if (showsProgress) {
        // Captures loader and start by reference; both live until generate returns, which is after
        // the last callback.
        loader.onDayFinished = [&](int done, int total) {
            progressLine.show(loader, done, total, start);
        };
    }
    generateHistory(options.history, loader);
    loader.finish();
    progressLine.leave();
    // Indexing the loaded rows at once is faster than keeping the indexes up to
    // date row by row while loading.
    if (!options.bare && preparationFor(options) != Preparation::UseExisting) {
        for (const orv::schema::PostponedIndex& index : createIndexes(connection)) {
            showPostponed(index);
        }
    }
    if (!options.quiet) {
        showSummary(loader, secondsSince(start));
    }
    return 0;
}

// Atomic because the signal handler sets it while runLiveStation reads it.
std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested = true;
}

int runLive(const GenOptions& options) {
    // Both signals are handled before the station starts, so a stop asked at any moment ends the
    // run with what was written committed instead of killing the process.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const StationTarget& target = options;
    const LiveOptions& live = options.liveOptions;
    const LiveSummary summary =
        runLiveStation(target, live, stopRequested, [&](const LiveStart& start) {
            if (!options.quiet) {
                std::fprintf(stderr,
                             "orv_gen: live station in %s on %s: %d lamps, %d out; %d writers at "
                             "%gx; SIGINT or SIGTERM stops it\n",
                             target.database.c_str(), target.host.c_str(), start.lamps,
                             start.lampsOut, live.writers, live.speed);
            }
        });
    if (options.quiet) {
        return 0;
    }
    std::string perWriter;
    // Counts of 40, 35 and 41 become "40, 35, 41", one per connection.
    for (const std::uint64_t events : summary.eventsPerWriter) {
        perWriter += (perWriter.empty() ? "" : ", ") + std::to_string(events);
    }
    std::printf(
        "orv_gen: live for %.1f s: %llu events through %zu connections (%s), %llu "
        "transactions held open, %llu commits below an id committed before%s\n",
        summary.seconds, static_cast<unsigned long long>(summary.events),
        summary.eventsPerWriter.size(), perWriter.c_str(),
        static_cast<unsigned long long>(summary.heldTransactions),
        static_cast<unsigned long long>(summary.commitsBelowCommittedIds),
        summary.historyRanOut ? "; the generated history ran out" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program's own name.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // The local time is read once here and handed to the parser.
    const ParseOutcome parsed = parseOptions(arguments, readLocalNow());
    switch (parsed.kind) {
        case ParseOutcome::Kind::Help:
            std::fputs(helpText("orv_gen").c_str(), stdout);
            return 0;
        case ParseOutcome::Kind::Error:
            std::fprintf(stderr, "orv_gen: %s\nTry 'orv_gen --help' for the options.\n",
                         parsed.error.c_str());
            return kExitUsage;
        case ParseOutcome::Kind::Run:
            break;
    }
    try {
        return parsed.options.live ? runLive(parsed.options) : generate(parsed.options);
    } catch (const ServerError& error) {
        // Ends any progress line first, so the error message starts on a line of its own.
        progressLine.leave();
        std::fprintf(stderr, "orv_gen: server error %u: %s\n", error.number(), error.what());
    } catch (const std::runtime_error& error) {  // DatabaseNotEmpty, ForeignDatabase among them
        std::fprintf(stderr, "orv_gen: %s\n", error.what());
    }
    // Reached only when one of the handlers above has caught an exception.
    return kExitServerFailure;
}
