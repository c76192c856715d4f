#include "held_table.h"

#include "schema.h"
#include "test_server.h"

namespace orv::test {

HeldTable::HeldTable(std::string_view table) : holder_(connectAsRoot(schema::kDatabaseName)) {
    mustExecute(holder_, "START TRANSACTION");
    mustExecute(holder_, "SELECT COUNT(*) FROM " + std::string(table));
    sessionId_ = rowsOf(holder_, "SELECT CONNECTION_ID()").at(0).at(0);
}

HeldTable::~HeldTable() {
    release();
}

void HeldTable::release() {
    if (holder_.isOpen()) {
        mustExecute(holder_, "COMMIT");
        holder_.close();
    }
}

bool writeStationEvent(unsigned lockWaitSeconds) {
    MysqlConnection station = connectAsRoot(schema::kDatabaseName);
    return station.execute("SET SESSION lock_wait_timeout = " + std::to_string(lockWaitSeconds)) &&
           station.execute(
               "INSERT INTO event (Date, Time, TabNum, KSOB) "
               "VALUES (CURDATE(), CURTIME(), '000777', 12297)");
}

}  // namespace orv::test
