#pragma once

#include <string>
#include <string_view>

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

  private:
    MysqlConnection holder_;
    std::string sessionId_;
};

// Writes one event into orvbase as the station's server does, on a connection of its own. It
// gives up after `lockWaitSeconds` (the server's default is a day), so that a write stuck behind
// an ALTER fails the test instead of hanging it. True when the row was written.
bool writeStationEvent(unsigned lockWaitSeconds = 30);

}  // namespace orv::test
