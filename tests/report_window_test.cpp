// The report program's main window and event report, driven through their controls against the
// test server, as a user would use them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "Unit1.h"
#include "UnitR.h"
#include "cp1251_codec.h"
#include "generated_station.h"
#include "messages.h"
#include "schema.h"
#include "station_loader.h"
#include "test_server.h"
#include "text_viewer.h"
#include "window_lookup.h"
#include "xlsx_read.h"

namespace orv::report {
namespace {

using orv::control;

// The report table keeps its captions and cells as cp1251 bytes, so expected Russian text is
// converted from UTF-8 before comparing, and the result is unwrapped with value().
std::string cp(const char* utf8) {
    return cp1251::fromUtf8(utf8).value();
}

// Each test gets a freshly recreated database holding four events, a root connection for direct
// SQL, a message recorder and a main form. The recorder is declared before the form, so it is
// built first and destroyed last, and it still records anything the form shows while closing.
class ReportWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        db = test::connectAsRoot(schema::kDatabaseName);
        // KSOB values appear in the report in hex: 12297 is 3009, 12289 is 3001, 4097 is 1001 and
        // 9999 is 270F, and 9999 has no event text. PARM1 covers 10, NULL, 0 and -1, so an empty
        // cell and a zero cell can be told apart. All dates fall on 1–3 May 2013, inside the range
        // that buildEvents sets.
        test::mustExecute(
            db,
            "INSERT INTO event (Date, Time, TabNum, KSOB, ST, Uch, Brig, WTBNUM, PARM1, PARM2) "
            "VALUES ('2013-05-01', '07:10:00', '0101', 12297, 1, 2, 3, 501, 10, 20), "
            "('2013-05-01', '15:20:00', '0101', 12289, 1, 2, 3, 501, NULL, NULL), "
            "('2013-05-02', '06:55:00', '0102', 4097, 1, 4, 5, 502, 0, 0), "
            "('2013-05-03', '23:30:00', '0103', 9999, 2, 1, 1, 503, -1, 7)");
    }

    // Points the form at the test server and presses the connect button, leaving the password box
    // as it is. The status box must then read "Подключено", and on failure the recorded message
    // texts are printed. An ASSERT in a helper ends only the helper, not the calling test.
    void connectForm() {
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Подключено"))
            << recorder.texts().join(" | ").toStdString();
    }

    // The event report window is found by object name among the form's owned windows. It can be
    // looked up even when it has not been opened.
    TFormRAP& eventWindow() { return ownedWindow<TFormRAP>(&form, "FormRAP"); }

    // Opens "События", sets the whole of 2013 without a lamp filter, and builds.
    void buildEvents() {
        form.N3Click();
        TFormRAP& window = eventWindow();
        // Only the end date is moved; the start date stays at the window's default.
        control<QDateEdit>(&window, "DateTimePicker2").setDate(QDate(2013, 12, 31));
        control<QCheckBox>(&window, "CheckNUM").setChecked(false);
        control<QPushButton>(&window, "BitBtn1").click();
    }

    // Reads one report column through ReportTable::cellText, in the table's current row order, so
    // after a header click it follows the sort. Index 0 is the "N" column.
    std::vector<std::string> column(int index) const {
        std::vector<std::string> cells;
        for (const ReportRow& row : form.reportTable().rows) {
            cells.emplace_back(ReportTable::cellText(row, index));
        }
        return cells;
    }

    MysqlConnection db;
    // Holds the messages shown, the file names given to save dialogs, and the file requests made.
    MessageRecorder recorder;
    TForm1 form;
};

TEST_F(ReportWindow, ReportWindowsDoNotOpenBeforeAConnection) {
    form.N3Click();
    // With no connection, opening a report window gives one error message captioned "Ошибка", and
    // the window stays hidden.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("База не подключена")});
    EXPECT_EQ(recorder.shown.front().caption, QStringLiteral("Ошибка"));
    EXPECT_FALSE(eventWindow().isVisible());
}

TEST_F(ReportWindow, ThePasswordShowsAStarForEachCharacter) {
    auto& password = control<QLineEdit>(&form, "EditP");
    // "п" is two bytes in UTF-8 but one character, so four characters give four stars.
    password.setText(QStringLiteral("пa1!"));
    EXPECT_EQ(password.displayText(), "****");
}

TEST_F(ReportWindow, AFailedConnectionSaysWhyAndReportsStayClosed) {
    control<QLineEdit>(&form, "EditP").setText("wrong");
    control<QPushButton>(&form, "BitBtn3").click();
    EXPECT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Ошибка"));
    ASSERT_EQ(recorder.shown.size(), 1u);
    // A failed connection gives one message of exactly two lines. The first is fixed, and the
    // second is the server's own text.
    const QStringList lines = recorder.shown.front().text.split('\n');
    EXPECT_EQ(lines.front(), "Can not connect.");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains("Access denied")) << lines[1].toStdString();
    EXPECT_FALSE(form.reportConnected());
}

TEST_F(ReportWindow, ConnectingShowsTheNotesAndHidesThePanelLater) {
    connectForm();
    EXPECT_TRUE(control<QPlainTextEdit>(&form, "Memo1").isVisibleTo(&form));
    EXPECT_TRUE(control<QWidget>(&form, "Panel1").isVisibleTo(&form));
    // The panel-hiding timer handler is called directly, so the test need not wait for the timer.
    form.Timer1Timer();
    EXPECT_FALSE(control<QWidget>(&form, "Panel1").isVisibleTo(&form));
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
}

TEST_F(ReportWindow, AFailedReconnectionLeavesThePanelToConnectAgain) {
    connectForm();
    buildEvents();
    // The row count box updates only on this timer tick. Here it shows the four fixture rows.
    form.Timer2Timer();
    ASSERT_EQ(control<QLineEdit>(&form, "EditSTR").text(), "4");

    control<QLineEdit>(&form, "EditP").setText("wrong");
    control<QPushButton>(&form, "BitBtn3").click();
    EXPECT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Ошибка"));
    // The timer of the first connection must not hide the panel now.
    QTest::qWait(1300);
    EXPECT_TRUE(control<QWidget>(&form, "Panel1").isVisibleTo(&form));

    // The report window still open says why it cannot build, and the count is no longer the
    // previous report's.
    recorder.shown.clear();
    control<QPushButton>(&eventWindow(), "BitBtn1").click();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("База не подключена")});
    form.Timer2Timer();
    EXPECT_EQ(control<QLineEdit>(&form, "EditSTR").text(), "0");

    // Empties the password box again, so that connectForm logs in as it did before the wrong
    // password.
    control<QLineEdit>(&form, "EditP").setText("");
    recorder.shown.clear();
    connectForm();
    buildEvents();
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(form.reportTable().rows.size(), 4u);
}

TEST_F(ReportWindow, ADatabaseWithoutTheEventIndexesIsToldInTheStatusBarOnly) {
    // Returns an empty string when the status bar is missing, so the check fails on its text
    // instead of dereferencing null.
    const auto statusText = [this] {
        auto* bar = form.findChild<QStatusBar*>("StatusBar1");
        return bar ? bar->currentMessage() : QString();
    };
    connectForm();
    EXPECT_TRUE(statusText().contains("orv_patch")) << statusText().toStdString();
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_FALSE(control<QPlainTextEdit>(&form, "Memo1").toPlainText().contains("orv_patch"));

    // With the event indexes in place, reconnecting clears the status bar.
    gen::createIndexes(db);
    connectForm();
    EXPECT_EQ(statusText(), "");

    // The lamp index as an earlier version made it still serves the reports: nothing to tell.
    test::mustExecute(db, "DROP INDEX ix_event_lamp ON event");
    // An index with the same name on (TabNum, Date, Time) is also accepted, and nothing is
    // reported.
    test::mustExecute(db, "CREATE INDEX ix_event_lamp ON event (TabNum, Date, Time)");
    connectForm();
    EXPECT_EQ(statusText(), "");
}

TEST_F(ReportWindow, OpeningAReportWindowHidesTheOthers) {
    connectForm();
    form.N3Click();
    EXPECT_TRUE(eventWindow().isVisible());
    // N1Click opens "FormCACC" and hides the event window that was open.
    form.N1Click();
    EXPECT_FALSE(eventWindow().isVisible());
    EXPECT_TRUE(ownedWindow<QWidget>(&form, "FormCACC").isVisible());
}

TEST_F(ReportWindow, TheEventReportShowsEveryEventWithItsCodeAndText) {
    connectForm();
    buildEvents();
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(form.reportName(), "sEVENT");
    ASSERT_EQ(form.reportTable().columns.size(), 12u);
    EXPECT_EQ(form.reportTable().columns[5].caption, cp("Событие"));
    EXPECT_EQ(column(3), (std::vector<std::string>{"0101", "0101", "0102", "0103"}));
    // For example, 12297 is 0x3009, so it shows as "3009".
    EXPECT_EQ(column(4), (std::vector<std::string>{"3009", "3001", "1001", "270F"}));
    EXPECT_EQ(column(5), (std::vector<std::string>{cp("СНЯТИЕ"), cp("ПОДКЛЮЧЕНА БАТАРЕЯ"),
                                                   cp("АВАРИЯ ПИТАНИЯ"), ""}));
    // A NULL parameter gives an empty cell, while 0 stays "0".
    EXPECT_EQ(column(10), (std::vector<std::string>{"10", "", "0", "-1"}));
    // Each row carries 13 sub-items, while the table has 12 columns.
    EXPECT_EQ(form.reportTable().rows.front().subItems.size(), 13u);

    // The window shows the same rows, and the count follows within a tick of the timer.
    auto& view = control<QTableView>(&form, "LView");
    EXPECT_EQ(view.model()->rowCount(), 4);
    // The view shows the same table, but its headers are Unicode ("Дата" in section 1), not
    // cp1251.
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Дата"));
    form.Timer2Timer();
    EXPECT_EQ(control<QLineEdit>(&form, "EditSTR").text(), "4");

    // After a build the notes hold exactly one line: "Создан" followed by the build time as
    // dd.MM.yyyy hh:mm:ss.
    const QStringList notes = control<QPlainTextEdit>(&form, "Memo1").toPlainText().split('\n');
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Создан \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
            .match(notes.front())
            .hasMatch())
        << notes.front().toStdString();
}

// "Сохранить .xlsx..." right after "Сохранить .xls": the report's table on a sheet named after
// it, and the notes shown above the table on a second sheet.
TEST_F(ReportWindow, TheXlsxItemSavesTheTableAndItsNotes) {
    auto* item = form.findChild<QAction*>("Xlsx1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Сохранить .xlsx..."));
    connectForm();
    buildEvents();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("события.xlsx"));
    // The recorder answers the save dialog with this path, so no real dialog opens.
    recorder.fileNames = {file};
    item->trigger();
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    ASSERT_EQ(recorder.fileRequests.size(), 1u);
    EXPECT_EQ(recorder.fileRequests.front().filter, "xlsx (*.xlsx)");
    EXPECT_EQ(recorder.fileRequests.front().defaultSuffix, "xlsx");

    const test::ReadWorkbook book = test::readWorkbooks({file.toStdString()}).front();
    // The workbook has exactly two sheets: the table named after the report, then the notes.
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].name, QStringLiteral("События"));
    // Five rows are one header row plus the four events. The header starts at "Дата", with no "N"
    // column, so on the sheet the lamp number, code and text sit in columns 2–4.
    ASSERT_EQ(book[0].rows.size(), 5);
    EXPECT_EQ(book[0].rows[0].mid(0, 3), (QStringList{"s:Дата", "s:Время", "s:Инд.номер"}));
    EXPECT_EQ(book[0].rows[1].mid(2, 3), (QStringList{"s:0101", "s:3009", "s:СНЯТИЕ"}));
    EXPECT_EQ(book[1].name, QStringLiteral("Примечания"));
    const QString notes = control<QPlainTextEdit>(&form, "Memo1").toPlainText();
    EXPECT_EQ(book[1].rows, (QList<QStringList>{{"s:" + notes}}));
}

TEST_F(ReportWindow, ALampNumberWithQuotesFindsOnlyThatLamp) {
    connectForm();
    form.N3Click();
    TFormRAP& window = eventWindow();
    control<QDateEdit>(&window, "DateTimePicker2").setDate(QDate(2013, 12, 31));
    // Inputs with quotes or a backslash are taken as literal lamp numbers: they match no row and
    // raise no message. Only "0101" matches, giving its two events. CheckNUM is left as the window
    // opens it, so the typed number filters.
    for (const char* typed : {"010aaa\" OR \"1\"=\"1", "0101\"", "\\", "0101"}) {
        control<QLineEdit>(&window, "Edit1").setText(typed);
        control<QPushButton>(&window, "BitBtn1").click();
        const std::size_t expected = std::string(typed) == "0101" ? 2 : 0;
        EXPECT_EQ(form.reportTable().rows.size(), expected) << typed;
    }
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
}

TEST_F(ReportWindow, TimeBoxesAreCorrectedInTheWindow) {
    connectForm();
    form.N3Click();
    TFormRAP& window = eventWindow();
    // Out-of-range hours and minutes are clamped, so 25:75 becomes 23:59. An empty box becomes
    // 00:00, and both are corrected when building.
    control<QLineEdit>(&window, "MaskEdit1").setText("25:75");
    control<QLineEdit>(&window, "MaskEdit2").clear();
    control<QPushButton>(&window, "BitBtn1").click();
    EXPECT_EQ(control<QLineEdit>(&window, "MaskEdit1").text(), "23:59");
    EXPECT_EQ(control<QLineEdit>(&window, "MaskEdit2").text(), "00:00");
}

TEST_F(ReportWindow, AQueryErrorShowsTheServersNumberAndTextAndKeepsTheColumns) {
    connectForm();
    form.N3Click();
    // The table is dropped after the window is open, so the failure comes from the report query,
    // not from opening the window.
    test::mustExecute(db, "DROP TABLE event");
    buildEvents();
    ASSERT_EQ(recorder.shown.size(), 1u);
    // The server's error number and text are joined with a carriage return, not a newline.
    EXPECT_EQ(recorder.shown.front().text,
              QStringLiteral("Error #: 1146\rMessage: Table 'orvbase.event' doesn't exist"));
    EXPECT_EQ(form.reportTable().columns.size(), 12u);
    EXPECT_TRUE(form.reportTable().rows.empty());
    EXPECT_EQ(form.reportRowCount(), 0);
}

TEST_F(ReportWindow, AtMostFiftyThousandEventsAreShown) {
    // Adds 50010 events to the four from the fixture, 50014 in all. Lamp numbers cycle through
    // "0000" to "0899". The report stops at 50000 rows, and its count agrees.
    test::mustExecute(db,
                      "INSERT INTO event (Date, Time, TabNum, KSOB) SELECT '2013-06-01', "
                      "SEC_TO_TIME(seq MOD 86400), LPAD(seq MOD 900, 4, '0'), 12297 "
                      "FROM seq_1_to_50010");
    connectForm();
    buildEvents();
    EXPECT_EQ(form.reportTable().rows.size(), 50000u);
    EXPECT_EQ(form.reportRowCount(), 50000);
}

TEST_F(ReportWindow, HeaderClicksSortAndTheTextReportFollowsTheOrder) {
    connectForm();
    buildEvents();
    QHeaderView* header = control<QTableView>(&form, "LView").horizontalHeader();
    // Clicking the "N" header is emitted directly on the header view.
    emit header->sectionClicked(0);  // the first click on "N" sorts descending
    EXPECT_EQ(column(0), (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(form.reportTable().rows.front().image, RowImage::Up);
    emit header->sectionClicked(4);  // another column keeps the direction
    // Codes compare as text when sorted descending, so "270F" comes before "1001".
    EXPECT_EQ(column(4), (std::vector<std::string>{"3009", "3001", "270F", "1001"}));

    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // N4Click writes tmpr.txt to the current directory, so the directory is switched to a
    // temporary folder for the call and restored afterwards.
    QDir::setCurrent(folder.path());
    control<QCheckBox>(&form, "CheckREM").setChecked(true);
    control<QPlainTextEdit>(&form, "Memo1").setPlainText(QStringLiteral("Смена 1"));
    form.N4Click();
    QDir::setCurrent(previous);

    QFile file(folder.filePath("tmpr.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text report is written in cp1251 and decoded before checking.
    const QStringList lines = cp1251::toQString(file.readAll().toStdString()).split('\n');
    ASSERT_GE(lines.size(), 4);
    // With CheckREM on, the notes come first, then a dashed line, the tab-separated header, and
    // the rows in the sorted order. Row 3 is the 3009 event, which is first after the descending
    // code sort.
    EXPECT_EQ(lines[0], QStringLiteral("Смена 1"));
    EXPECT_EQ(lines[1], "------------------");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Дата \tВремя \t"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("2013-05-01 \t07:10:00 \t0101 \t3009 \t")));
    auto& viewer = ownedWindow<TextViewer>(&form, "TextViewer");
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.shownText().startsWith(QStringLiteral("Смена 1\n")));
}

TEST(ReportMainWindow, TheEventReportOfAGeneratedStationHoldsEveryEventInTimeOrder) {
    // Uses no fixture: the generated station fills the database itself. Between 1000 and 50000
    // events keeps the report under its row limit, so every event must appear.
    test::loadGeneratedStation({.lamps = 80, .days = 20});
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    std::optional<StoredResult> count = db.query("SELECT COUNT(*) FROM event");
    ASSERT_TRUE(count && count->next()) << db.errorText();
    const std::size_t events = std::stoul(std::string(*count->cell(0)));
    ASSERT_GT(events, 1000u);
    ASSERT_LT(events, 50000u);

    MessageRecorder recorder;
    TForm1 form;
    // The host box is left as the form starts.
    control<QPushButton>(&form, "BitBtn3").click();
    form.N3Click();
    auto& window = ownedWindow<TFormRAP>(&form, "FormRAP");
    control<QCheckBox>(&window, "CheckNUM").setChecked(false);
    control<QDateEdit>(&window, "DateTimePicker2").setDate(QDate(2013, 12, 31));
    control<QPushButton>(&window, "BitBtn1").click();
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();

    const std::vector<ReportRow>& rows = form.reportTable().rows;
    ASSERT_EQ(rows.size(), events);
    EXPECT_EQ(form.reportRowCount(), static_cast<int>(events));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The station writes only codes it knows: each has its text.
        EXPECT_FALSE(rows[i].subItems[4].empty()) << "code " << rows[i].subItems[3];
        if (i > 0) {
            // Date "YYYY-MM-DD" and time "HH:MM:SS" have fixed widths, so comparing their joined
            // text compares moments in time.
            const auto moment = [&rows](std::size_t row) {
                return std::string(rows[row].subItems[0]) + std::string(rows[row].subItems[1]);
            };
            EXPECT_LE(moment(i - 1), moment(i)) << "row " << i;
        }
    }
}

TEST(ReportMainWindow, ClosesCleanlyWhileShowingAReport) {
    MessageRecorder recorder;
    test::recreateOrvbaseWithTables();
    // The form is held in a unique_ptr, so it can be destroyed at a chosen point. The recorder is
    // declared first, so it still records anything the form shows while closing.
    auto form = std::make_unique<TForm1>();
    form->show();
    control<QPushButton>(form.get(), "BitBtn3").click();
    form->N3Click();
    control<QCheckBox>(&ownedWindow<TFormRAP>(form.get(), "FormRAP"), "CheckNUM").setChecked(false);
    control<QPushButton>(&ownedWindow<TFormRAP>(form.get(), "FormRAP"), "BitBtn1").click();
    // Destroys the shown form right after a report has been built in its event window.
    form.reset();
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
}

TEST_F(ReportWindow, TheViewerOpensEvenWithoutAFileAndSaysSo) {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // With no tmpr.txt in the current directory, the viewer still opens, names the missing file in
    // its status, and does not create it.
    form.N4Click();
    QDir::setCurrent(previous);
    auto& viewer = ownedWindow<TextViewer>(&form, "TextViewer");
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.statusText().contains("tmpr.txt")) << viewer.statusText().toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("tmpr.txt")));
}

}  // namespace
}  // namespace orv::report
