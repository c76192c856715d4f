#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

#include "board_config.h"
#include "board_feed.h"
#include "board_rows.h"

class QHttpServerResponder;
class QTcpSocket;

// The board served over HTTP: one feed reads the database for every viewer, and each refresh is
// turned into its JSON once and pushed down every open event stream.
namespace orv::board {

class BoardService : public QAbstractHttpServer {
    Q_OBJECT
  public:
    // A request larger than this is no request of the page's: it is refused and its connection
    // closed.
    static constexpr qint64 kMaxRequestBytes = 8 * 1024;
    // A viewer that has this much of the board not yet taken is no longer reading: dropped.
    static constexpr qint64 kMaxUnsentBytes = 1024 * 1024;
    // Refused requests are logged once per this many seconds, with their count.
    static constexpr int kRefusalLogSeconds = 10;

    explicit BoardService(BoardServiceConfig config, QObject* parent = nullptr);
    ~BoardService() override;

    // Takes the address and starts reading the board; false with the reason when the address
    // cannot be taken.
    bool start(QString& error);
    // The port listened on, the one the system chose when the configuration asked for 0.
    quint16 port() const { return port_; }
    const report::BoardFeed& feed() const { return feed_; }
    // For the listening servers: each connection is watched for requests that grow too large
    // and for a request that never comes.
    void watchConnection(QTcpSocket* socket);

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    enum class Refusal { NoKey, TooLarge };

    bool authorised(const QHttpServerRequest& request) const;
    bool keyMatches(const QByteArray& given) const;
    void openStream(QHttpServerResponder& responder, QTcpSocket* socket);
    void pushToStreams();
    void showRefresh();
    void logDatabaseState(const report::BoardSnapshot& snapshot);
    void refuse(Refusal refusal, const QHostAddress& from);
    void closeWhenIdle(QTcpSocket* socket);
    void logRefusals();

    BoardServiceConfig config_;
    report::BoardSettings settings_;
    report::BoardFeed feed_;
    QTimer refreshTimer_;
    quint16 port_ = 0;

    QByteArray boardJson_;                       // of the last refresh, the same for every viewer
    QByteArray boardEvent_;                      // the same as a message of the event stream
    std::vector<QPointer<QTcpSocket>> streams_;  // the open event streams

    std::optional<bool> databaseAnswered_;  // at the last refresh; none before the first
    std::string lastError_;

    QTimer refusalTimer_;
    int refusedNoKey_ = 0;
    int refusedTooLarge_ = 0;
    QStringList refusedFrom_;
};

// The program: its command line, the configuration and the service until it is stopped.
int RunBoardService(int argc, char** argv);

}  // namespace orv::board
