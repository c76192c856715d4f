#pragma once

#include "mysql_connection.h"

namespace orv::test {

// orvbase anew with its tables, the event indexes the board reads through, and a register of five
// employees: 0001 Иванов (personnel number 11, section 3, team 1, phone 2-11, search 101,
// alert 201), 0002 Петров (12, section 3, team 2, 2-12, 102, 202), 0005 Сидоров (15, section 5,
// team 1, the rest empty), and two registered with lamp 0007, Старый (17) before Новый (18),
// section 7. A root connection to it.
MysqlConnection recreateBoardDatabase();

}  // namespace orv::test
