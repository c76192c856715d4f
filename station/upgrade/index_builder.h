#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <future>
#include <string>
#include <string_view>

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
    explicit IndexBuilder(QObject* parent = nullptr);
    ~IndexBuilder() override;

    // Connects to orvbase with `credentials` and creates the missing indexes one after the other.
    // The signals arrive on the thread this object lives on.
    void start(const Credentials& credentials);
    bool isRunning() const {
        return task_.valid() &&
               task_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }
    // Interrupts the index being built, which the server then drops, and returns once the
    // thread has ended.
    void stop();

  signals:
    void indexStarted(const QString& name);
    void indexFailed(int number, const std::string& text, const std::string& tag);
    void finished();

  private:
    void run(const Credentials& credentials);
    // Asks the server, on a connection of its own, to end the builder's current statement.
    void killCurrentStatement(MysqlConnection& killer);

    std::future<void> task_;
    Credentials credentials_;
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned long> serverThreadId_{0};
};

}  // namespace orv::patch
