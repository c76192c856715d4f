/*
 * Builds the battery wear-plan report. BuildForecastStatements makes a battery SELECT, narrowed by
 * station and type, and a fixed SELECT of every capacity test. LoadForecastRows runs the first and
 * feeds each row to a BatteryHistoryCollector, then streams the tests into it, matched to
 * batteries by lamp number; the collector only matches tests after all batteries are in. The
 * histories go to BuildForecastPlan, only the plan's batteries keep their tests, and
 * AppendForecastRows writes one row per plan entry. ForecastMonthLines and ForecastNoteLines turn
 * the same plan into summary text.
 */
#include "forecast_report.h"

#include <cstdio>

#include "report_texts.h"
#include "server_dates.h"
#include "whole_number.h"

namespace orv::report {
namespace {

// Fields of the two statements.
enum BatteryField : unsigned { kTabNum, kType, kInstalledDate, kInstalledTime, kCycles, kStation };
// Indexes into the kTests result, in its SELECT order.
enum TestField : unsigned { kTestLamp, kTestDate, kTestTime, kTestPercent };

// The field order here must match BatteryField, since addBattery reads cells by those indices.
constexpr const char* kBatteries = "SELECT TabNum, TIP, DATESMB, TIMESMB, KZR, ST FROM battall";
constexpr const char* kTests = "SELECT TabNum, Date, Time, Proc FROM accumdis ;";

// The server's date; a null date for anything else.
QDate serverDate(Cell cell) {
    // Adds the Julian day of the epoch to a count of days since the epoch; day 0 gives Julian day
    // 2440588. An unparsable or NULL cell gives an invalid QDate, which addTest rejects.
    constexpr qint64 kJulianDayOfEpoch = 2440588;  // 1970-01-01
    const std::optional<std::chrono::sys_days> day = cell ? ParseServerDate(*cell) : std::nullopt;
    return day ? QDate::fromJulianDay(day->time_since_epoch().count() + kJulianDayOfEpoch)
               : QDate();
}

// The server's time as seconds of the day; 0 for anything else.
int serverSecond(Cell cell) {
    // A NULL or unparsable time counts as midnight rather than dropping the row.
    return cell ? ParseServerTime(*cell).value_or(0) : 0;
}

// NULL stays distinct from zero, so a battery without a cycle count shows an empty cell instead of
// 0.
std::optional<long long> wholeCell(Cell cell) {
    return cell ? parseWholeNumber(*cell) : std::nullopt;
}

// snprintf cuts the result to 63 characters plus the terminator, so the buffer cannot overrun.
std::string fixed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Returns references to function statics, so the string_view that AppendForecastRows keeps in its
// row stays valid; ReplaceReason::None gives the empty string.
const std::string& reasonText(ReplaceReason reason) {
    static const std::string capacity = Cp1251Text("ёмкость");
    static const std::string cycles = Cp1251Text("циклы");
    static const std::string age = Cp1251Text("срок");
    static const std::string none;
    switch (reason) {
        case ReplaceReason::Capacity:
            return capacity;
        case ReplaceReason::Cycles:
            return cycles;
        case ReplaceReason::Age:
            return age;
        case ReplaceReason::None:
            break;
    }
    return none;
}

// Relies on replaceBy holding a date whenever dueBy(today) is false; a due battery shows the "now"
// text instead of a date.
std::string replaceByText(const BatteryForecast& forecast, const QDate& today) {
    static const std::string now = Cp1251Text("сейчас");
    return forecast.dueBy(today) ? now : forecast.replaceBy->toString(Qt::ISODate).toStdString();
}

// "<title>: <count> (<lamp>, <lamp>, ...)", the lamps of the first few batteries.
std::string noteLine(std::string_view title, int count, const std::vector<std::size_t>& batteries,
                     const std::vector<BatteryHistory>& histories) {
    // With 12 batteries the line names the first 10 lamps and ends with ", ...)"; with 3 it names
    // all three and ends with ")".
    constexpr std::size_t kLampsNamed = 10;
    std::string line = std::string(title) + ": " + std::to_string(count) + " (";
    for (std::size_t i = 0; i < batteries.size() && i < kLampsNamed; ++i) {
        line += (i == 0 ? "" : ", ") + histories[batteries[i]].tabNum;
    }
    return line + (batteries.size() > kLampsNamed ? ", ...)" : ")");
}

// Keeps the tests of the batteries in the plan only: the charts need no others.
void dropTestsOutsidePlan(ForecastRun& run) {
    // Marks each battery index used by a plan entry; a battery in several entries is simply marked
    // again.
    std::vector<bool> inPlan(run.batteries.size(), false);
    for (const PlanEntry& entry : run.plan.entries) {
        inPlan[entry.battery] = true;
    }
    for (std::size_t i = 0; i < run.batteries.size(); ++i) {
        if (!inPlan[i]) {
            // Swapping with an empty vector frees the storage, which clear() would keep, so tens
            // of thousands of unused tests do not stay in memory.
            std::vector<CapacityTest>().swap(run.batteries[i].tests);
        }
    }
}

}  // namespace

// Copies the condition report's limits as read from the same boxes, so both reports apply one set
// of thresholds; the horizon comes from the leading whole number of horizonText.
ForecastSettings ReadForecastSettings(const ForecastFilter& filter) {
    const BatteryLimits read = ReadBatteryLimits(filter.battery);
    ForecastSettings settings;
    settings.limits.capacityPercent = read.capacity;
    settings.limits.cycles = read.cycles;
    settings.limits.lifeYears = read.ageYears;
    settings.station = read.station;
    settings.horizonMonths = HorizonMonths(leadingWholeNumber(filter.horizonText));
    return settings;
}

// Example: station check on with station 7 and type code 2 gives "... FROM battall WHERE ST = 7
// AND TIP = 2 ;". The station is read through ReadForecastSettings, so the text is parsed as the
// limits are. The tests statement is never filtered.
ForecastStatements BuildForecastStatements(const ForecastFilter& filter) {
    std::string batteries = kBatteries;
    const char* joint = " WHERE ";
    if (filter.battery.checkSt) {
        batteries +=
            joint + std::string("ST = ") + std::to_string(ReadForecastSettings(filter).station);
        joint = " AND ";
    }
    if (filter.battery.typeCode != 0) {
        batteries += joint + std::string("TIP = ") + std::to_string(filter.battery.typeCode);
    }
    batteries += " ;";
    return {std::move(batteries), kTests};
}

// Ten columns, in the order AppendForecastRows fills subItems.
const std::vector<ReportColumn>& forecastReportColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Инд.номер", 70},
        {"Тип", 60},
        {"Установлена", 80},
        {"Тестов", 50},
        {"%", 50},
        {"Потеря %/мес", 90},
        {"Циклов", 60},
        {"Замена до", 80},
        {"Причина", 70},
        {"Зар.Ст", 60},
    });
    return columns;
}

std::string forecastTitleLine() {
    return QuotedTitleLine("Ресурс батарей");
}

// One line per MonthCount of the plan, each with the total and the non-zero per-type counts.
std::vector<std::string> ForecastMonthLines(const ForecastPlan& plan) {
    static const std::string batteries = Cp1251Text(" батарей");
    static const std::string other = Cp1251Text("другие");
    std::vector<std::string> lines;
    for (const MonthCount& month : plan.months) {
        std::string line = month.month.toString("MM.yyyy").toStdString() + ": " +
                           std::to_string(month.total) + batteries;
        std::string types;
        for (std::size_t slot = 1; slot <= kTypeSlots; ++slot) {
            // Slots 1 to kTypeSlots-1 map to themselves and the last slot maps to 0. With
            // kTypeSlots of 5 the order is 1, 2, 3, 4, 0, so the "other" group comes last.
            const std::size_t type = slot % kTypeSlots;  // the other types last
            if (month.byType[type] == 0) {
                continue;
            }
            // A known type code is shown by its name through BatTypeText, the same way the table's
            // Type column is.
            const std::string name =
                type == 0 ? other : BatTypeText(std::string_view(std::to_string(type)));
            types += (types.empty() ? "" : ", ") + name + " " + std::to_string(month.byType[type]);
        }
        if (!types.empty()) {
            line += " (" + types + ")";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The undated line counts batteries, but the left-out line counts tests (plan.testsLeftOut) while
// naming the batteries that had them.
std::vector<std::string> ForecastNoteLines(const ForecastRun& run) {
    static const std::string undated = Cp1251Text("Нет даты установки, прогноз не построен");
    static const std::string leftOut =
        Cp1251Text("Не учтены тесты с ёмкостью вне " + std::to_string(kLowestCapacityPercent) +
                   "-" + std::to_string(kHighestCapacityPercent) + " %");
    const ForecastPlan& plan = run.plan;
    std::vector<std::string> lines;
    if (!plan.undated.empty()) {
        lines.push_back(
            noteLine(undated, static_cast<int>(plan.undated.size()), plan.undated, run.batteries));
    }
    if (!plan.withTestsLeftOut.empty()) {
        lines.push_back(noteLine(leftOut, plan.testsLeftOut, plan.withTestsLeftOut, run.batteries));
    }
    return lines;
}

void BatteryHistoryCollector::addBattery(const orv::StoredResult& result) {
    // Every battery row is kept, even one with a NULL TabNum; only the lamp index needs a number.
    BatteryHistory& battery = batteries_.emplace_back();
    const auto text = [&result](unsigned field) {
        return std::string(result.cell(field).value_or(""));
    };
    battery.tabNum = text(kTabNum);
    battery.type = text(kType);
    battery.installedText = text(kInstalledDate);
    battery.station = text(kStation);
    battery.installed = serverDate(result.cell(kInstalledDate));
    battery.installedSecond = serverSecond(result.cell(kInstalledTime));
    battery.cycles = wholeCell(result.cell(kCycles));
    if (result.cell(kTabNum)) {
        // emplace keeps the first entry for a repeated TabNum, so tests of that lamp all go to the
        // first battery read with it.
        indexOfLamp_.emplace(battery.tabNum, batteries_.size() - 1);
    }
}

void BatteryHistoryCollector::addTest(const orv::StoredResult& result) {
    // The transparent hash lets the string_view cell be looked up without building a std::string.
    const auto found = indexOfLamp_.find(result.cell(kTestLamp).value_or(""));
    // The NULL check stops a test with no lamp from matching a battery whose TabNum text is empty.
    if (found == indexOfLamp_.end() || !result.cell(kTestLamp)) {
        return;
    }
    const QDate date = serverDate(result.cell(kTestDate));
    const std::optional<long long> percent = wholeCell(result.cell(kTestPercent));
    // A test needs both a valid date and a whole-number percent; otherwise it is silently skipped
    // and never counted.
    if (date.isValid() && percent) {
        batteries_[found->second].tests.push_back(
            {date, serverSecond(result.cell(kTestTime)), static_cast<int>(*percent)});
    }
}

// Keeps the batteries and the lamp index, so a new pass of tests can be gathered against them.
void BatteryHistoryCollector::clearTests() {
    for (BatteryHistory& battery : batteries_) {
        battery.tests.clear();
    }
}

std::vector<BatteryHistory> BatteryHistoryCollector::release() {
    // Clears the index first, because its positions refer to the vector moved out below.
    indexOfLamp_.clear();
    return std::move(batteries_);
}

void AppendForecastRows(const ForecastRun& run, ReportTable& table) {
    // Rows are numbered 1, 2, ... in plan order, so the caption follows the plan's soonest-first
    // order.
    const QDate& today = run.plan.today;
    for (std::size_t i = 0; i < run.plan.entries.size(); ++i) {
        const PlanEntry& entry = run.plan.entries[i];
        const BatteryHistory& battery = run.batteries[entry.battery];
        const BatteryForecast& forecast = entry.forecast;
        // Blank-padded to one width, so that the columns sort as numbers do.
        const std::string percent =
            forecast.latestPercent ? fixed("%5.1f", *forecast.latestPercent) : std::string();
        const std::string loss =
            forecast.trend ? fixed("%6.2f", forecast.trend->lossPerMonth()) : std::string();
        const std::string tests = std::to_string(forecast.testsUsed);
        // NULL cycles, kept as an empty optional by wholeCell, show an empty cell.
        const std::string cycles = battery.cycles ? std::to_string(*battery.cycles) : "";
        const std::string replaceBy = replaceByText(forecast, today);
        const std::string_view subItems[] = {battery.tabNum,
                                             BatTypeText(std::string_view(battery.type)),
                                             battery.installedText,
                                             tests,
                                             percent,
                                             loss,
                                             cycles,
                                             replaceBy,
                                             reasonText(forecast.reason),
                                             battery.station};
        table.rows.push_back({std::to_string(i + 1), CellTexts(subItems)});
    }
}

LoadResult LoadForecastRows(orv::MysqlConnection* connection, const ForecastStatements& statements,
                            const ForecastSettings& settings, const QDate& today, ForecastRun& run,
                            ReportTable& table) {
    // Resets the run before anything else, so an early return below leaves it empty.
    run = {};
    LoadResult loaded;
    BatteryHistoryCollector collector;
    std::optional<StoredResult> batteries =
        RunReportStatement(connection, statements.batteries, loaded);
    // A failed or missing battery result ends the load before any test is read.
    if (!batteries) {
        return loaded;
    }
    while (batteries->next()) {
        collector.addBattery(*batteries);
    }
    // Frees the battery result before the tests statement runs on the same connection.
    batteries.reset();
    // Streamed: the tests come by the hundred thousand, and of each only its date and percent
    // are kept.
    const bool complete = StreamReportRows(
        connection, statements.tests, loaded,
        [&collector](const orv::StoredResult& result) { collector.addTest(result); },
        [&collector] { collector.clearTests(); });
    // A stream that did not complete leaves run empty and appends nothing, even though batteries
    // were gathered.
    if (!complete) {
        return loaded;
    }
    run.batteries = collector.release();
    // BuildForecastPlan needs the whole histories. Only after it has run can the tests outside the
    // plan be dropped.
    run.plan = BuildForecastPlan(run.batteries, settings.limits, today, settings.horizonMonths);
    dropTestsOutsidePlan(run);
    AppendForecastRows(run, table);
    loaded.rowsAppended = run.plan.entries.size();
    return loaded;
}

}  // namespace orv::report
