// The battery life window against the test server: the plan it lists, its notes, its filters
// and horizon, and the charts read back from their series.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <string>
#include <vector>

#include "Unit1.h"
#include "UnitRES.h"
#include "cp1251_codec.h"
#include "forecast_charts.h"
#include "messages.h"
#include "schema.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv::report {
namespace {

using orv::control;

// Expected cell texts are compared in the single-byte code page the report holds, so every literal
// passed here must be convertible for value() to succeed.
std::string cp(const char* utf8) {
    return cp1251::fromUtf8(utf8).value();
}

// A string that is not an ISO date gives a null QDate, which is how a battery without an
// installation day is compared.
QDate d(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Four batteries, on 15 June 2026: 000001 fades 0.1 % a day and meets 80 % on 2026-09-17;
// 000002 has served over two years; 000003 is new and far from every limit; 000004 was changed
// on 2026-03-10 at noon, the tests before belong to the old battery, and the new one meets 80 %
// on 2027-11-10.
class BatteryLife : public ::testing::Test {
  protected:
    // Each test gets a fresh database, a form connected to the test server, the open RES window,
    // and a clock fixed at 2026-06-15 10:00, so every forecast matches the dates worked out by
    // hand in the class comment.
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        db = test::connectAsRoot(schema::kDatabaseName);
        // The Proc column of battall is not what the forecast reads; it uses the accumdis tests.
        // With the default 730-day service life, 000002 (installed 2023-01-10) was due on
        // 2025-01-09, so it is already due.
        test::mustExecute(
            db,
            "INSERT INTO battall (TabNum, DATESMB, TIMESMB, KZR, Proc, Tip, ST) VALUES "
            "('000001', '2026-01-01', '09:00:00', 100, 94, 1, 1),"
            "('000002', '2023-01-10', '09:00:00', 250, 85, 2, 2),"
            "('000003', '2026-05-01', '09:00:00', 5, NULL, 3, 1),"
            "('000004', '2026-03-10', '12:00:00', 40, 98, 1, 1)");
        // 000004's test at 08:00 on 2026-03-10 comes before the noon installation, so it belongs
        // to the old battery. 000009 has a test but no battall row, so no plan row can list it.
        test::mustExecute(db,
                          "INSERT INTO accumdis (Date, Time, TabNum, Proc, Tip, ST) VALUES "
                          "('2026-03-01', '10:00:00', '000001', 100, 1, 1),"
                          "('2026-03-31', '10:00:00', '000001', 97, 1, 1),"
                          "('2026-04-30', '10:00:00', '000001', 94, 1, 1),"
                          "('2026-01-10', '10:00:00', '000004', 60, 1, 1),"
                          "('2026-02-10', '10:00:00', '000004', 55, 1, 1),"
                          "('2026-03-10', '08:00:00', '000004', 50, 1, 1),"
                          "('2026-03-20', '10:00:00', '000004', 100, 1, 1),"
                          "('2026-04-19', '10:00:00', '000004', 99, 1, 1),"
                          "('2026-05-19', '10:00:00', '000004', 98, 1, 1),"
                          "('2026-05-19', '11:00:00', '000009', 20, 1, 1)");
        // The form connects through the host field and its connect button. An ASSERT failing
        // inside SetUp ends the test before its body runs.
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_TRUE(form.reportConnected());
        form.findChild<QAction*>("RES")->trigger();
        // The clock is set after the window exists; build() reads it, so every plan is made on 15
        // June.
        window().setClock([] { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); });
    }

    // The window is looked up as the form's child by object name, so every call reaches the same
    // window until the form is destroyed.
    TFormRES& window() { return ownedWindow<TFormRES>(&form, "FormRES"); }
    template <typename Control>
    Control& in(const char* name) {
        return control<Control>(&window(), name);
    }
    void build() { in<QPushButton>("BitBtn1").click(); }

    // Reads one column's cell texts in the order of the form's report table, which holds the rows
    // as last built or sorted.
    std::vector<std::string> column(int index) const {
        std::vector<std::string> cells;
        for (const ReportRow& row : form.reportTable().rows) {
            cells.emplace_back(ReportTable::cellText(row, index));
        }
        return cells;
    }
    // Puts the table's cursor on the row of a lamp.
    void select(const std::string& tabNum) {
        // The row is the lamp's position in the table's tab-number column, used as the view's row
        // with column 0.
        const std::vector<std::string> lamps = column(1);
        const auto row = std::find(lamps.begin(), lamps.end(), tabNum) - lamps.begin();
        auto& view = control<QTableView>(&form, "LView");
        view.setCurrentIndex(view.model()->index(static_cast<int>(row), 0));
    }
    template <typename Series>
    Series& series(const char* view, const char* name) {
        // Series are found by object name on the chart. qFatal stops the whole test program, so a
        // renamed series fails at once instead of dereferencing null.
        Series* found = in<QChartView>(view).chart()->findChild<Series*>(name);
        if (!found) {
            qFatal("no series %s", name);
        }
        return *found;
    }

    MysqlConnection db;
    // Records every message the window would show, and supplies the answers for file dialogs from
    // fileNames.
    MessageRecorder recorder;
    TForm1 form;
};

TEST_F(BatteryLife, ThePlanListsTheBatteriesDueWithinTheHorizonSoonestFirst) {
    ASSERT_TRUE(window().isVisible());
    build();
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    // With 12 months, 000003 and 000004 (due 2027-11-10) fall outside, leaving two rows.
    EXPECT_EQ(form.reportName(), "sRES");
    EXPECT_EQ(form.reportRowCount(), 2);
    std::vector<std::string> captions;
    for (const ReportColumn& c : form.reportTable().columns) {
        captions.push_back(c.caption);
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"N", cp("Инд.номер"), cp("Тип"), cp("Установлена"),
                                        cp("Тестов"), "%", cp("Потеря %/мес"), cp("Циклов"),
                                        cp("Замена до"), cp("Причина"), cp("Зар.Ст")}));
    // Soonest first: 000002 is due now, 000001 on 2026-09-17.
    EXPECT_EQ(column(1), (std::vector<std::string>{"000002", "000001"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"0", "3"}));
    EXPECT_EQ(column(8), (std::vector<std::string>{cp("сейчас"), "2026-09-17"}));
    EXPECT_EQ(column(9), (std::vector<std::string>{cp("срок"), cp("ёмкость")}));

    const QStringList notes = control<QPlainTextEdit>(&form, "Memo1").toPlainText().split('\n');
    // One creation line, the quoted title, then one line for each of the 12 months from 06.2026 to
    // 05.2027.
    ASSERT_EQ(notes.size(), 14);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("Создан ")));
    EXPECT_EQ(notes[1], QStringLiteral("\"Ресурс батарей\""));
    // The battery already due is counted in the first month, under its type 2.
    EXPECT_EQ(notes[2], QStringLiteral("06.2026: 1 батарей (Ni-Mh 1)"));
    EXPECT_EQ(notes[3], QStringLiteral("07.2026: 0 батарей"));
    EXPECT_EQ(notes[5], QStringLiteral("09.2026: 1 батарей (Ni-Cd 1)"));
    EXPECT_EQ(notes[13], QStringLiteral("05.2027: 0 батарей"));

    // The month chart holds the same counts, one bar set per type.
    const auto values = [this](const char* set) {
        std::vector<int> counts;
        QBarSet& bars = *in<QChartView>("ChartMON").chart()->findChild<QBarSet*>(set);
        for (int i = 0; i < bars.count(); ++i) {
            counts.push_back(static_cast<int>(bars.at(i)));
        }
        return counts;
    };
    // Each set holds one bar per month of the horizon: 000001 (type 1) sits at index 3, September;
    // 000002 (type 2) sits at index 0, June.
    EXPECT_EQ(values("SetType1"), (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values("SetType2"), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // For a bar series, count() is the number of bar sets: four, including sets whose months are
    // all zero.
    EXPECT_EQ(series<QStackedBarSeries>("ChartMON", "SeriesMonths").count(), 4);
}

TEST_F(BatteryLife, StationTypeAndHorizonNarrowOrWidenThePlan) {
    struct Case {
        bool checkSt;
        const char* station;
        const char* type;  // radio button
        const char* horizon;
        std::vector<std::string> lamps;
    };
    // Only 000001 and 000004 are at station 1, and only 000002 is type 2. Station 2 holds no type
    // 1 battery, so that case lists nothing.
    const Case cases[] = {
        {true, "1", "RadioTIP0", "12", {"000001"}},
        {false, "1", "RadioTIP2", "12", {"000002"}},
        {true, "2", "RadioTIP1", "12", {}},
        // The horizon of 18 months ends on 2027-12-01, after the changed battery's 2027-11-10.
        {false, "1", "RadioTIP0", "18", {"000002", "000001", "000004"}},
        {false, "1", "RadioTIP0", "17", {"000002", "000001"}},
    };
    // The cases share one window without reset, so each case sets every control it depends on.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.horizon);
        in<QCheckBox>("CheckST").setChecked(c.checkSt);
        in<QLineEdit>("Edit1").setText(c.station);
        in<QRadioButton>(c.type).setChecked(true);
        in<QLineEdit>("EditH").setText(c.horizon);
        build();
        EXPECT_EQ(column(1), c.lamps);
    }
    // Even an empty plan shows no message.
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(BatteryLife, TheChartShowsTheSelectedBatteryAsThePlanComputedIt) {
    // 18 months bring 000004 into the plan. The two clicks sort the column one way and then back,
    // and the row is then found by tab number, not by position.
    in<QLineEdit>("EditH").setText("18");
    build();
    form.LViewColumnClick(1);  // a sort must not lose which battery a row is
    form.LViewColumnClick(1);
    select("000004");
    in<QPushButton>("BitBtn2").click();
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();

    // Only the new battery's tests.
    const QList<QPointF> tests = series<QScatterSeries>("ChartBAT", "SeriesTests").points();
    EXPECT_EQ(tests, (QList<QPointF>{{ChartTime(d("2026-03-20")), 100},
                                     {ChartTime(d("2026-04-19")), 99},
                                     {ChartTime(d("2026-05-19")), 98}}));
    // The trend runs from the first used test at 100 % to the day it meets the 80 % limit.
    const QList<QPointF> trend = series<QLineSeries>("ChartBAT", "SeriesTrend").points();
    ASSERT_EQ(trend.size(), 2);
    EXPECT_EQ(trend[0].x(), ChartTime(d("2026-03-20")));
    EXPECT_NEAR(trend[0].y(), 100, 1e-9);
    EXPECT_EQ(trend[1].x(), ChartTime(d("2027-11-10")));
    EXPECT_NEAR(trend[1].y(), 80, 1e-9);
    for (const QPointF& point : series<QLineSeries>("ChartBAT", "SeriesLimit").points()) {
        EXPECT_EQ(point.y(), 80);
    }
    // Both points of the installation marker sit on the installation day, so it is drawn as a
    // vertical line.
    for (const QPointF& point : series<QLineSeries>("ChartBAT", "SeriesInstalled").points()) {
        EXPECT_EQ(point.x(), ChartTime(d("2026-03-10")));
    }

    // Saved through the save dialog, as a picture of the chart shown.
    QTemporaryDir folder;
    const QString file = folder.filePath("battery.png");
    // The queued name answers the save dialog that BitBtn3 opens; the folder is removed when the
    // test ends.
    recorder.fileNames.push_back(file);
    in<QPushButton>("BitBtn3").click();
    const QImage picture(file);
    EXPECT_EQ(picture.size(), in<QChartView>("ChartBAT").size());
}

// A capacity no test can measure, stored among 000001's tests, and two batteries installed on an
// unknown day whose lamps' tests fall steeply: the plan and the chart stay as they were, the
// percent axis within its range, and the notes say what was left out.
TEST_F(BatteryLife, ValuesThatCannotBeABatterysAreLeftOutOfThePlanAndTheChart) {
    // One battery has no installation day and the other a zero day. Their lamps' tests fall from
    // 100 to 30 and would cross 80 % within the horizon if they were read.
    test::mustExecute(db,
                      "INSERT INTO battall (TabNum, DATESMB, TIMESMB, KZR, Proc, Tip, ST) VALUES "
                      "('000005', NULL, NULL, 900, 50, 1, 1),"
                      "('000006', '0000-00-00', '00:00:00', 900, 50, 1, 1)");
    // 100000 and -40 lie outside 0 to 150 and are not measurements.
    test::mustExecute(db,
                      "INSERT INTO accumdis (Date, Time, TabNum, Proc, Tip, ST) VALUES "
                      "('2026-03-15', '10:00:00', '000001', 100000, 1, 1),"
                      "('2026-04-15', '10:00:00', '000001', -40, 1, 1),"
                      "('2026-03-01', '10:00:00', '000005', 100, 1, 1),"
                      "('2026-04-01', '10:00:00', '000005', 60, 1, 1),"
                      "('2026-05-01', '10:00:00', '000005', 30, 1, 1),"
                      "('2026-03-01', '10:00:00', '000006', 100, 1, 1),"
                      "('2026-04-01', '10:00:00', '000006', 60, 1, 1),"
                      "('2026-05-01', '10:00:00', '000006', 30, 1, 1)");
    build();
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    // The plan rows are the same as without the added data.
    EXPECT_EQ(column(1), (std::vector<std::string>{"000002", "000001"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"0", "3"}));
    EXPECT_EQ(column(8), (std::vector<std::string>{cp("сейчас"), "2026-09-17"}));
    const QStringList notes = control<QPlainTextEdit>(&form, "Memo1").toPlainText().split('\n');
    EXPECT_EQ(
        notes.mid(14),
        (QStringList{QStringLiteral("Нет даты установки, прогноз не построен: 2 (000005, 000006)"),
                     QStringLiteral("Не учтены тесты с ёмкостью вне 0-150 %: 2 (000001)")}));

    select("000001");
    in<QPushButton>("BitBtn2").click();
    // Event processing lets the chart apply its axis ranges before they are read.
    QCoreApplication::processEvents();  // drawn as the user would see it
    const QList<QAbstractAxis*> axes = in<QChartView>("ChartBAT").chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    const auto& percent = static_cast<const QValueAxis&>(*axes.front());
    EXPECT_GE(percent.min(), 0);
    // The range stays near the measured percents, so 100000 does not stretch the axis.
    EXPECT_LE(percent.max(), 160);
    EXPECT_EQ(series<QScatterSeries>("ChartBAT", "SeriesTests").points(),
              (QList<QPointF>{{ChartTime(d("2026-03-01")), 100},
                              {ChartTime(d("2026-03-31")), 97},
                              {ChartTime(d("2026-04-30")), 94}}));
}

TEST_F(BatteryLife, TheChartWantsABatteryOfThePlan) {
    // Both clicks, before any plan and with no row chosen, give the same message, so it is
    // recorded twice.
    in<QPushButton>("BitBtn2").click();  // no plan yet
    build();
    in<QPushButton>("BitBtn2").click();  // no row chosen
    EXPECT_EQ(recorder.texts(),
              QStringList(2, QStringLiteral("Постройте план и выберите в таблице батарею.")));
}

TEST_F(BatteryLife, AQueryErrorIsShownAndListsNothing) {
    // Without accumdis the tests query fails with the MySQL error for a missing table. The one
    // message names it, and the table is left empty.
    test::mustExecute(db, "DROP TABLE accumdis");
    build();
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_TRUE(recorder.shown[0].text.startsWith("Error #: 1146"));
    EXPECT_TRUE(form.reportTable().rows.empty());
    EXPECT_EQ(form.reportRowCount(), 0);
}

}  // namespace
}  // namespace orv::report
