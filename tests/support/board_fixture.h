#pragma once

#include <string>
#include <string_view>

#include "mysql_connection.h"

namespace orv::test {

// orvbase anew with its tables, the event indexes the board reads through, and a register of five
// employees: 0001 Иванов (personnel number 11, section 3, team 1, phone 2-11, search 101,
// alert 201), 0002 Петров (12, section 3, team 2, 2-12, 102, 202), 0005 Сидоров (15, section 5,
// team 1, the rest empty), and two registered with lamp 0007, Старый (17) before Новый (18),
// section 7. A root connection to it.
MysqlConnection recreateBoardDatabase();

// The event code of a lamp taken out.
inline constexpr int kLampTaken = 12297;

// An INSERT of one event `minutesAgo` before the server's own now, as the station writes it.
std::string eventMinutesAgo(int minutesAgo, std::string_view lamp, int code,
                            std::string_view wtbNum = "NULL");

// Four lamps out now by the server's clock, with a shift of 8:30: 0001 for 2:00, by personnel
// number 11 (Иванов Иван Иванович); 0002 for 8:29, by the lamp (Петров Пётр Петрович); 0003 for
// 8:32, overdue, nobody registered with it; 0008 for three days, before a look-back of a day, by
// personnel number 15 (Сидоров Сидор Сидорович), overdue. 0004 was taken out and put back. The
// times hold for a minute after this.
void insertLampsOutNow(MysqlConnection& db);

}  // namespace orv::test
