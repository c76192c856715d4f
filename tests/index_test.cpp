// The secondary indexes: every report statement over a period reads through one of them instead
// of the whole table, and adding them twice does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "capacity_report.h"
#include "event_report.h"
#include "general_log.h"
#include "generated_station.h"
#include "held_table.h"
#include "removed_lamps.h"
#include "schema.h"
#include "schema_indexes.h"
#include "station_loader.h"
#include "test_server.h"

namespace orv::report {
namespace {

using test::rowsOf;

// The station's last full day; the period runs 60 days up to it.
const QDate kDay(2013, 6, 29);

// A report statement with the name that every failure message about it starts with.
struct StatementCase {
    const char* name;
    std::string statement;
};

// One row of EXPLAIN, cut down to the table read, its access type (the tests treat "ALL" as
// reading the whole table), the keys the server considered and the key it chose.
struct ExplainedTable {
    std::string table;
    std::string type;
    std::string possibleKeys;
    std::string key;
};

// EXPLAIN gives one row per table a statement reads, so a statement that joins or unites tables
// yields several entries, and the tests check each entry on its own.
std::vector<ExplainedTable> explain(MysqlConnection& db, const std::string& statement) {
    std::vector<ExplainedTable> tables;
    // EXPLAIN columns: id, select_type, table, type, possible_keys, key, ...
    for (const auto& row : rowsOf(db, "EXPLAIN " + statement)) {
        // row.at throws std::out_of_range rather than reading past a row with fewer than six
        // columns.
        tables.push_back({row.at(2), row.at(3), row.at(4), row.at(5)});
    }
    return tables;
}

class ReportIndexes : public ::testing::Test {
  protected:
    // The generated station is loaded once for the whole suite (300 lamps, 60 days, 20 tests per
    // lamp), so every test of it reads the same data.
    static void SetUpTestSuite() {
        test::loadGeneratedStation({.lamps = 300, .days = 60, .testsPerLamp = 20});
    }

    // Each test gets its own connection and takes a lamp that has an event with code 12297. LIMIT
    // 1 has no ORDER BY, so which lamp that is rests with the server; the assertion stops the test
    // when there is none.
    void SetUp() override {
        db = test::connectAsRoot(schema::kDatabaseName);
        const auto lamps = rowsOf(db, "SELECT TabNum FROM event WHERE KSOB = 12297 LIMIT 1");
        ASSERT_EQ(lamps.size(), 1u);
        lamp = lamps.front().front();
    }

    // checkNum restricts the report to the chosen lamp; with it off, lampNumber is still set but
    // the report covers every lamp.
    EventFilter eventFilter(QDate from, QDate to, bool oneLamp) const {
        EventFilter filter;
        filter.startDate = from;
        filter.endDate = to;
        filter.checkNum = oneLamp;
        filter.lampNumber = lamp;
        return filter;
    }

    // The period always ends on kDay, and checkAll is the inverse of oneLamp. For example,
    // capacityFilter(kDay, false, true) asks for the latest tests of every lamp on kDay alone.
    CapacityFilter capacityFilter(QDate from, bool oneLamp, bool latestOnly) const {
        CapacityFilter filter;
        filter.startDate = from;
        filter.endDate = kDay;
        filter.checkAll = !oneLamp;
        filter.lampNumber = lamp;
        filter.checkLast = latestOnly;
        return filter;
    }

    // Each report statement as its window builds it, for the periods a lamp room asks about.
    std::vector<StatementCase> reportStatements() const {
        // With checkTim on and the start time later than the end time, the period is a shift that
        // crosses midnight, 22:00 to 06:00.
        EventFilter shiftAcrossMidnight = eventFilter(kDay, kDay, false);
        shiftAcrossMidnight.checkTim = true;
        shiftAcrossMidnight.startTime = "22:00";
        shiftAcrossMidnight.endTime = "06:00";
        shiftAcrossMidnight.checkedItems = {0, 1, 2};
        shiftAcrossMidnight.sortInd = true;
        shiftAcrossMidnight.radioSort = 1;

        // oneDay keeps all three dates on kDay; putBackNextDay differs only in its last date, one
        // day later (2013-06-30), and in its first two times.
        RemovedLampsFilter oneDay{kDay, "00:00", kDay, "23:59", kDay, "23:59"};
        RemovedLampsFilter putBackNextDay{kDay, "06:00", kDay, "18:00", kDay.addDays(1), "23:59"};

        // Each statement comes from the same Build function the windows call, so any change to how
        // a window builds its statement is tested here too.
        return {
            {"events of every lamp on one day",
             BuildEventStatement(eventFilter(kDay, kDay, false)).statement},
            {"events of one lamp on one day",
             BuildEventStatement(eventFilter(kDay, kDay, true)).statement},
            {"events of one lamp over years",
             BuildEventStatement(eventFilter(QDate(2000, 1, 1), kDay, true)).statement},
            {"chosen events of one night, by lamp, newest first",
             BuildEventStatement(shiftAcrossMidnight).statement},
            {"every capacity test of one lamp over a month",
             BuildCapacityStatement(capacityFilter(kDay.addMonths(-1), true, false))},
            {"every capacity test on one day",
             BuildCapacityStatement(capacityFilter(kDay, false, false))},
            {"latest capacity tests made on one day",
             BuildCapacityStatement(capacityFilter(kDay, false, true))},
            {"lamps removed on one day", BuildRemovedLampsStatement(oneDay).statement},
            {"lamps removed in a shift, put back until the next day",
             BuildRemovedLampsStatement(putBackNextDay).statement},
        };
    }

    MysqlConnection db;
    std::string lamp;
};

// Every read must first be a full scan. That shows the tables start with no secondary index, so
// any index found after createIndexes is one it made.
TEST_F(ReportIndexes, EveryReportOverAPeriodReadsThroughAnIndexOnceTheyExist) {
    const std::vector<StatementCase> cases = reportStatements();
    for (const StatementCase& c : cases) {
        for (const ExplainedTable& read : explain(db, c.statement)) {
            EXPECT_EQ(read.type, "ALL") << c.name << ": the bare tables have only primary keys";
        }
    }

    gen::createIndexes(db);

    for (const StatementCase& c : cases) {
        const std::vector<ExplainedTable> reads = explain(db, c.statement);
        ASSERT_FALSE(reads.empty()) << c.name;
        for (const ExplainedTable& read : reads) {
            // The server must at least consider an ix_ index; the access type and chosen key are
            // checked below, except for battdisrep.
            EXPECT_NE(read.possibleKeys.find("ix_"), std::string::npos)
                << c.name << ": " << read.table << " has no index for it";
            // BattDISREP holds one row per lamp: whether reading it whole is cheaper than
            // through the index is the server's choice. The others grow every day.
            if (read.table == "battdisrep") {
                continue;
            }
            EXPECT_NE(read.type, "ALL") << c.name << ": reads the whole " << read.table;
            // rfind with position 0 can match only at the start, so this checks that the chosen
            // key's name begins with ix_.
            EXPECT_EQ(read.key.rfind("ix_", 0), 0u)
                << c.name << ": " << read.table << " read by " << read.key << "\n"
                << c.statement;
        }
    }
}

// The test leaves ix_event_lamp outdated and ix_accumdis_date missing; one run of createIndexes
// must then leave missingIndexSteps with a value and an empty list.
TEST_F(ReportIndexes, MissingAndOutdatedIndexesAreMadeOnceAndASecondRunSendsNothing) {
    // The lamp index as an earlier version made it, without the record number and the code.
    test::mustExecute(db, "DROP INDEX IF EXISTS ix_event_lamp ON event");
    test::mustExecute(db, "CREATE INDEX ix_event_lamp ON event (TabNum, Date, Time)");
    test::mustExecute(db, "DROP INDEX IF EXISTS ix_accumdis_date ON AccumDIS");
    gen::createIndexes(db);
    const auto missing = schema::missingIndexSteps(db);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());

    // Each index once, on its columns in order; the unique lamp number of BattDISREP stays.
    const auto indexes = rowsOf(db,
                                "SELECT LOWER(TABLE_NAME), INDEX_NAME, "
                                "GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) "
                                "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                "'orvbase' AND TABLE_NAME IN ('event', 'accumdis', 'battdisrep') "
                                "GROUP BY 1, 2 ORDER BY 1, 2");
    // These rows are in the order of ORDER BY 1, 2, by lower-case table and then index name. The
    // column lists are in index order, so an ix_event_lamp left with its three old columns would
    // not match.
    const std::vector<std::vector<std::string>> expected = {
        {"accumdis", "ix_accumdis_date", "Date,Time"},
        {"accumdis", "ix_accumdis_lamp", "TabNum,Date,Time"},
        {"accumdis", "PRIMARY", "DATA_ID"},
        {"battdisrep", "ix_battdisrep_date", "Date,Time"},
        {"battdisrep", "PRIMARY", "DATA_ID"},
        {"battdisrep", "TabNum", "TabNum"},
        {"event", "ix_event_date", "Date,Time"},
        {"event", "ix_event_lamp", "TabNum,Date,Time,DATA_ID,KSOB"},
        {"event", "PRIMARY", "DATA_ID"},
    };
    EXPECT_EQ(indexes, expected);

    // The log starts only after the first run, so it holds just what the second run sends, and no
    // ALTER may be among it.
    test::GeneralLog log(db);
    gen::createIndexes(db);
    EXPECT_TRUE(log.statements("argument LIKE 'ALTER %'").empty());
}

// With AccumDIS dropped, both of its index steps fail with server error 1146. The run still
// returns true, calls beforeStep for all kIndexCount steps, and leaves exactly those two steps
// missing.
TEST(IndexSteps, AFailedStepIsReportedWithItsTagAndTheOthersStillRun) {
    test::recreateOrvbaseWithTables();
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    test::mustExecute(db, "DROP TABLE AccumDIS");
    std::vector<std::pair<unsigned, std::string>> failures;
    std::vector<std::string> started;
    schema::IndexRun run;
    run.beforeStep = [&](const schema::IndexStep& step) {
        started.emplace_back(step.name);
        return true;
    };
    run.failed = [&](unsigned number, const std::string&, std::string_view tag) {
        failures.emplace_back(number, std::string(tag));
    };
    EXPECT_TRUE(schema::createMissingIndexes(db, run));
    EXPECT_EQ(started.size(), schema::kIndexCount);
    // Each tag as passed to the failed callback, trailing blank included.
    const std::vector<std::pair<unsigned, std::string>> expected = {{1146u, "ix_accumdis_date "},
                                                                    {1146u, "ix_accumdis_lamp "}};
    EXPECT_EQ(failures, expected);
    const auto missing = schema::missingIndexSteps(db);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->size(), 2u);

    // A step refused by the caller stops the run before it.
    started.clear();
    // A beforeStep that returns false makes createMissingIndexes return false.
    run.beforeStep = [&](const schema::IndexStep&) { return false; };
    EXPECT_FALSE(schema::createMissingIndexes(db, run));
}

// A reader's open transaction on event: the event indexes are given up after their attempts,
// each naming the reader's session; the others are made; the station's writes go on meanwhile;
// and once the reader is gone the next run makes the two left.
TEST(IndexSteps, AnIndexWhoseTableStaysHeldIsLeftForLaterAndTheWritesGoOn) {
    test::recreateOrvbaseWithTables();
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    // The reader keeps an open transaction on event for as long as it lives, or until it gives way
    // or is released.
    test::HeldTable reader("event");
    std::vector<std::string> failures;
    std::vector<schema::PostponedIndex> postponed;
    schema::IndexRun run;
    run.failed = [&](unsigned number, const std::string& text, std::string_view tag) {
        failures.push_back(std::to_string(number) + " " + std::string(tag) + text);
    };
    run.postponed = [&](const schema::PostponedIndex& index) { postponed.push_back(index); };
    // The build runs on its own thread, so this thread can watch the ALTER wait and write
    // meanwhile.
    auto building =
        std::async(std::launch::async, [&] { return schema::createMissingIndexes(db, run); });

    MysqlConnection observer = test::connectAsRoot();
    // The loop polls every 10 ms until the observer sees an ALTER waiting for event, or until the
    // build ends without one waiting.
    while (!test::alterWaitsForTable(observer, "event") &&
           building.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
    }
    // A station write is made while the ALTER waits for the reader; it must not queue behind it.
    EXPECT_TRUE(test::writeStationEvent()) << "a write waited behind the ALTER";

    // Were the build to wait for the reader, it would wait for ever.
    reader.giveWayAfter(std::chrono::minutes(2));
    building.wait();
    EXPECT_FALSE(reader.gaveWay()) << "the build waited for the reader";
    EXPECT_TRUE(building.get());
    EXPECT_TRUE(failures.empty()) << failures.front();
    ASSERT_EQ(postponed.size(), 2u);
    for (std::size_t i = 0; i < postponed.size(); ++i) {
        // The postponed indexes are, in order, the first two steps of indexSteps, and each names
        // the reader's session as the holder.
        EXPECT_EQ(postponed[i].step.name, schema::indexSteps()[i].name);
        ASSERT_TRUE(postponed[i].holder);
        EXPECT_EQ(std::to_string(postponed[i].holder->sessionId), reader.sessionId());
        EXPECT_EQ(postponed[i].holder->user, "root");
        const std::string text = schema::postponedIndexText(postponed[i]);
        // The session id is looked for with a blank on each side, so an id such as 12 is not found
        // inside 123.
        for (const std::string& named : {std::string(postponed[i].step.name), std::string("event"),
                                         " " + reader.sessionId() + " "}) {
            EXPECT_NE(text.find(named), std::string::npos) << named << " not in " << text;
        }
    }
    const auto missing = schema::missingIndexSteps(db);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->size(), 2u);
    EXPECT_EQ(missing->at(0).table, "event");
    EXPECT_EQ(missing->at(1).table, "event");
    // The single row in event is the station write made while the ALTER waited.
    EXPECT_EQ(rowsOf(db, "SELECT COUNT(*) FROM event"),
              (std::vector<std::vector<std::string>>{{"1"}}));

    // Once the reader is gone, a second run postpones nothing and leaves no index missing.
    reader.release();
    postponed.clear();
    EXPECT_TRUE(schema::createMissingIndexes(db, run));
    EXPECT_TRUE(postponed.empty());
    EXPECT_TRUE(schema::missingIndexSteps(db)->empty());
}

}  // namespace
}  // namespace orv::report
