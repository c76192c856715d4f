/*
 * Holds a table's metadata lock from a second root session and can kill that session after a
 * deadline. The constructor opens a transaction and reads the table. giveWayAfter starts a watcher
 * thread that waits on a condition variable. release sets releasing_, wakes and joins the watcher,
 * then commits (unless the session was killed) and closes.
 */
#include "held_table.h"

#include "schema.h"
#include "test_server.h"

namespace orv::test {

HeldTable::HeldTable(std::string_view table) : holder_(connectAsRoot(schema::kDatabaseName)) {
    mustExecute(holder_, "START TRANSACTION");
    // The read inside the open transaction takes the metadata lock, and the lock is held until
    // COMMIT.
    mustExecute(holder_, "SELECT COUNT(*) FROM " + std::string(table));
    sessionId_ = rowsOf(holder_, "SELECT CONNECTION_ID()").at(0).at(0);
}

HeldTable::~HeldTable() {
    release();
}

void HeldTable::stopWatching() {
    {
        const std::lock_guard lock(mutex_);
        releasing_ = true;
    }
    released_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

void HeldTable::release() {
    stopWatching();
    if (holder_.isOpen()) {
        // After a KILL the session is gone, so COMMIT is skipped.
        if (!gaveWay_) {
            mustExecute(holder_, "COMMIT");
        }
        holder_.close();
    }
}

void HeldTable::giveWayAfter(std::chrono::seconds limit) {
    watcher_ = std::thread([this, limit] {
        std::unique_lock lock(mutex_);
        // wait_for returns false only when the limit passed without releasing_ being set. The
        // mutex stays held through KILL, so a concurrent release waits until gaveWay_ is recorded.
        if (!released_.wait_for(lock, limit, [this] { return releasing_; })) {
            MysqlConnection killer = connectAsRoot();
            gaveWay_ = killer.execute("KILL " + sessionId_);
        }
    });
}

bool HeldTable::gaveWay() {
    const std::lock_guard lock(mutex_);
    return gaveWay_;
}

bool writeStationEvent(unsigned lockWaitSeconds) {
    MysqlConnection station = connectAsRoot(schema::kDatabaseName);
    // The && skips the insert if the timeout cannot be set.
    return station.execute("SET SESSION lock_wait_timeout = " + std::to_string(lockWaitSeconds)) &&
           station.execute(
               "INSERT INTO event (Date, Time, TabNum, KSOB) "
               "VALUES (CURDATE(), CURTIME(), '000777', 12297)");
}

bool alterWaitsForTable(MysqlConnection& observer, std::string_view table) {
    // Matches statements that begin "ALTER TABLE <table> " and whose state mentions a metadata
    // lock.
    return !rowsOf(observer,
                   "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE 'ALTER TABLE " +
                       std::string(table) + " %' AND STATE LIKE '%metadata lock%'")
                .empty();
}

}  // namespace orv::test
