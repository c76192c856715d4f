/*
 * Turns one refresh's list of lamps out into board lines, table rows and counts per section.
 * BoardLines measures each lamp against the server's now and the settings. FillBoardTable and
 * CountBySection then read those lines, whose pointers into the list and the register must stay
 * valid while they do. The rest parses the shift box and formats durations and section lines.
 */
#include "board_rows.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>

#include "report_texts.h"

namespace orv::report {
namespace {

// Marks the removals older than the look-back window, which the board lists so that nobody out
// for days is forgotten.
constexpr std::string_view kBeforeLookBackMark = " *";

}  // namespace

long long SectionOrder(std::string_view section) {
    long long value = 0;
    const auto [end, error] =
        std::from_chars(section.data(), section.data() + section.size(), value);
    // Only a text that is wholly a number counts: "12" gives 12, while "12a" and "" give 0.
    return error == std::errc() && end == section.data() + section.size() ? value : 0;
}

std::optional<std::int64_t> ParseShiftSeconds(std::string_view text) {
    // A position past the end or a character that is not a digit gives -1, which every check below
    // rejects.
    const auto digit = [&text](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1;
    };
    if (text.size() != 5 || text[2] != ':' || digit(0) < 0 || digit(1) < 0 || digit(3) < 0 ||
        digit(4) < 0) {
        return std::nullopt;
    }
    const int hours = digit(0) * 10 + digit(1);
    const int minutes = digit(3) * 10 + digit(4);
    // "24:00" and "00:00" are rejected; "08:30" gives (8 * 60 + 30) * 60 = 30600.
    if (hours > 23 || minutes > 59 || hours + minutes == 0) {
        return std::nullopt;
    }
    return (hours * 60 + minutes) * std::int64_t{60};
}

std::vector<BoardLine> BoardLines(const LampsOutList& lamps, BoardMoment now,
                                  const BoardSettings& settings) {
    std::vector<BoardLine> lines;
    lines.reserve(lamps.size());
    for (const LampBook::Lamp& lamp : lamps) {
        BoardLine& line = lines.emplace_back();
        line.lamp = &lamp;
        line.holder = lamp.holder;
        line.outSeconds = std::max<std::int64_t>(0, now - lamp.moment);
        // Strictly longer: a lamp out exactly one shift is not overdue yet.
        line.overdue = line.outSeconds > settings.shiftSeconds;
        // With the default 86400 seconds, a lamp removed 86401 seconds before now is marked.
        line.beforeLookBack = lamp.moment < now - settings.lookBackSeconds;
    }
    return lines;
}

std::string OutDurationText(std::int64_t seconds) {
    // Made for every lamp out at every refresh: no formatted printing.
    const std::int64_t minutes = std::max<std::int64_t>(0, seconds) / 60;
    char text[32];
    // The last three bytes are kept back for ":mm".
    char* end = std::to_chars(text, text + sizeof text - 3, minutes / 60).ptr;
    *end++ = ':';
    *end++ = static_cast<char>('0' + minutes % 60 / 10);
    *end++ = static_cast<char>('0' + minutes % 10);
    return std::string(text, end);
}

const std::vector<ReportColumn>& boardColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Инд.номер", 70},
        {"Снят", 150},
        {"В шахте", 60},
        {"Таб.номер", 70},
        {"Фамилия", 100},
        {"Имя", 80},
        {"Отчество", 100},
        {"Участок", 60},
        {"Бригада", 60},
        {"Раб.телефон", 90},
        {"Ном.поиска", 80},
        {"Ном.опов.", 80},
    });
    return columns;
}

void FillBoardTable(const std::vector<BoardLine>& lines, ReportTable& table) {
    table.rows.clear();
    table.rows.reserve(lines.size());
    // Stands in for a missing holder, so those cells come out empty.
    static const Employee kNobody;
    // Every refresh fills the whole board: one buffer for the texts made per row, and the rows'
    // texts packed together rather than one allocation each.
    std::string removed;
    CellTexts::Packer packer;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BoardLine& line = lines[i];
        const Employee& holder = line.holder ? *line.holder : kNobody;
        removed.assign(line.lamp->date).append(" ").append(line.lamp->time);
        if (line.beforeLookBack) {
            removed += kBeforeLookBackMark;
        }
        const std::string out = OutDurationText(line.outSeconds);
        // The texts follow boardColumns from column 1 on, so they must change together.
        const std::string_view texts[] = {line.lamp->tabNum,
                                          removed,
                                          out,
                                          line.lamp->wtbNum,
                                          holder.surname,
                                          holder.name,
                                          holder.patronymic,
                                          holder.section,
                                          holder.team,
                                          holder.workPhone,
                                          holder.searchNumber,
                                          holder.alertNumber};
        table.rows.push_back({std::to_string(i + 1), packer.pack(texts)});
    }
}

std::vector<SectionCount> CountBySection(const std::vector<BoardLine>& lines) {
    // Unknown last, then by number, then by text for sections that are not numbers.
    std::map<std::tuple<bool, long long, std::string_view>, SectionCount> sections;
    for (const BoardLine& line : lines) {
        const std::string_view section = line.holder ? line.holder->section : std::string_view();
        SectionCount& count = sections[{section.empty(), SectionOrder(section), section}];
        // The first line counted into a section sets its text.
        if (count.out == 0) {
            count.section.assign(section);
        }
        ++count.out;
        count.overdue += line.overdue ? 1 : 0;
    }
    std::vector<SectionCount> counts;
    for (auto& [key, count] : sections) {
        counts.push_back(std::move(count));
    }
    return counts;
}

std::string SectionLine(const SectionCount& count) {
    // Fixed texts are converted to Windows-1251, and the section's own text is appended as it
    // stands.
    std::string line = count.section.empty() ? Cp1251Text("Участок не указан")
                                             : Cp1251Text("Участок ") + count.section;
    line += ": " + std::to_string(count.out);
    if (count.overdue > 0) {
        line += Cp1251Text(", задержались ") + std::to_string(count.overdue);
    }
    return line;
}

}  // namespace orv::report
