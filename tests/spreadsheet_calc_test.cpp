// Reports saved as spreadsheets, read back by a real spreadsheet program: LibreOffice Calc,
// headless, converts the saved ".xls" to CSV with every cell as it shows it. A date cell then
// reads as a date in Calc's own form (5/1/2013), a time without its leading zero (7:10:00), a
// number without the blank that text cells carry, and framed texts keep their apostrophes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

#include "Unit1.h"
#include "UnitR.h"
#include "calc_csv.h"
#include "cp1251_codec.h"
#include "messages.h"
#include "report_table.h"
#include "schema.h"
#include "sheet_layouts.h"
#include "spreadsheet_save.h"
#include "test_server.h"
#include "window_lookup.h"
#include "xml_spreadsheet.h"

namespace orv::report {
namespace {

using orv::control;
using test::Csv;

std::string cp(const char* utf8) {
    return cp1251::fromUtf8(utf8).value();
}

class SpreadsheetInCalc : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ClearSheetLayout();
    }

    Csv openInCalc(const QString& workbook) { return test::openInCalc(workbook, folder.path()); }

    QTemporaryDir folder;
    MessageRecorder recorder;
};

// The event report, built and saved through the main window as a user does it.
class EventReportInCalc : public SpreadsheetInCalc {
  protected:
    void SetUp() override {
        SpreadsheetInCalc::SetUp();
        test::recreateOrvbaseWithTables();
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        test::mustExecute(
            db,
            "INSERT INTO event (Date, Time, TabNum, KSOB, ST, Uch, Brig, WTBNUM, PARM1, PARM2) "
            "VALUES ('2013-05-01', '07:10:00', '0101', 12297, 1, 2, 3, 501, 10, NULL), "
            "('2013-12-23', '23:59:59', '0102', 4097, 12, 4, 5, 502, -1, 4000000), "
            "('2013-06-02', '00:00:05', '7', 12289, 1, 2, 3, 501, 0, 0)");
    }

    void connectForm() {
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_EQ(control<QLineEdit>(&form, "Edit1").text(), QStringLiteral("Подключено"))
            << recorder.texts().join(" | ").toStdString();
    }

    void connectAndBuildEvents() {
        connectForm();
        form.N3Click();
        auto& window = ownedWindow<TFormRAP>(&form, "FormRAP");
        control<QDateEdit>(&window, "DateTimePicker2").setDate(QDate(2013, 12, 31));
        control<QCheckBox>(&window, "CheckNUM").setChecked(false);
        control<QPushButton>(&window, "BitBtn1").click();
        ASSERT_EQ(form.reportTable().rows.size(), 3u);
    }

    QAction& saveItem() {
        QAction* item = form.findChild<QAction*>("Excell1");
        if (!item) {
            qFatal("no menu item Excell1");
        }
        return *item;
    }

    TForm1 form;
};

TEST_F(EventReportInCalc, TheSaveItemFollowsTheViewItemAndAsksForAnXlsName) {
    QAction& item = saveItem();
    EXPECT_EQ(item.text(), QStringLiteral("Сохранить .xls"));
    const QList<QObject*> menus = item.associatedObjects();
    const auto fileMenu = std::find_if(menus.begin(), menus.end(), [](QObject* object) {
        auto* menu = qobject_cast<QMenu*>(object);
        return menu && menu->title() == QStringLiteral("Файл");
    });
    ASSERT_NE(fileMenu, menus.end());
    const QList<QAction*> items = qobject_cast<QMenu*>(*fileMenu)->actions();
    ASSERT_EQ(items.size(), 5);  // then "Печать..." and "Сохранить PDF..."
    EXPECT_EQ(items[0]->objectName(), "N4");
    EXPECT_EQ(items[1], &item);
    EXPECT_EQ(items[2]->objectName(), "Xlsx1");

    // Before any report: the dialog is shown, the writer finds no rows, nothing is written.
    const QString file = folder.filePath("nothing.xls");
    recorder.fileNames = {file};
    item.trigger();
    ASSERT_EQ(recorder.fileRequests.size(), 1u);
    EXPECT_EQ(recorder.fileRequests.front().filter, "xls (*.xls)");
    EXPECT_EQ(recorder.fileRequests.front().defaultSuffix, "xls");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(EventReportInCalc, ACancelledDialogWritesNothing) {
    connectAndBuildEvents();
    saveItem().trigger();  // no name given: the user cancelled
    EXPECT_EQ(recorder.fileRequests.size(), 1u);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(std::all_of(ColumnKind.begin(), ColumnKind.end(), [](int v) { return v == 0; }));
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(EventReportInCalc, OpensWithDatesTimesNumbersAndTextsInTheirCells) {
    connectAndBuildEvents();
    const QString file = folder.filePath("events.xls");
    recorder.fileNames = {file};
    saveItem().trigger();
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();

    const Csv rows = openInCalc(file);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0],
              (QStringList{" Дата", " Время", " Инд.номер", " Код ", " Событие", " Зар. СТ",
                           " Участок", " Бригада", " Таб.номер", " Парам1", " Парам2"}));
    EXPECT_EQ(rows[1], (QStringList{"5/1/2013", "7:10:00", "' 0101 '", "' 3009 '", " СНЯТИЕ", "1",
                                    "2", "3", "501", "10", ""}));
    EXPECT_EQ(rows[2], (QStringList{"6/2/2013", "0:00:05", "' 7 '", "' 3001 '",
                                    " ПОДКЛЮЧЕНА БАТАРЕЯ", "1", "2", "3", "501", "0", "0"}));
    EXPECT_EQ(rows[3], (QStringList{"12/23/2013", "23:59:59", "' 0102 '", "' 1001 '",
                                    " АВАРИЯ ПИТАНИЯ", "12", "4", "5", "502", "-1", "4000000"}));
}

// Two batteries of the battery condition report as Calc shows them: a framed lamp number, the
// type as text, the installation date (none where the database holds NULL), the figures as
// numbers and the station as text.
Csv batteriesInCalc() {
    return {{" Инд.номер", " Тип", " Установлена", " Ном.Ёмк", " Изм.Ёмк", " %", " Кол.циклов ",
             " Зар.Ст"},
            {"' 0101 '", " Ni-Cd", "3/15/2012", "1000", "850", "85", "120", " 1"},
            {"' 010aaa '", " Доливн.", "", "1200", "", "", "0", " 2"}};
}

// The battery condition report built in its window from the database and saved through the menu
// item, as a user does it.
TEST_F(EventReportInCalc, TheBatteryConditionReportSavedFromItsWindowOpensTyped) {
    MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
    test::mustExecute(db,
                      "INSERT INTO battall (TabNum, DATESMB, KZR, Cacc, Cet, Proc, Tip, ST) VALUES "
                      "('0101', '2012-03-15', 120, 850, 1000, 85, 1, 1), "
                      "('010aaa', NULL, 0, NULL, 1200, NULL, 4, 2)");
    connectForm();
    form.BatClick();
    control<QPushButton>(&ownedWindow<QWidget>(&form, "FormKKB"), "BitBtn1").click();
    ASSERT_EQ(form.reportName(), "sBAT");
    ASSERT_EQ(form.reportTable().rows.size(), 2u);
    const QString file = folder.filePath(QStringLiteral("батареи.xls"));
    recorder.fileNames = {file};
    saveItem().trigger();
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();

    EXPECT_EQ(openInCalc(file), batteriesInCalc());
}

// The battery condition report's table as that report fills it: individual number, type text,
// installation date (empty where the database holds NULL), nominal and measured capacity,
// percent, cycles, station.
TEST_F(SpreadsheetInCalc, TheBatteryConditionReportOpensWithItsCellsTyped) {
    ReportTable table;
    DeclareReportColumns(table, std::vector<ReportColumn>{{cp("Инд.номер"), 70},
                                                          {cp("Тип"), 80},
                                                          {cp("Установлена"), 80},
                                                          {cp("Ном.Ёмк"), 80},
                                                          {cp("Изм.Ёмк"), 70},
                                                          {"%", 60},
                                                          {cp("Кол.циклов "), 60},
                                                          {cp("Зар.Ст"), 60}});
    table.rows = {
        {"1", {"0101", "Ni-Cd", "2012-03-15", "1000", "850", "85", "120", "1"}},
        {"2", {"010aaa", cp("Доливн."), "", "1200", "", "", "0", "2"}},
        {"7", {"0003", "", "2009-11-30", "900", "930", "103", "301", " "}},
    };
    const QString file = folder.filePath(QStringLiteral("батареи.xls"));
    FillSheetLayout("sBAT");
    WriteSpreadsheet(table, file);
    ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();

    Csv expected = batteriesInCalc();
    expected << QStringList{"' 0003 '", " ", "11/30/2009", "900", "930", "103", "301", "  "};
    EXPECT_EQ(openInCalc(file), expected);
}

}  // namespace
}  // namespace orv::report
