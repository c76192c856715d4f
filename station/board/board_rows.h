#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_lamps.h"
#include "lamp_holders.h"
#include "report_table.h"

// The board as rows: one per lamp out, longest out first, with its holder, how long it has been
// out, whether that is longer than the shift, and whether it was removed before the look-back.
namespace orv::report {

inline constexpr const char* kBoardReportName = "sNOW";
inline constexpr int kBoardLampColumn = 1;
inline constexpr int kBoardDurationColumn = 3;

struct BoardSettings {
    std::int64_t shiftSeconds = 8 * 3600 + 30 * 60;
    std::int64_t lookBackSeconds = 24 * 3600;
};

// A shift as its box holds it, "HH:MM", in seconds: nothing for an empty or incomplete box, a
// time that does not exist, and "00:00", which would make every lamp overdue.
std::optional<std::int64_t> ParseShiftSeconds(std::string_view text);

// Where a section sorts among the numbered ones; 0 for a section that is not a number.
long long SectionOrder(std::string_view section);

struct BoardLine {
    const LampBook::Lamp* lamp = nullptr;
    const Employee* holder = nullptr;  // nothing when no one in the register matches
    std::int64_t outSeconds = 0;       // never negative: a removal stamped ahead of now counts 0
    bool overdue = false;              // out longer than the shift
    bool beforeLookBack = false;       // removed before the look-back window began
};

// The lines keep pointers into `lamps`, in its order, and to the lamps' holders.
std::vector<BoardLine> BoardLines(const LampsOutList& lamps, BoardMoment now,
                                  const BoardSettings& settings);

// "h:mm", hours counting on past a day.
std::string OutDurationText(std::int64_t seconds);

// Columns 1 onwards, after "N".
const std::vector<ReportColumn>& boardColumns();
// One row per line, "N" counting from 1 in the lines' order.
void FillBoardTable(const std::vector<BoardLine>& lines, ReportTable& table);

struct SectionCount {
    std::string section;  // the holder's, empty when unknown
    std::size_t out = 0;
    std::size_t overdue = 0;

    friend bool operator==(const SectionCount&, const SectionCount&) = default;
};
// Per section, in the order of their numbers, the unknown section last.
std::vector<SectionCount> CountBySection(const std::vector<BoardLine>& lines);
// "Участок N: K", with ", задержались M" when some are overdue; Windows-1251.
std::string SectionLine(const SectionCount& count);

}  // namespace orv::report
