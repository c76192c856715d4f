// The board's source against the test server while two station writers commit out of order: after
// every case the refreshed board equals one read afresh, lamp for lamp and event for event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board_source.h"
#include "schema.h"
#include "schema_indexes.h"
#include "test_server.h"

namespace orv::report {
namespace {

constexpr const char* kNow = "2026-03-10 14:30:00";
constexpr std::int64_t kLookBack = 24 * 3600;

// A connection as the board opens its own, its reads of a refresh sent in one text.
MysqlConnection boardConnection() {
    MysqlConnection db;
    db.setBatches(true);
    EXPECT_TRUE(db.connect(std::string(test::kHost) + ":" + std::to_string(test::serverPort()),
                           test::kUser, "", schema::kDatabaseName))
        << db.errorText();
    return db;
}

// The lamps out as "lamp#record", sorted.
std::vector<std::string> lampsOut(const BoardSource& source) {
    std::vector<std::string> out;
    for (const LampBook::Lamp& lamp : source.ListLampsOut()) {
        out.push_back(lamp.tabNum + "#" + std::to_string(lamp.dataId));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string event(const char* date, const char* time, const char* lamp, int code) {
    const std::string number = lamp ? std::string("'") + lamp + "'" : "NULL";
    return std::string("INSERT INTO event (Date, Time, TabNum, KSOB) VALUES ('") + date + "', '" +
           time + "', " + number + ", " + std::to_string(code) + ")";
}

constexpr int kOut = 12297;
constexpr int kBack = 12289;

class BoardSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        for (const schema::IndexStep& step : schema::indexSteps()) {
            if (step.table == "event") {
                test::mustExecute(db, schema::createIndexStatement(step));
            }
        }
        for (const char* lamp : {"0001", "0002", "0003"}) {
            test::mustExecute(db, event("2026-03-10", "06:00:00", lamp, kOut));
        }
        writerA = test::connectAsRoot(schema::kDatabaseName);
        writerB = test::connectAsRoot(schema::kDatabaseName);
    }

    // The board refreshed through `writes`, against the board read afresh after them.
    void expectRefreshedEqualsLoaded(const std::string& name,
                                     const std::function<void(BoardSource&)>& writes) {
        MysqlConnection boardDb = boardConnection();
        BoardSource board(boardDb);
        board.PinClock(kNow);
        ASSERT_TRUE(board.Load(kLookBack)) << name << ": " << board.errorText();
        writes(board);
        ASSERT_TRUE(board.Refresh(kLookBack)) << name << ": " << board.errorText();

        MysqlConnection freshDb = boardConnection();
        BoardSource fresh(freshDb);
        fresh.PinClock(kNow);
        ASSERT_TRUE(fresh.Load(kLookBack)) << name << ": " << fresh.errorText();
        EXPECT_EQ(lampsOut(board), lampsOut(fresh)) << name;
    }

    // Two connections of the station's server, opened once the database is made.
    MysqlConnection writerA;
    MysqlConnection writerB;
};

// A transaction holds a lower record number open while the other writer commits, across a
// refresh; the refresh after its commit shows its lamp.
TEST_F(BoardSourceTest, ALampInATransactionCommittedAfterARefreshIsNeverMissed) {
    expectRefreshedEqualsLoaded("held open", [this](BoardSource& board) {
        test::mustExecute(writerA, "START TRANSACTION");
        test::mustExecute(writerA, event("2026-03-10", "14:00:00", "0010", kOut));
        test::mustExecute(writerB, event("2026-03-10", "14:01:00", "0011", kOut));
        ASSERT_TRUE(board.Refresh(kLookBack));
        EXPECT_EQ(board.gaps().ranges().size(), 1u);
        test::mustExecute(writerA, event("2026-03-10", "14:02:00", "0001", kBack));
        test::mustExecute(writerA, "COMMIT");
    });
}

using Writes = std::function<void(MysqlConnection& a, MysqlConnection& b, BoardSource& board)>;

// Writer a holds `held` in a transaction while b stores `committed` and the board refreshes; then
// a ends its transaction with `end`.
Writes heldAcrossARefresh(std::string held, std::string committed, const char* end = "COMMIT") {
    return [=](MysqlConnection& a, MysqlConnection& b, BoardSource& board) {
        test::mustExecute(a, "START TRANSACTION");
        test::mustExecute(a, held);
        test::mustExecute(b, committed);
        ASSERT_TRUE(board.Refresh(kLookBack));
        test::mustExecute(a, end);
    };
}

TEST_F(BoardSourceTest, EveryOrderOfCommitsEndsAsAFreshRead) {
    struct Case {
        const char* name;
        Writes writes;
    };
    const std::vector<Case> cases = {
        {"the same second, the put-back stored last but committed first",
         heldAcrossARefresh(event("2026-03-10", "14:00:00", "0020", kOut),
                            event("2026-03-10", "14:00:00", "0020", kBack))},
        {"a removal before the window committed after the put-back that followed it",
         heldAcrossARefresh(event("2026-03-08", "09:00:00", "0030", kOut),
                            event("2026-03-08", "10:00:00", "0030", kBack))},
        {"removals without a lamp number, before the window and in it",
         [](MysqlConnection& a, MysqlConnection& b, BoardSource&) {
             test::mustExecute(a, event("2026-03-08", "09:00:00", nullptr, kOut));
             test::mustExecute(b, event("2026-03-10", "13:00:00", "", kOut));
         }},
        {"a transaction rolled back leaves a gap that never fills",
         heldAcrossARefresh(event("2026-03-10", "14:00:00", "0040", kOut),
                            event("2026-03-10", "14:01:00", "0041", kOut), "ROLLBACK")},
        {"the table restored with fewer rows and the numbers going back",
         [](MysqlConnection& a, MysqlConnection&, BoardSource&) {
             test::mustExecute(a, "TRUNCATE TABLE event");
             test::mustExecute(a, event("2026-03-10", "12:00:00", "0050", kOut));
         }},
        {"the last row seen deleted",
         [](MysqlConnection& a, MysqlConnection&, BoardSource&) {
             test::mustExecute(a, "DELETE FROM event WHERE TabNum = '0003'");
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        expectRefreshedEqualsLoaded(c.name,
                                    [&](BoardSource& board) { c.writes(writerA, writerB, board); });
    }
}

// The board's "now" is the server's clock, read with every refresh; a pinned one stands for it.
TEST_F(BoardSourceTest, NowIsTheServersClock) {
    MysqlConnection db = boardConnection();
    BoardSource board(db);
    test::mustExecute(db, std::string("SET timestamp = UNIX_TIMESTAMP('") + kNow + "')");
    ASSERT_TRUE(board.Load(kLookBack));
    EXPECT_EQ(BoardMomentDate(board.serverNow()) + " " + BoardMomentTime(board.serverNow()), kNow);
    test::mustExecute(db, "SET timestamp = UNIX_TIMESTAMP('2026-03-10 14:35:00')");
    ASSERT_TRUE(board.Refresh(kLookBack));
    EXPECT_EQ(BoardMomentTime(board.serverNow()), "14:35:00");
    board.PinClock("2026-03-10 15:00:00");
    ASSERT_TRUE(board.Refresh(kLookBack));
    EXPECT_EQ(BoardMomentTime(board.serverNow()), "15:00:00");
}

}  // namespace
}  // namespace orv::report
