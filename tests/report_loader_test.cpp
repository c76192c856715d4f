// The common row loader and the event report's statement and rows against the test server.
#include <gtest/gtest.h>
#include <mysql.h>

#include <errmsg.h>

#include <functional>
#include <string>
#include <vector>

#include "cp1251_codec.h"
#include "event_report.h"
#include "removed_lamps.h"
#include "row_loader.h"
#include "schema.h"
#include "test_server.h"

namespace orv::report {
namespace {

// Converts a UTF-8 test text to the Windows-1251 bytes the program holds. A text the codec cannot
// encode becomes "?", so a bad literal shows up as a mismatch in the comparison instead of
// stopping the test.
std::string cp(std::string_view utf8) {
    return cp1251::fromUtf8(utf8).value_or("?");
}

class ReportLoader : public ::testing::Test {
  protected:
    // Each test starts from freshly recreated tables and a root connection to the program's
    // database. ASSERT stops the test here if the server cannot be reached.
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        connection_ = test::connectAsRoot(schema::kDatabaseName);
        ASSERT_TRUE(connection_.isOpen());
    }

    // The rows of the event report for a filter, through the connection's own escaping.
    ReportTable eventRows(const EventFilter& filter) {
        // Builds the event statement with the live connection's escape, so the lamp number is
        // quoted as the server expects. It then declares the event report's columns and loads. On
        // failure both checks print the server's error and the statement. rowsAppended must equal
        // the final row count because the table starts empty.
        const EventStatement built = BuildEventStatement(
            filter, [this](std::string_view value) { return connection_.escape(value); });
        ReportTable table;
        DeclareReportColumns(table, eventReportColumns());
        const LoadResult loaded = LoadEventRows(&connection_, built.statement, table);
        EXPECT_EQ(loaded.errorNumber, 0u) << loaded.errorText << "\n" << built.statement;
        EXPECT_EQ(loaded.rowsAppended, table.rows.size());
        return table;
    }

    // The row captions in table order. The loader puts each result row's first field there, so for
    // event rows the caption is DATA_ID.
    static std::vector<std::string> captions(const ReportTable& table) {
        std::vector<std::string> found;
        for (const ReportRow& row : table.rows) {
            found.push_back(row.caption);
        }
        return found;
    }

    MysqlConnection connection_;
};

TEST_F(ReportLoader, CaptionAndPlaceholdersComeFromTheFieldsUpToTheMaximum) {
    struct Case {
        const char* statement;
        unsigned maxFields;
        std::vector<std::string> captions;
        std::size_t placeholders;
    };
    // Each case's placeholder count is one less than min(fields, maxFields): four fields under 14
    // give 3, five fields under 3 give 2, and one field gives 0. A NULL first field becomes the
    // caption "", as in the first case's second row. A query on the still empty event table
    // returns no rows.
    const Case cases[] = {
        {"SELECT 7, 'a', NULL, 'b' UNION ALL SELECT NULL, 'c', 'd', 'e'", 14, {"7", ""}, 3},
        {"SELECT 1, 2, 3, 4, 5", 3, {"1"}, 2},
        {"SELECT 'only'", 14, {"only"}, 0},
        {"SELECT ' x ' FROM event", 14, {}, 0},
    };
    for (const Case& c : cases) {
        ReportTable table;
        const LoadResult loaded = LoadReportRows(&connection_, c.statement, table, c.maxFields);
        EXPECT_EQ(loaded.errorNumber, 0u) << c.statement;
        EXPECT_EQ(loaded.rowsAppended, c.captions.size()) << c.statement;
        EXPECT_EQ(captions(table), c.captions) << c.statement;
        for (const ReportRow& row : table.rows) {
            // Every placeholder is a single blank, and every loaded row starts with the Down
            // picture.
            EXPECT_EQ(row.subItems, std::vector<std::string>(c.placeholders, " ")) << c.statement;
            EXPECT_EQ(row.image, RowImage::Down);
        }
    }
}

TEST_F(ReportLoader, TheFillerSeesEveryFieldAndNullReadsAsEmpty) {
    ReportTable table;
    // With a filler the row still gets its blank placeholders first, and the filler then
    // overwrites the first two from fields 1 and 2. The NULL field becomes "" and the padded text
    // keeps its blanks. The third placeholder stays " " because field 3 is never assigned, even
    // though it is empty.
    const LoadResult loaded = LoadReportRows(&connection_, "SELECT 1, NULL, ' padded ', ''", table,
                                             14, [](const StoredResult& result, RowDraft& row) {
                                                 AssignCell(row.subItems[0], result.cell(1));
                                                 AssignCell(row.subItems[1], result.cell(2));
                                             });
    EXPECT_EQ(loaded.rowsAppended, 1u);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].subItems, (std::vector<std::string>{"", " padded ", " "}));
}

TEST_F(ReportLoader, AQueryErrorCarriesTheServersNumberAndTextAndAddsNoRows) {
    ReportTable table;
    DeclareReportColumns(table, eventReportColumns());
    const LoadResult loaded =
        LoadReportRows(&connection_, "SELECT * FROM no_such_table", table, 14);
    // The loader passes on the server's own error number, here the one for a missing table, and
    // the error text names that table. The declared columns are left as they were.
    EXPECT_EQ(loaded.errorNumber, 1146u);
    EXPECT_NE(loaded.errorText.find("no_such_table"), std::string::npos) << loaded.errorText;
    EXPECT_EQ(loaded.rowsAppended, 0u);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(table.columns.size(), 12u);

    // The connection stays usable for the next report.
    EXPECT_EQ(LoadReportRows(&connection_, "SELECT 1", table, 14).rowsAppended, 1u);
}

TEST_F(ReportLoader, WithoutAConnectionNothingHappens) {
    MysqlConnection neverOpened;
    // A null pointer and a connection that was never opened are both treated as no connection.
    // Each gives no rows and no error number, so the caller has nothing to report.
    for (MysqlConnection* connection : {static_cast<MysqlConnection*>(nullptr), &neverOpened}) {
        ReportTable table;
        const LoadResult loaded = LoadReportRows(connection, "SELECT 1", table, 14);
        EXPECT_EQ(loaded.rowsAppended, 0u);
        EXPECT_EQ(loaded.errorNumber, 0u);
        EXPECT_TRUE(table.rows.empty());
    }
}

// Six events: four of lamp 010aaa (one without a code, one with a code the station does not use,
// one with the largest code the column holds), one of another lamp at night, one after the period.
constexpr const char* kEvents =
    "INSERT INTO event (DATA_ID, Date, Time, TabNum, FabNum, KSOB, NSP1, NSP2, PSTAT, PARM1, "
    "PARM2, FL, ST, Uch, Brig, WTBNUM) VALUES "
    "(1, '2013-05-01', '08:00:00', '010aaa', 99, 12297, 1, 2, 0, -5, 7, 0, 3, 4, 5, 678),"
    "(2, '2013-05-02', '23:30:00', '010aaa', 99, NULL, 1, 2, 0, 1, 2, 0, 3, 4, 5, 678),"
    "(3, '2013-05-03', '12:00:00', '010aaa', NULL, 4095, NULL, NULL, 0, NULL, NULL, 0, NULL, "
    "NULL, NULL, NULL),"
    "(4, '2013-05-04', '12:00:00', '010aaa', 99, 4294967295, 1, 2, 0, 1, 2, 0, 3, 4, 5, 678),"
    "(5, '2013-05-01', '03:00:00', '020bbb', 99, 4097, 1, 2, 0, 1, 2, 0, 6, 7, 8, 900),"
    "(6, '2014-01-01', '08:00:00', '010aaa', 99, 12297, 1, 2, 0, 1, 2, 0, 3, 4, 5, 678)";

// The EventFilter defaults plus an end date that keeps the sixth event, dated 2014-01-01, outside
// the period.
EventFilter periodFilter() {
    EventFilter filter;
    filter.endDate = QDate(2013, 12, 23);
    return filter;
}

TEST_F(ReportLoader, EventRowsShowCodeAndTextAndKeepTwoTrailingBlanks) {
    test::mustExecute(connection_, kEvents);
    // With the default filter only lamp 010aaa within the period comes back, so events 5 and 6 are
    // missing. KSOB is shown in hex: 12297 reads "3009" with its text, 4095 reads "0FFF" with no
    // text, and 4294967295 reads "FFFFFFFF". A NULL code gives an empty code and text. FabNum,
    // NSP1 and NSP2 are selected but not shown, and every row ends with two " " cells.
    const ReportTable table = eventRows(periodFilter());
    ASSERT_EQ(captions(table), (std::vector<std::string>{"1", "2", "3", "4"}));
    const std::vector<std::vector<std::string>> expected = {
        {"2013-05-01", "08:00:00", "010aaa", "3009", cp("СНЯТИЕ"), "3", "4", "5", "678", "-5", "7",
         " ", " "},
        {"2013-05-02", "23:30:00", "010aaa", "", "", "3", "4", "5", "678", "1", "2", " ", " "},
        {"2013-05-03", "12:00:00", "010aaa", "0FFF", "", "", "", "", "", "", "", " ", " "},
        {"2013-05-04", "12:00:00", "010aaa", "FFFFFFFF", "", "3", "4", "5", "678", "1", "2", " ",
         " "},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.rows[i].subItems, expected[i]) << "row " << i;
    }
}

TEST_F(ReportLoader, TheEventStatementSelectsWhatItsFilterSays) {
    test::mustExecute(connection_, kEvents);
    // Adds a seventh event whose lamp number holds Cyrillic letters, encoded to Windows-1251
    // before it reaches the server.
    test::mustExecute(
        connection_,
        "INSERT INTO event (DATA_ID, Date, Time, TabNum, KSOB) VALUES (7, '2013-05-05', "
        "'09:00:00', '" +
            cp("01абв") + "', 12297)");
    struct Case {
        const char* name;
        void (*set)(EventFilter&);
        std::vector<std::string> captions;
    };
    // Expected captions are DATA_IDs. Sorting by lamp puts the Cyrillic lamp's event 7 between
    // 010aaa and 020bbb. The night window, whose start is later than its end, matches only 03:00
    // and 23:30, and the day window matches the rest. Items 0 and 42 are codes 1001 and 3009,
    // stored as 4097 and 12297, matching events 5, 1 and 7. The hostile number is escaped, so it
    // matches no lamp instead of every row.
    const Case cases[] = {
        {"date descending", [](EventFilter& f) { f.radioSort = 1; }, {"4", "3", "2", "1"}},
        {"every lamp by lamp number, then date",
         [](EventFilter& f) {
             f.checkNum = false;
             f.sortInd = true;
         },
         {"1", "2", "3", "4", "7", "5"}},
        {"night window over midnight",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkTim = true;
             f.startTime = "22:00";
             f.endTime = "06:00";
         },
         {"5", "2"}},
        {"day window",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkTim = true;
             f.startTime = "06:00";
             f.endTime = "22:00";
         },
         {"1", "3", "4", "7"}},
        {"two codes",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkedItems = {0, 42};  // 1001 and 3009
         },
         {"5", "1", "7"}},
        {"a Cyrillic lamp number", [](EventFilter& f) { f.lampNumber = cp("01абв"); }, {"7"}},
        {"a hostile lamp number stays a value",
         [](EventFilter& f) { f.lampNumber = "010aaa\" OR \"1\"=\"1"; },
         {}},
    };
    for (const Case& c : cases) {
        EventFilter filter = periodFilter();
        // Each case starts from the period filter, so the lamp filter on 010aaa holds unless the
        // case clears checkNum.
        c.set(filter);
        EXPECT_EQ(captions(eventRows(filter)), c.captions) << c.name;
    }
}

// The statement's LIMIT caps the rows at 50000. With events at seconds 1 to 50010, ascending stops
// at second 50000, which is 13:53:20. Descending starts at second 50010, 13:53:30, and ends at
// second 11, 00:00:11. Each row still has all 13 sub-items.
TEST_F(ReportLoader, AtMostFiftyThousandEventsInTheChosenOrder) {
    // One event per second from 00:00:01, 50010 of them, all of one day.
    test::mustExecute(connection_,
                      "INSERT INTO event (Date, Time, TabNum, KSOB) SELECT '2013-06-01', "
                      "SEC_TO_TIME(seq), '010aaa', 12297 FROM seq_1_to_50010");
    EventFilter filter = periodFilter();
    ReportTable ascending = eventRows(filter);
    ASSERT_EQ(ascending.rows.size(), 50000u);
    EXPECT_EQ(ascending.rows.front().subItems[1], "00:00:01");
    EXPECT_EQ(ascending.rows.back().subItems[1], "13:53:20");
    EXPECT_EQ(ascending.rows.back().subItems.size(), 13u);

    filter.radioSort = 1;
    ReportTable descending = eventRows(filter);
    ASSERT_EQ(descending.rows.size(), 50000u);
    EXPECT_EQ(descending.rows.front().subItems[1], "13:53:30");
    EXPECT_EQ(descending.rows.back().subItems[1], "00:00:11");
}

// The loaders stream their rows, so that a big result is never held whole: rows that break off
// must then leave no trace, as a result that failed whole would.
class StreamedRows : public ReportLoader {
  protected:
    // Ends the loader's connection from another one, as a server restart would.
    void killLoaderConnection() {
        // Kills the loader connection by its server thread id from a second root connection, so
        // the loader's next read finds its connection gone.
        MysqlConnection killer = test::connectAsRoot();
        test::mustExecute(
            killer, "KILL CONNECTION " + std::to_string(mysql_thread_id(connection_.handle())));
    }

    // Rows enough to fill every buffer between the server and the client, so that the client is
    // still reading when something breaks off.
    static constexpr const char* kManyRows = "SELECT seq, REPEAT('x', 200) FROM seq_1_to_200000";
};

TEST_F(StreamedRows, RowsThatBreakOffLeaveNothingAndCarryTheError) {
    // The server sends 99999 rows, then fails at the next one.
    constexpr const char* kFailingAtRow100000 =
        "SELECT seq, '2013-05-01', '08:00:00', seq, "
        "IF(seq = 100000, (SELECT 1 UNION SELECT 2), 12297), 1 FROM seq_1_to_200000";

    ReportTable table;
    // A row present before the load must survive, so a failed load leaves the table exactly as it
    // was, not merely without new rows.
    table.rows.push_back({"kept", {"from before"}});
    std::size_t filled = 0;
    // The filler runs as each row streams in, so it counts the 99999 rows that arrive first. At
    // seq 100000 the scalar subquery yields two rows, and the server fails with its error number.
    const LoadResult rows = LoadReportRows(&connection_, kFailingAtRow100000, table, 14,
                                           [&filled](const StoredResult&, RowDraft&) { ++filled; });
    EXPECT_EQ(filled, 99999u);  // the rows did come before the error
    EXPECT_EQ(rows.errorNumber, 1242u) << rows.errorText;
    EXPECT_EQ(rows.rowsAppended, 0u);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].caption, "kept");

    LampTable lamps;
    // The lamp loader reads the same failing stream and must likewise discard what it gathered,
    // leaving no lamp.
    const LoadResult events = LoadLampEvents(&connection_, kFailingAtRow100000, lamps);
    EXPECT_EQ(events.errorNumber, 1242u) << events.errorText;
    EXPECT_EQ(events.rowsAppended, 0u);
    EXPECT_EQ(lamps.LampCount(), 0u);
}

TEST_F(StreamedRows, AConnectionLostOnTheWayGetsTheStatementOnceMore) {
    ReportTable table;
    std::size_t filled = 0;
    // The filler kills the connection while the first row is being filled. The loader sends the
    // statement once more and keeps only that attempt's 200000 rows, captions "1" to "200000".
    // filled ends above 200000 because the first attempt's rows were filled too.
    const LoadResult loaded =
        LoadReportRows(&connection_, kManyRows, table, 14, [&](const StoredResult&, RowDraft&) {
            if (++filled == 1) {
                killLoaderConnection();
            }
        });
    EXPECT_EQ(loaded.errorNumber, 0u) << loaded.errorText;
    EXPECT_EQ(loaded.rowsAppended, 200000u);
    ASSERT_EQ(table.rows.size(), 200000u);
    EXPECT_EQ(table.rows.front().caption, "1");
    EXPECT_EQ(table.rows.back().caption, "200000");
    EXPECT_GT(filled, 200000u);  // the first attempt's rows came, and went
}

TEST_F(StreamedRows, AConnectionLostTwiceIsReportedAndTheNextReportStillRuns) {
    ReportTable table;
    // The filler kills the connection on every row whose first field is "1", which is each
    // attempt's first row, so the second attempt is lost as well. The loader then reports a
    // lost-connection error from the client and appends nothing.
    const LoadResult loaded = LoadReportRows(&connection_, kManyRows, table, 14,
                                             [&](const StoredResult& result, RowDraft&) {
                                                 if (result.cell(0) == "1") {
                                                     killLoaderConnection();
                                                 }
                                             });
    EXPECT_TRUE(loaded.errorNumber == CR_SERVER_LOST || loaded.errorNumber == CR_SERVER_GONE_ERROR)
        << loaded.errorNumber << " " << loaded.errorText;
    EXPECT_EQ(loaded.rowsAppended, 0u);
    EXPECT_TRUE(table.rows.empty());

    // The failed load leaves the connection usable, so the following report loads its one row.
    EXPECT_EQ(LoadReportRows(&connection_, "SELECT 1", table, 14).rowsAppended, 1u);
}

}  // namespace
}  // namespace orv::report
