// The battery capacity, battery condition, removed lamps and employee reports, driven through
// their windows against the test server as a user would use them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Unit1.h"
#include "UnitCacc.h"
#include "UnitKKB.h"
#include "UnitLSVET.h"
#include "UnitWORK.h"
#include "cp1251_codec.h"
#include "generated_station.h"
#include "messages.h"
#include "schema.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv::report {
namespace {

using orv::control;

// Converts a UTF-8 literal to the Windows-1251 bytes that the report tables hold, so expectations
// can be compared byte for byte; value() is taken unchecked, so every literal passed here must be
// representable in that code page.
std::string cp(const char* utf8) {
    return cp1251::fromUtf8(utf8).value();
}

// Builds a clock value on a whole hour. The setClock lambdas return it so that date cut-offs and
// "today" come out the same on every run.
QDateTime at(int year, int month, int day, int hour) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// Every cell of the result, NULL as "NULL"; for oracles written in plain SQL.
std::vector<std::vector<std::string>> queryRows(MysqlConnection& db, std::string_view sql) {
    std::vector<std::vector<std::string>> rows;
    std::optional<StoredResult> result = db.query(sql);
    // A failed query is reported without ending the test; the loop below then does not run, and
    // the caller gets no rows.
    EXPECT_TRUE(result) << sql << "\n-> " << db.errorText();
    while (result && result->next()) {
        std::vector<std::string>& row = rows.emplace_back();
        for (unsigned i = 0; i < result->fieldCount(); ++i) {
            // cell() yields no value for SQL NULL, which is written as the text "NULL" so that
            // oracle rows stay rectangular.
            row.emplace_back(result->cell(i).value_or("NULL"));
        }
    }
    return rows;
}

// Reads the first cell of the first row, as for SELECT COUNT(*). A failed or empty query gives 0,
// and std::stoul throws if that cell is "NULL" or not a number.
std::size_t countOf(MysqlConnection& db, std::string_view sql) {
    const auto rows = queryRows(db, sql);
    return rows.empty() ? 0 : std::stoul(rows.front().front());
}

// The main window, connected to the test server, and its report windows.
class Reports : public ::testing::Test {
  protected:
    // Unless a subclass keeps pre-loaded data, the database is recreated with empty tables before
    // each test, so fixtures insert into known-empty tables. The main form is then connected the
    // way a user would do it: the host is typed and BitBtn3 is pressed. The ASSERT ends the test
    // on a failed connection and prints every recorded message.
    void SetUp() override {
        if (!generated()) {
            test::recreateOrvbaseWithTables();
        }
        db = test::connectAsRoot(schema::kDatabaseName);
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_TRUE(form.reportConnected()) << recorder.texts().join(" | ").toStdString();
    }
    // GeneratedStation returns true so that the data its suite loads once is not wiped before each
    // of its tests.
    virtual bool generated() const { return false; }

    // Each accessor looks up, by object name, the report window owned by the main form. The tests
    // first open that window through its menu handler (N1Click, BatClick, RabotaClick,
    // WORKERClick).
    TFormCACC& capacity() { return ownedWindow<TFormCACC>(&form, "FormCACC"); }
    TFormKKB& batteries() { return ownedWindow<TFormKKB>(&form, "FormKKB"); }
    TFormLSVET& lamps() { return ownedWindow<TFormLSVET>(&form, "FormLSVET"); }
    TFormWORK& employees() { return ownedWindow<TFormWORK>(&form, "FormWORK"); }

    // Typed lookup of a child control by object name, scoped to one report window so that names
    // such as "BitBtn1" or "Edit1", which repeat across windows, resolve to the right control.
    template <typename Control>
    static Control& in(QWidget& window, const char* name) {
        return control<Control>(&window, name);
    }
    static void click(QWidget& window, const char* button) {
        in<QPushButton>(window, button).click();
    }
    // "Поиск" of the removed lamps window.
    void search(bool byPersonnelNumber) {
        // RadioButton2 matches removed lamps to employees by personnel number and RadioButton1 by
        // the other number, as the search tests name them. BitBtn4 then fills the employee columns
        // of the rows already listed.
        in<QRadioButton>(lamps(), byPersonnelNumber ? "RadioButton2" : "RadioButton1")
            .setChecked(true);
        click(lamps(), "BitBtn4");
    }

    // Reads one column of the main form's report table in display order. In these expectations
    // index 0 is the row caption, for example the running number of the removed lamps report, and
    // index i is subItems[i - 1]: column(3) is the lamp number that holders() reads from
    // subItems[2].
    std::vector<std::string> column(int index) const {
        std::vector<std::string> cells;
        for (const ReportRow& row : form.reportTable().rows) {
            cells.emplace_back(ReportTable::cellText(row, index));
        }
        return cells;
    }
    // Sorted copy of a column, for comparisons where the report's own row order is not under test.
    std::vector<std::string> sortedColumn(int index) const {
        std::vector<std::string> cells = column(index);
        std::sort(cells.begin(), cells.end());
        return cells;
    }
    // Column captions as stored in the report table, in Windows-1251 bytes; that is why the tests
    // compare them with cp(...).
    std::vector<std::string> captions() const {
        std::vector<std::string> texts;
        for (const ReportColumn& c : form.reportTable().columns) {
            texts.push_back(c.caption);
        }
        return texts;
    }
    QStringList notes() {
        return control<QPlainTextEdit>(&form, "Memo1").toPlainText().split('\n');
    }
    // All messages recorded so far, joined by " | "; an empty string means no message box was
    // shown. It is used inside EXPECT_EQ so that a failure prints the message texts.
    std::string noMessages() const { return recorder.texts().join(" | ").toStdString(); }

    // Members are constructed in declaration order and destroyed in reverse. The recorder
    // therefore exists before the form is built, and it outlives the form.
    MysqlConnection db;
    MessageRecorder recorder;
    TForm1 form;
};

// ---------------------------------------------------------------------------------------------
// Battery capacity

class CapacityReport : public Reports {
  protected:
    // Both tables get the same columns. accumdis holds every test and battdisrep the rows that the
    // "latest" option reads. The "0\"1\\\\" literal goes to SQL as '0"1\\' and is stored as 0"1\,
    // a lamp number that holds both a quote and a backslash.
    void SetUp() override {
        Reports::SetUp();
        const char* columns =
            " (Date, Time, TabNum, FabNum, IDIS, TDIS, Cacc, Cet, Proc, Tip, ST, Uch, Brig) "
            "VALUES ";
        test::mustExecute(
            db,
            std::string("INSERT INTO accumdis") + columns +
                "('2013-03-05', '08:00:00', '002aaa', 7, 500, 100, 4000, 5000, 80, 1, 1, 2, 3),"
                "('2013-03-20', '09:00:00', '002aaa', 7, 500, 98, 3900, 5000, 78, 1, 1, 2, 3),"
                "('2013-03-10', '10:00:00', '003bbb', 8, 500, 90, 3000, 5000, NULL, 2, 1, 2, 4),"
                "('2013-04-02', '10:00:00', '003bbb', 8, 500, 91, 3100, 5000, 62, 2, 1, 2, 4)");
        test::mustExecute(
            db,
            std::string("INSERT INTO battdisrep") + columns +
                "('2013-03-20', '09:00:00', '002aaa', 7, 500, 98, 3900, 5000, 78, 1, 1, 2, 3),"
                "('2013-04-02', '10:00:00', '003bbb', 8, 500, 91, 3100, 5000, 62, 2, 1, 2, 4),"
                "('2013-03-31', '23:00:00', '004ccc', 9, 400, 80, 2000, 4000, NULL, 3, 2, 1, 1),"
                "('2013-03-15', '12:00:00', '0\"1\\\\', 5, 1, 1, 1, 1, 100, 1, 1, 1, 1)");
        // N1Click opens the capacity window. The range then covers all of March 2013, which leaves
        // out 003bbb's April test and keeps 004ccc's test at 23:00 on the last day.
        form.N1Click();
        in<QDateEdit>(capacity(), "DateTimePicker1").setDate(QDate(2013, 3, 1));
        in<QDateEdit>(capacity(), "DateTimePicker2").setDate(QDate(2013, 3, 31));
    }
};

TEST_F(CapacityReport, TheLatestTestOfEachLampInTheRange) {
    // With CheckLAST left on, BitBtn1 reads battdisrep. The rows come in date order: 15, 20 and 31
    // March.
    click(capacity(), "BitBtn1");
    EXPECT_EQ(noMessages(), "");
    EXPECT_EQ(form.reportName(), "sCACC");
    // 003bbb's latest test lies after the range; its earlier test in March is not shown.
    EXPECT_EQ(column(3), (std::vector<std::string>{"0\"1\\", "002aaa", "004ccc"}));
    ASSERT_EQ(form.reportTable().rows.size(), 3u);
    // Row 1 is 002aaa's test of 20 March. The cells follow the inserted column order minus FabNum,
    // down to Brig, and end in two cells holding a single space each.
    EXPECT_EQ(form.reportTable().rows[1].subItems,
              (std::vector<std::string>{"2013-03-20", "09:00:00", "002aaa", "500", "98", "3900",
                                        "5000", "78", "1", "2", "3", " ", " "}));
    EXPECT_EQ(form.reportTable().rows[2].subItems[7], "");  // PROC NULL
    // Twelve captions stand for the thirteen sub items above: the row caption column counts as one
    // of the twelve.
    ASSERT_EQ(form.reportTable().columns.size(), 12u);
    EXPECT_EQ(captions()[4], cp("Ток разряда "));
    ASSERT_EQ(notes().size(), 2);
    EXPECT_EQ(notes()[1], QStringLiteral("\"Ёмкость батарей\""));
}

TEST_F(CapacityReport, EveryTestWithTheChosenOrder) {
    // With CheckLAST off, every test in accumdis inside March is listed: 002aaa on 5 and 20 March,
    // and 003bbb on 10 March.
    in<QCheckBox>(capacity(), "CheckLAST").setChecked(false);
    struct Case {
        bool descending;
        bool byLamp;
        std::vector<std::string> dates;
    };
    // With byLamp, rows are grouped by lamp number in ascending order even when the order is
    // descending; only the dates inside each lamp are reversed. For example, descending by lamp
    // gives 002aaa's 20 then 5 March, followed by 003bbb's 10 March.
    const Case cases[] = {
        {false, false, {"2013-03-05", "2013-03-10", "2013-03-20"}},
        {true, false, {"2013-03-20", "2013-03-10", "2013-03-05"}},
        {false, true, {"2013-03-05", "2013-03-20", "2013-03-10"}},
        {true, true, {"2013-03-20", "2013-03-05", "2013-03-10"}},
    };
    for (const Case& c : cases) {
        in<QRadioButton>(capacity(), c.descending ? "RadioSORT1" : "RadioSORT0").setChecked(true);
        in<QCheckBox>(capacity(), "SortIND").setChecked(c.byLamp);
        click(capacity(), "BitBtn1");
        EXPECT_EQ(column(1), c.dates) << c.descending << c.byLamp;
    }
    EXPECT_EQ(noMessages(), "");
}

TEST_F(CapacityReport, OneLampByItsNumberQuotesAndAllChangeNothingElse) {
    // With CheckALL off, Edit1 narrows the report to one lamp number, and CheckLAST off reads
    // every test.
    in<QCheckBox>(capacity(), "CheckALL").setChecked(false);
    in<QCheckBox>(capacity(), "CheckLAST").setChecked(false);
    // The typed text is matched as a whole literal value. 002aaa has two tests in March. The text
    // with embedded quotes and OR matches none. An empty box matches none rather than all. 003bbb
    // has only its 10 March test in range.
    const std::pair<const char*, std::size_t> cases[] = {
        {"002aaa", 2}, {"002aaa\" OR \"1\"=\"1", 0}, {"", 0}, {"003bbb", 1}};
    for (const auto& [typed, rows] : cases) {
        in<QLineEdit>(capacity(), "Edit1").setText(typed);
        click(capacity(), "BitBtn1");
        EXPECT_EQ(form.reportTable().rows.size(), rows) << typed;
    }
    // With the latest tests read again, the stored quote-and-backslash number must round-trip
    // exactly to be found.
    in<QCheckBox>(capacity(), "CheckLAST").setChecked(true);
    in<QLineEdit>(capacity(), "Edit1").setText("0\"1\\");
    click(capacity(), "BitBtn1");
    EXPECT_EQ(column(3), std::vector<std::string>{"0\"1\\"});
    EXPECT_EQ(noMessages(), "");
}

TEST_F(CapacityReport, AQueryErrorKeepsColumnsAndNotes) {
    // Dropping the table makes the report's query fail with the server's own error code and text,
    // which the window shows in the "Error #: …\rMessage: …" format.
    test::mustExecute(db, "DROP TABLE battdisrep");
    click(capacity(), "BitBtn1");
    EXPECT_EQ(recorder.texts(),
              QStringList{"Error #: 1146\rMessage: Table 'orvbase.battdisrep' doesn't exist"});
    // After the failure the twelve captions and the two note lines stay in place while no rows are
    // listed.
    EXPECT_EQ(form.reportTable().columns.size(), 12u);
    EXPECT_TRUE(form.reportTable().rows.empty());
    EXPECT_EQ(notes().size(), 2);
}

// ---------------------------------------------------------------------------------------------
// Battery condition

struct Battery {
    // Lamp number, stored as TabNum.
    const char* tabNum;
    // Installation date, stored as DATESMB; the age criterion compares it with the cut-off date.
    QDate installed;
    // Each empty optional is inserted as SQL NULL through sqlValue.
    std::optional<int> cycles;
    // Percent of capacity. It also gives the stored Cacc as percent × 50 against a Cet of 5000;
    // for example 96 gives 4800.
    std::optional<int> percent;
    // Type code. 0 and 5 are present as well as NULL, to show which codes have no type text.
    std::optional<int> type;
    // Charging station. 000006 has none, so no station filter can pick it.
    std::optional<int> station;
};

// The dates are read against the clock fixed in SetUp at 2013-12-23 10:00. 000004 and 000008 are
// years older than the cut-off, 000001 lies exactly on it, and the rest are newer.
const Battery kBatteries[] = {
    {"000001", {2011, 12, 23}, 100, 90, 1, 1},  // installed on the cut-off day of a 10:00 build
    {"000002", {2013, 1, 10}, 350, 96, 2, 1},
    {"000003", {2012, 6, 1}, 50, 70, 3, 2},
    {"000004", {2010, 1, 1}, 20, 98, 4, 2},
    {"000005", {2013, 5, 5}, 10, std::nullopt, 0, 1},
    {"000006", {2013, 5, 5}, 400, 60, std::nullopt, std::nullopt},
    {"000007", {2013, 5, 5}, 10, 100, 5, 1},
    {"000008", {2009, 5, 5}, 500, 40, 1, 2},
    {"000009", {2013, 2, 2}, 100, 80, 1, 1},
};

// Renders an optional integer as an SQL literal: the number or NULL.
std::string sqlValue(const std::optional<int>& value) {
    return value ? std::to_string(*value) : "NULL";
}

class BatteryReport : public Reports {
  protected:
    // All batteries go in through one multi-row INSERT. The first element is recognised by
    // comparing its address with the start of the array, so no comma comes before it.
    void SetUp() override {
        Reports::SetUp();
        std::string insert =
            "INSERT INTO battall (TabNum, DATESMB, KZR, Cacc, Cet, Proc, Tip, ST) VALUES ";
        for (const Battery& b : kBatteries) {
            insert += std::string(&b == kBatteries ? "" : ",") + "('" + b.tabNum + "', '" +
                      b.installed.toString(Qt::ISODate).toStdString() + "', " + sqlValue(b.cycles) +
                      ", " + (b.percent ? std::to_string(*b.percent * 50) : "NULL") + ", 5000, " +
                      sqlValue(b.percent) + ", " + sqlValue(b.type) + ", " + sqlValue(b.station) +
                      ")";
        }
        test::mustExecute(db, insert);
        // BatClick opens the battery window, and its clock is fixed so that the age cut-off date
        // does not depend on when the test runs.
        form.BatClick();
        batteries().setClock([] { return at(2013, 12, 23, 10); });
    }

    // Sets the three criteria and the two filters. The type is chosen through the radio button
    // named "RadioTIP" plus the number. The tests use 0 to accept every type and 1 to keep only
    // type 1.
    void choose(bool station, int type, bool capacity, bool cycles, bool age) {
        in<QCheckBox>(batteries(), "CheckST").setChecked(station);
        in<QRadioButton>(batteries(), ("RadioTIP" + std::to_string(type)).c_str()).setChecked(true);
        in<QCheckBox>(batteries(), "CheckCBAT").setChecked(capacity);
        in<QCheckBox>(batteries(), "CheckCK").setChecked(cycles);
        in<QCheckBox>(batteries(), "CheckTM").setChecked(age);
    }
};

// Every combination of station 1, type Ni-Cd and the three criteria lists exactly the batteries
// that SQL's own logic picks (a NULL never matches).
TEST_F(BatteryReport, EveryCombinationListsWhatItsConditionsSelect) {
    // The cut-off that the window computes for the fixed clock. A battery counts as old only when
    // installed strictly before it, so 000001 is not old.
    const QDate cutOff(2011, 12, 23);
    // The five booleans are the bits of mask, so 0 to 31 covers all 2^5 combinations.
    for (int mask = 0; mask < 32; ++mask) {
        const bool station = mask & 1, type = mask & 2, capacity = mask & 4, cycles = mask & 8,
                   age = mask & 16;
        choose(station, type ? 1 : 0, capacity, cycles, age);
        click(batteries(), "BitBtn1");
        std::vector<std::string> expected;
        for (const Battery& b : kBatteries) {
            // The three criteria join with OR, and the two filters with AND. With no criterion
            // chosen every battery passes. An empty optional fails every comparison, the way NULL
            // does in SQL.
            const bool criteria = capacity || cycles || age;
            const bool faulty = (capacity && b.percent && *b.percent < 80) ||
                                (cycles && b.cycles && *b.cycles > 300) ||
                                (age && b.installed < cutOff);
            if ((!station || b.station == 1) && (!type || b.type == 1) && (!criteria || faulty)) {
                expected.push_back(b.tabNum);
            }
        }
        // kBatteries is already in ascending lamp order, so expected can be compared with the
        // sorted column directly. The counting report must agree with the listed rows.
        EXPECT_EQ(sortedColumn(1), expected) << "combination " << mask;
        EXPECT_EQ(form.reportRowCount(), static_cast<int>(expected.size()));
    }
    EXPECT_EQ(noMessages(), "");
}

TEST_F(BatteryReport, RowsShowTypeTextsAndPercentBeforeCycles) {
    click(batteries(), "BitBtn1");
    // No option is changed from its initial state here, and all nine batteries are listed.
    ASSERT_EQ(form.reportTable().rows.size(), std::size(kBatteries));
    EXPECT_EQ(form.reportName(), "sBAT");
    EXPECT_EQ(captions()[6], "%");
    // Cells are lamp, type text, installation date, Cet, Cacc, percent, cycles and station. Type 2
    // reads "Ni-Mh" and type 4 reads "Доливн.", while types 0, 5 and NULL give an empty type cell.
    // A NULL percent also empties the Cacc cell, because SetUp stores NULL there too.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"000002", {"000002", "Ni-Mh", "2013-01-10", "5000", "4800", "96", "350", "1"}},
        {"000004", {"000004", cp("Доливн."), "2010-01-01", "5000", "4900", "98", "20", "2"}},
        {"000005", {"000005", "", "2013-05-05", "5000", "", "", "10", "1"}},
        {"000006", {"000006", "", "2013-05-05", "5000", "3000", "60", "400", ""}},
        {"000007", {"000007", "", "2013-05-05", "5000", "5000", "100", "10", "1"}},
    };
    // Only the rows named in expected are checked; the others are passed over.
    for (const ReportRow& row : form.reportTable().rows) {
        if (const auto found = expected.find(std::string(row.subItems[0]));
            found != expected.end()) {
            EXPECT_EQ(row.subItems, found->second);
        }
    }
    // Running the timer handler by hand shows the report's row count in EditSTR.
    form.Timer2Timer();
    EXPECT_EQ(control<QLineEdit>(&form, "EditSTR").text(), "9");
    EXPECT_EQ(notes()[1], QStringLiteral("\"Состояние батарей\""));
}

TEST_F(BatteryReport, TheCutOffDateMovesWithTheHourAndIsShown) {
    // Age alone: at 10:00 the cut-off is 23.12.2011, so only 000004 and 000008, installed earlier,
    // are listed.
    choose(false, 0, false, false, true);
    click(batteries(), "BitBtn1");
    EXPECT_EQ(in<QLineEdit>(batteries(), "EditDAT").text(), "23.12.2011");
    EXPECT_EQ(sortedColumn(1), (std::vector<std::string>{"000004", "000008"}));

    // At 14:00 on the same day the cut-off moves to 24.12.2011. 000001, installed on the 23rd, is
    // then older and joins the list.
    batteries().setClock([] { return at(2013, 12, 23, 14); });
    click(batteries(), "BitBtn1");
    EXPECT_EQ(in<QLineEdit>(batteries(), "EditDAT").text(), "24.12.2011");
    EXPECT_EQ(sortedColumn(1), (std::vector<std::string>{"000001", "000004", "000008"}));

    // Half a year, on both sides of the fractional day.
    in<QLineEdit>(batteries(), "EditY").setText("0.5");
    // With 0.5 years on 1 March 2013, the shown cut-off is 30.08.2012 at 10:00 and 31.08.2012 at
    // 16:00. The hour decides on which side of the fractional day it falls.
    for (const auto& [hour, shown] : {std::pair{10, "30.08.2012"}, std::pair{16, "31.08.2012"}}) {
        batteries().setClock([hour = hour] { return at(2013, 3, 1, hour); });
        click(batteries(), "BitBtn1");
        EXPECT_EQ(in<QLineEdit>(batteries(), "EditDAT").text(), shown);
    }

    // Without the age criterion the box keeps its last text.
    choose(false, 0, true, false, false);
    click(batteries(), "BitBtn1");
    EXPECT_EQ(in<QLineEdit>(batteries(), "EditDAT").text(), "31.08.2012");
    EXPECT_EQ(noMessages(), "");
}

TEST_F(BatteryReport, UnreadableTextsCountAsZeroAndTheTitleSaysSo) {
    // Station filter, every type, and the cycle and age criteria, each fed text that is not a
    // plain number.
    choose(true, 0, false, true, true);
    // "7a, северная " is 13 characters; the 150 x's after it make the text longer than the title
    // line keeps.
    in<QLineEdit>(batteries(), "Edit1")
        .setText(QStringLiteral("7a, северная ") + QString(150, 'x'));
    in<QLineEdit>(batteries(), "EditCK").setText("abc");
    in<QLineEdit>(batteries(), "EditY").setText(QStringLiteral("два"));
    click(batteries(), "BitBtn1");
    const QStringList lines = notes();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("\"Неисправные батареи\""));
    // The station line keeps 13 + 97 = 110 characters of the typed text.
    EXPECT_EQ(lines[2], QStringLiteral("Зарядная станция 7a, северная ") + QString(97, 'x'));
    // "abc" reads as 0 cycles, and "два" reads as 0.00 years, which puts the cut-off on today.
    EXPECT_EQ(lines[3], QStringLiteral("Кол.циклов больше 0"));
    EXPECT_EQ(lines[4], QStringLiteral("Срок службы больше 0.00 лет"));
    EXPECT_TRUE(form.reportTable().rows.empty());  // station 7

    // Station 1 and more than 0 cycles or installed before today: every battery of station 1.
    in<QLineEdit>(batteries(), "Edit1").setText("1");
    click(batteries(), "BitBtn1");
    EXPECT_EQ(sortedColumn(1),
              (std::vector<std::string>{"000001", "000002", "000005", "000007", "000009"}));
    EXPECT_EQ(noMessages(), "");
}

TEST_F(BatteryReport, OnlyTheCountingReportsChangeTheRowCount) {
    // The battery report sets the row count to 9.
    click(batteries(), "BitBtn1");
    ASSERT_EQ(form.reportRowCount(), 9);
    // The capacity, employee and removed lamps reports are then built in turn, and none of them
    // changes that count.
    form.N1Click();
    click(capacity(), "BitBtn1");
    form.WORKERClick();
    click(employees(), "BitBtn1");
    form.RabotaClick();
    click(lamps(), "BitBtn1");
    EXPECT_EQ(form.reportName(), "sLOSS");
    EXPECT_EQ(form.reportRowCount(), 9);

    // A failing battery query resets the count to 0, shows the server error and keeps the report's
    // nine captions.
    test::mustExecute(db, "DROP TABLE battall");
    form.BatClick();
    click(batteries(), "BitBtn1");
    EXPECT_EQ(form.reportRowCount(), 0);
    EXPECT_EQ(recorder.texts(),
              QStringList{"Error #: 1146\rMessage: Table 'orvbase.battall' doesn't exist"});
    EXPECT_EQ(form.reportTable().columns.size(), 9u);
}

// ---------------------------------------------------------------------------------------------
// Removed lamps

class RemovedLamps : public Reports {
  protected:
    void SetUp() override {
        // Event rows that the removal window and the put-back limit must sort out, with employees
        // added by worker rows below.
        Reports::SetUp();
        test::mustExecute(
            db,
            "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) VALUES "
            "('2013-09-06', '10:00:00', '000001', 12297, 101),"  // put back at 12:00
            "('2013-09-06', '12:00:00', '000001', 12289, 101),"
            "('2013-09-06', '08:00:00', '000002', 12304, 102),"  // put back, then taken
            "('2013-09-06', '10:00:00', '000002', 12297, 102),"
            "('2013-09-06', '09:00:00', '000003', 12297, 103),"  // taken twice
            "('2013-09-06', '11:00:00', '000003', 12297, 113),"
            "('2013-09-07', '09:00:00', '000004', 12297, 104),"  // after the removal window
            "('2013-09-06', '10:00:00', '000005', 12297, 105),"  // put back the next day
            "('2013-09-07', '08:00:00', '000005', 12305, 105),"
            "('2013-09-06', '23:59:30', '000006', 12297, 106),"  // in the last minute's seconds
            "('2013-09-06', '23:59:00', '000007', 12297, 107),"
            "('2013-09-06', '10:30:00', '000008', 4097, 108),"
            "('2013-09-06', '07:00:00', '000009', 12297, 102)");  // same personnel number as 2
        // Two worker rows share lamp number 000003, so the later row shows which one wins. 000099
        // holds no removed lamp. 000009's personnel number 102 is also 000002's, so matching by
        // personnel number puts two employees on one row. The literal goes through cp() because
        // the table stores Windows-1251.
        test::mustExecute(
            db,
            cp("INSERT INTO worker (TabNum, Famile, Name, Patron, WTEL, WTBNUM, NUMFIND, NUMCALL, "
               "COMMENT) VALUES "
               "('000002', 'Петров', 'Пётр', 'Петрович', '12-34', 102, 'f2', 'c2', 'первый'),"
               "('000003', 'Сидоров', 'Иван', 'Ильич', '55', 113, 'f3', 'c3', 'уволен'),"
               "('000003', 'Новиков', 'Олег', 'Ильич', NULL, 114, NULL, NULL, NULL),"
               "('000099', 'Никто', 'Не', 'Снял', '0', 199, '', '', ''),"
               "('000009', 'Козлов', 'Кирилл', 'Петрович', '77', 102, 'f9', 'c9', 'второй')"));
        form.RabotaClick();
        // Over two days, so that the end time bounds the last day.
        setWindow({2013, 9, 5}, "00:00", {2013, 9, 6}, "23:59", {2013, 9, 6}, "23:59");
    }

    // Sets the three date and time pairs in screen order: the start of the removal window, its
    // end, and the put-back limit up to which a later put-back still hides a lamp. Times are typed
    // as "HH:MM" into the mask edits.
    void setWindow(QDate from, const char* fromTime, QDate to, const char* toTime, QDate until,
                   const char* untilTime) {
        in<QDateEdit>(lamps(), "DateTimePicker1").setDate(from);
        in<QLineEdit>(lamps(), "MaskEdit1").setText(fromTime);
        in<QDateEdit>(lamps(), "DateTimePicker2").setDate(to);
        in<QLineEdit>(lamps(), "MaskEdit2").setText(toTime);
        in<QDateEdit>(lamps(), "DateTimePicker3").setDate(until);
        in<QLineEdit>(lamps(), "MaskEdit3").setText(untilTime);
    }

    // Lamp number and surname of every row.
    std::vector<std::pair<std::string, std::string>> holders() const {
        // Lamp number from subItems[2] and surname from subItems[5], converted back to UTF-8 so
        // that expectations can use readable literals.
        std::vector<std::pair<std::string, std::string>> found;
        for (const ReportRow& row : form.reportTable().rows) {
            found.emplace_back(row.subItems[2], cp1251::toUtf8(row.subItems[5]));
        }
        return found;
    }
};

TEST_F(RemovedLamps, LampsWhoseLastEventIsTheRemovalUnderTheirFirstIndex) {
    // Listed are 000002, whose 08:00 put-back precedes its 10:00 removal, 000003 under its later
    // 11:00 event, 000005, put back only after the limit, 000007 and 000009. Left out are 000001,
    // put back at 12:00, 000004, removed a day late, and 000006 at 23:59:30, past the 23:59 end.
    // 000008's event has another code.
    click(lamps(), "BitBtn1");
    EXPECT_EQ(noMessages(), "");
    EXPECT_EQ(form.reportName(), "sLOSS");
    // Row captions number the listed lamps from 1.
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(column(3),
              (std::vector<std::string>{"000002", "000003", "000005", "000007", "000009"}));
    EXPECT_EQ(column(2), (std::vector<std::string>{"10:00:00", "11:00:00", "10:00:00", "23:59:00",
                                                   "07:00:00"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"102", "113", "105", "107", "102"}));
    // Each row has twelve sub items; from the fifth on they stay empty until a search fills them.
    for (const ReportRow& row : form.reportTable().rows) {
        EXPECT_EQ(row.subItems.size(), 12u);
        EXPECT_TRUE(std::all_of(row.subItems.begin() + 4, row.subItems.end(),
                                [](std::string_view cell) { return cell.empty(); }));
    }
    EXPECT_EQ(lamps().lampTable().LampCount(), 6u);  // 000001 is met, then put back
    // Thirteen captions against twelve sub items: the caption column counts as the first.
    ASSERT_EQ(form.reportTable().columns.size(), 13u);
    EXPECT_EQ(captions()[4], cp("Таб.номер"));
    EXPECT_EQ(captions()[6], "");
    EXPECT_EQ(notes()[1], QStringLiteral("\"Снятые светильники\""));
}

TEST_F(RemovedLamps, APutBackBeforeTheLimitHidesTheLampAndLeavesAGap) {
    // With the limit moved to 7 September 23:59, 000005's 08:00 put-back on that day counts and
    // hides it. The numbers keep the gap it leaves: 1, 2, 4, 5.
    setWindow({2013, 9, 5}, "00:00", {2013, 9, 6}, "23:59", {2013, 9, 7}, "23:59");
    click(lamps(), "BitBtn1");
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "4", "5"}));
    EXPECT_EQ(column(3), (std::vector<std::string>{"000002", "000003", "000007", "000009"}));
}

TEST_F(RemovedLamps, OnOneDayTheTimeBoxesDoNotNarrowTheWindow) {
    // From 10:30 to 10:45 on one day reads "at or after 10:30, or at or before 10:45": the whole
    // day, 23:59:30 included.
    setWindow({2013, 9, 6}, "10:30", {2013, 9, 6}, "10:45", {2013, 9, 6}, "23:59");
    // The result is what the fixture window gives plus 000006, whose 23:59:30 event is no longer
    // cut off by a 23:59 end on the same day.
    click(lamps(), "BitBtn1");
    EXPECT_EQ(column(3), (std::vector<std::string>{"000002", "000003", "000005", "000006", "000007",
                                                   "000009"}));
    // From 23:00 to 09:30 on one day leaves out what lies between 09:30 and 23:00, the put-backs
    // of that day excepted (up to the limit at 23:59): 000002's start hides it.
    setWindow({2013, 9, 6}, "23:00", {2013, 9, 6}, "09:30", {2013, 9, 6}, "23:59");
    // 000003 is now listed under its 09:00 event, since 11:00 lies in the excluded span. 000005's
    // 10:00 event drops out for the same reason.
    click(lamps(), "BitBtn1");
    EXPECT_EQ(column(3), (std::vector<std::string>{"000003", "000006", "000007", "000009"}));
    EXPECT_EQ(column(2),
              (std::vector<std::string>{"09:00:00", "23:59:30", "23:59:00", "07:00:00"}));
}

TEST_F(RemovedLamps, TimesAreCorrectedInTheirBoxes) {
    // An out-of-range time and an unfilled mask are both typed before building.
    setWindow({2013, 9, 5}, "00:00", {2013, 9, 6}, "25:70", {2013, 9, 7}, "  :  ");
    click(lamps(), "BitBtn1");
    // 25:70 is pulled back to 23:59 and the blank mask becomes 00:00. The corrected text is
    // written back into each box.
    EXPECT_EQ(in<QLineEdit>(lamps(), "MaskEdit2").text(), "23:59");
    EXPECT_EQ(in<QLineEdit>(lamps(), "MaskEdit3").text(), "00:00");
    // The put-back limit is 7 September 00:00, before 000005 came back.
    EXPECT_EQ(column(3),
              (std::vector<std::string>{"000002", "000003", "000005", "000007", "000009"}));
}

TEST_F(RemovedLamps, TodaySetsTheWholeCurrentDay) {
    // BitBtn3 takes today from the window's clock, here 3 February 2014.
    lamps().setClock([] { return at(2014, 2, 3, 15); });
    setWindow({2013, 1, 1}, "10:10", {2013, 1, 2}, "11:11", {2013, 1, 3}, "12:12");
    // Whatever dates and times were set before are replaced, and no report is built.
    click(lamps(), "BitBtn3");
    for (const char* picker : {"DateTimePicker1", "DateTimePicker2", "DateTimePicker3"}) {
        EXPECT_EQ(in<QDateEdit>(lamps(), picker).date(), QDate(2014, 2, 3)) << picker;
    }
    EXPECT_EQ(in<QLineEdit>(lamps(), "MaskEdit1").text(), "00:00");
    EXPECT_EQ(in<QLineEdit>(lamps(), "MaskEdit2").text(), "23:59");
    EXPECT_EQ(in<QLineEdit>(lamps(), "MaskEdit3").text(), "23:59");
    EXPECT_TRUE(form.reportTable().columns.empty());  // nothing is built
}

TEST_F(RemovedLamps, SearchByIndividualNumberLaterEmployeeWins) {
    // search(false) matches removed lamps to worker rows by lamp number.
    click(lamps(), "BitBtn1");
    search(false);
    EXPECT_EQ(noMessages(), "");
    // 000003 has two worker rows, and the later one, Новиков, gives every cell. 000005 and 000007
    // have no worker row and keep empty cells.
    EXPECT_EQ(holders(), (std::vector<std::pair<std::string, std::string>>{{"000002", "Петров"},
                                                                           {"000003", "Новиков"},
                                                                           {"000005", ""},
                                                                           {"000007", ""},
                                                                           {"000009", "Козлов"}}));
    // The first row carries all of Петров's fields; sub item 4 stays empty.
    const ReportRow& first = form.reportTable().rows[0];
    EXPECT_EQ(std::vector<std::string>(first.subItems.begin() + 4, first.subItems.end()),
              (std::vector<std::string>{"", cp("Петров"), cp("Пётр"), cp("Петрович"), "12-34", "f2",
                                        "c2", cp("первый")}));
    // The later employee's NULLs overwrite the earlier one's texts.
    const ReportRow& second = form.reportTable().rows[1];
    EXPECT_EQ(std::vector<std::string>(second.subItems.begin() + 8, second.subItems.end()),
              (std::vector<std::string>(4, "")));
    // The search also replaces the captions from the seventh on with the employee field names.
    const std::vector<std::string> shownCaptions = captions();
    EXPECT_EQ(std::vector<std::string>(shownCaptions.begin() + 6, shownCaptions.end()),
              (std::vector<std::string>{cp("Фамилия"), cp("Имя"), cp("Отчество"), cp("Раб.телефон"),
                                        cp("Ном.поиска"), cp("Ном.опов."), cp("Коментарий")}));
    // The view shows the new captions and cells.
    QAbstractItemModel* model = control<QTableView>(&form, "LView").model();
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Фамилия"));
    EXPECT_EQ(model->data(model->index(0, 6)).toString(), QStringLiteral("Петров"));
}

TEST_F(RemovedLamps, SearchByPersonnelNumberFillsTheUpperRowInTheCurrentOrder) {
    // search(true) matches by personnel number, the WTBNUM of event and worker.
    click(lamps(), "BitBtn1");
    search(true);
    // 102 belongs to 000002 and 000009: the upper row takes both employees, the later one last.
    EXPECT_EQ(holders(), (std::vector<std::pair<std::string, std::string>>{{"000002", "Козлов"},
                                                                           {"000003", "Сидоров"},
                                                                           {"000005", ""},
                                                                           {"000007", ""},
                                                                           {"000009", ""}}));

    // Rebuilding clears the earlier search. Clicking header section 0 sorts by the running number
    // in descending order.
    click(lamps(), "BitBtn1");
    QHeaderView* header = control<QTableView>(&form, "LView").horizontalHeader();
    emit header->sectionClicked(0);  // "N" descending: 000009 is now above 000002
    ASSERT_EQ(column(3).front(), "000009");
    // The same search now fills whichever 102 row stands higher, 000009's. The row order decides
    // which row takes the employees, not the lamp number.
    search(true);
    EXPECT_EQ(holders(), (std::vector<std::pair<std::string, std::string>>{{"000009", "Козлов"},
                                                                           {"000007", ""},
                                                                           {"000005", ""},
                                                                           {"000003", "Сидоров"},
                                                                           {"000002", ""}}));
    EXPECT_EQ(noMessages(), "");
}

TEST_F(RemovedLamps, ALampWithoutAPersonnelNumberIsGivenNoHolder) {
    // One removed lamp has no personnel number and another has an empty lamp number. Two workers
    // mirror them: one with a NULL personnel number and one with an empty lamp number.
    test::mustExecute(db,
                      "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) VALUES "
                      "('2013-09-06', '12:00:00', '000010', 12297, NULL), "
                      "('2013-09-06', '12:00:00', '', 12297, 110)");
    test::mustExecute(db, cp("INSERT INTO worker (TabNum, Famile, WTBNUM) VALUES "
                             "('000077', 'Чужой', NULL), ('', 'Безномерной', 110)"));
    click(lamps(), "BitBtn1");
    // Surname shown for a lamp number, or "not listed" when no row has that lamp number. This
    // keeps "listed without a holder" apart from "not listed".
    const auto surnameOf = [this](const std::string& lamp) {
        const auto rows = holders();
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&lamp](const auto& row) { return row.first == lamp; });
        return found == rows.end() ? std::string("not listed") : found->second;
    };
    // The lamp without a lamp number has a personnel number, which finds its holder.
    search(false);
    // By lamp number, the empty lamp number finds no one, not even the worker whose lamp number is
    // also empty, and 000010 has no worker row.
    EXPECT_EQ(surnameOf(""), "");
    EXPECT_EQ(surnameOf("000010"), "");
    search(true);
    // By personnel number, 110 finds Безномерной. 000010's NULL matches no one, the worker with a
    // NULL personnel number included. The 102 pairing of the fixture is unchanged.
    EXPECT_EQ(surnameOf(""), "Безномерной");
    EXPECT_EQ(surnameOf("000010"), "");
    EXPECT_EQ(surnameOf("000002"), "Козлов");
    EXPECT_EQ(noMessages(), "");
}

TEST_F(RemovedLamps, SearchLeavesOtherReportsAlone) {
    // Searching before any removed lamps report has been built adds no columns.
    search(false);  // nothing built yet
    EXPECT_TRUE(form.reportTable().columns.empty());

    form.WORKERClick();
    click(employees(), "BitBtn1");  // fifteen columns, rows with the lamp numbers in column 3
    // A copy of the employee report, so that its rows can be compared after the searches.
    const ReportTable before = form.reportTable();
    ASSERT_EQ(before.rows.size(), 5u);
    // Both searches run from the lamps window while the main form shows the employee report. The
    // caption "Отчество" where a search would put "Фамилия" shows the searches changed nothing.
    form.RabotaClick();
    search(false);
    search(true);
    EXPECT_EQ(captions()[6], cp("Отчество"));
    for (std::size_t i = 0; i < before.rows.size(); ++i) {
        EXPECT_EQ(form.reportTable().rows[i].subItems, before.rows[i].subItems) << i;
    }
    EXPECT_EQ(noMessages(), "");
}

TEST_F(RemovedLamps, ASearchErrorKeepsTheRows) {
    // The first search succeeds and fills Петров into row 0.
    click(lamps(), "BitBtn1");
    search(false);
    test::mustExecute(db, "DROP TABLE worker");
    // With worker dropped, the second search fails with the server error and keeps the cells the
    // first one wrote.
    search(true);
    EXPECT_EQ(recorder.texts(),
              QStringList{"Error #: 1146\rMessage: Table 'orvbase.worker' doesn't exist"});
    EXPECT_EQ(holders().front(), (std::pair<std::string, std::string>{"000002", "Петров"}));
}

TEST_F(RemovedLamps, MoreThanSixThousandLampsAreListed) {
    // seq_1_to_7000 yields the numbers 1 to 7000. LPAD pads each one to six characters with 'x',
    // so 7000 becomes "xx7000" and 1 becomes "xxxxx1". Each is removed at 13:00 under its own
    // personnel number.
    test::mustExecute(db,
                      "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) SELECT '2013-09-06', "
                      "'13:00:00', LPAD(seq, 6, 'x'), 12297, seq FROM seq_1_to_7000");
    click(lamps(), "BitBtn1");
    // The 5 fixture lamps plus the 7000 inserted ones give 7005 rows. The last row is numbered
    // 7005 and holds the last lamp number in order.
    EXPECT_EQ(form.reportTable().rows.size(), 7005u);
    EXPECT_EQ(form.reportTable().rows.back().caption, "7005");
    EXPECT_EQ(form.reportTable().rows.back().subItems[2], "xx7000");
}

// ---------------------------------------------------------------------------------------------
// Employees

class EmployeeReport : public Reports {
  protected:
    void SetUp() override {
        Reports::SetUp();
        // Four workers: two plain rows, one whose lamp number and surname hold a quote (and a
        // backslash in the lamp number), and one with NULL in every field but date, lamp number
        // and surname.
        test::mustExecute(
            db,
            cp("INSERT INTO worker (Date, Time, TabNum, Famile, Name, Patron, ST, Uch, Brig, WTEL, "
               "WTBNUM, NUMFIND, NUMCALL, COMMENT) VALUES "
               "('2013-01-02', '08:00:00', '000001', 'Иванов', 'Иван', 'Иванович', 1, 2, 3, "
               "'11-22', 25, 'f1', 'c1', 'мастер'),"
               "('2013-01-03', '09:00:00', '000002', 'Петров', 'Пётр', 'Петрович', 1, 2, 4, "
               "'33', 26, 'f2', 'c2', ''),"
               "('2013-01-04', '10:00:00', '0\"3\\\\', 'O\"Brien', 'A', 'B', 2, 5, 3, "
               "'44', 27, 'f3', 'c3', ''),"
               "('2013-01-05', NULL, '000004', 'Сидоров', NULL, NULL, NULL, NULL, NULL, NULL, "
               "NULL, "
               "NULL, NULL, NULL)"));
        form.WORKERClick();
    }

    // Name of the check box that turns a filter on, name of the line edit holding its value, and
    // the text typed into it.
    struct Filter {
        const char* check;
        const char* box;
        QString text;
    };
    // Every filter check box is cleared first, so a case's filters never carry over from the one
    // before. Then the given filters are turned on and filled, and BitBtn1 builds the report.
    void build(const std::vector<Filter>& filters) {
        for (const char* check :
             {"CheckINDN", "CheckWNOM", "CheckUC", "CheckBR", "CheckST", "CheckFAM"}) {
            in<QCheckBox>(employees(), check).setChecked(false);
        }
        for (const Filter& f : filters) {
            in<QCheckBox>(employees(), f.check).setChecked(true);
            in<QLineEdit>(employees(), f.box).setText(f.text);
        }
        click(employees(), "BitBtn1");
    }

    // Reads the server's global Com_select counter from the second column of SHOW GLOBAL STATUS.
    // An unchanged value shows that no SELECT reached the server between two readings.
    std::size_t selectsSoFar() {
        return std::stoul(queryRows(db, "SHOW GLOBAL STATUS LIKE 'Com_select'").at(0).at(1));
    }
};

TEST_F(EmployeeReport, EveryEmployeeWithEveryField) {
    // With no filter, all four workers are listed with all fourteen fields, and NULLs show as
    // empty cells.
    build({});
    EXPECT_EQ(noMessages(), "");
    EXPECT_EQ(form.reportName(), "sWORK");
    ASSERT_EQ(form.reportTable().rows.size(), 4u);
    EXPECT_EQ(form.reportTable().rows[0].subItems,
              (std::vector<std::string>{"2013-01-02", "08:00:00", "000001", cp("Иванов"),
                                        cp("Иван"), cp("Иванович"), "1", "2", "3", "11-22", "25",
                                        "f1", "c1", cp("мастер")}));
    EXPECT_EQ(form.reportTable().rows[3].subItems,
              (std::vector<std::string>{"2013-01-05", "", "000004", cp("Сидоров"), "", "", "", "",
                                        "", "", "", "", "", ""}));
    ASSERT_EQ(form.reportTable().columns.size(), 15u);
    EXPECT_EQ(captions()[14], cp("Коментарий"));
    EXPECT_EQ(notes()[1], QStringLiteral("\"Сотрудники\""));
}

TEST_F(EmployeeReport, FiltersNarrowTogether) {
    struct Case {
        std::vector<Filter> filters;
        std::vector<std::string> lamps;
    };
    // Filters join with AND. " 4 " with spaces still matches brigade 4. The surname must match in
    // full, so "Иван" does not find Иванов. Texts with quotes and backslashes match only the row
    // that stores them, and the OR text finds nothing.
    const Case cases[] = {
        {{{"CheckUC", "EditU", "2"}}, {"000001", "000002"}},
        {{{"CheckBR", "EditB", " 4 "}}, {"000002"}},
        {{{"CheckST", "EditST", "1"}, {"CheckUC", "EditU", "2"}, {"CheckBR", "EditB", "3"}},
         {"000001"}},
        {{{"CheckWNOM", "EditWNOM", "27"}}, {"0\"3\\"}},
        {{{"CheckINDN", "EditINDN", "000001"},
          {"CheckWNOM", "EditWNOM", "25"},
          {"CheckUC", "EditU", "2"},
          {"CheckBR", "EditB", "3"},
          {"CheckST", "EditST", "1"},
          {"CheckFAM", "EditF", QStringLiteral("Иванов")}},
         {"000001"}},
        {{{"CheckFAM", "EditF", QStringLiteral("Иван")}}, {}},
        {{{"CheckFAM", "EditF", "O\"Brien"}}, {"0\"3\\"}},
        {{{"CheckINDN", "EditINDN", "0\"3\\"}}, {"0\"3\\"}},
        {{{"CheckINDN", "EditINDN", "1\" OR \"1\"=\"1"}}, {}},
    };
    for (const Case& c : cases) {
        build(c.filters);
        EXPECT_EQ(column(3), c.lamps) << c.filters.front().check;
    }
    EXPECT_EQ(noMessages(), "");
}

TEST_F(EmployeeReport, AnUnquotedFilterThatIsNoNumberIsRefusedBeforeAnythingIsSent) {
    build({});
    // The report built before the refused cases, whose row count must not change.
    const ReportTable shown = form.reportTable();
    struct Case {
        Filter filter;
        QString caption;
    };
    // Each numeric filter gets text that is not a number; the empty station box is refused as
    // well. Each one is paired with the caption its message must quote.
    const Case cases[] = {
        {{"CheckUC", "EditU", "1 OR 1=1"}, QStringLiteral("Участок")},
        {{"CheckBR", "EditB", "(SELECT MAX(Brig) FROM worker)"}, QStringLiteral("Бригада")},
        {{"CheckST", "EditST", ""}, QStringLiteral("Зар.ст")},
        {{"CheckWNOM", "EditWNOM", "25; DROP TABLE worker"}, QStringLiteral("Таб.номер")},
    };
    for (const Case& c : cases) {
        // The messages are cleared before each case, so exactly one new message can be required.
        recorder.shown.clear();
        const std::size_t selects = selectsSoFar();
        // A valid lamp number filter is on alongside, so the bad filter alone causes the refusal.
        build({{"CheckINDN", "EditINDN", "000001"}, c.filter});
        // No SELECT was sent for the refused build.
        EXPECT_EQ(selectsSoFar(), selects) << c.filter.check;
        ASSERT_EQ(recorder.shown.size(), 1u) << c.filter.check;
        const QString text = recorder.shown.front().text;
        // The message names the box by its caption in «» and repeats the refused text.
        EXPECT_TRUE(text.contains(QStringLiteral("«") + c.caption + QStringLiteral("»")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.filter.text)) << text.toStdString();
        EXPECT_EQ(form.reportTable().rows.size(), shown.rows.size());
    }
    // The worker table still has its four rows.
    EXPECT_EQ(countOf(db, "SELECT COUNT(*) FROM worker"), 4u);
}

// ---------------------------------------------------------------------------------------------
// Generated station

class GeneratedStation : public Reports {
  protected:
    // Loads one generated station of 90 lamps over 12 days, once for the whole suite. generated()
    // then keeps the per-test SetUp from recreating the tables.
    static void SetUpTestSuite() { test::loadGeneratedStation({.lamps = 90, .days = 12}); }
    bool generated() const override { return true; }
};

TEST_F(GeneratedStation, CapacityTestsInDateOrder) {
    form.N1Click();
    // Only the end date is moved, to the end of 2013. Each build lists as many rows as its whole
    // table holds.
    in<QDateEdit>(capacity(), "DateTimePicker2").setDate(QDate(2013, 12, 31));
    for (const bool latest : {false, true}) {
        in<QCheckBox>(capacity(), "CheckLAST").setChecked(latest);
        click(capacity(), "BitBtn1");
        const std::size_t tests = countOf(
            db, latest ? "SELECT COUNT(*) FROM BattDISREP" : "SELECT COUNT(*) FROM AccumDIS");
        ASSERT_GT(tests, 0u);
        ASSERT_EQ(form.reportTable().rows.size(), tests) << latest;
        const std::vector<std::string> dates = column(1);
        // The dates are compared as text, which for ISO dates is also date order.
        EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    }
    EXPECT_EQ(noMessages(), "");
}

TEST_F(GeneratedStation, EveryBatteryAndTheFaultyOnes) {
    form.BatClick();
    click(batteries(), "BitBtn1");
    const std::size_t all = countOf(db, "SELECT COUNT(*) FROM BattALL");
    ASSERT_GT(all, 0u);
    // With no criterion chosen, every battery is listed, and the counting report agrees.
    EXPECT_EQ(form.reportRowCount(), static_cast<int>(all));
    for (const ReportRow& row : form.reportTable().rows) {
        EXPECT_FALSE(row.subItems[1].empty()) << row.subItems[0];  // the station writes types 1-4
    }
    // With capacity and cycles on and the thresholds left as they are, the rows must equal Proc <
    // 80 OR KZR > 300.
    in<QCheckBox>(batteries(), "CheckCBAT").setChecked(true);
    in<QCheckBox>(batteries(), "CheckCK").setChecked(true);
    click(batteries(), "BitBtn1");
    EXPECT_EQ(form.reportTable().rows.size(),
              countOf(db, "SELECT COUNT(*) FROM BattALL WHERE Proc < 80 OR KZR > 300"));
    EXPECT_EQ(noMessages(), "");
}

TEST_F(GeneratedStation, RemovedLampsAndWhoHoldsThem) {
    form.RabotaClick();
    in<QDateEdit>(lamps(), "DateTimePicker1").setDate(QDate(2013, 6, 19));
    in<QDateEdit>(lamps(), "DateTimePicker2").setDate(QDate(2013, 6, 30));
    in<QDateEdit>(lamps(), "DateTimePicker3").setDate(QDate(2013, 6, 30));
    click(lamps(), "BitBtn1");

    // The lamps whose last removal or put-back of the period, in delivery order, is a removal.
    const auto expected = queryRows(
        db,
        "SELECT e.TabNum, e.Date, e.Time, IFNULL(e.WTBNUM, '') FROM event e JOIN (SELECT TabNum, "
        "MAX(DATA_ID) "
        "AS last FROM event WHERE KSOB IN (12297, 12289, 12304, 12305) AND TIMESTAMP(Date, Time) "
        "BETWEEN '2013-06-19 00:00:00' AND '2013-06-30 23:59:00' GROUP BY TabNum) m ON "
        "e.DATA_ID = m.last WHERE e.KSOB = 12297 ORDER BY e.TabNum");
    ASSERT_FALSE(expected.empty());
    std::vector<std::vector<std::string>> listed;
    // Lamp, date, time and personnel number of each listed row, in the oracle's column order, then
    // sorted by lamp to match its ORDER BY.
    for (const ReportRow& row : form.reportTable().rows) {
        listed.push_back({std::string(row.subItems[2]), std::string(row.subItems[0]),
                          std::string(row.subItems[1]), std::string(row.subItems[3])});
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    search(false);
    // Reading workers in DATA_ID order and overwriting per lamp number keeps the last worker of
    // each lamp, which is the one a lamp number search shows.
    std::map<std::string, std::string> surnameOfLamp;
    for (const auto& row : queryRows(db, "SELECT TabNum, Famile FROM worker ORDER BY DATA_ID")) {
        surnameOfLamp[row[0]] = row[1];
    }
    std::size_t named = 0;
    for (const ReportRow& row : form.reportTable().rows) {
        const auto found = surnameOfLamp.find(std::string(row.subItems[2]));
        // Both sides are raw Windows-1251 bytes, so no conversion is needed.
        EXPECT_EQ(row.subItems[5], found == surnameOfLamp.end() ? "" : found->second);
        named += row.subItems[5].empty() ? 0 : 1;
    }
    // At least one holder must be found, or the loop above would pass trivially on all-empty
    // cells.
    EXPECT_GT(named, 0u);
    EXPECT_EQ(noMessages(), "");
}

TEST_F(GeneratedStation, EmployeesByStation) {
    form.WORKERClick();
    click(employees(), "BitBtn1");
    // With no filter, every worker is listed.
    EXPECT_EQ(form.reportTable().rows.size(), countOf(db, "SELECT COUNT(*) FROM worker"));
    in<QCheckBox>(employees(), "CheckST").setChecked(true);
    // With only the station filter turned on and EditST left at its initial text, the rows must
    // equal the workers with ST = 1.
    click(employees(), "BitBtn1");
    const std::size_t onStation1 = countOf(db, "SELECT COUNT(*) FROM worker WHERE ST = 1");
    ASSERT_GT(onStation1, 0u);
    EXPECT_EQ(form.reportTable().rows.size(), onStation1);
    EXPECT_EQ(noMessages(), "");
}

// ---------------------------------------------------------------------------------------------
// Filters

// Standing as "?", a character Windows-1251 lacks would find a stored "?": a filter that is on
// refuses it, naming its box, before anything changes. A filter that is off may hold anything.
TEST_F(Reports, AFilterCharacterWindows1251LacksIsRefusedNamingItsBox) {
    // A report window, the check box that governs one filter box, and the caption its error
    // message must name.
    struct Case {
        void (TForm1::*open)();
        const char* window;
        const char* check;
        bool checkOn;  // the position of the check box that puts the box to use
        const char* box;
        QString caption;
    };
    // One case for each filter box across the windows; the capacity window's Edit1 is used when
    // CheckALL is off.
    const Case cases[] = {
        {&TForm1::N3Click, "FormRAP", "CheckNUM", true, "Edit1", QStringLiteral("Инд.номер")},
        {&TForm1::N1Click, "FormCACC", "CheckALL", false, "Edit1", QStringLiteral("Инд.номер")},
        {&TForm1::BatClick, "FormKKB", "CheckST", true, "Edit1", QStringLiteral("Зар.ст")},
        {&TForm1::BatClick, "FormKKB", "CheckCK", true, "EditCK", QStringLiteral("Кол.циклов >")},
        {&TForm1::WORKERClick, "FormWORK", "CheckFAM", true, "EditF", QStringLiteral("Фамилия")},
        {&TForm1::WORKERClick, "FormWORK", "CheckINDN", true, "EditINDN",
         QStringLiteral("Инд.номер")},
    };
    // The employee report is built first, so that a report is already shown before the first
    // refusal.
    form.WORKERClick();
    click(employees(), "BitBtn1");
    ASSERT_EQ(form.reportName(), "sWORK");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        (form.*c.open)();
        // Opened through its menu handler, the window is fetched as a plain QWidget, since only
        // named controls are used.
        QWidget& window = ownedWindow<QWidget>(&form, c.window);
        // The emoji has no Windows-1251 form.
        in<QLineEdit>(window, c.box).setText(QStringLiteral("1😀"));
        // With the box unused, the same text must not stop the build, and no message is shown.
        in<QCheckBox>(window, c.check).setChecked(!c.checkOn);
        recorder.shown.clear();
        click(window, "BitBtn1");
        EXPECT_TRUE(recorder.shown.empty()) << noMessages();
        in<QCheckBox>(window, c.check).setChecked(c.checkOn);
        // The first click built this window's report, and its name and captions are what a refused
        // build must leave in place.
        const std::string shownReport = form.reportName();
        const std::vector<std::string> shownCaptions = captions();
        click(window, "BitBtn1");
        // The refusal names the box by its caption and quotes the offending character.
        EXPECT_EQ(recorder.texts(),
                  QStringList{QStringLiteral("Ошибка: поле «%1» содержит символы, которых нет в "
                                             "кодировке базы: 😀")
                                  .arg(c.caption)});
        EXPECT_EQ(form.reportName(), shownReport);
        EXPECT_EQ(captions(), shownCaptions);
        // The box is reset to "1", so that the window is left with valid text when a later case
        // opens it again.
        in<QLineEdit>(window, c.box).setText("1");
    }
}

}  // namespace
}  // namespace orv::report
