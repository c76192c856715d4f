// The programs against a server that goes away: a server of this test's own, stopped and started
// again while the programs stay connected (the suite's server stays up), and a host that accepts
// connections and never answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "admin/Unit1.h"
#include "admin/Unit2.h"
#include "fault_socket.h"
#include "messages.h"
#include "patch/Unit3.h"
#include "paused_server.h"
#include "report/Unit1.h"
#include "report/board/UnitNOW.h"
#include "report/reports/UnitR.h"
#include "schema.h"
#include "test_server.h"
#include "window_lookup.h"

#include <algorithm>

namespace orv {
namespace {

// A private server in a temporary folder, started and stopped by the project's script.
class OwnServer {
  public:
    OwnServer() {
        // A port that was free a moment ago.
        port_ = test::SilentServer().port();
        start();
    }
    ~OwnServer() { stop(); }

    void start() { ASSERT_TRUE(run("start")) << "the test's own server did not start"; }
    void stop() { ASSERT_TRUE(run("stop")); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

  private:
    bool run(const char* action) {
        return QProcess::execute(
                   QStringLiteral(ORV_SOURCE_DIR "/scripts/db"),
                   {action, "--dir", folder_.path(), "--port", QString::number(port_)}) == 0;
    }

    QTemporaryDir folder_;
    unsigned port_ = 0;
};

void fillOrvbase(const QString& host) {
    MysqlConnection root;
    ASSERT_TRUE(root.connect(host.toStdString(), "root", "", "")) << root.errorText();
    test::mustExecute(root, schema::kCreateDatabaseStatement);
    test::mustExecute(root, "USE orvbase");
    for (const schema::TableStep& step : schema::tableSteps()) {
        test::mustExecute(root, schema::createTableStatement(step));
    }
    test::mustExecute(root,
                      "INSERT INTO event (Date, Time, TabNum, KSOB) VALUES "
                      "('2013-05-01', '07:10:00', '0101', 12297), "
                      "('2013-05-02', '08:00:00', '0102', 12289)");
    test::mustExecute(root,
                      "INSERT INTO worker (TabNum, Famile, ST, Uch, Brig, WTBNUM) VALUES "
                      "('0101', 'A', 1, 0, 0, 501), ('0102', 'B', 1, 0, 0, 502)");
}

pid_t serverPid(const QString& host) {
    MysqlConnection root;
    return root.connect(host.toStdString(), "root", "", "") ? test::serverPid(root) : 0;
}

std::string workerCount(const QString& host) {
    MysqlConnection root;
    if (!root.connect(host.toStdString(), "root", "", "orvbase")) {
        return "no connection: " + root.errorText();
    }
    return test::rowsOf(root, "SELECT COUNT(*) FROM worker").front().front();
}

// The query error message with the client library's number for a lost connection and its text.
bool saysTheConnectionIsLost(const QStringList& messages) {
    static const QRegularExpression lost("^Error #: (2006|2013)\rMessage: \\S");
    return messages.size() == 1 && lost.match(messages.front()).hasMatch();
}

class ServerLoss : public ::testing::Test {
  protected:
    void SetUp() override {
        fillOrvbase(server.host());
        for (QMainWindow* program : {static_cast<QMainWindow*>(&reportProgram),
                                     static_cast<QMainWindow*>(&adminProgram)}) {
            control<QLineEdit>(program, "EditHOST").setText(server.host());
            control<QPushButton>(program, "BitBtn3").click();
            ASSERT_EQ(control<QLineEdit>(program, "Edit1").text(), QStringLiteral("Подключено"))
                << recorder.texts().join(" | ").toStdString();
        }
        reportProgram.N3Click();
        control<QCheckBox>(&events(), "CheckNUM").setChecked(false);
        control<QDateEdit>(&events(), "DateTimePicker2").setDate(QDate(2013, 12, 31));
        control<QPushButton>(&adminProgram, "BitBtn2").click();
        ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    }

    report::TFormRAP& events() { return ownedWindow<report::TFormRAP>(&reportProgram, "FormRAP"); }
    admin::TFormRAB& employees() { return ownedWindow<admin::TFormRAB>(&adminProgram, "FormRAB"); }
    void buildEvents() { control<QPushButton>(&events(), "BitBtn1").click(); }
    void pressInRegister(const char* button) { control<QPushButton>(&employees(), button).click(); }

    OwnServer server;
    MessageRecorder recorder;
    report::TForm1 reportProgram;
    admin::TForm1 adminProgram;
};

TEST_F(ServerLoss, WhileTheServerIsDownCommandsSayWhyAndChangeNothing) {
    buildEvents();
    ASSERT_EQ(reportProgram.reportTable().rows.size(), 2u);
    server.stop();

    buildEvents();
    EXPECT_TRUE(saysTheConnectionIsLost(recorder.texts()))
        << recorder.texts().join(" | ").toStdString();
    EXPECT_TRUE(reportProgram.reportTable().rows.empty());
    EXPECT_EQ(reportProgram.reportTable().columns.size(), 12u);
    EXPECT_TRUE(reportProgram.reportConnected());
    EXPECT_EQ(control<QLineEdit>(&reportProgram, "Edit1").text(), QStringLiteral("Подключено"));

    for (const char* button : {"BitBtn1", "BitBtn3"}) {  // "Просмотр", "Удалить" of row 1
        recorder.shown.clear();
        control<QLineEdit>(&employees(), "Edit1").setText("1");
        pressInRegister(button);
        EXPECT_TRUE(saysTheConnectionIsLost(recorder.texts()))
            << button << ": " << recorder.texts().join(" | ").toStdString();
        EXPECT_TRUE(employees().employeeTable().rows.empty()) << button;
    }

    server.start();
    EXPECT_EQ(workerCount(server.host()), "2");
}

TEST_F(ServerLoss, AfterTheServerIsBackTheNextCommandWorksWithoutARestart) {
    server.stop();
    buildEvents();
    server.start();

    // A change first: it goes on a new connection, once.
    recorder.shown.clear();
    control<QLineEdit>(&employees(), "Edit1").setText("1");
    pressInRegister("BitBtn3");
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(workerCount(server.host()), "1");
    ASSERT_EQ(employees().employeeTable().rows.size(), 1u);
    EXPECT_EQ(employees().employeeTable().rows.front().caption, "2");

    buildEvents();
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(reportProgram.reportTable().rows.size(), 2u);

    pressInRegister("BitBtn1");
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(employees().employeeTable().rows.size(), 1u);
}

// The board keeps its last list while the server is away, says since when in red without
// asking anything, and reads the board afresh by itself once the server answers again.
TEST_F(ServerLoss, TheBoardWaitsForTheServerAndRecoversByItself) {
    report::TFormNOW& board = ownedWindow<report::TFormNOW>(&reportProgram, "FormNOW");
    QDateTime now(QDate(2013, 5, 1), QTime(12, 0));
    board.setStationClock([&now] { return now; });
    reportProgram.NOWClick();
    ASSERT_TRUE(report::WaitForBoard(board.feed()));
    ASSERT_EQ(board.boardTable().rows.size(), 1u);
    auto& updated = control<QLineEdit>(&board, "EditUPD");
    EXPECT_EQ(updated.text(), QStringLiteral("Обновлено 12:00:00"));
    EXPECT_TRUE(board.findChild<QTimer*>("TimerNOW")->isActive());

    server.stop();
    // Since when, by the station's clock as last read: minutes before its lamps' times go on.
    const QRegularExpression lostSince(QStringLiteral("^Нет связи с сервером с 12:00:\\d\\d$"));
    QString firstSaid;
    for (int minute : {1, 2}) {
        now = QDateTime(QDate(2013, 5, 1), QTime(12, minute));
        board.TimerNOWTimer();
        ASSERT_TRUE(report::WaitForBoard(board.feed()));
        EXPECT_TRUE(lostSince.match(updated.text()).hasMatch()) << updated.text().toStdString();
        firstSaid = firstSaid.isEmpty() ? updated.text() : firstSaid;
        EXPECT_EQ(updated.text(), firstSaid);
    }
    EXPECT_EQ(updated.palette().color(QPalette::Text), QColor(Qt::red));
    ASSERT_EQ(board.boardTable().rows.size(), 1u);
    EXPECT_EQ(ReportTable::cellText(board.boardTable().rows.front(), 3), "4:50");
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();

    server.start();
    {
        MysqlConnection root;
        ASSERT_TRUE(root.connect(server.host().toStdString(), "root", "", "orvbase"));
        test::mustExecute(root,
                          "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) VALUES "
                          "('2013-05-01', '12:02:00', '0101', 12289, NULL), "
                          "('2013-05-01', '12:02:30', '0103', 12297, 502)");
    }
    now = QDateTime(QDate(2013, 5, 1), QTime(12, 3));
    board.TimerNOWTimer();
    ASSERT_TRUE(report::WaitForBoard(board.feed()));
    EXPECT_EQ(updated.text(), QStringLiteral("Обновлено 12:03:00"));
    EXPECT_NE(updated.palette().color(QPalette::Text), QColor(Qt::red));
    ASSERT_EQ(board.boardTable().rows.size(), 1u);
    EXPECT_EQ(ReportTable::cellText(board.boardTable().rows.front(), 1), "0103");
    EXPECT_EQ(ReportTable::cellText(board.boardTable().rows.front(), 5), "B");
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
}

// The server process stopped, as a hung host or a cut cable leave it: connections stay open and
// nothing answers. The window goes on answering the user, keeps its list and says since when
// there is no connection; once the server answers again the board recovers unasked.
TEST_F(ServerLoss, ASilentServerNeverHoldsTheWindow) {
    report::TFormNOW& board = ownedWindow<report::TFormNOW>(&reportProgram, "FormNOW");
    board.setStationClock([] { return QDateTime(QDate(2013, 5, 1), QTime(12, 0)); });
    reportProgram.NOWClick();
    ASSERT_TRUE(report::WaitForBoard(board.feed()));
    ASSERT_EQ(board.boardTable().rows.size(), 1u);
    const pid_t pid = serverPid(server.host());
    ASSERT_GT(pid, 0);

    // The window's event loop, sampled every 10 ms: a frozen window would wait out the
    // connection's timeouts, seconds long.
    QElapsedTimer sinceTick;
    qint64 longestWait = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestWait = std::max(longestWait, sinceTick.restart()); });
    test::PausedServer paused(pid);
    sinceTick.start();
    ticker.start();
    board.TimerNOWTimer();
    auto& updated = control<QLineEdit>(&board, "EditUPD");
    auto& header = *control<QTableView>(&board, "LViewNOW").horizontalHeader();
    QElapsedTimer outage;
    outage.start();
    bool saidLost = false;
    while (outage.elapsed() < 15000) {
        QTest::qWait(100);
        emit header.sectionClicked(3);  // the user sorts meanwhile
        saidLost = saidLost || updated.text().startsWith(QStringLiteral("Нет связи с сервером с "));
    }
    paused.resume();
    EXPECT_TRUE(saidLost) << updated.text().toStdString();
    EXPECT_EQ(board.boardTable().rows.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return updated.text().startsWith(QStringLiteral("Обновлено")); }, 30000))
        << updated.text().toStdString();
    ticker.stop();
    EXPECT_LT(longestWait, 1000);
    EXPECT_EQ(board.boardTable().rows.size(), 1u);
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
}

// Each connection command waits the connect timeout for the greeting that never comes; a hang
// would run into the test's time limit.
TEST(UnreachableHost, EveryConnectionCommandGivesUpAndSaysSo) {
    test::SilentServer silent;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(silent.port());
    MessageRecorder recorder;
    report::TForm1 reportProgram;
    admin::TForm1 adminProgram;
    patch::TFormNBS patchProgram;
    const std::tuple<QWidget*, const char*, QString> commands[] = {
        {&reportProgram, "BitBtn3", "Can not connect.\n"},
        {&adminProgram, "BitBtn3", "Can not connect.\n"},
        {&patchProgram, "BitBtn1", " Error Connect"},
    };
    for (const auto& [window, button, message] : commands) {
        recorder.shown.clear();
        control<QLineEdit>(window, "EditHOST").setText(host);
        control<QPushButton>(window, button).click();
        ASSERT_EQ(recorder.shown.size(), 1u) << window->objectName().toStdString();
        EXPECT_TRUE(recorder.shown.front().text.startsWith(message))
            << recorder.shown.front().text.toStdString();
    }
    EXPECT_FALSE(reportProgram.reportConnected());
    EXPECT_FALSE(adminProgram.adminConnection().isOpen());
}

// A connection that fails replaces the working one: a report window that is still open says so
// instead of showing an empty report as if it had been read.
TEST(UnreachableHost, AReportAfterAFailedReconnectionSaysTheDatabaseIsNotConnected) {
    test::recreateOrvbaseWithTables();
    test::SilentServer silent;
    MessageRecorder recorder;
    report::TForm1 reportProgram;
    // Not the host of an earlier test's server, which the program remembers.
    control<QLineEdit>(&reportProgram, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
    control<QPushButton>(&reportProgram, "BitBtn3").click();
    ASSERT_TRUE(reportProgram.reportConnected()) << recorder.texts().join(" | ").toStdString();
    reportProgram.N3Click();
    control<QLineEdit>(&reportProgram, "EditHOST")
        .setText(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
    control<QPushButton>(&reportProgram, "BitBtn3").click();
    ASSERT_EQ(recorder.shown.size(), 1u);

    recorder.shown.clear();
    control<QPushButton>(&ownedWindow<report::TFormRAP>(&reportProgram, "FormRAP"), "BitBtn1")
        .click();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("База не подключена")});
    EXPECT_TRUE(reportProgram.reportTable().rows.empty());
}

}  // namespace
}  // namespace orv
