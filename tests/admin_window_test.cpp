// The administration program driven through its windows against the test server, as a user
// would: connecting, the error window, "Создать базу" and the employee register.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "UnitERR.h"
#include "cp1251_codec.h"
#include "expected_schema.h"
#include "general_log.h"
#include "held_table.h"
#include "messages.h"
#include "schema.h"
#include "schema_indexes.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv::admin {
namespace {

using orv::control;
using test::GeneralLog;
using test::rowsOf;

// Joins every message the recorder caught with " | ", used as the failure text where a test
// expects no message.
QString joined(const MessageRecorder& recorder) {
    return recorder.texts().join(" | ");
}

// First cell of the first row, or "" when the statement returns no row, so a missing value
// compares as an empty string.
std::string singleValue(MysqlConnection& db, const std::string& statement) {
    const auto rows = rowsOf(db, statement);
    return rows.empty() || rows.front().empty() ? "" : rows.front().front();
}

// Each test gets a freshly made orvbase with its tables, a root connection `db` of its own for
// checking and changing data behind the form's back, and the main window.
class AdminWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        db = test::connectAsRoot(schema::kDatabaseName);
    }

    // Only the host box is filled; the other boxes keep what the form starts with. Being a fatal
    // assertion inside a helper, a failure returns from here only, and the calling test goes on.
    void connectForm() {
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Подключено"))
            << joined(recorder).toStdString();
    }

    // Members are built in this order, so the recorder exists before the form and is destroyed
    // after it.
    MysqlConnection db;
    MessageRecorder recorder;
    TForm1 form;
};

// ---------------------------------------------------------------------------------------------
// Main window

TEST_F(AdminWindow, ConnectingEnablesTheRegisterAndHidesThePanelLater) {
    // BitBtn2 opens the register; it stays disabled until a connection succeeds.
    auto& employees = control<QPushButton>(&form, "BitBtn2");
    auto& panel = control<QWidget>(&form, "Panel1");
    EXPECT_FALSE(employees.isEnabled());
    EXPECT_TRUE(panel.isVisibleTo(&form));

    connectForm();
    // Connecting enables the register and starts Timer1, but the panel stays until the timer
    // fires.
    EXPECT_TRUE(employees.isEnabled());
    EXPECT_TRUE(control<QTimer>(&form, "Timer1").isActive());
    EXPECT_TRUE(panel.isVisibleTo(&form));
    // The timer's handler is called directly instead of waiting for its interval; it hides the
    // panel and stops the timer, and the register stays enabled.
    form.Timer1Timer();
    EXPECT_FALSE(panel.isVisibleTo(&form));
    EXPECT_FALSE(control<QTimer>(&form, "Timer1").isActive());
    EXPECT_TRUE(employees.isEnabled());
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
}

// Four characters, one of them Cyrillic, give four stars: the count is by character, not by byte.
TEST_F(AdminWindow, ThePasswordShowsAStarForEachCharacter) {
    auto& password = control<QLineEdit>(&form, "EditP");
    password.setText(QStringLiteral("пa1!"));
    EXPECT_EQ(password.displayText(), "****");
}

// Each failure gives exactly one message of two lines, "Can not connect." and the reason, disables
// the register and leaves the form without an open connection.
TEST_F(AdminWindow, AFailedConnectSaysWhyOnTheNextLine) {
    struct Case {
        const char* host;
        QString password;
        bool dropDatabase;
        QString reason;
    };
    // The emoji password's reason names the password box; port 1 on the loopback address gives the
    // reason that no connection could be made.
    const Case cases[] = {
        {"127.0.0.1", "wrong", false, "Access denied"},
        {"127.0.0.1", QStringLiteral("пароль😀"), false, QStringLiteral("«Пароль»")},
        {"127.0.0.1", "", true, "Unknown database"},
        {"127.0.0.1:1", "", false, "Can't connect"},
    };
    for (const Case& c : cases) {
        // The database dropped for the third case stays dropped for the fourth, which fails at the
        // connection before it would matter.
        if (c.dropDatabase) {
            test::mustExecute(db, "DROP DATABASE orvbase");
        }
        // Cleared for each case, so that the count of one checks this case alone.
        recorder.shown.clear();
        control<QLineEdit>(&form, "EditHOST").setText(c.host);
        control<QLineEdit>(&form, "EditP").setText(c.password);
        control<QPushButton>(&form, "BitBtn3").click();
        EXPECT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Ошибка"));
        EXPECT_FALSE(control<QPushButton>(&form, "BitBtn2").isEnabled());
        EXPECT_FALSE(form.adminConnection().isOpen());
        // A wrong number of messages stops the loop here, since the lines below would read a
        // message that is not this case's.
        ASSERT_EQ(recorder.shown.size(), 1u) << c.reason.toStdString();
        const QStringList lines = recorder.shown.front().text.split('\n');
        ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
        EXPECT_EQ(lines[0], "Can not connect.");
        EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
    }
}

TEST_F(AdminWindow, ReconnectingClosesTheReplacedConnectionAndAFailureLeavesNone) {
    connectForm();
    // Each successful connect opens a new server session and ends the one it replaces, as the root
    // connection sees; a failed connect below ends the working one too.
    const std::string first = singleValue(form.adminConnection(), "SELECT CONNECTION_ID()");
    connectForm();
    const std::string second = singleValue(form.adminConnection(), "SELECT CONNECTION_ID()");
    EXPECT_NE(first, second);
    EXPECT_TRUE(test::connectionEnded(db, first));

    control<QLineEdit>(&form, "EditP").setText("wrong");
    control<QPushButton>(&form, "BitBtn3").click();
    EXPECT_TRUE(test::connectionEnded(db, second));
    EXPECT_FALSE(form.adminConnection().isOpen());
    EXPECT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Ошибка"));
    // The panel stays, so that the user can correct the password and connect again.
    EXPECT_FALSE(control<QTimer>(&form, "Timer1").isActive());
    EXPECT_TRUE(control<QWidget>(&form, "Panel1").isVisibleTo(&form));
    // The register stays reachable and sends nothing.
    ASSERT_TRUE(control<QPushButton>(&form, "BitBtn2").isEnabled());
    recorder.shown.clear();
    control<QPushButton>(&form, "BitBtn2").click();
    auto& rab = ownedWindow<TFormRAB>(&form, "FormRAB");
    EXPECT_TRUE(rab.isVisible());
    // The register's BitBtn2 is its addition; pressed with no connection it leaves the table with
    // its 15 columns and no rows, and the count box empty rather than "0" as after a failed query.
    control<QPushButton>(&rab, "BitBtn2").click();
    EXPECT_EQ(rab.employeeTable().columns.size(), 15u);
    EXPECT_TRUE(rab.employeeTable().rows.empty());
    EXPECT_EQ(control<QLineEdit>(&rab, "EditNN").text(), "");
    EXPECT_EQ(singleValue(db, "SELECT COUNT(*) FROM worker"), "0");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Error window, in both of its forms

class ErrorWindow : public ::testing::TestWithParam<TFormERR::LineView> {
  protected:
    // Adds errors until the window holds `lines` lines.
    void fillTo(int lines) {
        // Each reported error adds two lines, its header and its text, so `lines` must be even for
        // the assertion to hold; the error numbers start at 1000.
        for (int i = 0; i < lines / 2; ++i) {
            window.ReportError(1000 + i, "text " + std::to_string(i), "Tag ");
        }
        ASSERT_EQ(window.errorLines().size(), lines);
    }

    // The window is built in the form the test parameter names, a list or a plain text box.
    TFormERR window{GetParam()};
};

TEST_P(ErrorWindow, AnErrorShowsTheWindowWithItsTwoLines) {
    EXPECT_FALSE(window.isVisible());
    window.ReportError(1050, "Table 'statcell' already exists", "TabCell ");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), " ERROR");
    EXPECT_EQ(window.errorLines(),
              (QStringList{"Error kod= 41A (1050)   TabCell ", "Table 'statcell' already exists"}));
    // "OK" only hides; the next error shows every line again.
    control<QPushButton>(&window, "BitBtn1").click();
    EXPECT_FALSE(window.isVisible());
    // The text arrives as Windows-1251 bytes and is shown decoded.
    window.ReportError(1007, cp1251::fromUtf8("База существует").value(), " CREATE BASE");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.errorLines().mid(2), (QStringList{"Error kod= 3EF (1007)    CREATE BASE",
                                                       QStringLiteral("База существует")}));
    EXPECT_EQ(window.errorLines().size(), 4);
    // BitBtn2 empties every line.
    control<QPushButton>(&window, "BitBtn2").click();
    EXPECT_TRUE(window.errorLines().isEmpty());
}

// 198 lines plus one error make 200, which are kept; the next error would make 202, and the window
// is emptied, that error's own lines included. The error after it starts anew with its two lines.
TEST_P(ErrorWindow, MoreThanTwoHundredLinesEmptyTheWindow) {
    fillTo(198);
    window.ReportError(1, "next", "Tag ");
    EXPECT_EQ(window.errorLines().size(), 200);
    EXPECT_EQ(window.errorLines().back(), "next");
    window.ReportError(2, "one too many", "Tag ");
    EXPECT_TRUE(window.errorLines().isEmpty());
    window.ReportError(3, "after", "Tag ");
    EXPECT_EQ(window.errorLines(), (QStringList{"Error kod= 3 (3)   Tag ", "after"}));
}

// Only the list form empties on a double click; the plain text box keeps its four lines.
TEST_P(ErrorWindow, OnlyTheListEmptiesOnADoubleClick) {
    fillTo(4);
    QWidget* lines = GetParam() == TFormERR::LineView::List
                         ? static_cast<QWidget*>(&control<QListWidget>(&window, "ListBox1"))
                         : &control<QPlainTextEdit>(&window, "Memo1");
    // Both widgets are scroll areas that take mouse input on their viewport, so the double click
    // is sent there.
    QTest::mouseDClick(static_cast<QAbstractScrollArea*>(lines)->viewport(), Qt::LeftButton);
    EXPECT_EQ(window.errorLines().size(), GetParam() == TFormERR::LineView::List ? 0 : 4);
}

// Every ErrorWindow test runs once for each of the two forms.
INSTANTIATE_TEST_SUITE_P(BothForms, ErrorWindow,
                         ::testing::Values(TFormERR::LineView::List, TFormERR::LineView::Memo));

// ---------------------------------------------------------------------------------------------
// "Создать базу"

class CreateDatabase : public AdminWindow {
  protected:
    // The creation window, looked up under the main window by its object name on each call.
    TFormNBS& creation() { return ownedWindow<TFormNBS>(&form, "FormNBS"); }

    // N1Click opens the creation window; host, user and password are typed into it, and BitBtn8
    // runs every creation step, returning when they are done, so the checks after it see the
    // result.
    void pressCreate(const QString& user = "root", const QString& password = "") {
        form.N1Click();
        control<QLineEdit>(&creation(), "EditHOST")
            .setText(QString::fromLatin1(test::kHost.data()));
        control<QLineEdit>(&creation(), "EditU").setText(user);
        control<QLineEdit>(&creation(), "EditP").setText(password);
        control<QPushButton>(&creation(), "BitBtn8").click();
    }

    // Lists orvbase if the server has it; the result is empty when the database is absent.
    std::vector<std::string> databases() {
        std::vector<std::string> names;
        for (const auto& row : rowsOf(db,
                                      "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                      "WHERE SCHEMA_NAME = 'orvbase'")) {
            names.push_back(row.front());
        }
        return names;
    }

    // The creation window's status box, "OK" or "Ошибка".
    QString statusText() { return control<QLineEdit>(&creation(), "Edit1").text(); }
};

TEST_F(CreateDatabase, OnAnEmptyServerCreatesTheSchemaExactlyAndSilently) {
    // The main window refuses to connect without the database, which shows that creation is what
    // makes it reachable at the end.
    test::mustExecute(db, "DROP DATABASE orvbase");
    control<QPushButton>(&form, "BitBtn3").click();  // no database yet: refused
    ASSERT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Ошибка"));
    recorder.shown.clear();

    GeneralLog log(db);
    pressCreate();
    EXPECT_TRUE(creation().isVisible());
    EXPECT_TRUE(creation().isModal());
    EXPECT_EQ(statusText(), "OK");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    EXPECT_FALSE(form.errorWindow().isVisible());
    EXPECT_TRUE(form.errorWindow().errorLines().isEmpty());

    // The server logs a statement without its closing semicolon.
    const auto logged = [](std::string statement) {
        // Strips trailing semicolons and blanks, so "...);" becomes "...)".
        statement.erase(statement.find_last_not_of("; ") + 1);
        return statement;
    };
    std::vector<std::string> expected = {logged(std::string(schema::kCreateDatabaseStatement))};
    for (const schema::TableStep& step : schema::tableSteps()) {
        expected.push_back(logged(schema::createTableStatement(step)));
    }
    // The general log's CREATE statements are exactly the database step and each table step, in
    // step order; no other CREATE was sent.
    EXPECT_EQ(log.statements("argument LIKE 'CREATE %'"), expected);
    MysqlConnection created = test::connectAsRoot(schema::kDatabaseName);
    // Every table's columns as the server describes them must match its expected definition.
    for (const std::string& table : test::expectedTableNames()) {
        EXPECT_EQ(test::describeColumns(created, table), test::expectedColumns(table))
            << "table " << table;
    }
    // An empty list means no index step still lacks its index; the assertion first makes sure the
    // check could be made at all.
    const auto missingIndexes = schema::missingIndexSteps(created);
    ASSERT_TRUE(missingIndexes);
    EXPECT_TRUE(missingIndexes->empty());

    connectForm();  // the main window now finds the database
}

TEST_F(CreateDatabase, OverAnExistingDatabaseEveryStepReportsAndMissingTablesAppear) {
    // Dropping two tables leaves nine of the eleven, so the database step and those nine report
    // that their object exists, while event and BattALL are made anew.
    test::mustExecute(db, "DROP TABLE event, BattALL");
    pressCreate();
    EXPECT_EQ(statusText(), QStringLiteral("Ошибка"));
    // The steps' errors go to the error window, not to message boxes.
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    EXPECT_TRUE(form.errorWindow().isVisible());

    const QStringList lines = form.errorWindow().errorLines();
    QStringList errorLines;
    // Lines come in pairs: the header with number and tag, then the server's text, which here
    // always says the object exists.
    for (int i = 0; i < lines.size(); i += 2) {
        errorLines << lines[i];
        EXPECT_TRUE(lines[i + 1].contains("exists")) << lines[i + 1].toStdString();
    }
    // 1007 (3EF) is the database step's error and 1050 (41A) a table's; the table lines follow the
    // step order, each with its step's own tag.
    QStringList expected = {"Error kod= 3EF (1007)    CREATE BASE"};
    for (const schema::TableStep& step : schema::tableSteps()) {
        if (step.table != "event" && step.table != "BattALL") {
            expected << "Error kod= 41A (1050)   " + QString::fromLatin1(step.errorTag);
        }
    }
    EXPECT_EQ(errorLines, expected);

    MysqlConnection created = test::connectAsRoot(schema::kDatabaseName);
    for (const char* table : {"event", "BattALL"}) {
        EXPECT_EQ(test::describeColumns(created, table), test::expectedColumns(table));
    }

    // Everything exists now: the database step and all eleven tables, 24 lines more.
    pressCreate();
    EXPECT_EQ(form.errorWindow().errorLines().size(), lines.size() + 24);
}

// A reader's open transaction on event: its indexes are given up after their attempts, each
// named with the reader's session; the other tables are indexed, and the station's write, sent
// while an index waits, is stored.
TEST_F(CreateDatabase,
       OverAnExistingDatabaseATableHeldByAReaderIsLeftForLaterWhileTheStationWrites) {
    // The reader holds event in an open transaction and lets go only after two minutes; since it
    // never has to, the index build gave up on event before then.
    test::HeldTable reader("event");
    reader.giveWayAfter(std::chrono::minutes(2));
    // Runs beside the creation: polls every 10 ms, for at most two minutes, until an ALTER on
    // event waits for the table, then writes a station event; it returns false if no such wait was
    // seen.
    auto station = std::async(std::launch::async, [] {
        MysqlConnection observer = test::connectAsRoot();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!test::alterWaitsForTable(observer, "event")) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return test::writeStationEvent();
    });
    pressCreate();
    EXPECT_FALSE(reader.gaveWay()) << "the index build waited for the reader";
    EXPECT_TRUE(station.get()) << "the station's write waited behind the index build";

    const QStringList lines = form.errorWindow().errorLines();
    QStringList postponed;
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        // 1205 (4B5) is the server's lock wait timeout; the text of each such pair must name the
        // table and the reader's session.
        if (lines[i].startsWith("Error kod= 4B5 (1205)")) {
            postponed << lines[i];
            EXPECT_TRUE(
                lines[i + 1].contains(QStringLiteral("таблицу event")) &&
                lines[i + 1].contains(QStringLiteral("сеанса %1 ").arg(reader.sessionId().c_str())))
                << lines[i + 1].toStdString();
        }
    }
    // Only event's two indexes were given up, in this order.
    EXPECT_EQ(postponed, (QStringList{"Error kod= 4B5 (1205)   ix_event_date ",
                                      "Error kod= 4B5 (1205)   ix_event_lamp "}));
    // Those two stay missing and are all that is missing, so every other table got its indexes.
    const auto missing = schema::missingIndexSteps(db);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->size(), 2u);
    EXPECT_EQ(missing->at(0).table, "event");
    EXPECT_EQ(missing->at(1).table, "event");
}

TEST_F(CreateDatabase, AConnectionThatCannotBeMadeIsToldAtEachStepAndSendsNothing) {
    // A wrong password is told with the client's connect error; a password that cannot be sent is
    // told with the characters that cannot be.
    const std::pair<QString, QString> cases[] = {
        {"wrong", " Error Connect"},
        {QStringLiteral("пароль😀"),
         QStringLiteral("Поле «Пароль» содержит символы, которые нельзя передать серверу: 😀")},
    };
    test::mustExecute(db, "DROP DATABASE orvbase");
    GeneralLog log(db);
    // The status of the database step is shown before the message about it.
    QStringList statusWhenTold;
    // onShow runs as each message appears, so statusWhenTold holds the status at the moments of
    // telling.
    recorder.onShow = [&](const ShownMessage&) { statusWhenTold << statusText(); };
    for (const auto& [password, message] : cases) {
        recorder.shown.clear();
        statusWhenTold.clear();
        // Reset to "OK" each time, so the status seen when told must have been set by this run.
        control<QLineEdit>(&creation(), "Edit1").setText("OK");
        pressCreate("root", password);
        // One identical message for each of the twelve steps: the database and the eleven tables.
        EXPECT_EQ(recorder.texts(), QStringList(12, message));
        EXPECT_EQ(statusText(), QStringLiteral("Ошибка"));
        ASSERT_FALSE(statusWhenTold.isEmpty());
        EXPECT_EQ(statusWhenTold.front(), QStringLiteral("Ошибка"));
    }
    // The index steps add no box of their own, only their pair of lines.
    const QStringList lines = form.errorWindow().errorLines();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // The wrong password gives 1045 (415); the password that cannot be sent gives number 0 with
    // the form's own text as the line.
    EXPECT_EQ(lines[0], "Error kod= 415 (1045)   Index ");
    EXPECT_TRUE(lines[1].contains("Access denied")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Error kod= 0 (0)   Index ");
    // What Windows-1251 cannot hold shows as '?' in the lines.
    EXPECT_EQ(lines[3], QString(cases[1].second).replace(QStringLiteral("😀"), "?"));
    // Nothing was created: no CREATE reached the log, and orvbase is still absent.
    EXPECT_TRUE(log.statements("argument LIKE 'CREATE %'").empty());
    EXPECT_TRUE(databases().empty());
}

// ---------------------------------------------------------------------------------------------
// Employee register

// What the user types into the register's boxes, by box name.
using Typed = std::vector<std::pair<const char*, QString>>;

// The stored columns in the order of the boxes EditTN ... Memo1.
constexpr const char* kStoredColumns =
    "TabNum, Famile, Name, Patron, ST, Uch, Brig, WTEL, WTBNUM, NUMFIND, NUMCALL, COMMENT";

// Each register test starts with the main window connected.
class Register : public AdminWindow {
  protected:
    void SetUp() override {
        AdminWindow::SetUp();
        connectForm();
    }

    TFormRAB& rab() { return ownedWindow<TFormRAB>(&form, "FormRAB"); }
    // The main window's BitBtn2 opens the register; `press` acts on the register's own buttons,
    // whose names repeat the main window's.
    void open() { control<QPushButton>(&form, "BitBtn2").click(); }
    void press(const char* button) { control<QPushButton>(&rab(), button).click(); }
    QCheckBox& check(const char* name) { return control<QCheckBox>(&rab(), name); }
    // The comment box is a plain text edit; every other box is a line edit.
    QString boxText(const char* name) {
        if (std::string_view(name) == "Memo1") {
            return control<QPlainTextEdit>(&rab(), name).toPlainText();
        }
        return control<QLineEdit>(&rab(), name).text();
    }

    // Sets the text directly, one box after the other, without key presses.
    void type(const Typed& typed) {
        for (const auto& [name, value] : typed) {
            if (std::string_view(name) == "Memo1") {
                control<QPlainTextEdit>(&rab(), name).setPlainText(value);
            } else {
                control<QLineEdit>(&rab(), name).setText(value);
            }
        }
    }

    // Values in the order of kStoredColumns; the server numbers DATA_ID, and in the freshly made
    // table the tests expect the ids 1, 2, 3 in insertion order.
    void insertWorker(const std::string& values) {
        test::mustExecute(
            db, std::string("INSERT INTO worker (") + kStoredColumns + ") VALUES (" + values + ")");
    }

    // DATA_ID comes first, so column k + 1 of a row holds the box at position k of kPetrov.
    std::vector<std::vector<std::string>> stored() {
        return rowsOf(
            db, std::string("SELECT DATA_ID, ") + kStoredColumns + " FROM worker ORDER BY DATA_ID");
    }

    // The listed rows' identifiers, in the list's order.
    std::vector<std::string> listedIds() {
        // A listed row's caption is its DATA_ID.
        std::vector<std::string> ids;
        for (const ReportRow& row : rab().employeeTable().rows) {
            ids.push_back(row.caption);
        }
        return ids;
    }

    // Selecting a row in code does not run the click handler, so it is called afterwards.
    void selectRow(int row) {
        control<QTableView>(&rab(), "LV").selectRow(row);
        rab().LVClick();
    }
};

// A complete, valid record.
const Typed kPetrov = {
    {"EditTN", "0042"},
    {"EditF", QStringLiteral("Петров")},
    {"EditN", QStringLiteral("Пётр")},
    {"EditP", QStringLiteral("Петрович")},
    {"EditST", "2"},
    {"EditU", "5"},
    {"EditB", "7"},
    {"EditWT", "3-33-44"},
    {"EditWN", "501"},
    {"EditNFIND", "1001"},
    {"EditNMESS", "2002"},
    {"Memo1", QStringLiteral("Смена А")},
};

TEST_F(Register, OpeningListsEveryEmployeeWithItsFifteenColumns) {
    // The second row is NULL in every column but its number; its cells show as empty strings.
    insertWorker("'0101', 'A', 'B', 'C', 1, 2, 3, '11', 501, '1001', '2002', 'x'");
    insertWorker("'0102', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    // Both rows get the same date and time, so the expected cells are fixed.
    test::mustExecute(db, "UPDATE worker SET Date = '2013-10-07', Time = '14:05:09'");
    open();
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    EXPECT_TRUE(rab().isVisible());
    // EditNN shows how many rows were listed.
    EXPECT_EQ(control<QLineEdit>(&rab(), "EditNN").text(), "2");

    const ReportTable& table = rab().employeeTable();
    ASSERT_EQ(table.columns.size(), 15u);
    // The table's captions are Windows-1251 bytes; its model, checked below, shows captions and
    // cells as Unicode text.
    EXPECT_EQ(table.columns[0].caption, "N");
    EXPECT_EQ(table.columns[3].caption, cp1251::fromUtf8("Время").value());
    EXPECT_EQ(table.columns[14].width, 100);
    ASSERT_EQ(table.rows.size(), 2u);
    // Each row's caption is DATA_ID and its 14 sub-items the other columns, TabNum first.
    EXPECT_EQ(table.rows[0].caption, "1");
    EXPECT_EQ(table.rows[0].subItems,
              (std::vector<std::string>{"0101", "2013-10-07", "14:05:09", "A", "B", "C", "1", "2",
                                        "3", "11", "501", "1001", "2002", "x"}));
    EXPECT_EQ(table.rows[1].subItems,
              (std::vector<std::string>{"0102", "2013-10-07", "14:05:09", "", "", "", "", "", "",
                                        "", "", "", "", ""}));

    auto* model = control<QTableView>(&rab(), "LV").model();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Фамилия"));
    EXPECT_EQ(model->data(model->index(0, 4)).toString(), "A");

    // A click copies the row into the boxes, but neither its date and time nor the filters.
    check("CheckBR").setChecked(true);
    selectRow(0);
    // Edit1 receives the row's DATA_ID.
    EXPECT_EQ(control<QLineEdit>(&rab(), "Edit1").text(), "1");
    const std::pair<const char*, const char*> copied[] = {
        {"EditTN", "0101"}, {"EditF", "A"},        {"EditN", "B"},        {"EditP", "C"},
        {"EditST", "1"},    {"EditU", "2"},        {"EditB", "3"},        {"EditWT", "11"},
        {"EditWN", "501"},  {"EditNFIND", "1001"}, {"EditNMESS", "2002"}, {"Memo1", "x"},
    };
    for (const auto& [box, value] : copied) {
        EXPECT_EQ(boxText(box), value) << box;
    }
    // The click leaves the checks as they were: CheckBR stays on and CheckST off.
    EXPECT_TRUE(check("CheckBR").isChecked());
    EXPECT_FALSE(check("CheckST").isChecked());
}

TEST_F(Register, FiltersCompareEachCheckedBoxExactly) {
    insertWorker("'0101', 'A', 'n', 'p', 1, 2, 3, 't', 1, '', '', ''");
    // The second surname is stored literally, quotes, equals signs and OR included.
    insertWorker("'0102', 'x\" OR \"1\"=\"1', 'n', 'p', 1, 2, 4, 't', 1, '', '', ''");
    insertWorker("'0103', 'A', 'n', 'p', 2, 5, 3, 't', 1, '', '', ''");
    open();
    struct Case {
        std::vector<const char*> checks;
        Typed typed;
        std::vector<std::string> ids;
    };
    // A quoted surname that would change the statement if it left its quotes finds only the row
    // storing that exact text, or none.
    const Case cases[] = {
        {{}, {}, {"1", "2", "3"}},
        {{"CheckTN"}, {{"EditTN", "0102"}}, {"2"}},
        {{"CheckFAM"}, {{"EditF", "A"}}, {"1", "3"}},
        {{"CheckFAM"}, {{"EditF", "x\" OR \"1\"=\"1"}}, {"2"}},
        {{"CheckFAM"}, {{"EditF", "A\" OR \"1\"=\"1"}}, {}},
        {{"CheckUC", "CheckBR"}, {{"EditU", "2"}, {"EditB", "3"}}, {"1"}},
        {{"CheckST"}, {{"EditST", "1"}}, {"1", "2"}},
        // The server reads a quoted number up to its first non-digit, as the filter always did.
        {{"CheckST"}, {{"EditST", "2\" OR \"1\"=\"1"}}, {"3"}},
        {{"CheckTN", "CheckST"}, {{"EditTN", "0103"}, {"EditST", "2"}}, {"3"}},
    };
    for (const Case& c : cases) {
        // Every case sets all five checks, only its own on; texts typed in earlier cases stay in
        // their boxes but are ignored while unchecked.
        for (const char* name : {"CheckTN", "CheckFAM", "CheckUC", "CheckBR", "CheckST"}) {
            check(name).setChecked(std::find(c.checks.begin(), c.checks.end(),
                                             std::string_view(name)) != c.checks.end());
        }
        type(c.typed);
        press("BitBtn1");
        EXPECT_EQ(listedIds(), c.ids)
            << (c.typed.empty() ? "" : c.typed.front().second.toStdString());
        // The count box follows the filtered list.
        EXPECT_EQ(control<QLineEdit>(&rab(), "EditNN").text(), QString::number(c.ids.size()));
    }
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
}

// Standing as "?", a character Windows-1251 lacks would find a stored "?": the filter is refused,
// naming its box, and the list stays as it was. A box whose filter is off may hold anything.
TEST_F(Register, AFilterCharacterWindows1251LacksIsRefusedNamingItsBox) {
    insertWorker("'0101', 'A?', 'n', 'p', 1, 2, 3, 't', 1, '', '', ''");
    insertWorker("'0102', 'B', 'n', 'p', 1, 2, 3, 't', 1, '', '', ''");
    open();
    check("CheckFAM").setChecked(true);
    type({{"EditF", "B"}});
    press("BitBtn1");
    // A valid filter lists row 2 first, so that the refusal below can be seen to leave the list as
    // it was.
    ASSERT_EQ(listedIds(), std::vector<std::string>{"2"});

    type({{"EditF", QStringLiteral("A😀")}});
    press("BitBtn1");
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral(
                  "Ошибка: поле «Фамилия» содержит символы, которых нет в кодировке базы: 😀")});
    EXPECT_EQ(listedIds(), std::vector<std::string>{"2"});

    recorder.shown.clear();
    // With the filter off, the surname box still holds the emoji and is ignored.
    check("CheckFAM").setChecked(false);
    press("BitBtn1");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
}

TEST_F(Register, MoreThanFiftyFourAtTheFilteredStationWarnsUntilTheNextView) {
    // The sequence table seq_1_to_55 gives 55 workers at station 3, with TabNum "1" to "55".
    test::mustExecute(db, "INSERT INTO worker (TabNum, ST) SELECT seq, 3 FROM seq_1_to_55");
    open();
    auto& warning = control<QLineEdit>(&rab(), "EditERR");
    EXPECT_EQ(warning.text(), "");  // without the station filter nothing is counted

    check("CheckST").setChecked(true);
    type({{"EditST", "3"}});
    press("BitBtn1");
    EXPECT_EQ(control<QLineEdit>(&rab(), "EditNN").text(), "55");
    // 55 is more than 54, so the warning appears.
    EXPECT_EQ(warning.text(), QStringLiteral("ОШИБКА Кол. ЗЯ больше 54"));

    // Reloads after an addition and a deletion keep the warning, though the list is short now.
    type(kPetrov);
    // Petrov is added at station 4; the addition turns the station filter on with 4, so only he is
    // listed.
    type({{"EditST", "4"}});
    press("BitBtn2");
    ASSERT_EQ(listedIds().size(), 1u) << joined(recorder).toStdString();
    EXPECT_EQ(warning.text(), QStringLiteral("ОШИБКА Кол. ЗЯ больше 54"));
    // The deletion takes the row whose number Edit1 holds.
    type({{"Edit1", QString::fromStdString(listedIds().front())}});
    press("BitBtn3");
    EXPECT_TRUE(listedIds().empty());
    EXPECT_EQ(warning.text(), QStringLiteral("ОШИБКА Кол. ЗЯ больше 54"));

    // "Просмотр" clears it first; 54 do not set it again.
    test::mustExecute(db, "DELETE FROM worker WHERE TabNum = '55'");
    type({{"EditST", "3"}});
    press("BitBtn1");
    EXPECT_EQ(control<QLineEdit>(&rab(), "EditNN").text(), "54");
    EXPECT_EQ(warning.text(), "");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
}

TEST_F(Register, AnAdditionStoresTodayAndNowAndTurnsTheStationFilterOn) {
    insertWorker("'0101', 'A', 'n', 'p', 1, 0, 0, 't', 1, '', '', ''");
    open();
    type(kPetrov);
    // The search number will be cut to 16 digits and the 300-character comment to 200, the newline
    // counted as one.
    type({{"EditNFIND", "12345678901234567890"},
          {"Memo1", QString(150, 'a') + "\n" + QString(149, 'b')}});
    // The default locale is changed around the press to show that the stamp does not follow it,
    // and reset to C at once.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The dates before and after the press bracket a possible midnight; the stamp must equal one
    // of them.
    const QDate before = QDate::currentDate();
    press("BitBtn2");
    const QDate after = QDate::currentDate();
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();

    // Row 1 is at station 1, so the station filter the addition switched on with Petrov's 2 lists
    // only the new row.
    EXPECT_TRUE(check("CheckST").isChecked());
    EXPECT_EQ(listedIds(), std::vector<std::string>{"2"});  // station 2 only
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    const auto cp = [](const char* utf8) { return cp1251::fromUtf8(utf8).value(); };
    // Cyrillic is stored as Windows-1251 bytes, and the newline as a newline, escaped only inside
    // the statement.
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"2", "0042", cp("Петров"), cp("Пётр"), cp("Петрович"), "2",
                                        "5", "7", "3-33-44", "501", "1234567890123456", "2002",
                                        std::string(150, 'a') + "\n" + std::string(49, 'b')}));

    // Converting the surname to utf8mb4 and taking HEX checks that the server reads the stored
    // bytes as these Cyrillic letters, not merely that the bytes come back unchanged.
    const auto stamp = rowsOf(db,
                              "SELECT Date, Time, HEX(CONVERT(Famile USING utf8mb4)) "
                              "FROM worker WHERE DATA_ID = 2")
                           .front();
    EXPECT_TRUE(stamp[0] == before.toString("yyyy-MM-dd").toStdString() ||
                stamp[0] == after.toString("yyyy-MM-dd").toStdString())
        << stamp[0];
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromStdString(stamp[1]))
                    .hasMatch())
        << stamp[1];
    EXPECT_EQ(stamp[2], QByteArray("Петров").toHex().toUpper().toStdString());
}

TEST_F(Register, ADuplicateOrAFailedCheckRefusesTheAddition) {
    // The 0042 already stored makes the addition a duplicate: one message, nothing stored, and the
    // station filter stays off.
    insertWorker("'0042', 'A', 'n', 'p', 1, 0, 0, 't', 1, '', '', ''");
    open();
    type(kPetrov);
    press("BitBtn2");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Ошибка: инд.номер дублируется ")});
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_FALSE(check("CheckST").isChecked());

    recorder.shown.clear();
    // With worker gone the count itself fails: the server's error is shown, "\r" between number
    // and text, and the addition is still refused as a duplicate.
    test::mustExecute(db, "DROP TABLE worker");
    type({{"EditTN", "0043"}});
    press("BitBtn2");
    EXPECT_EQ(recorder.texts(),
              (QStringList{"Error #: 1146\rMessage: Table 'orvbase.worker' doesn't exist",
                           QStringLiteral("Ошибка: инд.номер дублируется ")}));
}

TEST_F(Register, EveryRequiredBoxMustBeFilled) {
    insertWorker("'0101', 'A', 'n', 'p', 1, 0, 0, 't', 1, '', '', ''");
    open();
    const std::vector<std::vector<std::string>> before = stored();
    // BitBtn2 adds and BitBtn4 replaces row 1, the number typed into Edit1.
    for (const char* button : {"BitBtn2", "BitBtn4"}) {
        for (const char* box : {"EditTN", "EditF", "EditN", "EditP", "EditWN", "EditST", "EditU",
                                "EditB", "EditWT"}) {
            type(kPetrov);
            type({{"Edit1", "1"}, {box, ""}});
            // Unchecked before each press, so the check afterwards shows what this press did.
            check("CheckST").setChecked(false);
            recorder.shown.clear();
            press(button);
            // The same message for each of the nine boxes, from either button.
            EXPECT_EQ(recorder.texts(),
                      QStringList{QStringLiteral("Ошибка:  Не все поля заполнены ")})
                << button << " " << box;
            // An addition has turned the station filter on by then; a replacement has not.
            EXPECT_EQ(check("CheckST").isChecked(), std::string_view(button) == "BitBtn2");
        }
    }
    // The optional three may stay empty.
    type(kPetrov);
    type({{"EditNFIND", ""}, {"EditNMESS", ""}, {"Memo1", ""}});
    recorder.shown.clear();
    // With only the optional three empty the addition goes through without any message.
    press("BitBtn2");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    // One row is added and the stored one is left as it was.
    EXPECT_EQ(stored().size(), before.size() + 1);
    EXPECT_EQ(stored().front(), before.front());
}

TEST_F(Register, UnquotedNumbersAndUnstorableCharactersAreRefusedBeforeSending) {
    insertWorker("'0101', 'A', 'n', 'p', 1, 0, 0, 't', 1, '', '', ''");
    open();
    // The form's session id, so that the log below is read for the register's statements alone.
    const std::string formThread = singleValue(form.adminConnection(), "SELECT CONNECTION_ID()");
    GeneralLog log(db);
    struct Case {
        const char* button;
        const char* box;
        QString typed;
        QString message;
    };
    const QString notNumber = QStringLiteral("Ошибка: в поле «%1» должно быть целое число");
    const QString unstorable =
        QStringLiteral("Ошибка: поле «%1» содержит символы, которые нельзя сохранить в базе: %2");
    // An emptied required box is told as such before its number is read; "0x10" is not a whole
    // number; on a replacement the personnel number is read too, as it goes in bare.
    const Case cases[] = {
        {"BitBtn2", "EditST", "1 OR 1=1", notNumber.arg(QStringLiteral("Заряд.ст."))},
        {"BitBtn2", "EditU", " ", notNumber.arg(QStringLiteral("Участок"))},
        {"BitBtn2", "EditB", "1.5", notNumber.arg(QStringLiteral("Бригада"))},
        {"BitBtn4", "EditST", "0x10", notNumber.arg(QStringLiteral("Заряд.ст."))},
        {"BitBtn4", "EditU", "2, Famile=0", notNumber.arg(QStringLiteral("Участок"))},
        {"BitBtn4", "EditB", "", QStringLiteral("Ошибка:  Не все поля заполнены ")},
        {"BitBtn4", "EditWN", "1 WHERE 1=1 --", notNumber.arg(QStringLiteral("Таб.номер"))},
        {"BitBtn2", "EditF", QStringLiteral("Пет😀ров"),
         unstorable.arg(QStringLiteral("Фамилия"), QStringLiteral("😀"))},
        {"BitBtn4", "Memo1", QStringLiteral("коммент 漢字"),
         unstorable.arg(QStringLiteral("Коментарий"), QStringLiteral("漢字"))},
        {"BitBtn2", "EditTN", QStringLiteral("一"),
         unstorable.arg(QStringLiteral("Инд.номер"), QStringLiteral("一"))},
    };
    const auto before = stored();
    for (const Case& c : cases) {
        type(kPetrov);
        type({{"Edit1", "1"}, {c.box, c.typed}});
        recorder.shown.clear();
        press(c.button);
        EXPECT_EQ(recorder.texts(), QStringList{c.message})
            << c.box << " " << c.typed.toStdString();
    }
    EXPECT_EQ(stored(), before);
    // All the register sent were the duplicate checks of the three additions that got that far.
    const std::vector<std::string> sent = log.statements("thread_id = " + formThread);
    EXPECT_EQ(sent.size(), 3u);
    for (const std::string& statement : sent) {
        // rfind from position 0 returning 0 means the statement begins with the count query.
        EXPECT_EQ(statement.rfind("SELECT   COUNT(*)", 0), 0u) << statement;
    }
}

TEST_F(Register, HostileTextsRoundTripExactlyAndTouchNoOtherRow) {
    // A row the register must never change; it is compared whole after each step.
    insertWorker("'0101', 'Bystander', 'n', 'p', 1, 0, 0, 't', 1, 'f', 'c', 'keep me'");
    open();
    const auto bystander = stored().front();
    const Typed hostile = {
        {"EditTN", "a\"b\\'c"},
        {"EditF", "x\" OR \"1\"=\"1"},
        {"EditN", "O\"Hara\\"},
        {"EditP", QStringLiteral("д'Артаньян\\\"")},
        {"EditST", "1"},
        {"EditU", "0"},
        {"EditB", "0"},
        {"EditWT", "1\"); DROP"},
        {"EditWN", "7"},
        {"EditNFIND", "\\\" OR \"\"=\""},
        {"EditNMESS", "%_\\%'\"\\n"},
        {"Memo1", "line \"one\"\n\\'two'\\\n -- ; DELETE FROM worker; end"},
    };
    type(hostile);
    press("BitBtn2");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], bystander);
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        // Decodes the stored Windows-1251 bytes and compares them with what was typed; i + 1 skips
        // DATA_ID.
        EXPECT_EQ(cp1251::toQString(rows[1][i + 1]), hostile[i].second) << hostile[i].first;
    }

    // Found by its hostile number and surname, and copied back into the boxes as typed.
    check("CheckTN").setChecked(true);
    check("CheckFAM").setChecked(true);
    press("BitBtn1");
    ASSERT_EQ(listedIds(), std::vector<std::string>{"2"});
    // Edit1, the number and the comment are changed first, so that the click is seen to refill
    // them.
    type({{"Edit1", "0"}, {"EditTN", ""}, {"Memo1", ""}});
    check("CheckTN").setChecked(false);
    selectRow(0);
    EXPECT_EQ(boxText("Edit1"), "2");
    for (const auto& [box, value] : hostile) {
        EXPECT_EQ(boxText(box), value) << box;
    }

    // Replaced with other hostile texts: still only that row changes.
    const Typed replaced = {
        {"EditTN", "\\"},
        {"EditF", "'; UPDATE worker --"},
        {"EditWT", "\"\\\"\\\\"},
        {"Memo1", "\\\\\" WHERE 1=1; --"},
    };
    check("CheckFAM").setChecked(false);
    type(replaced);
    press("BitBtn4");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], bystander);
    // Positions in the stored row: 1 TabNum, 2 Famile, 8 WTEL, 12 COMMENT.
    EXPECT_EQ(rows[1][1], "\\");
    EXPECT_EQ(rows[1][2], "'; UPDATE worker --");
    EXPECT_EQ(rows[1][8], "\"\\\"\\\\");
    EXPECT_EQ(rows[1][12], "\\\\\" WHERE 1=1; --");

    // An addition quotes the personnel number; the server refuses a text that is not one.
    type(hostile);
    type({{"EditTN", "0999"}, {"EditWN", "1\", \"2"}});
    press("BitBtn2");
    // The one message is the server's, beginning "Error #: ", and no row is added.
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_TRUE(recorder.shown.front().text.startsWith("Error #: "))
        << recorder.shown.front().text.toStdString();
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(Register, ReplaceAndDeleteActOnTheRowNumberOnly) {
    insertWorker("'0101', 'A', 'n', 'p', 1, 0, 0, 't', 1, '', '', ''");
    insertWorker("'0102', 'B', 'n', 'p', 1, 0, 0, 't', 2, '', '', ''");
    insertWorker("'0103', 'C', 'n', 'p', 1, 0, 0, 't', 3, '', '', ''");
    open();
    const auto before = stored();
    // More than a number is refused with a message; a deletion ignores a text without one.
    struct Case {
        const char* id;
        bool replaceTells;
        bool deleteTells;
    };
    // "0" and "-2" are dropped silently by both buttons; an empty or letters-only text is told by
    // a replacement but ignored by a deletion.
    const Case cases[] = {
        {"5 OR 1=1", true, true}, {"2 OR 1=1", true, true}, {"1; DELETE FROM worker", true, true},
        {"2abc", true, true},     {"0", false, false},      {"-2", false, false},
        {"", true, false},        {"abc", true, false},
    };
    const QStringList told{QStringLiteral("Ошибка: в поле «N» должно быть целое число")};
    // Every case runs for the replacement, BitBtn4, then for the deletion, BitBtn3, and the stored
    // rows must be unchanged after each.
    for (const char* button : {"BitBtn4", "BitBtn3"}) {
        for (const Case& c : cases) {
            type(kPetrov);
            type({{"Edit1", c.id}});
            recorder.shown.clear();
            press(button);
            EXPECT_EQ(stored(), before) << button << " " << c.id;
            const bool tells =
                std::string_view(button) == "BitBtn4" ? c.replaceTells : c.deleteTells;
            EXPECT_EQ(recorder.texts(), tells ? told : QStringList()) << button << " " << c.id;
        }
    }
    recorder.shown.clear();

    // A replacement may take another row's number, stamps the row and leaves the filters.
    test::mustExecute(db, "UPDATE worker SET Date = '2000-01-01', Time = '00:00:00'");
    type(kPetrov);
    // The blanks around 2 are accepted, and TabNum 0103 is taken though row 3 already holds it.
    type({{"Edit1", " 2 "}, {"EditTN", "0103"}});
    press("BitBtn4");
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
    EXPECT_FALSE(check("CheckST").isChecked());
    auto after = stored();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[1][1], "0103");
    // WTBNUM takes Petrov's 501.
    EXPECT_EQ(after[1][9], "501");
    EXPECT_EQ(singleValue(db, "SELECT COUNT(*) FROM worker WHERE Date = '2000-01-01'"), "2");
    // The station filter stayed off, so all three rows are listed.
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"1", "2", "3"}));

    // A row number that does not exist changes nothing; the list is read again.
    test::mustExecute(db, "UPDATE worker SET Famile = 'Z' WHERE DATA_ID = 3");
    type({{"Edit1", "99"}});
    press("BitBtn3");
    // Sub-item 3 is the surname, so the "Z" written behind the register's back shows the list was
    // read again.
    EXPECT_EQ(rab().employeeTable().rows.at(2).subItems.at(3), "Z");
    EXPECT_EQ(stored().size(), 3u);

    // A plus sign is accepted, and row 2 goes.
    type({{"Edit1", "+2"}});
    press("BitBtn3");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(recorder.shown.empty()) << joined(recorder).toStdString();
}

TEST_F(Register, AQueryErrorShowsTheServersNumberAndText) {
    open();
    // The table is dropped after opening, so the view's query fails: the server's number and text
    // are told with "\r" between, and the list keeps its 15 columns with no rows and a count of
    // "0".
    test::mustExecute(db, "DROP TABLE worker");
    press("BitBtn1");
    EXPECT_EQ(recorder.texts(),
              QStringList{"Error #: 1146\rMessage: Table 'orvbase.worker' doesn't exist"});
    EXPECT_EQ(rab().employeeTable().columns.size(), 15u);
    EXPECT_TRUE(rab().employeeTable().rows.empty());
    EXPECT_EQ(control<QLineEdit>(&rab(), "EditNN").text(), "0");
}

}  // namespace
}  // namespace orv::admin
