/*
 * Builds the board's test database and inserts events timed by the server's own clock.
 * recreateBoardDatabase rebuilds the tables, creates only the index steps for event, and fills
 * worker from CP1251-encoded text. eventMinutesAgo returns an INSERT whose date and time the
 * server works out from NOW(). insertLampsOutNow runs a fixed set of such inserts on a connection
 * to that database.
 */
#include "board_fixture.h"

#include "cp1251_codec.h"
#include "schema.h"
#include "schema_indexes.h"
#include "test_server.h"

namespace orv::test {

MysqlConnection recreateBoardDatabase() {
    recreateOrvbaseWithTables();
    MysqlConnection db = connectAsRoot(schema::kDatabaseName);
    // Index steps for any other table are skipped.
    for (const schema::IndexStep& step : schema::indexSteps()) {
        if (step.table == "event") {
            mustExecute(db, schema::createIndexStatement(step));
        }
    }
    // The statement is converted from UTF-8 to CP1251 before it is sent, and .value() expects that
    // conversion to succeed. Lamp 0007 is registered twice, with WTBNUM 17 and then 18.
    mustExecute(db, cp1251::fromUtf8(
                        "INSERT INTO worker (TabNum, Famile, Name, Patron, Uch, Brig, WTEL, "
                        "WTBNUM, NUMFIND, NUMCALL) VALUES "
                        "('0001', 'Иванов', 'Иван', 'Иванович', 3, 1, '2-11', 11, '101', '201'),"
                        "('0002', 'Петров', 'Пётр', 'Петрович', 3, 2, '2-12', 12, '102', '202'),"
                        "('0005', 'Сидоров', 'Сидор', 'Сидорович', 5, 1, '', 15, '', ''),"
                        "('0007', 'Старый', 'А', 'Б', 7, 1, '', 17, '', ''),"
                        "('0007', 'Новый', 'В', 'Г', 7, 1, '', 18, '', '')")
                        .value());
    return db;
}

std::string eventMinutesAgo(int minutesAgo, std::string_view lamp, int code,
                            std::string_view wtbNum) {
    // Date and time are both cut from the one value t, so they always agree. For example,
    // minutesAgo 120 at 01:00 gives yesterday's date and 23:00. wtbNum is pasted in unquoted, so
    // its default "NULL" stores SQL NULL.
    return "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) SELECT DATE(t), TIME(t), '" +
           std::string(lamp) + "', " + std::to_string(code) + ", " + std::string(wtbNum) +
           " FROM (SELECT NOW() - INTERVAL " + std::to_string(minutesAgo) + " MINUTE AS t) AS n";
}

void insertLampsOutNow(MysqlConnection& db) {
    // The code for a lamp put back. Lamp 0004 gets it 200 minutes ago, after it was taken 300
    // minutes ago, so 0004 ends up not out.
    constexpr int kPutBack = 12289;
    for (const std::string& statement : {
             eventMinutesAgo(120, "0001", kLampTaken, "11"),
             eventMinutesAgo(509, "0002", kLampTaken),
             eventMinutesAgo(512, "0003", kLampTaken),
             eventMinutesAgo(300, "0004", kLampTaken),
             eventMinutesAgo(200, "0004", kPutBack),
             eventMinutesAgo(3 * 24 * 60, "0008", kLampTaken, "15"),
         }) {
        mustExecute(db, statement);
    }
}

}  // namespace orv::test
