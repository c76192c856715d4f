#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"
#include "report_table.h"
#include "row_loader.h"

// The battery condition report: one summary row per battery from battall, all of them or the
// faulty ones by capacity, charge cycles or age (criteria joined by OR), narrowed by station and
// battery type.
namespace orv::report {

inline constexpr const char* kBatteryReportName = "sBAT";
inline constexpr unsigned kBatteryFieldCount = 9;
// The title lines are formatted in buffers of 128 bytes, so the station text is cut to this.
inline constexpr std::size_t kStationTextLimit = 110;

// What the battery condition window holds when "Построить" is pressed (texts in Windows-1251),
// with the window's defaults.
struct BatteryFilter {
    bool checkSt = false;           // CheckST
    std::string stationText = "1";  // Edit1
    int typeCode = 0;               // RadioTIP: 0 all, 1 Ni-Cd, 2 Ni-Mh, 3 Li-Ion, 4 refillable
    bool checkCbat = false;         // CheckCBAT: capacity below capacityText percent
    std::string capacityText = "80";
    bool checkCk = false;  // CheckCK: more charge cycles than cyclesText
    std::string cyclesText = "300";
    bool checkTm = false;  // CheckTM: installed longer ago than ageText years
    std::string ageText = "2.0";
};

// The numbers as the window's texts give them: leading whole numbers for station, capacity and
// cycles, a leading decimal number with a point (single precision) for the age. A text that does
// not begin with a number counts as 0.
struct BatteryLimits {
    int station = 0;
    int capacity = 0;
    int cycles = 0;
    float ageYears = 0;
};
BatteryLimits ReadBatteryLimits(const BatteryFilter& filter);

// A leading decimal number with an optional fraction and exponent, as "%f" reads it but without
// "inf", "nan" or hexadecimal forms; nothing when the text does not begin with one.
std::optional<float> leadingDecimalNumber(std::string_view text);

// The date before which a battery counts as too old: `now` minus the age at 365.25 days a year,
// counted on the wall clock, so a fractional day can move the date. Kept within years 1 to 9999.
QDate AgeCutOffDate(const QDateTime& now, float ageYears);

// "Ni-Cd", "Ni-Mh", "Li-Ion", "Доливн." for the type texts "1" to "4"; empty for anything else.
const std::string& BatTypeText(orv::Cell tip);

struct BatteryReport {
    std::vector<std::string> titleLines;  // after the creation line, Windows-1251
    std::string statement;
    std::optional<QDate> cutOffDate;  // set only when the age criterion takes part
};

// The report's title lines and SELECT; `now` is the moment of the build.
BatteryReport BuildBatteryReport(const BatteryFilter& filter, const QDateTime& now);

const std::vector<ReportColumn>& batteryReportColumns();

// Individual number, type text, installation date, nominal and measured capacity, percentage,
// cycles (out of field order) and station.
void FillBatteryRow(const orv::StoredResult& result, RowDraft& row);

LoadResult LoadBatRows(orv::MysqlConnection* connection, std::string_view statement,
                       ReportTable& table);

}  // namespace orv::report
