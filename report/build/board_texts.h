#pragma once

#include <QString>

#include <cstddef>

#include "board_lamps.h"

// The lines above the board's printout, which the window and the export print alike.
namespace orv::report {

// "В шахте: 5, Задержались: 2".
QString BoardCountsLine(std::size_t out, std::size_t overdue);
// "Обновлено HH:MM:SS" by the station's clock.
QString BoardUpdatedLine(BoardMoment serverNow);

}  // namespace orv::report
