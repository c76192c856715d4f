#pragma once

#include <QDate>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "battery_forecast.h"
#include "battery_report.h"
#include "mysql_connection.h"
#include "report_table.h"
#include "row_loader.h"

// The battery wear plan: which batteries reach a limit of the battery condition report within
// the horizon, and when. The forecast is computed here, on the client, in one streamed pass over
// the capacity tests.
namespace orv::report {

inline constexpr const char* kForecastReportName = "sRES";

// What the battery life window holds when "Построить" is pressed. The limits are the battery
// condition report's, always on; only its station and type filters take their check.
struct ForecastFilter {
    BatteryFilter battery;
    std::string horizonText = "12";  // EditH, months
};

struct ForecastSettings {
    ForecastLimits limits;
    int horizonMonths = 12;
    int station = 0;
};
ForecastSettings ReadForecastSettings(const ForecastFilter& filter);

// The batteries, narrowed by station and type, and every capacity test: the tests are read once,
// as they lie, and matched to their lamps' batteries on the client, which is much quicker than
// the server joining them.
struct ForecastStatements {
    std::string batteries;
    std::string tests;
};
ForecastStatements BuildForecastStatements(const ForecastFilter& filter);

const std::vector<ReportColumn>& forecastReportColumns();

// "Ресурс батарей" in double quotes.
std::string forecastTitleLine();

// "ММ.ГГГГ: N батарей", then the count of each type that has any, for example
// "03.2027: 3 батарей (Ni-Cd 2, Li-Ion 1)".
std::vector<std::string> ForecastMonthLines(const ForecastPlan& plan);

// Gathers the batteries, then the tests of their lamps, in any order; a test of a lamp without a
// battery is left out.
class BatteryHistoryCollector {
  public:
    void addBattery(const orv::StoredResult& result);
    void addTest(const orv::StoredResult& result);
    void clearTests();
    std::vector<BatteryHistory> release();

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::vector<BatteryHistory> batteries_;
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> indexOfLamp_;
};

// What a build leaves for the charts: the batteries of the plan with their tests, and the plan.
struct ForecastRun {
    std::vector<BatteryHistory> batteries;
    ForecastPlan plan;
};

// What the plan leaves out and why, each line with the count and the first lamps concerned:
// batteries installed on an unknown day, which get no forecast, and tests with a capacity out of
// range. Nothing when nothing was left out.
std::vector<std::string> ForecastNoteLines(const ForecastRun& run);

// Reads the batteries, streams the tests, forecasts every battery and appends one row per battery
// of the plan, soonest first. Without a connection or on an error nothing is appended and `run`
// is empty.
LoadResult LoadForecastRows(orv::MysqlConnection* connection, const ForecastStatements& statements,
                            const ForecastSettings& settings, const QDate& today, ForecastRun& run,
                            ReportTable& table);

// The rows of a plan, for the loader and for tests without a server.
void AppendForecastRows(const ForecastRun& run, ReportTable& table);

}  // namespace orv::report
