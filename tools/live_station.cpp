#include "live_station.h"

#include <mysql.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "mysql_connection.h"
#include "random_stream.h"
#include "server_dates.h"
#include "station_fleet.h"
#include "station_history.h"
#include "station_loader.h"

namespace orv::gen {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The history the live station plays is generated for years ahead; it is made a day at a time.
constexpr int kLiveDays = 3660;
// Days of generated events waiting to be played, at most, in events per lamp.
constexpr std::size_t kQueuedEventsPerLamp = 40;
// A stop is noticed within this, whatever the next event's time.
constexpr milliseconds kStopCheck{100};
// Writers' random streams, above any lamp's and the station's.
constexpr std::uint64_t kWriterStream = 0xFFFF'FFFF'0001'0000ull;

struct Holder {
    std::optional<int> wtbnum;
    Crew crew;
};

// A lamp of the database and what the live station knows of it.
struct LiveLamp {
    std::string tabNum;
    std::optional<Holder> holder;
    std::optional<std::uint64_t> fabNum;
    std::optional<std::uint32_t> rack;
    std::optional<std::uint32_t> place;
    bool out = false;
    int writer = 0;
};

[[noreturn]] void serverFailed(const MysqlConnection& connection) {
    throw ServerError(connection.errorNumber(), connection.errorText());
}

std::vector<TextRow> rowsOf(MysqlConnection& connection, const std::string& statement) {
    std::optional<StoredResult> result = connection.query(statement);
    if (!result) {
        serverFailed(connection);
    }
    return readAllRows(*result);
}

template <typename Number>
std::optional<Number> numberIn(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return static_cast<Number>(std::stoull(*text));
}

// The lamps (BattALL's and those taken out or put back ever), their holders in the register, and
// whether each is out now: its latest removal or put-back says so.
std::vector<LiveLamp> readLamps(MysqlConnection& connection) {
    std::map<std::string, Holder> holders;
    for (const TextRow& row :
         rowsOf(connection, "SELECT TabNum, WTBNUM, ST, Uch, Brig FROM worker ORDER BY DATA_ID")) {
        if (row[0] && !row[0]->empty()) {
            holders[*row[0]] = {
                numberIn<int>(row[1]),
                {numberIn<int>(row[2]).value_or(0), numberIn<int>(row[3]).value_or(0),
                 numberIn<int>(row[4]).value_or(0)}};
        }
    }
    std::map<std::string, LiveLamp> lamps;
    for (const TextRow& row : rowsOf(connection, "SELECT TabNum FROM BattALL")) {
        if (row[0] && !row[0]->empty()) {
            lamps[*row[0]].tabNum = *row[0];
        }
    }
    const std::string latest =
        "SELECT e.TabNum, e.KSOB, e.FabNum, e.NSP1, e.NSP2 FROM event e JOIN (SELECT MAX(DATA_ID) "
        "AS id FROM event WHERE KSOB IN (" +
        std::to_string(code::kLampTakenOut) + "," + std::to_string(code::kBatteryConnected) +
        ") AND TabNum <> '' GROUP BY TabNum) latest ON e.DATA_ID = latest.id";
    for (const TextRow& row : rowsOf(connection, latest)) {
        LiveLamp& lamp = lamps[*row[0]];
        lamp.tabNum = *row[0];
        lamp.out = numberIn<std::uint32_t>(row[1]) == code::kLampTakenOut;
        lamp.fabNum = numberIn<std::uint64_t>(row[2]);
        lamp.rack = numberIn<std::uint32_t>(row[3]);
        lamp.place = numberIn<std::uint32_t>(row[4]);
    }
    std::vector<LiveLamp> list;
    for (auto& [tabNum, lamp] : lamps) {
        if (const auto holder = holders.find(tabNum); holder != holders.end()) {
            lamp.holder = holder->second;
        }
        list.push_back(std::move(lamp));
    }
    return list;
}

Stamp readServerNow(MysqlConnection& connection) {
    const std::vector<TextRow> rows = rowsOf(connection, "SELECT CURDATE(), CURTIME()");
    const auto day = report::ParseServerDate(rows.at(0)[0].value_or(""));
    const auto time = report::ParseServerTime(rows.at(0)[1].value_or(""));
    if (!day || !time) {
        throw std::runtime_error("the server's clock reads " + rows.at(0)[0].value_or("") + " " +
                                 rows.at(0)[1].value_or(""));
    }
    return *day + std::chrono::seconds(*time);
}

MysqlConnection connectTo(const StationTarget& target) {
    MysqlConnection connection;
    if (!connection.connect(target.host, target.user, target.password, target.database)) {
        serverFailed(connection);
    }
    return connection;
}

// Thrown into the history generator to end it when the live station stops first.
struct Abandoned {};

// The generated history's events from the start of the live run on, a bounded stretch ahead of
// playing, handed over from the thread that generates them.
class EventFeed : public HistorySink {
  public:
    EventFeed(Stamp from, std::size_t capacity) : from_(from), capacity_(capacity) {}

    void addEvent(const EventRow& row) override {
        if (row.at < from_) {
            return;
        }
        std::unique_lock lock(mutex_);
        roomLeft_.wait(lock, [&] { return abandoned_ || events_.size() < capacity_; });
        if (abandoned_) {
            throw Abandoned{};
        }
        events_.push_back(row);
        arrived_.notify_one();
    }
    void addWorker(const WorkerRow&) override {}
    void addCellStat(const CellStatRow&) override {}
    void addCapacityTest(const CapacityTestRow&) override {}
    void addLatestCapacityTest(const CapacityTestRow&) override {}
    void addCharge(const ChargeRow&) override {}
    void addLatestCharge(const ChargeRow&) override {}
    void addBatteryChange(const BatteryChangeRow&) override {}
    void addBatteryParameters(const BatteryParametersRow&) override {}
    void addBatteryParameterLog(const BatteryParametersRow&) override {}
    void addBatterySummary(const BatterySummaryRow&) override {}

    void finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        arrived_.notify_all();
    }
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        roomLeft_.notify_all();
    }
    // The next event; nothing once the history has ended.
    std::optional<EventRow> next() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return finished_ || !events_.empty(); });
        if (events_.empty()) {
            return std::nullopt;
        }
        EventRow row = std::move(events_.front());
        events_.pop_front();
        roomLeft_.notify_one();
        return row;
    }

  private:
    const Stamp from_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable arrived_, roomLeft_;
    std::deque<EventRow> events_;
    bool finished_ = false;
    bool abandoned_ = false;
};

// What the writers share: commits counted, the highest DATA_ID committed, the first failure.
struct Commits {
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> highestId{0};
    std::atomic<std::uint64_t> belowCommittedIds{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::optional<ServerError> failure;

    void fail(const ServerError& error) {
        std::lock_guard lock(failureMutex);
        if (!failure) {
            failure = error;
        }
        failed = true;
    }
};

// One connection of the station. Each lamp's events go through one writer, in order, as one
// charging place's controller sends them; a writer sometimes holds a transaction open over a few
// events while the others commit.
class Writer {
  public:
    Writer(int number, const StationTarget& target, const LiveOptions& options, Commits& commits)
        : options_(options),
          commits_(commits),
          random_(options.seed, kWriterStream + number),
          connection_(connectTo(target)) {}

    void start() {
        thread_ = std::thread([this] { work(); });
    }

    void post(EventRow row) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(row));
        changed_.notify_one();
    }
    // No more events come: the writer writes what it was given, commits and ends.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_one();
    }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::uint64_t events() const { return events_; }
    std::uint64_t heldTransactions() const { return heldTransactions_; }

  private:
    // The next event, waiting until `until` at most; nothing when none came or on closing.
    std::optional<EventRow> take(SteadyClock::time_point until) {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, until, [&] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) {
            return std::nullopt;
        }
        EventRow row = std::move(queue_.front());
        queue_.pop_front();
        return row;
    }

    bool closing() {
        std::lock_guard lock(mutex_);
        return closed_ && queue_.empty();
    }

    void work() {
        try {
            while (!commits_.failed) {
                std::optional<EventRow> row = take(SteadyClock::now() + kStopCheck);
                if (!row) {
                    if (closing()) {
                        return;
                    }
                    continue;
                }
                if (random_.chance(options_.transactionChance)) {
                    holdTransaction(std::move(*row));
                } else {
                    const std::uint64_t id = insert(*row);
                    noteCommit(id, id, commits_.highestId.load());
                }
            }
        } catch (const ServerError& error) {
            commits_.fail(error);
            connection_.execute("ROLLBACK");
        }
    }

    // Opens a transaction, writes this event and those that come meanwhile, and commits after a
    // moment in which another writer committed, so that its rows appear after higher ones.
    void holdTransaction(EventRow first) {
        run("START TRANSACTION");
        const std::uint64_t commitsBefore = commits_.count;
        const auto longest = options_.longestHold;
        const auto opened = SteadyClock::now();
        const auto hold =
            opened + milliseconds(random_.between(longest.count() / 5, longest.count()));
        const std::uint64_t lowest = insert(first);
        std::uint64_t highest = lowest;
        for (;;) {
            const auto now = SteadyClock::now();
            const bool othersCommitted = commits_.count > commitsBefore || options_.writers == 1;
            if ((now >= hold && othersCommitted) || now >= opened + 2 * longest || closing() ||
                commits_.failed) {
                break;
            }
            if (std::optional<EventRow> row = take(std::max(hold, now + milliseconds(10)))) {
                highest = insert(*row);
            }
        }
        const std::uint64_t highestBefore = commits_.highestId;
        run("COMMIT");
        ++heldTransactions_;
        noteCommit(lowest, highest, highestBefore);
    }

    // A commit whose rows lie below a row committed before it was sent is one that a reader
    // asking only for ids above the highest it has seen would miss.
    void noteCommit(std::uint64_t lowest, std::uint64_t highest, std::uint64_t highestBefore) {
        if (lowest < highestBefore) {
            ++commits_.belowCommittedIds;
        }
        std::uint64_t seen = commits_.highestId;
        while (seen < highest && !commits_.highestId.compare_exchange_weak(seen, highest)) {
        }
        ++commits_.count;
    }

    // Writes one event and returns its DATA_ID; outside a transaction it is committed at once.
    std::uint64_t insert(const EventRow& row) {
        run(eventInsertAtServerNow(row, connection_));
        ++events_;
        return mysql_insert_id(connection_.handle());
    }

    void run(const std::string& statement) {
        if (!connection_.execute(statement)) {
            serverFailed(connection_);
        }
    }

    const LiveOptions& options_;
    Commits& commits_;
    RandomStream random_;
    MysqlConnection connection_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EventRow> queue_;
    bool closed_ = false;
    std::uint64_t events_ = 0;
    std::uint64_t heldTransactions_ = 0;
};

// Plays a generated event on a lamp of the database, or leaves it out where the two disagree: the
// database's lamp may be out while the generated one is in, or the other way round. A lamp is
// taken out only when in and put back only when out, and has nothing else happen while out.
bool play(LiveLamp& lamp, EventRow& row) {
    if (row.ksob == code::kLampTakenOut) {
        if (lamp.out) {
            return false;
        }
        lamp.out = true;
    } else if (row.ksob == code::kBatteryConnected) {
        if (!lamp.out) {
            return false;
        }
        lamp.out = false;
    } else if (lamp.out) {
        return false;
    }
    row.tabNum = lamp.tabNum;
    row.fabNum = lamp.fabNum ? lamp.fabNum : row.fabNum;
    row.nsp1 = lamp.rack ? lamp.rack : row.nsp1;
    row.nsp2 = lamp.place ? lamp.place : row.nsp2;
    if (row.wtbnum || row.crew) {
        row.wtbnum = lamp.holder ? lamp.holder->wtbnum : std::nullopt;
        row.crew = lamp.holder ? std::optional<Crew>(lamp.holder->crew) : std::nullopt;
    }
    return true;
}

}  // namespace

LiveSummary runLiveStation(const StationTarget& target, const LiveOptions& options,
                           const std::atomic<bool>& stop,
                           const std::function<void(const LiveStart&)>& started) {
    if (options.writers < 1 || !(options.speed > 0)) {
        throw std::invalid_argument("a live station needs a writer and a speed above 0");
    }
    const auto begun = SteadyClock::now();
    std::vector<LiveLamp> lamps;
    Stamp from;
    {
        MysqlConnection reader = connectTo(target);
        lamps = readLamps(reader);
        from = readServerNow(reader);
    }
    if (lamps.empty()) {
        throw std::runtime_error("database " + target.database +
                                 " has no lamps to play: fill it first (orv_gen --create)");
    }
    const int lampCount = static_cast<int>(lamps.size());

    // The generated lamps with an employee play the lamps that have a holder in the register,
    // the spare ones those without; whose shift is when is the generator's.
    std::vector<int> held, spare;
    for (int i = 0; i < lampCount; ++i) {
        (lamps[i].holder ? held : spare).push_back(i);
        lamps[i].writer = i % options.writers;
    }
    // The period begins the day before, so that the night shift comes back this morning.
    HistoryOptions history = defaultHistoryOptions(
        lampCount, kLiveDays,
        std::chrono::floor<std::chrono::days>(from) + std::chrono::days(kLiveDays - 2));
    history.seed = options.seed;
    history.spareLamps = static_cast<int>(spare.size());
    history.duplicateWorkers = 0;
    std::map<std::string, int> lampOf;
    {
        std::size_t nextHeld = 0, nextSpare = 0;
        for (const fleet::Lamp& lamp : fleet::buildFleet(history).lamps) {
            lampOf[lamp.tabNum] = lamp.employee ? held.at(nextHeld++) : spare.at(nextSpare++);
        }
    }

    Commits commits;
    std::vector<std::unique_ptr<Writer>> writers;
    for (int i = 0; i < options.writers; ++i) {
        writers.push_back(std::make_unique<Writer>(i, target, options, commits));
    }
    LiveSummary summary;
    summary.lamps = lampCount;
    summary.lampsOutAtStart = static_cast<int>(
        std::count_if(lamps.begin(), lamps.end(), [](const LiveLamp& lamp) { return lamp.out; }));
    if (started) {
        started({summary.lamps, summary.lampsOutAtStart});
    }
    for (auto& writer : writers) {
        writer->start();
    }

    EventFeed feed(from, std::max<std::size_t>(1000, lamps.size() * kQueuedEventsPerLamp));
    std::thread generator([&] {
        try {
            generateHistory(history, feed);
        } catch (const Abandoned&) {
        }
        feed.finish();
    });

    // Each event is handed on when the station's clock, running `speed` times as fast as the
    // real one from the server's now, reaches it. The writers stamp it with the server's clock.
    const auto playStart = SteadyClock::now();
    const auto deadline =
        options.maxDuration ? playStart + *options.maxDuration : SteadyClock::time_point::max();
    const auto stopping = [&] { return stop || commits.failed || SteadyClock::now() >= deadline; };
    std::uint64_t handedOn = 0;
    std::size_t nextStationWriter = 0;
    while (!stopping() && (!options.maxEvents || handedOn < *options.maxEvents)) {
        std::optional<EventRow> row = feed.next();
        if (!row) {
            summary.historyRanOut = true;
            break;
        }
        const auto due =
            playStart +
            std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double>((row->at - from).count() / options.speed));
        while (SteadyClock::now() < due && !stopping()) {
            std::this_thread::sleep_until(
                std::min({due, deadline, SteadyClock::now() + kStopCheck}));
        }
        if (SteadyClock::now() < due) {
            break;
        }
        if (!row->tabNum || row->tabNum->empty()) {
            writers[nextStationWriter++ % writers.size()]->post(std::move(*row));
        } else {
            LiveLamp& lamp = lamps[lampOf.at(*row->tabNum)];
            if (!play(lamp, *row)) {
                continue;
            }
            writers[lamp.writer]->post(std::move(*row));
        }
        ++handedOn;
    }

    feed.abandon();
    generator.join();
    for (auto& writer : writers) {
        writer->close();
    }
    for (auto& writer : writers) {
        writer->join();
        summary.eventsPerWriter.push_back(writer->events());
        summary.events += writer->events();
        summary.heldTransactions += writer->heldTransactions();
    }
    if (commits.failure) {
        throw *commits.failure;
    }
    summary.commitsBelowCommittedIds = commits.belowCommittedIds;
    summary.seconds = std::chrono::duration<double>(SteadyClock::now() - begun).count();
    return summary;
}

}  // namespace orv::gen
