#pragma once

#include <QByteArray>

#include <vector>

#include "board_feed.h"
#include "board_rows.h"

// What the service answers, made from one snapshot of the board: the JSON every viewer gets and
// the printable roll-call. Texts leave the station's Windows-1251 here, as UTF-8.
namespace orv::board {

// The lines of a snapshot as the window shows them, counted at the station's time now.
std::vector<report::BoardLine> SnapshotLines(const report::BoardSnapshot& snapshot,
                                             const report::BoardSettings& settings);

// {"updated", "connected", "lost_since", "out", "late", "lamps": [...], "sections": [...]}
QByteArray BoardJson(const report::BoardSnapshot& snapshot,
                     const std::vector<report::BoardLine>& lines);

// The roll-call as a page to print: by section, in large type, a column to tick.
QByteArray RollCallPage(const report::BoardSnapshot& snapshot,
                        const std::vector<report::BoardLine>& lines);

}  // namespace orv::board
