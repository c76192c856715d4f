// The tables on screen at the default font: every report's and the register's headers and first
// rows are shown whole, while the spreadsheet keeps its own widths.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>

#include "../admin/Unit1.h"
#include "Unit1.h"
#include "UnitCacc.h"
#include "UnitKKB.h"
#include "UnitLSVET.h"
#include "UnitR.h"
#include "UnitWORK.h"
#include "generated_station.h"
#include "messages.h"
#include "sheet_layouts.h"
#include "test_server.h"
#include "texts_fit.h"
#include "window_lookup.h"

namespace orv {
namespace {

using test::expectTextsFit;
using test::neededForHeader;

// The generated station of 60 lamps over 10 days is loaded once for the whole suite. connect()
// types the test host and presses BitBtn3. The recorder answers save dialogs from fileNames and
// keeps every message shown, and folder holds the exported sheets.
class ColumnWidths : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::loadGeneratedStation({.lamps = 60, .days = 10}); }
    static void connect(QWidget& window) {
        control<QLineEdit>(&window, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&window, "BitBtn3").click();
    }
    MessageRecorder recorder;
    QTemporaryDir folder;
};

// For each report: build it through its own window, confirm which report LView now shows, check
// that the header and first-row texts fit, then save it as .xls and compare its ss:Width values
// with the report's sheet layout.
TEST_F(ColumnWidths, EveryReportShowsItsHeadersAndFirstRowsWholeAndTheSheetKeepsItsWidths) {
    report::TForm1 form;
    form.resize(1200, 700);
    connect(form);
    ASSERT_TRUE(form.reportConnected());
    using namespace report;
    // Sets each named picker to 2013-12-31, the end date paired with the 2013-01-01 start that
    // some cases set.
    auto wholePeriod = [&](QWidget& window, std::initializer_list<const char*> pickers) {
        for (const char* picker : pickers) {
            control<QDateEdit>(&window, picker).setDate(QDate(2013, 12, 31));
        }
    };
    struct Case {
        const char* reportName;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"sEVENT",
         [&] {
             form.N3Click();
             auto& window = ownedWindow<TFormRAP>(&form, "FormRAP");
             control<QDateEdit>(&window, "DateTimePicker1").setDate(QDate(2013, 1, 1));
             wholePeriod(window, {"DateTimePicker2"});
             control<QCheckBox>(&window, "CheckNUM").setChecked(false);
             control<QPushButton>(&window, "BitBtn1").click();
         }},
        {"sCACC",
         [&] {
             form.N1Click();
             auto& window = ownedWindow<TFormCACC>(&form, "FormCACC");
             wholePeriod(window, {"DateTimePicker2"});
             control<QPushButton>(&window, "BitBtn1").click();
         }},
        {"sBAT",
         [&] {
             form.BatClick();
             control<QPushButton>(&ownedWindow<TFormKKB>(&form, "FormKKB"), "BitBtn1").click();
         }},
        {"sLOSS",
         [&] {
             form.RabotaClick();
             auto& window = ownedWindow<TFormLSVET>(&form, "FormLSVET");
             control<QDateEdit>(&window, "DateTimePicker1").setDate(QDate(2013, 1, 1));
             wholePeriod(window, {"DateTimePicker2", "DateTimePicker3"});
             control<QPushButton>(&window, "BitBtn1").click();
             control<QPushButton>(&window, "BitBtn4").click();  // with who holds each lamp
         }},
        {"sWORK",
         [&] {
             form.WORKERClick();
             control<QPushButton>(&ownedWindow<TFormWORK>(&form, "FormWORK"), "BitBtn1").click();
         }},
    };
    // All cases share one form, so each build replaces the previous report. Checking reportName
    // first makes sure the fit and width checks apply to the intended report.
    for (const Case& c : cases) {
        c.build();
        ASSERT_EQ(form.reportName(), c.reportName);
        expectTextsFit(control<QTableView>(&form, "LView"), c.reportName);

        const QString sheet = folder.filePath(QString(c.reportName) + ".xls");
        // Queues the path that answers the save dialog opened by Excell1Click.
        recorder.fileNames.push_back(sheet);
        form.Excell1Click();
        QFile file(sheet);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.reportName;
        QStringList widths;
        // Collects every ss:Width value in the order it appears in the saved file.
        const QRegularExpression width(R"(ss:Width="([^"]*)\")");
        for (auto match = width.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
            widths << match.next().captured(1);
        }
        // FillSheetLayout fills the shared SheetColumnWidth array for this report. Only its
        // non-zero entries are expected, so a zero width must write no ss:Width at all.
        // ClearSheetLayout empties the array so the next case starts from nothing.
        report::FillSheetLayout(c.reportName);
        QStringList expected;
        for (int32_t given : report::SheetColumnWidth) {
            if (given != 0) {
                expected << QString::number(given);
            }
        }
        report::ClearSheetLayout();
        EXPECT_EQ(widths, expected) << c.reportName;
    }
    // Any message shown during any case fails the test, with all texts joined by " | " for the
    // failure output.
    EXPECT_EQ(recorder.texts().join(" | ").toStdString(), "");
}

TEST_F(ColumnWidths, TheRegisterShowsItsHeadersAndFirstRowsWhole) {
    admin::TForm1 form;
    connect(form);
    control<QPushButton>(&form, "BitBtn2").click();
    // BitBtn2 opens the register window, looked up only among the form's direct children.
    QWidget& registerWindow = *form.findChild<QWidget*>("FormRAB", Qt::FindDirectChildrenOnly);
    expectTextsFit(control<QTableView>(&registerWindow, "LV"), "register");
    EXPECT_EQ(recorder.texts().join(" | ").toStdString(), "");
}

TEST_F(ColumnWidths, ADoubleClickOnAHeaderEdgeFitsTheColumnAgain) {
    report::TForm1 form;
    connect(form);
    form.WORKERClick();
    control<QPushButton>(&ownedWindow<report::TFormWORK>(&form, "FormWORK"), "BitBtn1").click();
    QTableView& view = control<QTableView>(&form, "LView");
    QHeaderView& header = *view.horizontalHeader();
    // Keeps the width the column had after the report was built, the upper bound for the width a
    // double click may restore.
    const int fitted = header.sectionSize(2);
    header.resizeSection(2, 10);  // dragged narrow
    emit header.sectionHandleDoubleClicked(2);
    // After the drag, a double click on the handle must restore at least the width the header text
    // needs and no more than the width fitted originally.
    EXPECT_GE(header.sectionSize(2), neededForHeader(header, 2));
    EXPECT_LE(header.sectionSize(2), fitted);
}

}  // namespace
}  // namespace orv
