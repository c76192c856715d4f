/*
 * Builds the SQL for a simulated station writing events on kLiveDay, and the statement that
 * removes all of them.
 */
#include "station_event.h"

namespace orv::bench {

std::string StationEventInsert(std::uint64_t n) {
    // For n = 90061 the time is SEC_TO_TIME(3661), 01:01:01, and the lamp is '900061'. Lamps
    // repeat every 1000 events.
    return std::string(
               "INSERT INTO event (Date, Time, TabNum, KSOB, ST, Uch, Brig, WTBNUM) "
               "VALUES ('") +
           kLiveDay + "', SEC_TO_TIME(" + std::to_string(n % 86400) + "), '" +
           std::to_string(900000 + n % 1000) + "', 12297, 1, 1, 1, 1)";
}

std::string StationEventsDelete() {
    return std::string("DELETE FROM event WHERE Date = '") + kLiveDay + "'";
}

}  // namespace orv::bench
