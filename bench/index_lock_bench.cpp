// orv_index_lock_bench: the index build of "Patch" while the station writes and a reader keeps
// a transaction open on `event`, as an office report, a backup or an idle console may. The
// station's server writes one event every 10 ms; each write is timed. The station's indexes are
// dropped first, then built twice over: as the build was (the ALTERs wait for their table as
// long as the server's lock wait allows, a day by default) and as "Patch" builds them now, whose
// indexes left for later are built by a second press once the reader is gone. Prints lines of
//   build <TAB> how <TAB> longest insert wait s <TAB> inserts <TAB> inserts lost
//         <TAB> build s <TAB> indexes left <TAB> build after the reader s <TAB> all built (1/0)
//
//   orv_index_lock_bench [--host HOST[:PORT]] [--hold SECONDS]
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "index_builder.h"
#include "mysql_connection.h"
#include "ratio_table.h"
#include "schema.h"
#include "schema_indexes.h"
#include "station_event.h"
#include "whole_number.h"

namespace orv::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kInsertEvery = std::chrono::milliseconds(10);
double seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

MysqlConnection connectTo(const std::string& host) {
    MysqlConnection connection;
    if (!connection.connect(host, "root", "", schema::kDatabaseName)) {
        throw std::runtime_error("cannot connect to " + host + ": " + connection.errorText());
    }
    return connection;
}

void mustRun(MysqlConnection& connection, const std::string& statement) {
    if (!connection.execute(statement)) {
        throw std::runtime_error(statement + ": " + connection.errorText());
    }
}

// The station's server: one event every 10 ms on a connection of its own, with the server's
// own lock wait; each insert is timed from its send to its answer.
class StationWriter {
  public:
    explicit StationWriter(const std::string& host)
        : connection_(connectTo(host)), thread_([this] { write(); }) {}
    ~StationWriter() { stop(); }

    void stop() {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    double longestWait() const { return longestWait_; }
    std::uint64_t written() const { return written_; }
    std::uint64_t lost() const { return lost_; }

  private:
    void write() {
        auto next = Clock::now();
        for (std::uint64_t n = 0; running_; ++n) {
            const std::string statement = StationEventInsert(n);
            const auto sent = Clock::now();
            if (connection_.execute(statement)) {
                ++written_;
            } else {
                ++lost_;
            }
            longestWait_ = std::max(longestWait_.load(), seconds(Clock::now() - sent));
            // A write held up is followed at once by the next, as the station's queue empties.
            next = std::max(next + kInsertEvery, Clock::now() - kInsertEvery);
            std::this_thread::sleep_until(next);
        }
    }

    MysqlConnection connection_;
    std::atomic<bool> running_{true};
    std::atomic<double> longestWait_{0};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> lost_{0};
    std::thread thread_;
};

// A transaction that has read `event`, kept open for `hold`, then committed.
class Reader {
  public:
    Reader(const std::string& host, std::chrono::seconds hold) : connection_(connectTo(host)) {
        mustRun(connection_, "START TRANSACTION");
        mustRun(connection_, "SELECT * FROM event LIMIT 1");
        thread_ = std::thread([this, hold] {
            std::this_thread::sleep_for(hold);
            connection_.execute("COMMIT");
        });
    }
    ~Reader() { thread_.join(); }

  private:
    MysqlConnection connection_;
    std::thread thread_;
};

void dropIndexes(MysqlConnection& connection) {
    for (const schema::IndexStep& step : schema::indexSteps()) {
        mustRun(connection, "ALTER TABLE " + std::string(step.table) + " DROP INDEX IF EXISTS " +
                                std::string(step.name));
    }
}

std::size_t missingIndexes(MysqlConnection& connection) {
    const auto missing = schema::missingIndexSteps(connection);
    if (!missing) {
        throw std::runtime_error("cannot read the indexes: " + connection.errorText());
    }
    return missing->size();
}

// "Patch"'s index build: the builder on its thread, the event loop running until it ends.
// Returns the indexes it left, by the tags of their error lines.
std::vector<std::string> patchIndexes(const std::string& host) {
    patch::IndexBuilder builder;
    std::vector<std::string> left;
    std::string failure;
    QObject::connect(&builder, &patch::IndexBuilder::indexFailed,
                     [&](int number, const std::string& text, const std::string& tag) {
                         if (number == static_cast<int>(schema::kLockWaitTimeout)) {
                             left.push_back(tag);
                         } else {
                             failure = tag + std::to_string(number) + " " + text;
                         }
                     });
    QEventLoop loop;
    QObject::connect(&builder, &patch::IndexBuilder::finished, &loop, &QEventLoop::quit);
    builder.start({host, "root", ""});
    loop.exec();
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
    return left;
}

// The build as it was: one ALTER after the other, waiting for its table as the server allows.
void waitingBuild(const std::string& host) {
    MysqlConnection builder = connectTo(host);
    for (const schema::IndexStep& step : schema::indexSteps()) {
        mustRun(builder, schema::createIndexStatement(step));
    }
}

void measure(const std::string& host, std::chrono::seconds hold, bool asPatch) {
    MysqlConnection admin = connectTo(host);
    dropIndexes(admin);
    const auto start = Clock::now();
    std::vector<std::string> left;
    double built = 0;
    double afterReader = 0;
    double longestWait = 0;
    std::uint64_t written = 0;
    std::uint64_t lost = 0;
    {
        StationWriter station(host);
        {
            Reader reader(host, hold);
            built = SecondsOf([&] {
                if (asPatch) {
                    left = patchIndexes(host);
                } else {
                    waitingBuild(host);
                }
            });
        }
        if (missingIndexes(admin) > 0) {
            afterReader = SecondsOf([&] { patchIndexes(host); });
        }
        station.stop();
        longestWait = station.longestWait();
        written = station.written();
        lost = station.lost();
    }
    std::string names;
    for (const std::string& tag : left) {
        names += (names.empty() ? "" : ",") + tag.substr(0, tag.find(' '));
    }
    mustRun(admin, StationEventsDelete());
    std::printf("build\t%s\t%.3f\t%llu\t%llu\t%.3f\t%s\t%.3f\t%d\t%.1f\n",
                asPatch ? "patch" : "waiting", longestWait,
                static_cast<unsigned long long>(written), static_cast<unsigned long long>(lost),
                built, names.empty() ? "-" : names.c_str(), afterReader,
                missingIndexes(admin) == 0 ? 1 : 0, seconds(Clock::now() - start));
    std::fflush(stdout);
}

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::string host = "127.0.0.1";
    int hold = 60;
    bool understood = argc % 2 == 1;
    for (int i = 1; understood && i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--host") {
            host = argv[i + 1];
        } else if (name == "--hold") {
            hold = orv::parseWholeNumber(argv[i + 1]).value_or(0);
            understood = hold > 0;
        } else {
            understood = false;
        }
    }
    if (!understood) {
        std::fputs("usage: orv_index_lock_bench [--host HOST[:PORT]] [--hold SECONDS]\n", stderr);
        return 2;
    }
    try {
        orv::bench::measure(host, std::chrono::seconds(hold), false);
        orv::bench::measure(host, std::chrono::seconds(hold), true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orv_index_lock_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
