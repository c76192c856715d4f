/*
 * Builds the roll-call table and its title lines from the board's lines. Lines are sorted by their
 * holder's section and name, then turned into numbered rows of packed cell texts. Fixed texts pass
 * through Cp1251Text, and moments are cut from BoardMoment texts by position.
 */
#include "roll_call.h"

#include <algorithm>
#include <tuple>

#include "report_texts.h"

namespace orv::report {
namespace {

const std::vector<ReportColumn>& rollCallColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"N", 40},
        {"Участок", 90},
        {"Фамилия Имя Отчество", 330},
        {"Таб.номер", 110},
        {"Инд.номер", 110},
        {"Снят", 150},
        {"Отметка", 110},
    });
    return columns;
}

std::string fullName(const Employee& holder) {
    std::string name = holder.surname;
    // Adds only the non-empty parts, each after a single space, so a missing name or patronymic
    // leaves no stray space.
    for (const std::string* part : {&holder.name, &holder.patronymic}) {
        if (!part->empty()) {
            name += (name.empty() ? "" : " ") + *part;
        }
    }
    return name;
}

// "dd.MM HH:mm" of a lamp's removal, from the station's "YYYY-MM-DD" and "HH:MM:SS".
std::string takenOut(const LampBook::Lamp& lamp) {
    // A date or time too short to cut is shown as stored rather than sliced past its end.
    if (lamp.date.size() < 10 || lamp.time.size() < 5) {
        return lamp.date + " " + lamp.time;
    }
    // Takes day, month and year by their positions in the date, and the first five characters of
    // the time (hours and minutes).
    return lamp.date.substr(8, 2) + "." + lamp.date.substr(5, 2) + "." + lamp.date.substr(0, 4) +
           " " + lamp.time.substr(0, 5);
}

}  // namespace

void FillRollCallTable(const std::vector<BoardLine>& lines, ReportTable& table) {
    table.columns = rollCallColumns();
    table.rows.clear();
    std::vector<const BoardLine*> listed;
    for (const BoardLine& line : lines) {
        listed.push_back(&line);
    }
    // A line with no holder uses an empty employee, so its empty section sorts after every
    // section; within a section, empty surnames go last, and surname, name and lamp number order
    // the rest.
    const auto key = [](const BoardLine* line) {
        static const Employee kNobody;
        const Employee& holder = line->holder ? *line->holder : kNobody;
        return std::make_tuple(holder.section.empty(), SectionOrder(holder.section),
                               std::string_view(holder.section), holder.surname.empty(),
                               std::string_view(holder.surname), std::string_view(holder.name),
                               std::string_view(line->lamp->tabNum));
    };
    // Stable, so lines equal on every key keep the board's order.
    std::stable_sort(listed.begin(), listed.end(),
                     [&key](const BoardLine* a, const BoardLine* b) { return key(a) < key(b); });
    const std::string unknown = Cp1251Text("нет в списке сотрудников");
    CellTexts::Packer packer;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const BoardLine& line = *listed[i];
        const std::string name = line.holder ? fullName(*line.holder) : unknown;
        const std::string section = line.holder ? line.holder->section : std::string();
        // Without a holder, the removal's own personnel number fills that column.
        const std::string personnel =
            line.holder ? line.holder->personnelNumber : line.lamp->wtbNum;
        const std::string taken = takenOut(*line.lamp);
        const std::vector<std::string_view> texts = {section,           name,  personnel,
                                                     line.lamp->tabNum, taken, std::string_view()};
        // The number counts rows in sorted order; the last packed text is the empty tick column.
        table.rows.push_back({std::to_string(i + 1), packer.pack(texts)});
    }
}

std::string RollCallMoment(BoardMoment moment) {
    const std::string date = BoardMomentDate(moment);
    return date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4) + " " +
           BoardMomentTime(moment);
}

std::vector<std::string> RollCallTitle(std::size_t people, BoardMoment listedAt,
                                       std::optional<BoardMoment> lostSince) {
    std::vector<std::string> lines = {
        Cp1251Text("Перекличка: в шахте ") + std::to_string(people),
        Cp1251Text("Список на ") + RollCallMoment(listedAt) +
            Cp1251Text(" (время сервера станции)"),
    };
    // Only while the server is lost does a third line say since when the list has stood.
    if (lostSince) {
        lines.push_back(Cp1251Text("Нет связи с сервером с ") + BoardMomentTime(*lostSince) +
                        Cp1251Text(": список на момент последнего обновления"));
    }
    return lines;
}

}  // namespace orv::report
