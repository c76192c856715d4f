/*
 * Builds the ORDER BY text: (true, true) gives tabnum ascending, then date and time descending, so
 * the lamp number always sorts ascending.
 */
#include "date_order.h"

namespace orv::report {

std::string DateTimeOrderClause(bool lampNumberFirst, bool descending) {
    if (lampNumberFirst) {
        return std::string(" ORDER BY   tabnum ASC") +
               (descending ? "  , date DESC  , time DESC " : " , date ASC, time ASC");
    }
    return descending ? " ORDER BY date DESC  , time DESC " : " ORDER BY date ASC, time ASC";
}

}  // namespace orv::report
