#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "board_rows.h"
#include "report_table.h"

// The roll-call: the people underground now, as a rescue team's leader takes them down the shaft
// to read out and tick off. By section, then by surname; a lamp whose holder the register does
// not know is listed too, under its own number.
namespace orv::report {

// Column 0 "N", then section, full name, personnel number, lamp, the time taken out, and an empty
// column to tick; widths for large type.
void FillRollCallTable(const std::vector<BoardLine>& lines, ReportTable& table);

// The lines above the list: how many people, the moment of the list by the station's clock and,
// while the server is silent, that the list is the last one read. Windows-1251.
std::vector<std::string> RollCallTitle(std::size_t people, BoardMoment listedAt,
                                       std::optional<BoardMoment> lostSince);

// The list's time as people read it: "dd.MM.yyyy HH:mm:ss".
std::string RollCallMoment(BoardMoment moment);

}  // namespace orv::report
