// The station data generator: its command line, the coherence of the history it makes, and
// what arrives in a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gen_options.h"
#include "general_log.h"
#include "live_station.h"
#include "mysql_connection.h"
#include "schema.h"
#include "station_history.h"
#include "station_loader.h"
#include "test_server.h"

namespace orv {
namespace {

using namespace std::chrono_literals;
using gen::EventRow;
using gen::HistoryOptions;
using gen::StationHistory;

// A fixed last day and clock time are used here instead of the real clock, so every default
// computed from "now" is the same on each run.
constexpr gen::Day kLastDay{std::chrono::year(2024) / 3 / 31};
const gen::LocalNow kNow{kLastDay, 15h + 20min};

// Every parse in this file goes through here, with kNow standing in for the current local time. A
// missing --end therefore resolves to 2024-03-31 at 15:20.
gen::ParseOutcome parse(std::vector<std::string_view> arguments) {
    return gen::parseOptions(arguments, kNow);
}

// ---- the command line -------------------------------------------------------------------------

TEST(GenOptions, BadArgumentsAreRefusedWithAMessageNamingTheProblem) {
    // A case pairs an argument list with a fragment that must appear somewhere in the error text.
    // A message can then gain wording without breaking the case.
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view expected;  // part of the message
    };
    // The cases cover ranges, malformed dates, empty values, unknown options, options that only go
    // with --live or only without it, and limits that depend on another option.
    const Case cases[] = {
        {{"--lamps", "0"}, "--lamps expects a whole number from 1 to 999999, got '0'"},
        {{"--lamps", "1000000"}, "--lamps expects a whole number"},
        {{"--lamps=12x"}, "got '12x'"},
        {{"--days", "-3"}, "--days expects a whole number from 1 to 3660"},
        {{"--seed", "-1"}, "--seed expects a whole number"},
        {{"--end", "2024-02-30"}, "--end expects a date"},
        {{"--end", "2024-03-31T24:00"}, "--end expects a date"},
        {{"--end", "31.03.2024"}, "--end expects a date"},
        {{"--tests-per-lamp", "nan"}, "--tests-per-lamp expects a number"},
        {{"--days", "30", "--tests-per-lamp", "31"}, "--tests-per-lamp cannot exceed --days"},
        {{"--lamps", "10", "--spare-lamps", "11"}, "--spare-lamps cannot exceed --lamps"},
        {{"--lamps", "10", "--spare-lamps", "1", "--duplicate-workers", "10"},
         "--duplicate-workers cannot exceed"},
        {{"--database", "orv`base"}, "--database expects a name"},
        {{"--host", ""}, "--host needs a non-empty value"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"lamps"}, "unexpected argument 'lamps'"},
        {{"--reset=yes"}, "--reset takes no value"},
        {{"--create", "--force"}, "--force goes with --reset only"},
        {{"--live", "--lamps", "4"}, "--lamps does not go with --live"},
        {{"--live", "--reset"}, "--reset does not go with --live"},
        {{"--speed", "10"}, "--speed goes with --live only"},
        {{"--live", "--speed", "0"}, "--speed expects a number above 0"},
        {{"--live", "--writers", "0"}, "--writers expects a whole number from 1 to 64"},
        {{"--lamps"}, "--lamps needs a value"},
    };
    // Each case must be refused as an Error, and its message must contain the fragment.
    for (const Case& c : cases) {
        const gen::ParseOutcome outcome = parse(c.arguments);
        // The expected fragment is streamed on failure so that a failing case can be told apart
        // from the others in the loop.
        EXPECT_EQ(outcome.kind, gen::ParseOutcome::Kind::Error) << c.expected;
        EXPECT_NE(outcome.error.find(c.expected), std::string::npos)
            << "got: " << outcome.error << "\nexpected a part: " << c.expected;
    }
}

TEST(GenOptions, ValuesAndDefaultsThatDependOnOtherOptions) {
    // The seed is the largest 64-bit unsigned value, so the whole range must be accepted. An empty
    // --password= is accepted, unlike the empty --host refused above.
    const gen::ParseOutcome typed =
        parse({"--lamps=6000", "--days", "60", "--end", "2024-02-29 06:15", "--seed",
               "18446744073709551615", "--host", "db:3401", "--password=", "--reset", "--bare"});
    // Everything below reads typed.options, so a parse failure stops the test here and prints the
    // parser's message.
    ASSERT_EQ(typed.kind, gen::ParseOutcome::Kind::Run) << typed.error;
    const HistoryOptions& history = typed.options.history;
    EXPECT_EQ(history.lamps, 6000);
    EXPECT_EQ(history.days, 60);
    EXPECT_EQ(history.lastDay, gen::Day(std::chrono::year(2024) / 2 / 29));
    // The time part of --end, 06:15, becomes the end of the last day. The date becomes lastDay.
    EXPECT_EQ(history.endOfLastDay, 6h + 15min);
    EXPECT_EQ(history.seed, 18446744073709551615ull);
    // Without --tests-per-lamp the value is derived from --days. Here 60 days at one test per 30
    // days gives 2.0.
    EXPECT_DOUBLE_EQ(history.testsPerLamp, 2.0);  // one per 30 days
    // Without --spare-lamps the value is derived from --lamps. Here 6000 lamps at one in a hundred
    // gives 60.
    EXPECT_EQ(history.spareLamps, 60);            // one lamp in a hundred
    EXPECT_EQ(typed.options.host, "db:3401");
    EXPECT_TRUE(typed.options.reset);
    EXPECT_TRUE(typed.options.bare);

    // Without --end the period ends now; a whole day is meant by a date alone.
    const gen::ParseOutcome defaults = parse({});
    ASSERT_EQ(defaults.kind, gen::ParseOutcome::Kind::Run);
    // With no arguments the period ends at kNow, that is 2024-03-31 at 15:20.
    EXPECT_EQ(defaults.options.history.lastDay, kNow.today);
    EXPECT_EQ(defaults.options.history.endOfLastDay, kNow.timeOfDay);
    EXPECT_FALSE(defaults.options.bare);  // tables it creates get their indexes
    // A date given without a time means the whole day, so the end is 24h rather than midnight at
    // its start.
    EXPECT_EQ(parse({"--end", "2024-01-05"}).options.history.endOfLastDay, 24h);

    // The options allowed with --live are accepted together, including the = form for --writers.
    const gen::ParseOutcome live =
        parse({"--live", "--speed", "12.5", "--writers=4", "--seed", "9", "--database", "st"});
    ASSERT_EQ(live.kind, gen::ParseOutcome::Kind::Run) << live.error;
    EXPECT_TRUE(live.options.live);
    EXPECT_DOUBLE_EQ(live.options.liveOptions.speed, 12.5);
    EXPECT_EQ(live.options.liveOptions.writers, 4);
    EXPECT_EQ(live.options.liveOptions.seed, 9u);
    // The defaults parsed above are not live.
    EXPECT_FALSE(defaults.options.live);

    EXPECT_EQ(parse({"--help"}).kind, gen::ParseOutcome::Kind::Help);
    // -h still means help when it comes after other, valid options.
    EXPECT_EQ(parse({"--seed", "5", "-h"}).kind, gen::ParseOutcome::Kind::Help);
}

// ---- the history ------------------------------------------------------------------------------

HistoryOptions smallStation(std::uint64_t seed = 7) {
    // The small station used by the shared history: a few lamps over a short period ending on
    // kLastDay.
    HistoryOptions options = gen::defaultHistoryOptions(150, 20, kLastDay);
    options.endOfLastDay = 12h;  // mid-shift: the day shift's lamps are out
    options.seed = seed;
    // This overrides the default derived from the number of days, so every lamp gets several tests
    // within the short period.
    options.testsPerLamp = 3;
    return options;
}

// Tests share a single generated history and compare it with its own derived tables, each checking
// one rule of coherence.
class GeneratedHistory : public ::testing::Test {
  protected:
    // Generated once for all the tests of the suite.
    static const StationHistory& history() {
        // The function-local static is built on first use and kept for the whole suite, so tests
        // must only read it. It is const for that reason.
        static const StationHistory generated = gen::generateHistoryInMemory(smallStation());
        return generated;
    }

    // The employee of each lamp: the latest worker record with its number.
    static std::map<std::string, const gen::WorkerRow*> currentHolders() {
        std::map<std::string, const gen::WorkerRow*> holders;
        for (const gen::WorkerRow& worker : history().workers) {
            holders[worker.tabNum] = &worker;
        }
        return holders;
    }

    // This groups events per lamp and keeps each lamp's events in the history's time order. Events
    // with no tabNum, or an empty one, belong to no lamp and are skipped.
    static std::map<std::string, std::vector<const EventRow*>> eventsByLamp() {
        std::map<std::string, std::vector<const EventRow*>> lamps;
        for (const EventRow& event : history().events) {
            if (event.tabNum && !event.tabNum->empty()) {
                lamps[*event.tabNum].push_back(&event);
            }
        }
        return lamps;
    }
};

// Rows only need a non-decreasing "at". Equal stamps pass, since is_sorted with < accepts ties.
template <typename Row>
bool isChronological(const std::vector<Row>& rows) {
    return std::is_sorted(rows.begin(), rows.end(),
                          [](const Row& a, const Row& b) { return a.at < b.at; });
}

TEST_F(GeneratedHistory, EveryTableComesInTimeOrderWithinThePeriod) {
    const StationHistory& h = history();
    EXPECT_TRUE(isChronological(h.workers));
    EXPECT_TRUE(isChronological(h.events));
    EXPECT_TRUE(isChronological(h.cellStats));
    EXPECT_TRUE(isChronological(h.capacityTests));
    EXPECT_TRUE(isChronological(h.latestCapacityTests));
    EXPECT_TRUE(isChronological(h.charges));
    EXPECT_TRUE(isChronological(h.batteryChanges));
    EXPECT_TRUE(isChronological(h.batteryParameterLog));
    EXPECT_TRUE(isChronological(h.batterySummaries));
    const HistoryOptions options = smallStation();
    // The check for emptiness comes first, because front() and back() on an empty vector would be
    // undefined.
    ASSERT_FALSE(h.events.empty());
    // The period is half-open: its start is included and its end is not.
    EXPECT_GE(h.events.front().at, options.periodStart());
    EXPECT_LT(h.events.back().at, options.periodEnd());
    EXPECT_LT(h.capacityTests.back().at, options.periodEnd());
}

// These are the four codes that may follow a lamp's return. The cycle test requires one of them
// right after a put-back.
bool startsWork(std::uint32_t code) {
    namespace c = gen::code;
    return code == c::kStart || code == c::kStartCycle || code == c::kOperatorStart ||
           code == c::kOperatorStartCycle;
}

// The range is inclusive at both ends.
bool isAlarm(std::uint32_t code) {
    return code >= 0x1001 && code <= 0x1015;
}

// The code of the alarm that an end or an operator's reset closes; 0 for other codes.
std::uint32_t alarmClosedBy(std::uint32_t code) {
    if (code >= 0x2001 && code <= 0x2015) {
        return code - gen::code::kAlarmEndOffset;
    }
    if (code >= 0x4010 && code <= 0x4012) {
        return code - gen::code::kAlarmResetOffset;
    }
    return 0;
}

TEST_F(GeneratedHistory, EachLampsLogFollowsTheTakeOutAndPutBackCycle) {
    for (const auto& [lamp, events] : eventsByLamp()) {
        // This tracks whether the lamp is currently out, replayed from its events in order.
        bool out = false;
        // Counts of alarms raised but not yet closed, keyed by alarm code.
        std::map<std::uint32_t, int> openAlarms;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::uint32_t code = events[i]->ksob;
            if (code == gen::code::kLampTakenOut) {
                EXPECT_FALSE(out) << lamp << " taken out twice";
                out = true;
            } else if (code == gen::code::kBatteryConnected) {
                EXPECT_TRUE(out) << lamp << " put back without being out";
                out = false;
                ASSERT_LT(i + 1, events.size());
                EXPECT_TRUE(startsWork(events[i + 1]->ksob))
                    << lamp << " put back and then " << std::hex << events[i + 1]->ksob;
            } else {
                // Any other code while the lamp is out counts as a failure.
                EXPECT_FALSE(out) << lamp << " has event " << std::hex << code << " while out";
            }
            if (isAlarm(code)) {
                ++openAlarms[code];
            } else if (const std::uint32_t closed = alarmClosedBy(code)) {
                // The post-decrement compares the count from before the close. Closing an alarm
                // with nothing open therefore fails and leaves the count negative.
                EXPECT_GT(openAlarms[closed]--, 0)
                    << lamp << " closes an alarm that was not raised: " << std::hex << code;
            }
        }
    }
}

TEST_F(GeneratedHistory, SomeLampsAreStillOutWhenThePeriodEnds) {
    // The stamps are compared against the start of the last day. Take-outs on that day count as
    // "out for the shift", and older ones as "never brought back".
    const gen::Day lastDay = smallStation().lastDay;
    int outForTheShift = 0;
    int neverBroughtBack = 0;
    for (const auto& [lamp, events] : eventsByLamp()) {
        const EventRow& last = *events.back();
        if (last.ksob == gen::code::kLampTakenOut) {
            (last.at >= lastDay ? outForTheShift : neverBroughtBack)++;
        }
    }
    EXPECT_GT(outForTheShift, 0);
    EXPECT_GT(neverBroughtBack, 0);
    // Fewer than half the lamps may end the period out.
    EXPECT_LT(outForTheShift + neverBroughtBack, smallStation().lamps / 2);
}

TEST_F(GeneratedHistory, RemovalsCarryThePersonnelNumberOfTheLampsCurrentHolder) {
    const HistoryOptions options = smallStation();
    const auto holders = currentHolders();
    // Each lamp except the spares has exactly one holder. Duplicate worker records reuse an
    // existing tabNum, so they add rows but no holders.
    EXPECT_EQ(holders.size(), static_cast<std::size_t>(options.lamps - options.spareLamps));
    EXPECT_EQ(history().workers.size(), holders.size() + options.duplicateWorkers);
    int removals = 0;
    for (const EventRow& event : history().events) {
        if (event.ksob != gen::code::kLampTakenOut) {
            continue;
        }
        ++removals;
        // value_or("") turns a missing tabNum into a lookup that finds no holder, and the ASSERT
        // then reports it.
        const auto holder = holders.find(event.tabNum.value_or(""));
        ASSERT_NE(holder, holders.end()) << "a lamp without employee taken out";
        EXPECT_EQ(event.wtbnum, holder->second->wtbnum) << *event.tabNum;
        EXPECT_EQ(event.crew, holder->second->crew) << *event.tabNum;
    }
    // More than one removal per lamp every other day, which is lamps times days over two.
    EXPECT_GT(removals, options.lamps * options.days / 2);
}

TEST_F(GeneratedHistory, BatteryTablesHaveOneRowPerLampAndAgreeWithTheTests) {
    const StationHistory& h = history();
    std::map<std::string, const gen::CapacityTestRow*> lastTest;
    for (const gen::CapacityTestRow& test : h.capacityTests) {
        // Integer arithmetic, truncating. For example, idis 400 and tdis 90 give 400·90/60 = 600,
        // and with cet 800 that gives proc 600·100/800 = 75.
        EXPECT_EQ(test.cacc, test.idis * test.tdis / 60) << test.tabNum;
        EXPECT_EQ(test.proc, static_cast<int>(test.cacc * 100 / test.cet)) << test.tabNum;
        // capacityTests is chronological, so overwriting leaves each lamp's last test.
        lastTest[test.tabNum] = &test;
    }
    // Each capacity test has exactly one discharge-done event in the log.
    const auto dischargeEnds = std::count_if(h.events.begin(), h.events.end(), [](const auto& e) {
        return e.ksob == gen::code::kControlDischargeDone;
    });
    EXPECT_EQ(static_cast<std::size_t>(dischargeEnds), h.capacityTests.size());

    // The latest-test table has one row per tested lamp, equal to that lamp's last test.
    ASSERT_EQ(h.latestCapacityTests.size(), lastTest.size());
    for (const gen::CapacityTestRow& latest : h.latestCapacityTests) {
        EXPECT_EQ(latest, *lastTest[latest.tabNum]);
    }

    std::set<std::string> lamps;
    std::set<int> types;
    int untested = 0;
    // A summary for a lamp that was never tested has no cacc. A tested lamp's summary carries the
    // cacc of its last test.
    for (const gen::BatterySummaryRow& battery : h.batterySummaries) {
        lamps.insert(battery.tabNum);
        types.insert(battery.tip);
        const auto test = lastTest.find(battery.tabNum);
        if (test == lastTest.end()) {
            EXPECT_FALSE(battery.cacc) << battery.tabNum;
            ++untested;
        } else {
            EXPECT_EQ(battery.cacc, test->second->cacc) << battery.tabNum;
        }
        EXPECT_LE(battery.installedAt, battery.at) << battery.tabNum;
    }
    // Equal sizes mean no tabNum appears in two summaries, and the next check means every lamp,
    // spares included, has one.
    EXPECT_EQ(lamps.size(), h.batterySummaries.size());
    EXPECT_EQ(lamps.size(), static_cast<std::size_t>(smallStation().lamps));
    // Exactly the four types 1 to 4 occur.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
    EXPECT_GT(untested, 0);
}

// Capacity falls with charge cycles, faster for the refillable type than for Ni-Cd, and a battery
// changed during the period tests better than the worn one before it.
TEST(GeneratedBatteries, CapacityFadesWithCyclesAndAChangedBatteryStartsAgain) {
    // A larger station with more tests, so that per-type averages and battery changes have enough
    // samples.
    HistoryOptions options = gen::defaultHistoryOptions(300, 60, kLastDay);
    options.testsPerLamp = 10;
    const StationHistory h = gen::generateHistoryInMemory(options);

    // For each battery type, the sum of loss per unit of kzr and the number of batteries summed.
    std::map<int, std::pair<double, int>> lossPerCycle;  // by type: sum and count
    int changed = 0;
    for (const gen::BatterySummaryRow& battery : h.batterySummaries) {
        // Only batteries with both values present and kzr of at least 100 are counted. For
        // example, proc 80 with kzr 200 adds (100−80)/200 = 0.1.
        if (battery.kzr && battery.proc && *battery.kzr >= 100) {
            auto& [sum, count] = lossPerCycle[battery.tip];
            sum += (100.0 - *battery.proc) / *battery.kzr;
            ++count;
        }
        // A battery installed at or before the period start was not changed during the period, so
        // it has no tests from before it to compare with.
        if (battery.installedAt <= options.periodStart()) {
            continue;
        }
        // These are the best proc before installation and the worst after it. The values -1 and
        // 1000 mark "no test yet" on each side.
        int bestBefore = -1, worstAfter = 1000;
        for (const gen::CapacityTestRow& test : h.capacityTests) {
            if (test.tabNum == battery.tabNum) {
                // A test before installedAt belongs to the old battery and raises bestBefore. One
                // at or after it belongs to the new battery and lowers worstAfter.
                int& bound = test.at < battery.installedAt ? bestBefore : worstAfter;
                bound = test.at < battery.installedAt ? std::max(bound, test.proc)
                                                      : std::min(bound, test.proc);
            }
        }
        // Only batteries with tests on both sides of the change are compared, and at least one
        // such battery must exist.
        if (bestBefore >= 0 && worstAfter < 1000) {
            ++changed;
            EXPECT_GT(worstAfter, bestBefore) << battery.tabNum;
        }
    }
    EXPECT_GT(changed, 0);
    // A type with no samples averages 0.0. operator[] adds an empty entry for it.
    const auto mean = [&lossPerCycle](int type) {
        const auto& [sum, count] = lossPerCycle[type];
        return count > 0 ? sum / count : 0.0;
    };
    EXPECT_GT(mean(1), 0.0);
    // Type 4 loses more than one and a half times as much per unit of kzr as type 1.
    EXPECT_GT(mean(4), 1.5 * mean(1));
}

TEST_F(GeneratedHistory, TheSeedAloneDecidesTheHistory) {
    // The same options, seed included, must reproduce the shared history exactly. Seed 8 must
    // change both the events and the workers.
    EXPECT_TRUE(gen::generateHistoryInMemory(smallStation()) == history());
    const StationHistory other = gen::generateHistoryInMemory(smallStation(8));
    EXPECT_FALSE(other.events == history().events);
    EXPECT_FALSE(other.workers == history().workers);
}

// Counts what a large run would write, without keeping it.
class CountingSink : public gen::HistorySink {
  public:
    // Only these four tables are counted. The remaining callbacks discard their rows, so a
    // benchmark-sized run needs no memory for them.
    std::size_t workers = 0, events = 0, capacityTests = 0, batterySummaries = 0;

    void addWorker(const gen::WorkerRow&) override { ++workers; }
    void addEvent(const gen::EventRow&) override { ++events; }
    void addCapacityTest(const gen::CapacityTestRow&) override { ++capacityTests; }
    void addBatterySummary(const gen::BatterySummaryRow&) override { ++batterySummaries; }
    void addCellStat(const gen::CellStatRow&) override {}
    void addLatestCapacityTest(const gen::CapacityTestRow&) override {}
    void addCharge(const gen::ChargeRow&) override {}
    void addLatestCharge(const gen::ChargeRow&) override {}
    void addBatteryChange(const gen::BatteryChangeRow&) override {}
    void addBatteryParameters(const gen::BatteryParametersRow&) override {}
    void addBatteryParameterLog(const gen::BatteryParametersRow&) override {}
};

TEST(GeneratedHistorySize, TheBenchmarkCommandLineReachesTheBenchmarkSizes) {
    // These are the sizes of a benchmark run, with no spare lamps and no duplicate worker records.
    const gen::ParseOutcome parsed =
        parse({"--lamps", "6000", "--days", "60", "--tests-per-lamp", "52", "--spare-lamps", "0",
               "--duplicate-workers", "0", "--end", "2024-03-31"});
    ASSERT_EQ(parsed.kind, gen::ParseOutcome::Kind::Run) << parsed.error;
    CountingSink sink;
    // generateHistory streams each row into the sink as it is produced, instead of building a
    // StationHistory.
    gen::generateHistory(parsed.options.history, sink);
    EXPECT_GE(sink.events, 1'000'000u);
    EXPECT_GE(sink.capacityTests, 300'000u);
    // With no spares and no duplicates there is exactly one worker and one summary per lamp.
    EXPECT_EQ(sink.workers, 6000u);
    EXPECT_EQ(sink.batterySummaries, 6000u);
}

// ---- the database -----------------------------------------------------------------------------

std::string dateText(gen::Stamp at) {
    // Flooring to days gives midnight of the stamp's date. The remainder is split into hours,
    // minutes and seconds, and any fraction of a second is dropped.
    const auto day = std::chrono::floor<std::chrono::days>(at);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(at - day);
    char text[32];
    // The format matches CONCAT(Date, ' ', Time) as the server returns it. For example, 2024-03-31
    // at 15:20:05 becomes "2024-03-31 15:20:05".
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

template <typename Number>
std::optional<std::string> numberText(const std::optional<Number>& value) {
    // An empty value maps to nullopt, so it compares equal to a NULL column in a TextRow.
    return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
}

class GeneratedDatabase : public ::testing::Test {
  protected:
    // Every test here loads into this database, and TearDown drops it.
    static constexpr std::string_view kDatabase = "orvgen_test";

    // Each test gets a fresh root connection. Dropping the database afterwards keeps one test's
    // rows out of the next.
    void SetUp() override { server = test::connectAsRoot(); }
    void TearDown() override {
        test::mustExecute(server, "DROP DATABASE IF EXISTS " + std::string(kDatabase));
    }

    // The history ends at 16h, which leaves some lamps out when it ends.
    static HistoryOptions tinyStation() {
        HistoryOptions options = gen::defaultHistoryOptions(60, 8, kLastDay);
        options.endOfLastDay = 16h;
        options.testsPerLamp = 2;
        options.spareLamps = 2;
        return options;
    }

    // Small batches, so that a history spans many statements and transactions.
    void load(const HistoryOptions& options) {
        // Recreate empties the database before loading, so the counts below are exactly this
        // history's rows.
        gen::prepareDatabase(server, kDatabase, gen::Preparation::Recreate);
        // At 97 rows per statement, 500 rows per transaction is not a whole number of statements.
        // The statement and transaction boundaries therefore fall at different rows.
        gen::StationLoader loader(
            server,
            {.rowsPerStatement = 97, .bytesPerStatement = 1u << 20, .rowsPerTransaction = 500});
        gen::generateHistory(options, loader);
        // finish comes after generateHistory has handed over every row. The counts and orders
        // checked afterwards read what the loader has sent.
        loader.finish();
    }

    std::vector<TextRow> rows(const std::string& statement) {
        std::optional<StoredResult> result = server.query(statement);
        // A failed query is recorded as a non-fatal failure, with the server's error number and
        // text. It returns no rows so the test can go on.
        if (!result) {
            ADD_FAILURE() << statement << " -> " << server.errorNumber() << " "
                          << server.errorText();
            return {};
        }
        return readAllRows(*result);
    }

    std::size_t rowCount(std::string_view table) {
        const std::vector<TextRow> count =
            rows("SELECT COUNT(*) FROM " + std::string(kDatabase) + "." + std::string(table));
        // An empty result gives 0, and a NULL count reads as "0".
        return count.empty() ? 0 : std::stoul(count[0][0].value_or("0"));
    }

    // This connection is replaced in each SetUp, and in ServerModes after each change of mode.
    MysqlConnection server;
};

TEST_F(GeneratedDatabase, EveryTableHoldsTheGeneratedRows) {
    const HistoryOptions options = tinyStation();
    load(options);
    // The history is generated again from the same options. The seed alone decides it, as
    // TheSeedAloneDecidesTheHistory checks, so it matches what load wrote.
    const StationHistory h = gen::generateHistoryInMemory(options);
    const std::pair<std::string_view, std::size_t> expected[] = {
        {"worker", h.workers.size()},
        {"event", h.events.size()},
        {"statcell", h.cellStats.size()},
        {"AccumDIS", h.capacityTests.size()},
        {"BattDISREP", h.latestCapacityTests.size()},
        {"AccumCH", h.charges.size()},
        {"BATTCHREP", h.latestCharges.size()},
        {"SMENABATT", h.batteryChanges.size()},
        {"BATTPARM", h.batteryParameters.size()},
        {"BATTLOG", h.batteryParameterLog.size()},
        {"BattALL", h.batterySummaries.size()},
    };
    for (const auto& [table, count] : expected) {
        // Each table must have rows, so agreeing on zero cannot pass.
        EXPECT_GT(count, 0u) << table;
        EXPECT_EQ(rowCount(table), count) << table;
    }
}

TEST_F(GeneratedDatabase, RowsComeBackInDeliveryOrderWithTheirBytesIntact) {
    const HistoryOptions options = tinyStation();
    load(options);
    const StationHistory h = gen::generateHistoryInMemory(options);
    const std::string db(kDatabase);

    const std::vector<TextRow> workers = rows("SELECT TabNum, Famile, Name, Patron, COMMENT FROM " +
                                              db + ".worker ORDER BY DATA_ID");
    ASSERT_EQ(workers.size(), h.workers.size());
    bool sawRemark = false;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        const gen::WorkerRow& sent = h.workers[i];
        // A first byte of 0xC0 or above is a UTF-8 lead byte, so the surnames exercise multibyte
        // text in the round trip.
        ASSERT_GE(static_cast<unsigned char>(sent.famile[0]), 0xC0u) << "not a Cyrillic letter";
        EXPECT_EQ(workers[i],
                  (TextRow{sent.tabNum, sent.famile, sent.name, sent.patron, sent.comment}))
            << "worker row " << i;
        // At least one worker must carry a comment, so both NULL and non-NULL comments are
        // compared.
        sawRemark = sawRemark || sent.comment.has_value();
    }
    EXPECT_TRUE(sawRemark);

    const std::vector<TextRow> events =
        rows("SELECT CONCAT(Date, ' ', Time), TabNum, KSOB, WTBNUM, PARM2 FROM " + db +
             ".event ORDER BY DATA_ID");
    ASSERT_EQ(events.size(), h.events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const EventRow& sent = h.events[i];
        // The expected row is built the way the server returns it: the stamp as text via dateText,
        // the code in decimal, and absent numbers as NULL.
        EXPECT_EQ(events[i], (TextRow{dateText(sent.at), sent.tabNum, std::to_string(sent.ksob),
                                      numberText(sent.wtbnum), numberText(sent.parm2)}))
            << "event row " << i;
    }

    const std::vector<TextRow> notes =
        rows("SELECT COMMENT FROM " + db + ".BATTLOG ORDER BY DATA_ID");
    ASSERT_EQ(notes.size(), h.batteryParameterLog.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i][0], h.batteryParameterLog[i].comment) << "BATTLOG row " << i;
    }
}

// A station's server may run with quotes as names, backslashes as plain characters or no strict
// mode; the generator's statements mean the same there.
TEST_F(GeneratedDatabase, ServerModesChangeNothingThatIsStored) {
    const HistoryOptions options = tinyStation();
    const StationHistory h = gen::generateHistoryInMemory(options);
    // The first entry adds the two modes to the server's current sql_mode. The second replaces the
    // whole sql_mode with an empty one.
    const std::pair<const char*, test::GlobalSqlMode::Change> modes[] = {
        {"ANSI_QUOTES,NO_BACKSLASH_ESCAPES", test::GlobalSqlMode::Change::Add},
        {"", test::GlobalSqlMode::Change::Replace},
    };
    for (const auto& [mode, change] : modes) {
        SCOPED_TRACE(mode);
        // The global mode stays changed for this iteration only, while serverMode lives.
        const test::GlobalSqlMode serverMode(mode, change);
        // A global sql_mode applies to sessions opened after it is set, so the connection is
        // opened again before loading.
        server = test::connectAsRoot();
        load(options);
        const std::vector<TextRow> workers =
            rows("SELECT TabNum, Famile, COMMENT FROM " + std::string(kDatabase) +
                 ".worker ORDER BY DATA_ID");
        ASSERT_EQ(workers.size(), h.workers.size());
        for (std::size_t i = 0; i < workers.size(); ++i) {
            EXPECT_EQ(workers[i],
                      (TextRow{h.workers[i].tabNum, h.workers[i].famile, h.workers[i].comment}))
                << "worker row " << i;
        }
        EXPECT_EQ(rowCount("event"), h.events.size());
        EXPECT_EQ(rowCount("BATTLOG"), h.batteryParameterLog.size());
    }
}

TEST_F(GeneratedDatabase, PreparationNeverMixesTwoHistoriesAndFailuresCarryTheServersNumber) {
    // This returns the server's error number from a ServerError, or 0 when the action throws
    // nothing. Any other exception goes up to the test.
    const auto serverErrorOf = [&](auto action) -> unsigned {
        try {
            action();
        } catch (const gen::ServerError& error) {
            return error.number();
        }
        return 0;
    };
    test::mustExecute(server, "DROP DATABASE IF EXISTS " + std::string(kDatabase));
    // UseExisting does not create a missing database. The server's own error number 1049 is passed
    // through.
    EXPECT_EQ(serverErrorOf(
                  [&] { gen::prepareDatabase(server, kDatabase, gen::Preparation::UseExisting); }),
              1049u);  // unknown database
    gen::prepareDatabase(server, kDatabase, gen::Preparation::CreateMissing);
    // CreateMissing made the tables but left them empty. rowCount would add a failure if BattALL
    // did not exist.
    EXPECT_EQ(rowCount("BattALL"), 0u);

    load(tinyStation());
    // Both modes that keep an existing database refuse one that already holds a history, rather
    // than adding a second one to it.
    for (const gen::Preparation keeping :
         {gen::Preparation::UseExisting, gen::Preparation::CreateMissing}) {
        EXPECT_THROW(gen::prepareDatabase(server, kDatabase, keeping), gen::DatabaseNotEmpty);
    }
    gen::prepareDatabase(server, kDatabase, gen::Preparation::Recreate);
    EXPECT_EQ(rowCount("event"), 0u);

    // With the event table gone, loading must fail with the server's error number 1146 and not
    // with an error of the loader's own.
    test::mustExecute(server, "DROP TABLE " + std::string(kDatabase) + ".event");
    EXPECT_EQ(serverErrorOf([&] {
                  // The loader is built with only the connection, so it uses its default batch
                  // limits.
                  gen::StationLoader loader(server);
                  gen::generateHistory(tinyStation(), loader);
                  loader.finish();
              }),
              1146u);  // no such table
}

// The live station against a generated one that ends with lamps out, watched the way the board
// reads the log: the rows above the highest DATA_ID seen so far.
TEST_F(GeneratedDatabase, LiveStationPairsItsLampsAndCommitsFromSeveralConnectionsOutOfIdOrder) {
    load(tinyStation());
    const std::string db(kDatabase);
    // This returns the first column of the first row as text, "NULL" for a NULL value, or an empty
    // string when there are no rows.
    const auto value = [&](const std::string& statement) {
        const std::vector<TextRow> found = rows(statement);
        return found.empty() ? std::string() : found[0][0].value_or("NULL");
    };
    // This is the highest id of the generated history. Every row above it is written by the live
    // station.
    const std::string before = value("SELECT MAX(DATA_ID) FROM " + db + ".event");
    // Taken from the server's clock, to compare with the live rows' stamps below.
    const std::string startedAt = value("SELECT NOW()");
    // This counts lamps whose newest row with code 12297 or 12289 has code 12297. As the message
    // says, nonzero is required, so the live station starts with lamps out.
    ASSERT_NE(value("SELECT COUNT(*) FROM " + db +
                    ".event e WHERE KSOB = 12297 AND DATA_ID = " + "(SELECT MAX(DATA_ID) FROM " +
                    db + ".event WHERE TabNum = e.TabNum AND KSOB IN (12297, 12289))"),
              "0")
        << "no lamp is out when the live station starts";
    // The log records the statements sent while it exists. The check on mysql.general_log below
    // reads those statements.
    const test::GeneralLog log(server);

    gen::LiveOptions options;
    // A very high speed, with several writers, so that concurrent commits land out of id order
    // within a short run.
    options.speed = 20000;
    options.writers = 3;
    options.seed = 3;
    options.longestHold = 400ms;
    const gen::StationTarget target{"127.0.0.1:" + std::to_string(test::serverPort()), "root", "",
                                    db};
    // Shared with runLiveStation by reference. Setting it true asks the station to stop, and the
    // future resolves once it has.
    std::atomic<bool> stop{false};
    std::future<gen::LiveSummary> running =
        std::async(std::launch::async, [&] { return gen::runLiveStation(target, options, stop); });

    MysqlConnection watcher = test::connectAsRoot();
    std::set<std::uint64_t> seen;
    std::uint64_t highestSeen = std::stoull(before);
    int rowsBelowSeen = 0;  // what a reader of ids above the highest seen would miss
    // wait_for(0ms) only polls, so the watcher keeps reading until the station has returned its
    // summary.
    while (running.wait_for(0ms) != std::future_status::ready) {
        // highestBefore holds what earlier polls had seen. An id first seen now but below it was
        // committed after a higher one. For example, if one poll sees 105 and the next first sees
        // 103, then 103 counts.
        const std::uint64_t highestBefore = highestSeen;
        for (const auto& row : test::rowsOf(
                 watcher, "SELECT DATA_ID FROM " + db + ".event WHERE DATA_ID > " + before)) {
            const std::uint64_t id = std::stoull(row[0]);
            if (seen.insert(id).second && id < highestBefore) {
                ++rowsBelowSeen;
            }
            highestSeen = std::max(highestSeen, id);
        }
        // Once 300 distinct live ids are seen the stop is requested. The loop still runs until the
        // station finishes.
        if (seen.size() >= 300) {
            stop = true;  // as SIGINT does
        }
    }
    // get returns the summary, or rethrows whatever runLiveStation threw.
    const gen::LiveSummary summary = running.get();

    // Stopped, it has committed all it wrote.
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + db + ".event WHERE DATA_ID > " + before),
              std::to_string(summary.events));
    EXPECT_GE(summary.events, 300u);
    // More than one server thread issued inserts into event, so the writes came from several
    // connections.
    EXPECT_GT(std::stoi(value("SELECT COUNT(DISTINCT thread_id) FROM mysql.general_log WHERE "
                              "argument LIKE 'INSERT INTO event %'")),
              1);
    EXPECT_GT(rowsBelowSeen, 0);
    EXPECT_GT(summary.commitsBelowCommittedIds, 0u);
    // No live row may carry a stamp earlier than the server's time at the start.
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + db + ".event WHERE DATA_ID > " + before +
                    " AND TIMESTAMP(Date, Time) < '" + startedAt + "'"),
              "0")
        << "stamped with the server's clock";

    // Each lamp is taken out only when in, put back only when out, and nothing else happens to
    // it while out; a removal names the lamp's holder in the register.
    std::map<std::string, std::optional<std::string>> holders;
    // The last register row for each TabNum wins in DATA_ID order. WTBNUM stays optional, since it
    // may be NULL.
    for (const TextRow& row :
         rows("SELECT TabNum, WTBNUM FROM " + db + ".worker ORDER BY DATA_ID")) {
        holders[row[0].value_or("")] = row[1];
    }
    std::map<std::string, bool> out;
    int removals = 0, putBacks = 0;
    // The generated rows are replayed too, flagged 0 by the third column, so each lamp's out state
    // carries into the live rows. Only rows flagged 1 are checked.
    for (const TextRow& row : rows("SELECT TabNum, KSOB, DATA_ID > " + before + ", WTBNUM FROM " +
                                   db + ".event WHERE TabNum <> '' ORDER BY DATA_ID")) {
        const std::string lamp = row[0].value_or("");
        const bool live = row[2] == "1";
        const std::uint32_t code = std::stoul(row[1].value_or("0"));
        bool& isOut = out[lamp];
        if (code == gen::code::kLampTakenOut) {
            EXPECT_TRUE(!live || !isOut) << lamp << " taken out twice";
            if (live) {
                ++removals;
                const auto holder = holders.find(lamp);
                // A removal must carry the register's WTBNUM for that lamp, or NULL when the lamp
                // is not in the register.
                EXPECT_EQ(row[3], holder == holders.end() ? std::nullopt : holder->second) << lamp;
            }
            isOut = true;
        } else if (code == gen::code::kBatteryConnected) {
            EXPECT_TRUE(!live || isOut) << lamp << " put back while in";
            // The bool adds 1 for each live put-back.
            putBacks += live;
            isOut = false;
        } else {
            EXPECT_TRUE(!live || !isOut) << lamp << " has event " << code << " while out";
        }
    }
    EXPECT_GT(removals, 0);
    EXPECT_GT(putBacks, 0);
}

// --reset on a host given by mistake must not wipe a station's database: only a database that
// the generator made itself is dropped, unless the user insists.
TEST(GeneratorReset, DropsOnlyADatabaseTheGeneratorMadeUnlessForced) {
    // Who made the database before the reset is tried: the generator, the generator's --create on
    // a database made by orv_admin, or orv_admin alone.
    enum class Origin { Generator, GeneratorAfterAdmin, Admin };
    struct Case {
        const char* name;
        Origin origin;
        gen::Preparation preparation;
        bool dropped;
    };
    const Case cases[] = {
        {"made by orv_gen", Origin::Generator, gen::Preparation::Recreate, true},
        {"made by orv_admin", Origin::Admin, gen::Preparation::Recreate, false},
        // --create on a database found there does not adopt it.
        {"orv_admin's, filled by --create", Origin::GeneratorAfterAdmin, gen::Preparation::Recreate,
         false},
        {"made by orv_admin, --force", Origin::Admin, gen::Preparation::RecreateAny, true},
    };
    // These cases use the real schema's database name, not the fixture's test database.
    const std::string db(schema::kDatabaseName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MysqlConnection server = test::connectAsRoot();
        // Each case starts without the database, so every case sets up its own origin.
        test::mustExecute(server, "DROP DATABASE IF EXISTS " + db);
        if (c.origin == Origin::Generator) {
            gen::prepareDatabase(server, db, gen::Preparation::CreateMissing);
        } else {
            test::recreateOrvbaseWithTables();
            if (c.origin == Origin::GeneratorAfterAdmin) {
                gen::prepareDatabase(server, db, gen::Preparation::CreateMissing);
            }
        }
        // One worker row makes a drop visible: after the reset the count is 0 if the database was
        // dropped and 1 if it was kept.
        test::mustExecute(server,
                          "INSERT INTO " + db + ".worker (TabNum, Famile) VALUES ('000001', 'A')");

        std::string refusal;
        // Only ForeignDatabase is caught. The refusal stays empty when prepareDatabase goes
        // through.
        try {
            gen::prepareDatabase(server, db, c.preparation);
        } catch (const gen::ForeignDatabase& error) {
            refusal = error.what();
        }
        const auto workers = test::rowsOf(server, "SELECT COUNT(*) FROM " + db + ".worker");
        EXPECT_EQ(workers, (std::vector<std::vector<std::string>>{{c.dropped ? "0" : "1"}}));
        if (c.dropped) {
            EXPECT_EQ(refusal, "");
            // What the generator made anew it will reset again.
            EXPECT_NO_THROW(gen::prepareDatabase(server, db, gen::Preparation::Recreate));
        } else {
            // A refusal names the origin it found and points to --force.
            EXPECT_NE(refusal.find("was not made by orv_gen"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("--force"), std::string::npos) << refusal;
        }
    }
    // The cases end with the database recreated with tables, in the state the orv_admin cases
    // start from.
    test::recreateOrvbaseWithTables();
}

}  // namespace
}  // namespace orv
