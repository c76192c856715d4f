/*
 * Keeps the server's general log in mysql.general_log for the object's lifetime and reads logged
 * queries back. The constructor sets table output and empties the table before enabling the log,
 * so entries from before it never appear.
 */
#include "general_log.h"

#include <gtest/gtest.h>

#include "test_server.h"

namespace orv::test {

GeneralLog::GeneralLog(MysqlConnection& db) : db_(db) {
    mustExecute(db_, "SET GLOBAL log_output = 'TABLE'");
    clear();
    mustExecute(db_, "SET GLOBAL general_log = 1");
}

GeneralLog::~GeneralLog() {
    mustExecute(db_, "SET GLOBAL general_log = 0");
}

void GeneralLog::clear() {
    mustExecute(db_, "TRUNCATE TABLE mysql.general_log");
}

// condition is appended as raw SQL after the Query filter, for example "argument LIKE 'ALTER%'".
// Only the argument column of each row is kept.
std::vector<std::string> GeneralLog::statements(const std::string& condition) {
    std::vector<std::string> found;
    for (const auto& row : rowsOf(db_,
                                  "SELECT argument FROM mysql.general_log WHERE "
                                  "command_type = 'Query' AND " +
                                      condition)) {
        found.push_back(row.front());
    }
    return found;
}

}  // namespace orv::test
