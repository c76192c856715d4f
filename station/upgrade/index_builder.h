#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "credentials.h"

// Builds the indexes a database lacks on a thread and a connection of its own: on a station's
// years of history each takes tens of seconds, during which the window must keep answering.
namespace orv {
class MysqlConnection;
}

namespace orv::patch {

class IndexBuilder : public QObject {
    Q_OBJECT
  public:
    // How long a stop waits for the build to end before leaving it to end by itself.
    static constexpr std::chrono::seconds kStopWait{3};

    explicit IndexBuilder(QObject* parent = nullptr);
    ~IndexBuilder() override;

    // Connects to orvbase with `credentials` and creates the missing indexes one after the other.
    // The signals arrive on the thread this object lives on.
    void start(const Credentials& credentials);
    bool isRunning() const;
    // Interrupts the index being built, which the server then drops, and returns once the
    // thread has ended, or after kStopWait at the latest: a server that takes no second
    // connection, or a statement slow to end, must not hold up the window's closing. A build
    // left running sends no more signals.
    void stop();

  signals:
    void indexStarted(const QString& name);
    void indexFailed(int number, const std::string& text, const std::string& tag);
    void finished();

  private:
    // What the build's thread shares with the builder, and keeps while it runs on after a stop
    // gave up waiting for it.
    struct Shared;

    static void run(const std::shared_ptr<Shared>& shared);
    // Asks the server, on a connection of its own, to end the build's current statement.
    static void killCurrentStatement(Shared& shared, MysqlConnection& killer);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace orv::patch
