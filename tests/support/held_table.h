#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "mysql_connection.h"

// Another session's open transaction that has read a table of orvbase, as a long report, a
// backup or an idle console keeps one: it holds the table's metadata lock until it ends, and an
// ALTER of the table waits for it.
namespace orv::test {

class HeldTable {
  public:
    explicit HeldTable(std::string_view table);
    // Ends the transaction, if still open.
    ~HeldTable();
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;

    // The holding session's CONNECTION_ID().
    const std::string& sessionId() const { return sessionId_; }
    void release();

    // Ends the holding session from a connection of its own if the table is still held after
    // `limit`: a program that waited for the reader would wait for ever, and the test is to
    // fail instead of hanging. Whether it had to comes from gaveWay().
    void giveWayAfter(std::chrono::seconds limit);
    bool gaveWay();

  private:
    void stopWatching();

    MysqlConnection holder_;
    std::string sessionId_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    bool gaveWay_ = false;
    std::thread watcher_;
};

// Writes one event into orvbase as the station's server does, on a connection of its own. It
// gives up after `lockWaitSeconds` (the server's default is a day), so that a write stuck behind
// an ALTER fails the test instead of hanging it. True when the row was written.
bool writeStationEvent(unsigned lockWaitSeconds = 30);

// Whether an ALTER of `table` waits for the table's metadata lock, as seen from `observer`.
bool alterWaitsForTable(MysqlConnection& observer, std::string_view table);

}  // namespace orv::test
