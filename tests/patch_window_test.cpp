// The upgrade program against databases of the earlier and the current version, pressed as a
// user presses it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>

#include "Unit3.h"
#include "UnitERR.h"
#include "earlier_schema.h"
#include "expected_schema.h"
#include "general_log.h"
#include "held_table.h"
#include "messages.h"
#include "schema.h"
#include "schema_indexes.h"
#include "station_loader.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv::patch {
namespace {

// Lets the window's events run until the condition holds; false after `limit`.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

std::size_t missingIndexCount() {
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    const auto missing = schema::missingIndexSteps(db);
    EXPECT_TRUE(missing) << db.errorText();
    return missing ? missing->size() : schema::kIndexCount;
}

class PatchWindow : public ::testing::Test {
  protected:
    QPushButton& button() { return control<QPushButton>(&form, "BitBtn1"); }
    // Presses "Patch" and waits for the indexes it builds after the seven steps.
    void press() {
        button().click();
        // Indexes whose table stays held take their attempts before they are given up.
        ASSERT_TRUE(waitUntil([this] { return button().isEnabled(); }, std::chrono::minutes(2)));
    }
    QString status() { return control<QLineEdit>(&form, "Edit1").text(); }
    QStringList errorLines() { return form.errorWindow().errorLines(); }

    std::vector<std::string> columns(const char* table) {
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        return test::describeColumns(db, table);
    }

    std::vector<TextRow> rows(const std::string& statement) {
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        std::optional<StoredResult> result = db.query(statement);
        EXPECT_TRUE(result) << db.errorText();
        return result ? readAllRows(*result) : std::vector<TextRow>{};
    }

    void expectCurrentSchema() {
        for (const char* table : {"worker", "event", "statcell"}) {
            EXPECT_EQ(columns(table), test::expectedColumns(table)) << table;
        }
    }

    MessageRecorder recorder;
    TFormNBS form;
};

TEST_F(PatchWindow, OnePressBringsAnEarlierDatabaseUpToDateAndKeepsItsRows) {
    test::recreateEarlierOrvbase();
    press();
    EXPECT_EQ(status(), "OK");
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
    EXPECT_TRUE(recorder.shown.empty());
    expectCurrentSchema();

    using Row = TextRow;
    EXPECT_EQ(rows("SELECT TabNum, Famile, WTBNUM, NUMFIND, NUMCALL, COMMENT FROM worker "
                   "ORDER BY DATA_ID"),
              (std::vector<Row>{{"000101", "Ivanov", "501", {}, {}, {}},
                                {"000102", {}, {}, {}, {}, {}}}));
    EXPECT_EQ(rows("SELECT KSOB, NSP2, PSTAT, PARM1, PARM2, FL, WTBNUM FROM event"),
              (std::vector<Row>{{"12297", "5", {}, {}, {}, "1", "501"}}));
    EXPECT_EQ(missingIndexCount(), 0u);
    EXPECT_EQ(control<QLabel>(&form, "Label4").text(), "");
}

TEST_F(PatchWindow, ASecondPressReportsEveryStepAndChangesNothing) {
    test::recreateEarlierOrvbase();
    press();
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    test::GeneralLog log(db);
    press();
    EXPECT_TRUE(log.statements("argument LIKE 'ALTER TABLE % ADD INDEX %'").empty());
    EXPECT_EQ(status(), "");
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 14) << lines.join('\n').toStdString();
    for (int step = 0; step < 7; ++step) {
        const QString tag = step < 6 ? "Work " : "TabSob ";
        const QString number = step < 6 ? "Error kod= 424 (1060)   " : "Error kod= 41A (1050)   ";
        EXPECT_EQ(lines[2 * step], number + tag);
    }
    expectCurrentSchema();
}

TEST_F(PatchWindow, AWorkerWithSomeNewColumnsIsCompletedButNotReportedOk) {
    test::recreateEarlierOrvbase();
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    test::mustExecute(db, "ALTER TABLE worker ADD NUMFIND CHAR(16) AFTER WTBNUM");
    press();
    EXPECT_EQ(status(), "");
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Error kod= 424 (1060)   Work ");
    expectCurrentSchema();
}

TEST_F(PatchWindow, ACurrentDatabaseStaysAsItIs) {
    test::recreateOrvbaseWithTables();
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    gen::createIndexes(db);  // as orv_admin creates it
    test::GeneralLog log(db);
    press();
    EXPECT_TRUE(log.statements("argument LIKE 'ALTER %' AND argument NOT LIKE '% add %'").empty());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(errorLines().size(), 14);
    expectCurrentSchema();
}

TEST_F(PatchWindow, AConnectionThatCannotBeMadeSendsNothing) {
    struct Case {
        const char* box;
        QString typed;
        QString expectedMessageStart;
    };
    const Case cases[] = {
        {"EditP", "wrong", " Error Connect"},
        {"EditU", QStringLiteral("root😀"), QStringLiteral("Поле «Пользователь»")},
    };
    for (const Case& c : cases) {
        test::recreateEarlierOrvbase();
        MessageRecorder messages;
        TFormNBS window;
        control<QLineEdit>(&window, c.box).setText(c.typed);
        control<QPushButton>(&window, "BitBtn1").click();
        ASSERT_EQ(messages.shown.size(), 1u) << c.box;
        EXPECT_TRUE(messages.shown.front().text.startsWith(c.expectedMessageStart))
            << messages.shown.front().text.toStdString();
        EXPECT_EQ(control<QLineEdit>(&window, "Edit1").text(), "");
        EXPECT_EQ(columns("worker").size(), 12u) << "nothing may have been sent";
        EXPECT_TRUE(window.errorWindow().errorLines().isEmpty());
    }
}

std::vector<std::vector<std::string>> waitingAlters(MysqlConnection& observer) {
    return test::rowsOf(observer,
                        "SELECT ID FROM information_schema.PROCESSLIST "
                        "WHERE INFO LIKE 'ALTER TABLE event ADD INDEX%'");
}

// An index build that cannot finish: another connection's open transaction holds the table, as
// a long report or a station's write may. The window answers meanwhile, and closing it ends the
// build without leaving an index behind.
TEST_F(PatchWindow, ClosingDuringAnIndexBuildEndsItAndLeavesNoIndex) {
    // Columns that exist fail before the table is locked; adding them would wait as well.
    test::recreateOrvbaseWithTables();
    test::HeldTable reader("event");
    form.show();
    button().click();
    EXPECT_EQ(errorLines().size(), 14);  // the seven steps are done before the indexes
    MysqlConnection observer = test::connectAsRoot();
    ASSERT_TRUE(waitUntil([&] { return !waitingAlters(observer).empty(); }));
    ASSERT_TRUE(waitUntil(
        [&] { return control<QLabel>(&form, "Label4").text().contains("ix_event_date"); }));
    EXPECT_FALSE(button().isEnabled());
    button().click();  // pressed again while building: nothing happens
    EXPECT_LE(waitingAlters(observer).size(), 1u);

    form.close();
    // The server shows a statement it has ended until it has cleaned up after it.
    EXPECT_TRUE(waitUntil([&] { return waitingAlters(observer).empty(); }));
    reader.release();
    EXPECT_EQ(missingIndexCount(), schema::kIndexCount);
    EXPECT_EQ(errorLines().size(), 14) << errorLines().join('\n').toStdString();
    EXPECT_TRUE(recorder.shown.empty());
}

// The reader's table is given up after its attempts, its indexes named with the reader's session
// in the error window, the other tables indexed; the station's writes go on meanwhile, and the
// next press, once the reader is gone, makes what was left.
TEST_F(PatchWindow, IndexesOfATableHeldByAReaderAreLeftForTheNextPressWhileTheStationWrites) {
    test::recreateOrvbaseWithTables();
    test::HeldTable reader("event");
    button().click();
    MysqlConnection observer = test::connectAsRoot();
    ASSERT_TRUE(waitUntil([&] { return test::alterWaitsForTable(observer, "event"); }));
    EXPECT_TRUE(test::writeStationEvent()) << "a write waited behind the index build";
    ASSERT_TRUE(waitUntil([this] { return button().isEnabled(); }, std::chrono::minutes(2)))
        << "the build waited for the reader";

    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 18) << lines.join('\n').toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString index = QString::fromLatin1(schema::indexSteps()[i].name);
        EXPECT_EQ(lines[14 + 2 * i], "Error kod= 4B5 (1205)   " + index + " ");
        const QString text = lines[15 + 2 * i];
        EXPECT_TRUE(text.contains(index) && text.contains(QStringLiteral("таблицу event")) &&
                    text.contains(QStringLiteral("сеанса %1 ").arg(reader.sessionId().c_str())))
            << text.toStdString();
    }
    EXPECT_EQ(missingIndexCount(), 2u);

    reader.release();
    press();
    EXPECT_EQ(missingIndexCount(), 0u);
    EXPECT_EQ(errorLines().size(), 18 + 14);
}

// The user's account is locked while the build waits, so that the second connection that would
// end the build's statement cannot be opened: the window closes all the same.
TEST_F(PatchWindow, ClosingDoesNotWaitWhenTheBuildCannotBeEndedFromOutside) {
    test::recreateOrvbaseWithTables();
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    test::mustExecute(db, "CREATE OR REPLACE USER orv_patcher IDENTIFIED BY 'patch'");
    test::mustExecute(db, "GRANT ALL ON orvbase.* TO orv_patcher");
    test::HeldTable reader("event");
    control<QLineEdit>(&form, "EditU").setText("orv_patcher");
    control<QLineEdit>(&form, "EditP").setText("patch");
    button().click();
    ASSERT_TRUE(waitUntil(
        [&] { return control<QLabel>(&form, "Label4").text().contains("ix_event_date"); }));
    test::mustExecute(db, "ALTER USER orv_patcher ACCOUNT LOCK");

    // Were the close to wait for the reader, each would wait for the other.
    reader.giveWayAfter(std::chrono::minutes(1));
    form.close();
    EXPECT_FALSE(reader.gaveWay()) << "closing waited for the reader";
    test::mustExecute(db, "DROP USER orv_patcher");
}

TEST_F(PatchWindow, TheBoxesTakeLongTextsUpToTheirLimit) {
    const QString longHost(1000, 'h');
    control<QLineEdit>(&form, "EditHOST").setText(longHost);
    EXPECT_EQ(control<QLineEdit>(&form, "EditHOST").text().size(), 255);
    press();  // an unknown host: a message, no crash
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown.front().text, " Error Connect");
}

}  // namespace
}  // namespace orv::patch
