/*
 * Builds the battery condition report. ReadBatteryLimits reads the window's texts leniently into
 * limits. BuildBatteryReport turns filter and limits into title lines and a SELECT on battall:
 * station and type are ANDed, and the capacity, cycle and age criteria form one OR group in
 * parentheses. The age criterion compares DATESMB with a date from AgeCutOffDate. LoadBatRows
 * fills each row through FillBatteryRow, which shows the type code by name through BatTypeText;
 * the forecast report uses BatTypeText as well.
 */
#include "battery_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "report_texts.h"
#include "whole_number.h"

namespace orv::report {
namespace {

// Join states of the statement's WHERE clause.
enum class Join { Nothing, Where, OrGroup };

// An average year with leap days: 2 years become 730.5 days, or 63,115,200,000 ms.
constexpr double kDaysPerYear = 365.25;
constexpr double kMsPerDay = 86400000.0;

// The shown names of the type codes 1 to 4, in UTF-8.
constexpr std::array<const char*, 4> kTypeNames = {"Ni-Cd", "Ni-Mh", "Li-Ion", "Доливн."};

// Clamps the 64-bit leading number into int range, so a very long digit string gives INT_MAX
// rather than wrapping.
int leadingInt(std::string_view text) {
    return static_cast<int>(std::clamp<std::int64_t>(leadingWholeNumber(text),
                                                     std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    return pos;
}

// std::to_chars ignores the locale, so 2.5f is always "2.50" with a point.
std::string twoDecimals(float value) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::fixed, 2);
    return std::string(buffer, written.ptr);
}

// Opens the next criterion of the OR group: a new group, a group after the station or type, or
// one more alternative.
std::string openCriterion(Join& join) {
    // Nothing opens the group with " WHERE (", Where after a station or type with " AND (", and an
    // open group adds " OR ". The final OrGroup state makes BuildBatteryReport add the closing
    // parenthesis.
    const char* opening = join == Join::Nothing ? " WHERE ("
                          : join == Join::Where ? " AND ("
                                                : " OR ";
    join = Join::OrGroup;
    return opening;
}

// The month and day are not zero-padded: month 3 and day 7 give "-3-7".
std::string cutOffLiteral(const QDate& date) {
    return "\"" + std::to_string(date.year()) + "-" + std::to_string(date.month()) + "-" +
           std::to_string(date.day()) + "\"";
}

std::vector<std::string> titleLines(const BatteryFilter& filter, const BatteryLimits& limits) {
    std::vector<std::string> lines;
    // Any checked criterion turns the title to the faulty batteries variant.
    const bool faultsOnly = filter.checkCbat || filter.checkCk || filter.checkTm;
    lines.push_back(QuotedTitleLine(faultsOnly ? "Неисправные батареи" : "Состояние батарей"));
    if (filter.checkSt) {
        lines.push_back(Cp1251Text("Зарядная станция ") +
                        filter.stationText.substr(0, kStationTextLimit));
    }
    // A type code outside 1 to 4 adds no title line, though the statement still filters on it.
    if (filter.typeCode >= 1 && filter.typeCode <= static_cast<int>(kTypeNames.size())) {
        lines.push_back(Cp1251Text("Тип батареи - ") +
                        Cp1251Text(kTypeNames[static_cast<std::size_t>(filter.typeCode - 1)]));
    }
    if (filter.checkCbat) {
        lines.push_back(Cp1251Text("Ёмкость меньше ") + std::to_string(limits.capacity) + "%");
    }
    if (filter.checkCk) {
        lines.push_back(Cp1251Text("Кол.циклов больше ") + std::to_string(limits.cycles));
    }
    if (filter.checkTm) {
        lines.push_back(Cp1251Text("Срок службы больше ") + twoDecimals(limits.ageYears) +
                        Cp1251Text(" лет"));
    }
    return lines;
}

}  // namespace

std::optional<float> leadingDecimalNumber(std::string_view text) {
    std::size_t pos = 0;
    // Skips space and the characters '\t' to '\r', as isspace does in the C locale.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    // The sign is read here and applied at the end, because std::from_chars does not accept a
    // leading '+'.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t start = pos;
    std::size_t end = skipDigits(text, pos);
    bool hasDigits = end > start;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, but "." alone and
    // "abc" give nullopt.
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = skipDigits(text, end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits) {
        return std::nullopt;
    }
    // An exponent counts only when digits follow it: "1.5e" reads as 1.5 and "2e3" as 2000.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (const std::size_t exponentEnd = skipDigits(text, exponent); exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    // from_chars reads the same digits whatever the process's locale says a decimal point is.
    double value = 0;
    const auto [ptr, error] =
        std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold reads as 0, too large as the largest value a float holds.
        const std::string_view digits = text.substr(start, end - start);
        const std::size_t e = digits.find_first_of("eE");
        value = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-'
                    ? 0.0
                    : std::numeric_limits<double>::max();
    }
    // Bounded before narrowing so the cast cannot overflow a float: "1e300" gives the largest
    // float.
    const double bounded = std::min(value, static_cast<double>(std::numeric_limits<float>::max()));
    const auto magnitude = static_cast<float>(bounded);
    return negative ? -magnitude : magnitude;
}

// Unreadable station, capacity or cycle text reads as 0 through leadingInt, and unreadable age
// text also becomes 0.
BatteryLimits ReadBatteryLimits(const BatteryFilter& filter) {
    BatteryLimits limits;
    limits.station = leadingInt(filter.stationText);
    limits.capacity = leadingInt(filter.capacityText);
    limits.cycles = leadingInt(filter.cyclesText);
    limits.ageYears = leadingDecimalNumber(filter.ageText).value_or(0.0f);
    return limits;
}

QDate AgeCutOffDate(const QDateTime& now, float ageYears) {
    // Counted on the local wall clock, as if every day had 24 hours, whatever the time zone's
    // daylight saving does in between.
    const QDateTime wallClock(now.date(), now.time(), Qt::UTC);
    // Computed once; they keep the result inside the years 1 to 9999 before converting back to a
    // date.
    static const double earliest =
        static_cast<double>(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    static const double latest = static_cast<double>(
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch());
    // A negative age moves the cut-off forward in time; fractional years work, so 0.5 subtracts
    // 182.625 days.
    const double reached = static_cast<double>(wallClock.toMSecsSinceEpoch()) -
                           static_cast<double>(ageYears) * kDaysPerYear * kMsPerDay;
    const double bounded = std::clamp(reached, earliest, latest);
    return QDateTime::fromMSecsSinceEpoch(std::llround(bounded), Qt::UTC).date();
}

const std::string& BatTypeText(orv::Cell tip) {
    // Converted once: the loader asks for every row.
    static const std::array<std::string, kTypeNames.size()> shown = [] {
        std::array<std::string, kTypeNames.size()> converted;
        for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
            converted[i] = Cp1251Text(kTypeNames[i]);
        }
        return converted;
    }();
    static const std::string none;
    // Only a single character can name a type: NULL, "" and "12" all give the empty name.
    if (!tip || tip->size() != 1) {
        return none;
    }
    // A character below '0' wraps to a huge size_t and fails the range check; "3" gives the third
    // name.
    const auto code = static_cast<std::size_t>((*tip)[0] - '0');
    return code >= 1 && code <= shown.size() ? shown[code - 1] : none;
}

// Example: station 3, type 2, capacity 80 and cycles 500 checked give "... battall  WHERE ST=3
// AND  TIP = 2  AND ( PROC < 80  OR  KZR > 500  ) ;". cutOffDate is set only when the age
// criterion is checked.
BatteryReport BuildBatteryReport(const BatteryFilter& filter, const QDateTime& now) {
    const BatteryLimits limits = ReadBatteryLimits(filter);
    BatteryReport report;
    report.titleLines = titleLines(filter, limits);

    std::string& sql = report.statement;
    sql = "SELECT DATA_ID, TABNUM, TIP,  DATESMB, CET,  KZR, Cacc, PROC,  ST   FROM battall ";
    Join join = Join::Nothing;
    if (filter.checkSt) {
        sql += " WHERE ST=" + std::to_string(limits.station) + " ";
        join = Join::Where;
    }
    if (filter.typeCode != 0) {
        sql += join == Join::Nothing ? " WHERE  " : " AND ";
        sql += " TIP = " + std::to_string(filter.typeCode) + " ";
        join = Join::Where;
    }
    if (filter.checkCbat) {
        sql += openCriterion(join);
        sql += " PROC < " + std::to_string(limits.capacity) + " ";
    }
    if (filter.checkCk) {
        sql += openCriterion(join);
        sql += " KZR > " + std::to_string(limits.cycles) + " ";
    }
    if (filter.checkTm) {
        sql += openCriterion(join);
        report.cutOffDate = AgeCutOffDate(now, limits.ageYears);
        sql += " DATESMB < " + cutOffLiteral(*report.cutOffDate) + " ";
    }
    if (join == Join::OrGroup) {
        sql += " ) ";
    }
    sql += ";";
    return report;
}

// Eight columns, matching the eight entries of kShownFields in FillBatteryRow.
const std::vector<ReportColumn>& batteryReportColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Инд.номер", 70},
        {"Тип", 80},
        {"Установлена", 80},
        {"Ном.Ёмк", 80},
        {"Изм.Ёмк", 70},
        {"%", 60},
        {"Кол.циклов ", 60},
        {"Зар.Ст", 60},
    });
    return columns;
}

void FillBatteryRow(const orv::StoredResult& result, RowDraft& row) {
    // The measured capacity and the percentage come before the cycles, out of field order.
    static constexpr unsigned kShownFields[] = {1, 2, 3, 4, 6, 7, 5, 8};
    static constexpr std::size_t kTypeSubItem = 1;
    AssignFields(result, row, kShownFields);
    // The guard covers a row with fewer sub-items than expected; the code in TIP, such as "1", is
    // then replaced by its shown name.
    if (kTypeSubItem < row.subItems.size()) {
        row.subItems[kTypeSubItem] = BatTypeText(result.cell(kShownFields[kTypeSubItem]));
    }
}

LoadResult LoadBatRows(orv::MysqlConnection* connection, std::string_view statement,
                       ReportTable& table) {
    // kBatteryFieldCount tells the loader how many fields each result row carries for
    // FillBatteryRow.
    return LoadReportRows(connection, statement, table, kBatteryFieldCount, FillBatteryRow);
}

}  // namespace orv::report
