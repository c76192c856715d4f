/*
 * Recreates orvbase with the earlier table texts and a few seed rows. earlierText returns the old
 * text for worker and event and the current text for every other table. recreateEarlierOrvbase
 * puts kCreateTablePrefix in front of each text, leaves out statcell, then inserts two worker rows
 * and one event row.
 */
#include "earlier_schema.h"

#include <string_view>

#include "schema.h"
#include "test_server.h"

namespace orv::test {
namespace {

// The earlier version's texts after "CREATE TABLE ", byte for byte.
constexpr std::string_view kEarlierWorker =
    "worker (DATA_ID INT(10)   NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, TabNum "
    "CHAR(6), Famile CHAR(20), Name CHAR(20), Patron CHAR(20),ST INT,  Uch INT, Brig INT, WTEL "
    "CHAR(12)  , WTBNUM INT );";
constexpr std::string_view kEarlierEvent =
    "event (DATA_ID INT(10) UNSIGNED  NOT NULL PRIMARY KEY AUTO_INCREMENT, Date DATE, Time TIME, "
    "TabNum CHAR(6), FabNum BIGINT UNSIGNED, KSOB  INT UNSIGNED , NSP1 INT UNSIGNED, NSP2 INT "
    "UNSIGNED,  FL INT UNSIGNED,ST INT,  Uch  INT , Brig  INT , WTBNUM INT );";

// Only worker and event have old texts. Any other table is created from step.text as it is now.
std::string_view earlierText(const schema::TableStep& step) {
    if (step.table == "worker") {
        return kEarlierWorker;
    }
    if (step.table == "event") {
        return kEarlierEvent;
    }
    return step.text;
}

}  // namespace

void recreateEarlierOrvbase() {
    recreateEmptyOrvbase();
    MysqlConnection database = connectAsRoot(schema::kDatabaseName);
    for (const schema::TableStep& step : schema::tableSteps()) {
        // statcell is skipped because the earlier form has no such table.
        if (step.table != "statcell") {
            mustExecute(database, std::string(schema::kCreateTablePrefix) +
                                      std::string(earlierText(step)));
        }
    }
    // The second worker row leaves every column except Date, Time and TabNum NULL.
    mustExecute(database,
                "INSERT INTO worker (Date, Time, TabNum, Famile, ST, Uch, Brig, WTEL, WTBNUM) "
                "VALUES ('2013-10-07', '09:15:00', '000101', 'Ivanov', 1, 2, 3, '21-40', 501), "
                "('2013-10-07', '09:16:00', '000102', NULL, NULL, NULL, NULL, NULL, NULL)");
    // The event row uses 12297, the code that board_fixture.h names kLampTaken.
    mustExecute(database,
                "INSERT INTO event (Date, Time, TabNum, FabNum, KSOB, NSP1, NSP2, FL, ST, Uch, "
                "Brig, WTBNUM) VALUES ('2013-10-08', '06:30:00', '000101', 77, 12297, 4, 5, 1, 1, "
                "2, 3, 501)");
}

}  // namespace orv::test
