#include "sheet_layouts.h"

#include <span>

namespace orv::report {

SheetLayoutArray ColumnKind{};
SheetLayoutArray SheetColumnWidth{};

namespace {

struct SheetColumn {
    SheetCellKind kind;
    std::int32_t width;
};

constexpr auto kText = SheetCellKind::Text;
constexpr auto kFramed = SheetCellKind::FramedText;
constexpr auto kNumber = SheetCellKind::WholeNumber;
constexpr auto kDate = SheetCellKind::Date;
constexpr auto kTime = SheetCellKind::TimeOfDay;

// Each layout has one entry per column that its report shows after "N", in list order.

// Battery condition: lamp, type, installed, nominal and measured capacity, %, cycles, station.
constexpr SheetColumn kBatteryCondition[] = {
    {kFramed, 0}, {kText, 60},  {kDate, 70},  {kNumber, 60},
    {kNumber, 0}, {kNumber, 0}, {kNumber, 0}, {kText, 0},
};

// Events: date, time, lamp, code, event, station, section, team, personnel number, two
// parameters. The hexadecimal code is framed so that "3009" stays a text.
constexpr SheetColumn kEvents[] = {
    {kDate, 60},  {kTime, 60},  {kFramed, 70}, {kFramed, 60}, {kText, 200}, {kNumber, 0},
    {kNumber, 0}, {kNumber, 0}, {kNumber, 0},  {kNumber, 0},  {kNumber, 0},
};

// Battery capacity: date, time, lamp, discharge current and duration, measured, nominal and
// relative capacity, station, section, team.
constexpr SheetColumn kBatteryCapacity[] = {
    {kDate, 60},   {kTime, 60},   {kFramed, 70}, {kNumber, 70}, {kNumber, 70}, {kNumber, 80},
    {kNumber, 80}, {kNumber, 80}, {kNumber, 0},  {kNumber, 0},  {kNumber, 0},
};

// Employees: date, time, lamp, surname, name, patronymic, station, section, team, telephone,
// personnel number, search number, alert number, comment.
constexpr SheetColumn kEmployees[] = {
    {kDate, 60},   {kTime, 60},   {kFramed, 70}, {kText, 90},   {kText, 80},
    {kText, 90},   {kNumber, 50}, {kNumber, 50}, {kNumber, 50}, {kFramed, 90},
    {kNumber, 60}, {kFramed, 65}, {kFramed, 65}, {kText, 200},
};

// Removed lamps: date, time, lamp, personnel number, an uncaptioned column, surname, name,
// patronymic, telephone, search number, alert number, comment.
constexpr SheetColumn kRemovedLamps[] = {
    {kDate, 60}, {kTime, 60}, {kFramed, 70}, {kNumber, 90}, {kText, 30},   {kText, 90},
    {kText, 80}, {kText, 90}, {kFramed, 90}, {kFramed, 65}, {kFramed, 65}, {kText, 200},
};

// Lamps out now: lamp, taken out, time out, personnel number, surname, name, patronymic,
// section, team, telephone, search number, alert number. The time out runs past 24 hours, so
// it stays a text.
constexpr SheetColumn kLampsOut[] = {
    {kFramed, 70}, {kText, 120},  {kText, 60},   {kNumber, 70}, {kText, 90},   {kText, 80},
    {kText, 90},   {kNumber, 60}, {kNumber, 60}, {kFramed, 90}, {kFramed, 65}, {kFramed, 65},
};

// Battery life: lamp, type, installed, tests, latest %, loss a month, cycles, replace by ("сейчас"
// stays a text), reason, station. The decimals stay texts: the writer's numbers are whole.
constexpr SheetColumn kBatteryLife[] = {
    {kFramed, 70}, {kText, 60},   {kDate, 70}, {kNumber, 50}, {kText, 50},
    {kText, 80},   {kNumber, 60}, {kDate, 70}, {kText, 70},   {kNumber, 0},
};

struct SheetLayout {
    std::string_view reportName;
    std::span<const SheetColumn> columns;  // exported columns 0, 1, ... in order
};

constexpr SheetLayout kLayouts[] = {
    {"sBAT", kBatteryCondition}, {"sEVENT", kEvents},      {"sCACC", kBatteryCapacity},
    {"sWORK", kEmployees},       {"sLOSS", kRemovedLamps}, {"sNOW", kLampsOut},
    {"sRES", kBatteryLife},
};

void fillLayout(std::string_view reportName, SheetLayoutArray& kinds, SheetLayoutArray& widths) {
    for (const SheetLayout& layout : kLayouts) {
        if (layout.reportName != reportName) {
            continue;
        }
        std::size_t column = 0;
        for (const SheetColumn& entry : layout.columns) {
            kinds[column] = static_cast<std::int32_t>(entry.kind);
            widths[column] = entry.width;
            ++column;
        }
    }
}

}  // namespace

void FillSheetLayout(std::string_view reportName) {
    fillLayout(reportName, ColumnKind, SheetColumnWidth);
}

SheetLayoutArray SheetCellKinds(std::string_view reportName) {
    SheetLayoutArray kinds{};
    SheetLayoutArray widths{};
    fillLayout(reportName, kinds, widths);
    return kinds;
}

void ClearSheetLayout() {
    ColumnKind.fill(0);
    SheetColumnWidth.fill(0);
}

}  // namespace orv::report
