// The board service against the test server: what /api/board, the page, the roll-call and the
// health check answer, who gets them, and what the service refuses. Requests go over loopback
// sockets, as a browser's would; the events are placed relative to the server's own clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

#include "board_fixture.h"
#include "board_service.h"
#include "general_log.h"
#include "test_server.h"
#include "tls_pair.h"

namespace orv::board {
namespace {

constexpr const char* kKey = "lamp-room-key-0123456789";
constexpr const char* kUser = "orvboard_test";
// Holds a space, a semicolon and both kinds of quote, so reading the password file and the CREATE
// USER statement in the health-check test must carry it through unchanged.
constexpr const char* kPassword = "pass word;'\"";

// Lets the sockets and the service run until `done`; false when that takes unreasonably long.
bool spinUntil(const std::function<bool()>& done) {
    // `done` is checked before any events run, so a condition that already holds returns at once;
    // the 2 ms sleep keeps the loop from spinning the CPU between event passes.
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    return true;
}

// status stays 0 when no "HTTP/1.1 " status line arrived, for example when the service closed the
// connection first or the wait ran out; head is the status line and headers without the blank
// line.
struct Reply {
    int status = 0;  // 0: no answer
    QByteArray head;
    QByteArray body;

    // Matches "name:" at the start of a line, ignoring case, and returns the first such value, or
    // empty. Lines split on '\n' keep their '\r', which trimmed() drops: "content-type:
    // application/json\r" gives "application/json".
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith(name.toLower() + ":")) {
                return line.mid(name.size() + 1).trimmed();
            }
        }
        return {};
    }
    // A malformed or non-object body gives an empty object, so value() comparisons in the tests
    // fail instead of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One HTTP exchange; the answer read up to its Content-Length or the connection's end.
Reply exchange(QTcpSocket& socket, quint16 port, const QByteArray& request) {
    Reply reply;
    // With peer verification off, the handshake goes ahead whatever certificate the service
    // presents.
    if (auto* tls = qobject_cast<QSslSocket*>(&socket)) {
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->connectToHostEncrypted("127.0.0.1", port);
    } else {
        socket.connectToHost("127.0.0.1", port);
    }
    // Qt buffers this write until the connection, or the TLS handshake, is up, so it can follow
    // the connect call directly.
    socket.write(request);
    QByteArray received;
    spinUntil([&] {
        received += socket.readAll();
        // The whole of `received` is searched again on every pass, so a header terminator split
        // across two reads is still found.
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end >= 0) {
            reply.head = received.left(end);
            reply.body = received.mid(end + 4);
            const QByteArray length = reply.header("Content-Length");
            // Without a Content-Length the reply counts as complete only when the service closes
            // the connection. "Content-Length: 3" with body "ok\n" is complete at 3 >= 3.
            if (!length.isEmpty() && reply.body.size() >= length.toLongLong()) {
                return true;
            }
        }
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // "HTTP/1.1 401 Unauthorized".mid(9, 3) is "401"; any other head leaves status at 0.
    if (reply.head.startsWith("HTTP/1.1 ")) {
        reply.status = reply.head.mid(9, 3).toInt();
    }
    return reply;
}

// The request has no body; a caller that needs one appends it after the blank line this returns,
// as the 413 case does.
QByteArray requestText(const QByteArray& path, const QList<QByteArray>& headers,
                       const QByteArray& method = "GET") {
    QByteArray text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray& header : headers) {
        text += header + "\r\n";
    }
    return text + "\r\n";
}

// Each call uses a new socket, which is destroyed on return, so every request is a new connection.
Reply get(quint16 port, const QByteArray& path, const QList<QByteArray>& headers = {}) {
    QTcpSocket socket;
    return exchange(socket, port, requestText(path, headers));
}

const QByteArray kBearer = QByteArray("Authorization: Bearer ") + kKey;

class BoardServiceTest : public ::testing::Test {
  protected:
    // QCoreApplication keeps references to argc and argv, so both must be static. The instance is
    // created once for the whole binary and never deleted; the sockets and the service need it.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "board_service_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override {
        db = test::recreateBoardDatabase();
        test::insertLampsOutNow(db);
        // A failed ASSERT here returns from SetUp only, and gtest then skips the test body.
        ASSERT_TRUE(folder.isValid());
        write("key", std::string(kKey) + "\n");
        write("password", std::string(kPassword) + "\n");
    }

    // An ASSERT inside this helper returns only from write, not from the test that called it. The
    // file is closed when QFile goes out of scope.
    void write(const QString& name, const std::string& contents) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents.data(), static_cast<qint64>(contents.size()));
    }

    // A service of its own user, on a port the system chooses, its first refresh shown.
    BoardService& start(unsigned databasePort, int refreshSeconds = 3600,
                        const std::string& more = {}, int idleSeconds = 30) {
        write("orv_board.conf",
              "[database]\nhost=127.0.0.1\nport=" + std::to_string(databasePort) +
                  "\nuser=" + kUser + "\npassword_file=password\n[http]\nkey_file=key\n" + more +
                  "[board]\nrefresh_seconds=" + std::to_string(refreshSeconds) + "\n");
        const ConfigOutcome outcome = ReadBoardConfig(folder.filePath("orv_board.conf"));
        EXPECT_TRUE(outcome.config) << outcome.error.toStdString();
        BoardServiceConfig config = *outcome.config;
        // Port 0 lets the system choose a free port, which port() reads back. The idle timeout is
        // not in the file, so it is set here.
        config.listenPort = 0;
        config.idleSeconds = idleSeconds;
        service = std::make_unique<BoardService>(config);
        QString error;
        EXPECT_TRUE(service->start(error)) << error.toStdString();
        // Blocks until the feed has a board, so every test can read it as soon as start returns.
        EXPECT_TRUE(WaitForBoard(service->feed()));
        return *service;
    }
    // Meaningful only after start has created the service.
    quint16 port() const { return service->port(); }

    // Members are destroyed in reverse order of declaration, so the service goes before user, db
    // and the folder of files it read.
    QTemporaryDir folder;
    MysqlConnection db;
    test::ServerUser user{kUser, kPassword, "SELECT ON orvbase.*"};
    std::unique_ptr<BoardService> service;
};

// One value per lamp, in the lamps' order; a lamp without the key contributes an undefined value.
QJsonArray field(const QJsonArray& lamps, const char* name) {
    QJsonArray values;
    for (const QJsonValue& lamp : lamps) {
        values.append(lamp.toObject().value(name));
    }
    return values;
}

TEST_F(BoardServiceTest, TheBoardAsJsonLongestOutFirstInUtf8) {
    start(test::serverPort());
    const Reply reply = get(port(), "/api/board", {kBearer});
    ASSERT_EQ(reply.status, 200) << reply.head.toStdString();
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    const QJsonObject board = reply.json();
    EXPECT_EQ(board.value("connected"), true);
    EXPECT_EQ(board.value("lost_since"), QJsonValue::Null);
    EXPECT_TRUE(board.value("updated").toString().contains(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")));
    // Matches the sections below: out 2+1+1 = 4 and late 0+1+1 = 2.
    EXPECT_EQ(board.value("out"), 4);
    EXPECT_EQ(board.value("late"), 2);
    const QJsonArray lamps = board.value("lamps").toArray();
    EXPECT_EQ(field(lamps, "lamp"), QJsonArray({"0008", "0003", "0002", "0001"}));
    // Hours are not wrapped at 24, as "72:00" shows, and the order is longest out first.
    EXPECT_EQ(field(lamps, "duration"), QJsonArray({"72:00", "8:32", "8:29", "2:00"}));
    EXPECT_EQ(field(lamps, "late"), QJsonArray({true, true, false, false}));
    EXPECT_EQ(field(lamps, "before_window"), QJsonArray({true, false, false, false}));
    EXPECT_EQ(field(lamps, "tabnum"), QJsonArray({"15", "", "", "11"}));
    EXPECT_EQ(field(lamps, "surname"),
              QJsonArray({QStringLiteral("Сидоров"), "", QStringLiteral("Петров"),
                          QStringLiteral("Иванов")}));
    EXPECT_EQ(field(lamps, "patronymic"),
              QJsonArray({QStringLiteral("Сидорович"), "", QStringLiteral("Петрович"),
                          QStringLiteral("Иванович")}));
    EXPECT_EQ(field(lamps, "section"), QJsonArray({5, QJsonValue::Null, 3, 3}));
    EXPECT_EQ(field(lamps, "team"), QJsonArray({1, QJsonValue::Null, 2, 1}));
    EXPECT_EQ(field(lamps, "phone"), QJsonArray({"", "", "2-12", "2-11"}));
    EXPECT_EQ(field(lamps, "search"), QJsonArray({"", "", "102", "101"}));
    EXPECT_EQ(field(lamps, "alert"), QJsonArray({"", "", "202", "201"}));
    // The time taken out is the station's, to the second, and the same for every field's source.
    const QJsonObject first = lamps.at(0).toObject();
    // 19 characters is the length of "YYYY-MM-DD hh:mm:ss", the same shape checked for "updated".
    EXPECT_EQ(first.value("taken").toString().size(), 19);
    EXPECT_EQ(first.value("name"), QStringLiteral("Сидор"));
    // QJsonObject keeps its keys sorted, so this checks the exact set of fields and no more.
    EXPECT_EQ(first.keys(), QStringList({"alert", "before_window", "duration", "lamp", "late",
                                         "name", "patronymic", "phone", "search", "section",
                                         "surname", "tabnum", "taken", "team"}));
    // Sections in ascending order, with the lamps that have no section last as null.
    EXPECT_EQ(board.value("sections").toArray(),
              QJsonArray({QJsonObject{{"section", 3}, {"out", 2}, {"late", 0}},
                          QJsonObject{{"section", 5}, {"out", 1}, {"late", 1}},
                          QJsonObject{{"section", QJsonValue::Null}, {"out", 1}, {"late", 1}}}));
}

// Names and places of people: nothing of them without the key, and the key compared whole.
TEST_F(BoardServiceTest, EveryPathButTheHealthCheckNeedsTheKey) {
    start(test::serverPort());
    // Same length as the key, only its last character changed: a check of length or prefix alone
    // would let it through. The key followed by "0" below catches a check that accepts anything
    // starting with the key.
    const QByteArray wrong = QByteArray(kKey).chopped(1) + "X";
    const struct {
        QByteArray path;
        QList<QByteArray> headers;
        int status;
    } requests[] = {
        {"/api/board", {}, 401},
        {"/", {}, 401},
        {"/rollcall", {}, 401},
        {"/events", {}, 401},
        {"/board.js", {}, 401},
        {"/api/board", {"Authorization: Bearer " + wrong}, 401},
        {"/api/board", {"Authorization: Bearer " + QByteArray(kKey) + "0"}, 401},
        {"/api/board", {"Authorization: Bearer "}, 401},
        {"/api/board", {"Cookie: orv_board_key=" + wrong}, 401},
        {"/api/board?key=" + wrong, {}, 401},
        {"/rollcall", {"Authorization: Basic " + QByteArray(kKey).toBase64()}, 401},
        {"/api/board", {kBearer}, 200},
        {"/rollcall", {QByteArray("Cookie: theme=dark; orv_board_key=") + kKey}, 200},
        {"/healthz", {}, 200},
    };
    // On each refusal, neither a lamp number nor a surname from the board may leak into the body,
    // and no cookie may be set.
    for (const auto& request : requests) {
        const Reply reply = get(port(), request.path, request.headers);
        const std::string what = (request.path + " " + request.headers.join(' ')).toStdString();
        EXPECT_EQ(reply.status, request.status) << what << "\n" << reply.head.toStdString();
        if (request.status == 401) {
            EXPECT_FALSE(reply.body.contains("0008")) << what;
            EXPECT_FALSE(QString::fromUtf8(reply.body).contains(QStringLiteral("Сидоров"))) << what;
            EXPECT_TRUE(reply.header("Set-Cookie").isEmpty()) << what;
        }
    }
    EXPECT_EQ(get(port(), "/healthz").body, "ok\n");
}

// The key given once in the address: a cookie for the browser, and the address without the key.
TEST_F(BoardServiceTest, TheKeyInTheAddressBecomesACookie) {
    start(test::serverPort());
    // The key comes with another parameter, so the redirect has to drop only the key.
    const Reply redirect = get(port(), QByteArray("/rollcall?key=") + kKey + "&print=1");
    ASSERT_EQ(redirect.status, 303) << redirect.head.toStdString();
    EXPECT_EQ(redirect.header("Location"), "/rollcall?print=1");
    const QByteArray cookie = redirect.header("Set-Cookie");
    EXPECT_TRUE(cookie.startsWith(QByteArray("orv_board_key=") + kKey + ";"))
        << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    EXPECT_TRUE(redirect.body.isEmpty());

    const Reply page =
        get(port(), redirect.header("Location"), {"Cookie: " + cookie.left(cookie.indexOf(';'))});
    ASSERT_EQ(page.status, 200);
    const QString text = QString::fromUtf8(page.body);
    // By section, then surname; the lamp nobody is registered with last.
    qsizetype previous = -1;
    for (const QString& name :
         {QStringLiteral("Перекличка: в шахте 4"), QStringLiteral("Список на "),
          QStringLiteral("Отметка"), QStringLiteral("Иванов Иван Иванович"),
          QStringLiteral("Петров Пётр Петрович"), QStringLiteral("Сидоров Сидор Сидорович"),
          QStringLiteral("нет в списке сотрудников")}) {
        const qsizetype at = text.indexOf(name);
        EXPECT_GT(at, previous) << name.toStdString() << "\n" << text.toStdString();
        previous = at;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Нет связи")));
}

TEST_F(BoardServiceTest, UnknownPathsLargeRequestsAndOtherMethodsAreRefused) {
    start(test::serverPort());
    EXPECT_EQ(get(port(), "/api/boards", {kBearer}).status, 404);
    EXPECT_EQ(get(port(), "/../etc/passwd", {kBearer}).status, 404);
    // Without a key an unknown path still answers 404, not 401.
    EXPECT_EQ(get(port(), "/secret").status, 404);
    {
        // The block scope closes this socket before the large requests begin.
        QTcpSocket socket;
        EXPECT_EQ(exchange(socket, port(), requestText("/api/board", {kBearer}, "POST")).status,
                  405);
    }
    // A header of 20 kB, and a body of as much: refused, the connection closed, whether the
    // request came in one piece or many.
    const QByteArray big(20 * 1024, 'a');
    // The first request carries 20 kB in one header; the second is a POST announcing a 20 kB body
    // and then sending it.
    for (const QByteArray& request :
         {requestText("/api/board", {kBearer, "X-Filler: " + big}),
          requestText("/api/board", {kBearer, "Content-Length: " + QByteArray::number(big.size())},
                      "POST") +
              big}) {
        QTcpSocket socket;
        const Reply reply = exchange(socket, port(), request);
        // 0 is accepted because the service may close the connection before any answer is read.
        EXPECT_TRUE(reply.status == 413 || reply.status == 0) << reply.head.toStdString();
        EXPECT_FALSE(reply.body.contains("0008"));
        EXPECT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    }
    // And it goes on serving everyone else.
    EXPECT_EQ(get(port(), "/api/board", {kBearer}).json().value("out"), 4);
}

// Connections that never ask whole would hold the service's sockets: each is closed after a
// while without a request; an open page's event stream is not, and still gets its refreshes.
TEST_F(BoardServiceTest, ConnectionsWithoutAWholeRequestAreClosed) {
    // A 5 s refresh and a 1 s idle limit: the idle connections close within a second or two, while
    // the stream must outlive that and still see a refresh.
    start(test::serverPort(), 5, {}, 1);
    const auto closes = [](QTcpSocket& socket) {
        return spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    };
    QTcpSocket silent;
    silent.connectToHost("127.0.0.1", port());
    QTcpSocket halfway;
    halfway.connectToHost("127.0.0.1", port());
    // A partial request line that never ends.
    halfway.write("GET /api/bo");
    QTcpSocket answered;
    EXPECT_EQ(exchange(answered, port(), requestText("/api/board", {kBearer})).status, 200);
    QTcpSocket stream;
    stream.connectToHost("127.0.0.1", port());
    stream.write(requestText("/events", {kBearer}));

    EXPECT_TRUE(closes(silent));
    EXPECT_TRUE(closes(halfway));
    EXPECT_TRUE(closes(answered)) << "a kept-alive connection after its answer";
    ASSERT_EQ(stream.state(), QAbstractSocket::ConnectedState);
    // A sixth lamp taken one minute ago, so the next refresh raises out from 5's predecessor 4 to
    // 5 on the stream.
    test::mustExecute(db, test::eventMinutesAgo(1, "0005", test::kLampTaken));
    QByteArray received;
    EXPECT_TRUE(spinUntil([&] {
        received += stream.readAll();
        return received.contains("\"out\":5");
    })) << received.toStdString();
    EXPECT_EQ(stream.state(), QAbstractSocket::ConnectedState);
}

// The page and everything it loads come from the service: nothing from elsewhere.
TEST_F(BoardServiceTest, ThePageAndItsAssetsAreServedByTheService) {
    start(test::serverPort());
    const struct {
        QByteArray path;
        QByteArray type;
        const char* holds;
    } assets[] = {
        {"/", "text/html; charset=utf-8", "Задержались"},
        {"/board.js", "text/javascript; charset=utf-8", "EventSource"},
        {"/board.css", "text/css; charset=utf-8", "@media"},
        {"/rollcall.css", "text/css; charset=utf-8", "@media print"},
    };
    for (const auto& asset : assets) {
        const Reply reply = get(port(), asset.path, {kBearer});
        ASSERT_EQ(reply.status, 200) << asset.path.toStdString();
        EXPECT_EQ(reply.header("Content-Type"), asset.type);
        EXPECT_TRUE(reply.header("Content-Security-Policy").contains("default-src 'self'"));
        const QString text = QString::fromUtf8(reply.body);
        EXPECT_TRUE(text.contains(QString::fromUtf8(asset.holds))) << asset.path.toStdString();
        // No absolute or protocol-relative address to another host in any asset.
        EXPECT_FALSE(text.contains("http://") || text.contains("https://") ||
                     text.contains("//cdn"))
            << asset.path.toStdString();
    }
    EXPECT_TRUE(
        QString::fromUtf8(get(port(), "/", {kBearer}).body).contains(QStringLiteral("В шахте")));
}

// An open page gets each refresh pushed down its event stream, without asking.
TEST_F(BoardServiceTest, OpenPagesGetEachRefresh) {
    start(test::serverPort(), 5);
    QTcpSocket stream;
    stream.connectToHost("127.0.0.1", port());
    stream.write(requestText("/events", {kBearer}));
    QByteArray received;
    // Reparses everything received so far on each call and returns every "data: " line as a board,
    // oldest first.
    const auto boards = [&] {
        received += stream.readAll();
        std::vector<QJsonObject> found;
        for (const QByteArray& line : received.split('\n')) {
            if (line.startsWith("data: ")) {
                found.push_back(QJsonDocument::fromJson(line.mid(6)).object());
            }
        }
        return found;
    };
    ASSERT_TRUE(spinUntil([&] { return !boards().empty(); })) << received.toStdString();
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(received.contains("Content-Type: text/event-stream"));
    EXPECT_EQ(boards().front().value("out"), 4);

    test::mustExecute(db, test::eventMinutesAgo(1, "0005", test::kLampTaken));
    // back() is the most recent board pushed.
    ASSERT_TRUE(spinUntil([&] { return boards().back().value("out") == 5; }))
        << received.toStdString();
    // The new lamp has been out one minute, the shortest time, so it comes last.
    EXPECT_EQ(field(boards().back().value("lamps").toArray(), "lamp").last(), "0005");
}

TEST_F(BoardServiceTest, ViewersCostTheDatabaseNothing) {
    // No refresh comes due meanwhile: whatever the log shows would be the viewers'.
    start(test::serverPort(), 3600);
    test::GeneralLog log(db);
    std::vector<std::unique_ptr<QTcpSocket>> viewers;
    // Twenty rounds of the board, the roll-call and the health check, plus twenty open event
    // streams.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(get(port(), "/api/board", {kBearer}).json().value("out"), 4);
        EXPECT_EQ(get(port(), "/rollcall", {kBearer}).status, 200);
        EXPECT_EQ(get(port(), "/healthz").status, 200);
        auto& viewer = viewers.emplace_back(std::make_unique<QTcpSocket>());
        viewer->connectToHost("127.0.0.1", port());
        viewer->write(requestText("/events", {kBearer}));
    }
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(viewers.begin(), viewers.end(), [](const auto& viewer) {
            // peek leaves the data unread; 1 << 16 is 65536 bytes, enough to hold the first event.
            return viewer->peek(1 << 16).contains("data: {");
        });
    }));
    // Statements whose user_host starts with the service's user name; the list must be empty.
    EXPECT_EQ(log.statements("user_host LIKE '" + std::string(kUser) + "%'"),
              std::vector<std::string>{});
}

// The health check tells monitoring whether the board is live, and why not.
TEST_F(BoardServiceTest, TheHealthCheckFollowsTheDatabase) {
    start(test::serverPort(), 5);
    EXPECT_EQ(get(port(), "/healthz").status, 200);
    // The service's user gone, and its connection with it.
    test::mustExecute(db, std::string("DROP USER '") + kUser + "'@'127.0.0.1'");
    // PROCESSLIST rows of the service's user; row[0] is the connection ID for KILL.
    for (const auto& row : test::rowsOf(db, std::string("SELECT ID FROM information_schema."
                                                        "PROCESSLIST WHERE USER = '") +
                                                kUser + "'")) {
        test::mustExecute(db, "KILL " + row[0]);
    }
    Reply health;
    // Each attempt is a new request; the service reports 503 once it has noticed the lost
    // connection.
    ASSERT_TRUE(spinUntil([&] {
        health = get(port(), "/healthz");
        return health.status == 503;
    }));
    EXPECT_TRUE(health.body.startsWith("database: ")) << health.body.toStdString();
    const QJsonObject board = get(port(), "/api/board", {kBearer}).json();
    EXPECT_EQ(board.value("connected"), false);
    // The last board read stays on show.
    EXPECT_EQ(board.value("out"), 4);

    // Back by itself, unasked, once the user is.
    const std::string account = std::string("'") + kUser + "'@'127.0.0.1'";
    // The same account and password again, the password escaped for the double quotes around it.
    test::mustExecute(
        db, "CREATE USER " + account + " IDENTIFIED BY \"" + escapeForQuotes(kPassword) + "\"");
    test::mustExecute(db, "GRANT SELECT ON orvbase.* TO " + account);
    // Nothing restarts the service: it has to reconnect by itself, at the latest on its next 5 s
    // refresh.
    ASSERT_TRUE(spinUntil([&] { return get(port(), "/healthz").status == 200; }));
    EXPECT_EQ(get(port(), "/api/board", {kBearer}).json().value("connected"), true);
}

TEST_F(BoardServiceTest, AServerThatCannotBeReachedIsReportedWithTheTimeOfTheLoss) {
    // Listening and then closing leaves a local port that nothing listens on, so connecting to it
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 nowhere = closed.serverPort();
    closed.close();
    start(nowhere);
    const Reply health = get(port(), "/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_TRUE(health.body.startsWith("database: ")) << health.body.toStdString();
    const QJsonObject board = get(port(), "/api/board", {kBearer}).json();
    EXPECT_EQ(board.value("connected"), false);
    // No board was ever read, so there is no update time, nothing out, and only the time of the
    // loss.
    EXPECT_EQ(board.value("updated"), QJsonValue::Null);
    EXPECT_EQ(board.value("lost_since").toString().size(), 19);
    EXPECT_EQ(board.value("out"), 0);
    const QString rollCall = QString::fromUtf8(get(port(), "/rollcall", {kBearer}).body);
    EXPECT_TRUE(rollCall.contains(QStringLiteral("не ответил"))) << rollCall.toStdString();
}

TEST_F(BoardServiceTest, OverTls) {
    write("tls.crt", test::kTlsCertificate);
    write("tls.key", test::kTlsKey);
    // The two TLS lines go into the [http] section, beside key_file.
    start(test::serverPort(), 3600, "tls_certificate=tls.crt\ntls_key=tls.key\n");
    QSslSocket secure;
    const Reply reply = exchange(secure, port(), requestText("/api/board", {kBearer}));
    ASSERT_EQ(reply.status, 200) << reply.head.toStdString();
    EXPECT_EQ(reply.json().value("out"), 4);
    QSslSocket cookie;
    // The key in the address of the root page, to get the cookie that a TLS service sets.
    const Reply redirect = exchange(cookie, port(), requestText(QByteArray("/?key=") + kKey, {}));
    EXPECT_TRUE(redirect.header("Set-Cookie").contains("Secure"));
    // Plain HTTP on the TLS port gets no board.
    EXPECT_FALSE(get(port(), "/api/board", {kBearer}).body.contains("0008"));
}

}  // namespace
}  // namespace orv::board
