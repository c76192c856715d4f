#include "board_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#endif

#include <cstdio>

#include "board_pages.h"
#include "command_line.h"
#include "cp1251_codec.h"
#include "row_loader.h"

namespace orv::board {
namespace {

using Status = QHttpServerResponder::StatusCode;

constexpr const char* kCookie = "orv_board_key";
// Everything the pages use is served from here; nothing inline, nothing from elsewhere.
constexpr const char* kContentPolicy =
    "default-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void logLine(const QString& line) {
    std::fprintf(stderr, "orv_board: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void send(QHttpServerResponder& responder, const QByteArray& body, const QByteArray& type,
          Status status = Status::Ok) {
    responder.write(body,
                    {{"Content-Type", type},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"},
                     {"Content-Security-Policy", kContentPolicy}},
                    status);
}

void sendText(QHttpServerResponder& responder, const QByteArray& text, Status status) {
    send(responder, text, "text/plain; charset=utf-8", status);
}

struct Asset {
    const char* path;
    const char* resource;
    const char* type;
};

constexpr Asset kAssets[] = {
    {"/", ":/board/index.html", "text/html; charset=utf-8"},
    {"/board.css", ":/board/board.css", "text/css; charset=utf-8"},
    {"/board.js", ":/board/board.js", "text/javascript; charset=utf-8"},
    {"/rollcall.css", ":/board/rollcall.css", "text/css; charset=utf-8"},
};

const Asset* findAsset(const QString& path) {
    for (const Asset& asset : kAssets) {
        if (path == QLatin1String(asset.path)) {
            return &asset;
        }
    }
    return nullptr;
}

// The timer that closes a connection without a whole request, a child of its socket.
constexpr const char* kIdleTimerName = "idle";

bool knownPath(const QString& path) {
    return findAsset(path) || path == "/api/board" || path == "/events" || path == "/rollcall" ||
           path == "/healthz";
}

// A message of the event stream. Its id, once the board has been read, is the moment the service
// took the refresh in, in milliseconds since 1970 by this machine's clock: a viewer on the same
// clock can tell how long the board took to reach it. A browser that reconnects sends the id
// back, and the service need not look at it: every stream starts with the whole board.
QByteArray streamEvent(const QByteArray& json, std::optional<qint64> refreshedAtMs) {
    const QByteArray id =
        refreshedAtMs ? "id: " + QByteArray::number(*refreshedAtMs) + "\n" : QByteArray();
    return id + "data: " + json + "\n\n";
}

QByteArray cookieValue(const QByteArray& header, const QByteArray& name) {
    for (const QByteArray& part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.startsWith(name + "=")) {
            return pair.mid(name.size() + 1);
        }
    }
    return {};
}

// Listens as the base server does, and shows the service every connection before the HTTP server
// reads from it.
template <class Server>
class WatchedServer : public Server {
  public:
    explicit WatchedServer(BoardService& service) : Server(&service), service_(service) {}
    QTcpSocket* nextPendingConnection() override {
        QTcpSocket* socket = Server::nextPendingConnection();
        if (socket) {
            service_.watchConnection(socket);
        }
        return socket;
    }

  private:
    BoardService& service_;
};

}  // namespace

BoardService::BoardService(BoardServiceConfig config, QObject* parent)
    : QAbstractHttpServer(parent), config_(std::move(config)) {
    settings_.shiftSeconds = config_.shiftSeconds;
    settings_.lookBackSeconds = std::int64_t{config_.lookBackHours} * 3600;
    boardJson_ = BoardJson(feed_.snapshot(), {});
    boardEvent_ = streamEvent(boardJson_, std::nullopt);
    feed_.setCredentials(config_.credentials());
    connect(&feed_, &report::BoardFeed::refreshed, this, &BoardService::showRefresh);
    refreshTimer_.setInterval(config_.refreshSeconds * 1000);
    connect(&refreshTimer_, &QTimer::timeout, this,
            [this] { feed_.requestRefresh(settings_.lookBackSeconds, false); });
    refusalTimer_.setSingleShot(true);
    refusalTimer_.setInterval(kRefusalLogSeconds * 1000);
    connect(&refusalTimer_, &QTimer::timeout, this, &BoardService::logRefusals);
}

BoardService::~BoardService() {
    logRefusals();
}

bool BoardService::start(QString& error) {
    QTcpServer* server = nullptr;
    if (config_.tls()) {
#if QT_CONFIG(ssl)
        auto* tls = new WatchedServer<QSslServer>(*this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(
            QSslCertificate::fromData(config_.tlsCertificate, QSsl::Pem));
        QSslKey key(config_.tlsKey, QSsl::Rsa);
        configuration.setPrivateKey(key.isNull() ? QSslKey(config_.tlsKey, QSsl::Ec) : key);
        tls->setSslConfiguration(configuration);
        server = tls;
#else
        error = QStringLiteral("TLS is not available in this build");
        return false;
#endif
    } else {
        server = new WatchedServer<QTcpServer>(*this);
    }
    if (!server->listen(config_.listenAddress, config_.listenPort)) {
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(config_.listenAddress.toString())
                    .arg(config_.listenPort)
                    .arg(server->errorString());
        delete server;
        return false;
    }
    bind(server);
    port_ = server->serverPort();
    logLine(QStringLiteral("%1 %2 serves %3://%4:%5/, the board of %6@%7, read every %8 s")
                .arg(QStringLiteral("orv_board"),
                     QString::fromLatin1(projectVersion().data(),
                                         static_cast<qsizetype>(projectVersion().size())),
                     config_.tls() ? "https" : "http", config_.listenAddress.toString())
                .arg(port_)
                .arg(QString::fromStdString(config_.user),
                     QString::fromStdString(config_.credentials().host))
                .arg(config_.refreshSeconds));
    feed_.requestRefresh(settings_.lookBackSeconds, true);
    refreshTimer_.start();
    return true;
}

void BoardService::watchConnection(QTcpSocket* socket) {
    closeWhenIdle(socket);
    // What came since the last answer; the HTTP server reads all there is at each readyRead.
    auto received = std::make_shared<qint64>(0);
    connect(socket, &QIODevice::readyRead, this, [this, socket, received] {
        *received += socket->bytesAvailable();
        if (*received <= kMaxRequestBytes) {
            return;
        }
        refuse(Refusal::TooLarge, socket->peerAddress());
        // Neither the HTTP server nor this watch reads any more of it.
        QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
        socket->write(
            "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\n"
            "Content-Length: 18\r\nConnection: close\r\n\r\nrequest too large\n");
        socket->disconnectFromHost();
    });
    connect(socket, &QIODevice::bytesWritten, this, [received] { *received = 0; });
}

// A connection that asks nothing, or a byte now and then, would keep one of the service's sockets
// for as long as it liked, and enough of them every socket: each request gets a while to arrive
// whole. An event stream is let be: its refreshes show whether it is still read.
void BoardService::closeWhenIdle(QTcpSocket* socket) {
    auto* idle = new QTimer(socket);
    idle->setObjectName(kIdleTimerName);
    idle->setSingleShot(true);
    idle->setInterval(config_.idleSeconds * 1000);
    connect(idle, &QTimer::timeout, socket, &QAbstractSocket::abort);
    // An answer sent: the next request's while starts.
    connect(socket, &QIODevice::bytesWritten, idle, qOverload<>(&QTimer::start));
    idle->start();
}

bool BoardService::keyMatches(const QByteArray& given) const {
    // As long for a wrong key as for a right one: the time taken tells nothing of the key.
    unsigned char difference = given.size() == config_.key.size() ? 0 : 1;
    for (qsizetype i = 0; i < config_.key.size(); ++i) {
        difference |=
            static_cast<unsigned char>(config_.key[i] ^ (i < given.size() ? given[i] : 0));
    }
    return difference == 0;
}

bool BoardService::authorised(const QHttpServerRequest& request) const {
    const QByteArray authorization = request.value("Authorization");
    if (authorization.startsWith("Bearer ")) {
        return keyMatches(authorization.mid(7).trimmed());
    }
    const QByteArray cookie = cookieValue(request.value("Cookie"), kCookie);
    return !cookie.isEmpty() && keyMatches(cookie);
}

bool BoardService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = request.url().path();
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!knownPath(path)) {
        sendText(responder, "not found\n", Status::NotFound);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET"}}, Status::MethodNotAllowed);
        return true;
    }
    if (path == "/healthz") {
        const report::BoardSnapshot& snapshot = feed_.snapshot();
        if (snapshot.succeeded) {
            sendText(responder, "ok\n", Status::Ok);
        } else if (feed_.refreshCount() == 0) {
            sendText(responder, "the database has not answered yet\n", Status::ServiceUnavailable);
        } else {
            sendText(
                responder,
                "database: " +
                    cp1251::toQString(QueryErrorMessage(snapshot.errorNumber, snapshot.errorText))
                        .replace('\r', ' ')
                        .replace('\n', ' ')
                        .toUtf8() +
                    "\n",
                Status::ServiceUnavailable);
        }
        return true;
    }
    QUrlQuery query(request.url());
    if (query.hasQueryItem("key")) {
        // Once with the key in the address, then by the cookie: the key leaves the address bar,
        // the history and what a screen shows.
        if (!keyMatches(query.queryItemValue("key", QUrl::FullyDecoded).toLatin1())) {
            refuse(Refusal::NoKey, request.remoteAddress());
            sendText(responder, "the access key is wrong\n", Status::Unauthorized);
            return true;
        }
        query.removeAllQueryItems("key");
        QUrl target;
        target.setPath(path);
        target.setQuery(query);
        const QByteArray cookie = QByteArray(kCookie) + "=" + config_.key +
                                  "; Path=/; HttpOnly; SameSite=Strict" +
                                  (config_.tls() ? "; Secure" : "");
        responder.write({{"Location", target.toEncoded()},
                         {"Set-Cookie", cookie},
                         {"Cache-Control", "no-store"},
                         {"Referrer-Policy", "no-referrer"}},
                        Status::SeeOther);
        return true;
    }
    if (!authorised(request)) {
        refuse(Refusal::NoKey, request.remoteAddress());
        responder.write("the access key is missing or wrong: open the address with ?key=\n",
                        {{"Content-Type", "text/plain; charset=utf-8"},
                         {"WWW-Authenticate", "Bearer realm=\"orv_board\""},
                         {"Cache-Control", "no-store"}},
                        Status::Unauthorized);
        return true;
    }
    if (path == "/events") {
        openStream(responder, socket);
        return true;
    }
    if (path == "/api/board") {
        send(responder, boardJson_, "application/json");
    } else if (path == "/rollcall") {
        const report::BoardSnapshot& snapshot = feed_.snapshot();
        send(responder, RollCallPage(snapshot, SnapshotLines(snapshot, settings_)),
             "text/html; charset=utf-8");
    } else {
        const Asset& asset = *findAsset(path);
        QFile file(QString::fromLatin1(asset.resource));
        file.open(QIODevice::ReadOnly);
        send(responder, file.readAll(), asset.type);
    }
    return true;
}

void BoardService::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    // handleRequest answers every request; a socket that reaches here is closed.
    socket->disconnectFromHost();
}

// Server-Sent Events: the answer stays open and each refresh writes one message with the board's
// JSON, the board itself first. The responder only starts it: it refers to the request,
// which ends with this call, and the connection is written to directly from then on.
void BoardService::openStream(QHttpServerResponder& responder, QTcpSocket* socket) {
    responder.writeStatusLine(Status::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream"},
                            {"Cache-Control", "no-store"},
                            {"X-Content-Type-Options", "nosniff"}});
    responder.writeBody(boardEvent_);
    delete socket->findChild<QTimer*>(kIdleTimerName);
    streams_.emplace_back(socket);
}

void BoardService::pushToStreams() {
    std::erase_if(streams_, [this](const QPointer<QTcpSocket>& socket) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            return true;
        }
        // A viewer that stopped reading holds memory here and would hold everyone's: dropped.
        if (socket->bytesToWrite() > kMaxUnsentBytes) {
            socket->abort();
            return true;
        }
        socket->write(boardEvent_);
        return false;
    });
}

void BoardService::showRefresh() {
    // Before the JSON is made: its making is part of the way to the viewers.
    const qint64 refreshedAt = QDateTime::currentMSecsSinceEpoch();
    const report::BoardSnapshot& snapshot = feed_.snapshot();
    boardJson_ = BoardJson(snapshot, SnapshotLines(snapshot, settings_));
    boardEvent_ = streamEvent(boardJson_, refreshedAt);
    logDatabaseState(snapshot);
    pushToStreams();
}

void BoardService::logDatabaseState(const report::BoardSnapshot& snapshot) {
    const std::string error = snapshot.succeeded
                                  ? std::string()
                                  : QueryErrorMessage(snapshot.errorNumber, snapshot.errorText);
    if (snapshot.succeeded && databaseAnswered_ != true) {
        logLine(databaseAnswered_ ? QStringLiteral("the database answers again")
                                  : QStringLiteral("the database answers"));
    } else if (!snapshot.succeeded && (databaseAnswered_ != false || error != lastError_)) {
        logLine(QStringLiteral("the database does not answer: ") +
                cp1251::toQString(error).replace('\r', ' ').replace('\n', ' '));
    }
    databaseAnswered_ = snapshot.succeeded;
    lastError_ = error;
}

void BoardService::refuse(Refusal refusal, const QHostAddress& from) {
    ++(refusal == Refusal::NoKey ? refusedNoKey_ : refusedTooLarge_);
    const QString address = from.toString();
    if (!refusedFrom_.contains(address) && refusedFrom_.size() < 5) {
        refusedFrom_.append(address);
    }
    if (!refusalTimer_.isActive()) {
        refusalTimer_.start();
    }
}

void BoardService::logRefusals() {
    if (refusedNoKey_ + refusedTooLarge_ == 0) {
        return;
    }
    QStringList counts;
    if (refusedNoKey_ > 0) {
        counts << QStringLiteral("%1 without the key").arg(refusedNoKey_);
    }
    if (refusedTooLarge_ > 0) {
        counts << QStringLiteral("%1 too large").arg(refusedTooLarge_);
    }
    logLine(QStringLiteral("refused requests in %1 s: %2, from %3")
                .arg(kRefusalLogSeconds)
                .arg(counts.join(", "), refusedFrom_.join(", ")));
    refusedNoKey_ = 0;
    refusedTooLarge_ = 0;
    refusedFrom_.clear();
}

int RunBoardService(int argc, char** argv) {
    const std::string details =
        "      --config FILE  the settings (default " + std::string(kDefaultConfigFile) +
        ")\n\nThe board: the lamps underground now, read from the station's database orvbase.\n";
    if (const auto status = answerCommandLine(
            {"orv_board", "Serves the live board of a miners' lamp charging station to browsers.",
             "[OPTION]", details, false},
            argc, argv)) {
        return *status;
    }
    QString configFile = QString::fromLatin1(kDefaultConfigFile);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--config" && i + 1 < argc) {
            configFile = QString::fromLocal8Bit(argv[++i]);
        } else if (argument.starts_with("--config=")) {
            configFile = QString::fromLocal8Bit(argv[i] + 9);
        } else {
            std::fprintf(stderr, "orv_board: unknown argument %s (see orv_board --help)\n",
                         argv[i]);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orv_board");
    const ConfigOutcome outcome = ReadBoardConfig(configFile);
    if (!outcome.config) {
        std::fprintf(stderr, "orv_board: %s\n", outcome.error.toUtf8().constData());
        return 2;
    }
    BoardService service(*outcome.config);
    QString error;
    if (!service.start(error)) {
        logLine(error);
        return 1;
    }
    return QCoreApplication::exec();
}

}  // namespace orv::board
