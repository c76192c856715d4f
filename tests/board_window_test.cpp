// The live board "В шахте" against the test server, driven through its window as a user would,
// over fixtures whose times are relative to the board's injected "now".
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Unit1.h"
#include "UnitNOW.h"
#include "board_fixture.h"
#include "board_source.h"
#include "board_table_model.h"
#include "cp1251_codec.h"
#include "general_log.h"
#include "messages.h"
#include "pdf_text.h"
#include "test_server.h"
#include "texts_fit.h"
#include "window_lookup.h"
#include "xlsx_read.h"

namespace orv::report {
namespace {

using orv::control;

std::string cp(const char* utf8) {
    return cp1251::fromUtf8(utf8).value();
}

const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 30, 0));

// An event `minutesAgo` before now, as the station writes it.
std::string event(int minutesAgo, const char* lamp, int code, const char* wtbNum = "NULL") {
    const QDateTime when = kNow.addSecs(-60LL * minutesAgo);
    return "('" + when.date().toString("yyyy-MM-dd").toStdString() + "', '" +
           when.time().toString("HH:mm:ss").toStdString() + "', '" + lamp + "', " +
           std::to_string(code) + ", " + wtbNum + ")";
}

constexpr int kOut = 12297;

class Board : public ::testing::Test {
  protected:
    void SetUp() override {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        db = test::recreateBoardDatabase();
        insertEvents({
            event(120, "0001", kOut, "11"),  // out two hours, held by personnel number
            event(510, "0002", kOut),        // exactly the shift: not overdue
            event(511, "0003", kOut),        // a minute longer: overdue, nobody registered
            event(300, "0004", kOut),
            event(200, "0004", 12289),  // put back by each code
            event(300, "0005", kOut),
            event(200, "0005", 12304),
            event(300, "0006", kOut),
            event(200, "0006", 12305),
            event(600, "0007", kOut),
            event(60, "0007", kOut),                 // out twice: the later one
            event(3 * 24 * 60, "0008", kOut, "15"),  // days ago, never put back
            event(4 * 24 * 60, "0009", kOut),
            event(4 * 24 * 60 - 5, "0009", 12289),
        });
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_TRUE(form.reportConnected()) << messages();
        board().setStationClock([this] { return now; });
    }

    void insertEvents(const std::vector<std::string>& rows) {
        std::string sql = "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) VALUES ";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            sql += (i ? ", " : "") + rows[i];
        }
        test::mustExecute(db, sql);
    }

    TFormNOW& board() { return ownedWindow<TFormNOW>(&form, "FormNOW"); }
    void open() {
        form.findChild<QAction*>("NOW")->trigger();
        ASSERT_TRUE(WaitForBoard(board().feed()));
    }
    void refresh() {
        control<QPushButton>(&board(), "BitBtn1").click();
        ASSERT_TRUE(WaitForBoard(board().feed()));
    }
    QString box(const char* name) { return control<QLineEdit>(&board(), name).text(); }
    std::string messages() const { return recorder.texts().join(" | ").toStdString(); }

    std::vector<std::string> column(int index) {
        std::vector<std::string> cells;
        for (const ReportRow& row : board().boardTable().rows) {
            cells.emplace_back(ReportTable::cellText(row, index));
        }
        return cells;
    }
    // The lamps whose rows the view paints red.
    std::vector<std::string> redLamps() {
        QAbstractItemModel* model = control<QTableView>(&board(), "LViewNOW").model();
        std::vector<std::string> lamps;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, 4), Qt::BackgroundRole) ==
                QVariant(BoardTableModel::standOutColor())) {
                lamps.push_back(model->data(model->index(row, 1)).toString().toStdString());
            }
        }
        return lamps;
    }

    QStringList sections() {
        QStringList lines;
        for (QListWidgetItem* item :
             control<QListWidget>(&board(), "ListUCH").findItems("*", Qt::MatchWildcard)) {
            lines << item->text();
        }
        return lines;
    }

    QTemporaryDir settingsFolder;
    QDateTime now = kNow;
    MysqlConnection db;
    MessageRecorder recorder;
    TForm1 form;
};

TEST_F(Board, ListsTheLampsOutWithTheirHoldersLongestOutFirst) {
    open();
    ASSERT_TRUE(board().isVisible());
    EXPECT_EQ(box("EditUPD"), QStringLiteral("Обновлено 14:30:00"));
    EXPECT_EQ(column(1), (std::vector<std::string>{"0008", "0003", "0002", "0001", "0007"}));
    EXPECT_EQ(column(2)[0], "2026-03-07 14:30:00 *");  // before the look-back window: marked
    EXPECT_EQ(column(3), (std::vector<std::string>{"72:00", "8:31", "8:30", "2:00", "1:00"}));
    // 0008 by its personnel number, 0002 by the lamp, 0007 the later of two registered with it,
    // 0003 nobody.
    EXPECT_EQ(column(5), (std::vector<std::string>{cp("Сидоров"), "", cp("Петров"), cp("Иванов"),
                                                   cp("Новый")}));
    EXPECT_EQ(column(8), (std::vector<std::string>{"5", "", "3", "3", "7"}));
    EXPECT_EQ(column(12), (std::vector<std::string>{"", "", "202", "201", ""}));
    EXPECT_EQ(redLamps(), (std::vector<std::string>{"0008", "0003"}));
    EXPECT_EQ(box("EditNOW"), "5");
    EXPECT_EQ(box("EditLATE"), "2");
    EXPECT_EQ(sections(), QStringList({QStringLiteral("Участок 3: 2"),
                                       QStringLiteral("Участок 5: 1, задержались 1"),
                                       QStringLiteral("Участок 7: 1"),
                                       QStringLiteral("Участок не указан: 1, задержались 1")}));
    EXPECT_TRUE(recorder.shown.empty()) << messages();
}

TEST_F(Board, TheShiftDecidesWhoIsOverdueAndTheSettingsAreRemembered) {
    open();
    auto& shift = control<QLineEdit>(&board(), "MaskSHIFT");
    shift.setText("01:59");
    emit shift.editingFinished();
    EXPECT_EQ(box("EditLATE"), "4");
    EXPECT_EQ(sections(), QStringList({QStringLiteral("Участок 3: 2, задержались 2"),
                                       QStringLiteral("Участок 5: 1, задержались 1"),
                                       QStringLiteral("Участок 7: 1"),
                                       QStringLiteral("Участок не указан: 1, задержались 1")}));
    // A section whose last lamp came back leaves the list.
    insertEvents({event(0, "0007", 12289)});
    refresh();
    EXPECT_EQ(sections(), QStringList({QStringLiteral("Участок 3: 2, задержались 2"),
                                       QStringLiteral("Участок 5: 1, задержались 1"),
                                       QStringLiteral("Участок не указан: 1, задержались 1")}));
    control<QSpinBox>(&board(), "SpinREFRESH").setValue(75);
    control<QCheckBox>(&board(), "CheckAUTO").setChecked(false);
    EXPECT_FALSE(board().findChild<QTimer*>("TimerNOW")->isActive());

    TForm1 again;
    TFormNOW& later = ownedWindow<TFormNOW>(&again, "FormNOW");
    EXPECT_EQ(control<QLineEdit>(&later, "MaskSHIFT").text(), "01:59");
    EXPECT_EQ(control<QSpinBox>(&later, "SpinREFRESH").value(), 75);
    EXPECT_FALSE(control<QCheckBox>(&later, "CheckAUTO").isChecked());
}

TEST_F(Board, ARefreshReadsOnlyTheNewEventsAndTheRegisterOnlyWhenItChanged) {
    // The server tells the register's last change in whole seconds: a board read in the second
    // of the fixture's change would read the register again, rightly.
    while (test::rowsOf(db,
                        "SELECT UPDATE_TIME < NOW() FROM information_schema.TABLES WHERE "
                        "TABLE_SCHEMA = 'orvbase' AND TABLE_NAME = 'worker'")
               .at(0)
               .at(0) != "1") {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    open();
    test::GeneralLog log(db);
    const std::string own = "thread_id <> CONNECTION_ID()";
    const std::uint64_t lastSeen = board().feed().snapshot().lastEventId;
    // One round trip: the server's state and what came since, in one text.
    const auto stateAndNewEvents = [this](std::uint64_t seen) {
        return ServerStateStatement(seen, now.toString("yyyy-MM-dd HH:mm:ss").toStdString()) + ";" +
               NewEventsStatement(seen);
    };

    // The station puts 0001 back and hands out 0010, on a connection of its own.
    now = kNow.addSecs(60);
    insertEvents({event(-1, "0001", 12289), event(-1, "0010", kOut, "12")});
    refresh();
    EXPECT_EQ(log.statements(own), (std::vector<std::string>{stateAndNewEvents(lastSeen)}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"0008", "0003", "0002", "0007", "0010"}));
    EXPECT_EQ(column(5).back(), cp("Петров"));
    EXPECT_EQ(box("EditUPD"), QStringLiteral("Обновлено 14:31:00"));

    // The holder of 0010 changes in the register between two refreshes.
    log.clear();
    test::mustExecute(db, "UPDATE worker SET WTBNUM = 99 WHERE TabNum = '0002'");
    test::mustExecute(db, "UPDATE worker SET WTBNUM = 12 WHERE TabNum = '0005'");
    refresh();
    EXPECT_EQ(log.statements(own),
              (std::vector<std::string>{stateAndNewEvents(lastSeen + 2), RegisterStatement()}));
    EXPECT_EQ(column(5).back(), cp("Сидоров"));

    // "Подключить" may have chosen another server, whose record numbers mean other events.
    control<QPushButton>(&form, "BitBtn3").click();
    log.clear();
    refresh();
    const std::vector<std::string> sent = log.statements(own);
    EXPECT_NE(std::find(sent.begin(), sent.end(), RecentEventIdsStatement(lastSeen + 2)),
              sent.end())
        << testing::PrintToString(sent);
    EXPECT_EQ(column(1), (std::vector<std::string>{"0008", "0003", "0002", "0007", "0010"}));
}

TEST_F(Board, SortSelectionAndScrollSurviveARefresh) {
    open();
    auto& view = control<QTableView>(&board(), "LViewNOW");
    board().resize(700, 200);
    emit view.horizontalHeader()->sectionClicked(1);  // by lamp number
    EXPECT_EQ(column(1), (std::vector<std::string>{"0001", "0002", "0003", "0007", "0008"}));
    view.selectRow(2);
    insertEvents({event(0, "0000", kOut), event(0, "0011", kOut)});
    refresh();
    EXPECT_EQ(column(1),
              (std::vector<std::string>{"0000", "0001", "0002", "0003", "0007", "0008", "0011"}));
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 3);  // still 0003
    const auto picture = view.model()->data(view.model()->index(0, 0), Qt::DecorationRole);
    EXPECT_EQ(qvariant_cast<QPixmap>(picture).cacheKey(),
              ReportTableModel::rowPicture(RowImage::Down).cacheKey());
}

TEST_F(Board, TheStatementsFindTheirRowsThroughTheIndexes) {
    // A history long enough that reading all of it would cost: 100 days of charges.
    test::mustExecute(db,
                      "INSERT INTO event (Date, Time, TabNum, KSOB) SELECT "
                      "'2026-03-09' - INTERVAL seq % 100 DAY, '10:00:00', "
                      "LPAD(seq % 40, 4, '0'), 12290 FROM seq_1_to_20000");
    test::mustExecute(db, "ANALYZE TABLE event");
    const BoardMoment start = *ParseBoardMoment("2026-03-09", "14:30:00");
    const auto keys = [this](const std::string& statement) {
        std::vector<std::string> used;
        for (const auto& row : test::rowsOf(db, "EXPLAIN " + statement)) {
            // table, key, and whether the rows come from the index alone
            const bool indexAlone = (row[9] + ";").find("Using index;") != std::string::npos;
            used.push_back(row[2] + ":" + row[5] + (indexAlone ? ":index" : ""));
        }
        return used;
    };
    const auto window = keys(WindowEventsStatement(start));
    EXPECT_EQ(window, std::vector<std::string>{"event:ix_event_date"});
    const auto older = keys(LatestBeforeWindowStatement(start));
    // The lamp's latest counted event before the window comes from the lamp index alone.
    EXPECT_NE(std::find(older.begin(), older.end(), "p:ix_event_lamp:index"), older.end())
        << testing::PrintToString(older);
}

TEST_F(Board, SavesTheBoardAsASpreadsheet) {
    open();
    QTemporaryDir folder;
    const QString file = folder.filePath("board.xls");
    recorder.fileNames.push_back(file);
    control<QPushButton>(&board(), "BitBtn2").click();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << messages();
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Инд.номер")));
    EXPECT_TRUE(text.contains(QStringLiteral("Сидоров")));
    EXPECT_EQ(text.count("<Row"), 6);
}

// The .xlsx button beside the .xls one, none of the buttons over another: the board's rows in
// the order shown, and what the board shows above them, its counts and refresh, as its notes.
TEST_F(Board, SavesTheBoardAsAnXlsxWorkbookWithItsCounts) {
    open();
    auto& button = control<QPushButton>(&board(), "BitBtnXLSX");
    EXPECT_EQ(button.text(), QStringLiteral("Сохранить .xlsx..."));
    const QList<QPushButton*> buttons = board().findChildren<QPushButton*>();
    for (const QPushButton* one : buttons) {
        for (const QPushButton* other : buttons) {
            EXPECT_TRUE(one == other || !one->geometry().intersects(other->geometry()))
                << one->objectName().toStdString() << " over " << other->objectName().toStdString();
        }
    }
    QTemporaryDir folder;
    const QString file = folder.filePath("board.xlsx");
    recorder.fileNames.push_back(file);
    button.click();
    ASSERT_EQ(messages(), "");

    const test::ReadWorkbook book = test::readWorkbooks({file.toStdString()}).front();
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].name, QStringLiteral("В шахте"));
    ASSERT_EQ(book[0].rows.size(), 6);
    EXPECT_EQ(book[0].rows[0][0], QStringLiteral("s:Инд.номер"));
    QStringList lamps;
    for (const QStringList& row : book[0].rows.mid(1)) {
        lamps << row[0];
    }
    EXPECT_EQ(lamps, (QStringList{"s:0008", "s:0003", "s:0002", "s:0001", "s:0007"}));
    EXPECT_EQ(book[1].rows, (QList<QStringList>{{QStringLiteral("s:В шахте: 5, Задержались: 2")},
                                                {QStringLiteral("s:Обновлено 14:30:00")}}));
}

TEST_F(Board, ShowsItsHeadersAndRowsWholeAndKeepsAWidthTheUserDragged) {
    open();
    auto& view = control<QTableView>(&board(), "LViewNOW");
    test::expectTextsFit(view, "board");
    view.horizontalHeader()->resizeSection(5, 300);
    refresh();
    EXPECT_EQ(view.horizontalHeader()->sectionSize(5), 300);
}

// Both paper commands, the print dialog's printer being a PDF file: the counts and the time of
// the refresh above the table, every header, and the rows in the order shown.
TEST_F(Board, PrintsAndSavesAsPdfWhatItShows) {
    open();
    emit control<QTableView>(&board(), "LViewNOW").horizontalHeader()->sectionClicked(1);
    const std::vector<std::string> lamps = column(1);
    ASSERT_EQ(lamps, (std::vector<std::string>{"0001", "0002", "0003", "0007", "0008"}));
    QTemporaryDir folder;
    for (const char* command : {"Pdf1", "Print1"}) {
        const QString file = folder.filePath(QString(command) + ".pdf");
        (command == std::string("Pdf1") ? recorder.fileNames : recorder.printerFiles) = {file};
        board().findChild<QAction*>(command)->trigger();
        ASSERT_EQ(messages(), "") << command;
        const QString text = test::pdfPages(file).join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("В шахте: 5, Задержались: 2"))) << command;
        EXPECT_TRUE(text.contains(QStringLiteral("Обновлено 14:30:00"))) << command;
        for (const ReportColumn& caption : board().boardTable().columns) {
            EXPECT_TRUE(text.contains(cp1251::toQString(caption.caption).trimmed()))
                << command << " lacks " << caption.caption;
        }
        qsizetype previous = -1;
        for (std::size_t row = 0; row < lamps.size(); ++row) {
            const QRegularExpressionMatch line =
                QRegularExpression(QStringLiteral(R"(^.*\b%1\b.*$)").arg(lamps[row].c_str()),
                                   QRegularExpression::MultilineOption)
                    .match(text);
            ASSERT_TRUE(line.hasMatch()) << command << " lacks " << lamps[row];
            EXPECT_GT(line.capturedStart(), previous) << command << " " << lamps[row];
            previous = line.capturedStart();
            EXPECT_TRUE(line.captured().contains(cp1251::toQString(column(5)[row])))
                << command << " " << lamps[row];
        }
    }
}

TEST_F(Board, AnEmptyBoardPrintsNothingAndSaysSo) {
    test::mustExecute(db, "DELETE FROM event");
    open();
    board().findChild<QAction*>("Pdf1")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Таблица пуста: печатать нечего.")});
    EXPECT_TRUE(recorder.fileRequests.empty());
}

// "В шахте" sorts by the length of time, hours counting on past a day.
TEST_F(Board, TimeOutSortsByItsLength) {
    open();
    emit control<QTableView>(&board(), "LViewNOW").horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(column(3), (std::vector<std::string>{"1:00", "2:00", "8:30", "8:31", "72:00"}));
    emit control<QTableView>(&board(), "LViewNOW").horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(column(3), (std::vector<std::string>{"72:00", "8:31", "8:30", "2:00", "1:00"}));
}

// An emptied box or "00:00" would make every lamp overdue: the box is marked, the board keeps the
// last valid shift, and only a valid one is remembered.
TEST_F(Board, AShiftThatIsNoTimeIsRefusedAndTheLastValidOneStays) {
    open();
    auto& shift = control<QLineEdit>(&board(), "MaskSHIFT");
    for (const char* typed : {"00:00", "  :  ", "07:"}) {
        shift.setText(typed);
        emit shift.editingFinished();
        EXPECT_TRUE(shift.property("invalid").toBool()) << typed;
        EXPECT_FALSE(shift.toolTip().isEmpty()) << typed;
        EXPECT_EQ(box("EditLATE"), "2") << typed;
        EXPECT_EQ(board().shiftSeconds(), 8 * 3600 + 30 * 60) << typed;
    }
    EXPECT_EQ(QSettings().value("board/shift", "08:30").toString(), "08:30");
    shift.setText("02:00");
    emit shift.editingFinished();
    EXPECT_FALSE(shift.property("invalid").toBool());
    EXPECT_EQ(box("EditLATE"), "3");
    EXPECT_EQ(QSettings().value("board/shift").toString(), "02:00");
}

// Durations and the overdue set come from the server's clock: this machine's clock, hours off
// through its time zone, changes nothing. No clock is pinned here: the events are placed
// relative to the server's own time.
TEST_F(Board, ThisMachinesClockChangesNothing) {
    test::mustExecute(db, "DELETE FROM event");
    for (const auto& [minutes, lamp] : {std::pair{125, "0001"}, {600, "0002"}}) {
        test::mustExecute(db,
                          "INSERT INTO event (Date, Time, TabNum, KSOB) SELECT DATE(t), "
                          "TIME(t), '" +
                              std::string(lamp) +
                              "', 12297 FROM (SELECT NOW() - "
                              "INTERVAL " +
                              std::to_string(minutes) + " MINUTE AS t) AS n");
    }
    board().setStationClock({});
    const QByteArray zone = qgetenv("TZ");
    struct RestoreZone {
        QByteArray zone;
        ~RestoreZone() {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        }
    } restore{zone};
    for (const char* offZone : {"UTC", "XYZ+11", "XYZ-9"}) {
        qputenv("TZ", offZone);
        tzset();
        control<QSpinBox>(&board(), "SpinBACK").setValue(23);  // read afresh
        control<QSpinBox>(&board(), "SpinBACK").setValue(24);
        board().isVisible() ? refresh() : open();
        EXPECT_EQ(column(1), (std::vector<std::string>{"0002", "0001"})) << offZone;
        EXPECT_EQ(column(3), (std::vector<std::string>{"10:00", "2:05"})) << offZone;
        EXPECT_EQ(redLamps(), (std::vector<std::string>{"0002"})) << offZone;
    }
}

// "Перекличка": the people underground by section, with their lamps, the time they took them and
// a column to tick, and the moment of the list.
TEST_F(Board, TheRollCallListsThePeopleUndergroundBySection) {
    open();
    QTemporaryDir folder;
    for (const bool onPaper : {true, false}) {
        const QString file = folder.filePath(onPaper ? "paper.pdf" : "rollcall.pdf");
        if (onPaper) {
            recorder.printerFiles = {file};
            control<QPushButton>(&board(), "BitBtnROLL").click();
        } else {
            recorder.fileNames.push_back(file);
            board().findChild<QAction*>("RollPdf")->trigger();
        }
        ASSERT_EQ(messages(), "");
        const QString text = test::pdfPages(file).join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("Перекличка: в шахте 5"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Список на 10.03.2026 14:30:00")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Отметка")));
        qsizetype previous = -1;
        for (const QString& name :
             {QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Петров Пётр Петрович"),
              QStringLiteral("Сидоров Сидор Сидорович"), QStringLiteral("Новый В Г"),
              QStringLiteral("нет в списке сотрудников")}) {
            const qsizetype at = text.indexOf(name);
            EXPECT_GT(at, previous) << name.toStdString() << "\n" << text.toStdString();
            previous = at;
        }
    }
}

}  // namespace
}  // namespace orv::report
