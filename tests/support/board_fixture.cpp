#include "board_fixture.h"

#include "cp1251_codec.h"
#include "schema.h"
#include "schema_indexes.h"
#include "test_server.h"

namespace orv::test {

MysqlConnection recreateBoardDatabase() {
    recreateOrvbaseWithTables();
    MysqlConnection db = connectAsRoot(schema::kDatabaseName);
    for (const schema::IndexStep& step : schema::indexSteps()) {
        if (step.table == "event") {
            mustExecute(db, schema::createIndexStatement(step));
        }
    }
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

}  // namespace orv::test
