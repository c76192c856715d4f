#pragma once

#include <string>

// The ORDER BY of the reports whose window offers "Дата увел."/"Дата уменш." and "Инд.номер":
// by date and time in the chosen direction, optionally by lamp number first.
namespace orv::report {

std::string DateTimeOrderClause(bool lampNumberFirst, bool descending);

}  // namespace orv::report
