#pragma once

#include <QDate>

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
// the horizon, and when. One streamed statement brings every battery with the capacity tests of
// its lamp; the forecast is computed here, on the client.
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

std::string BuildForecastStatement(const ForecastFilter& filter);

const std::vector<ReportColumn>& forecastReportColumns();

// "Ресурс батарей" in double quotes.
std::string forecastTitleLine();

// "ММ.ГГГГ: N батарей", then the count of each type that has any, for example
// "03.2027: 3 батарей (Ni-Cd 2, Li-Ion 1)".
std::vector<std::string> ForecastMonthLines(const ForecastPlan& plan);

// Receives the statement's rows in any order and gathers each battery's tests.
class BatteryHistoryCollector {
  public:
    void take(const orv::StoredResult& result);
    void clear();
    std::vector<BatteryHistory> release();

  private:
    BatteryHistory& battery(std::string_view id, const orv::StoredResult& result);

    std::vector<BatteryHistory> batteries_;
    std::unordered_map<std::string, std::size_t> indexOfId_;
    // The rows of one battery mostly come together: the last one found is tried first.
    std::string lastId_;
    std::size_t lastIndex_ = 0;
};

// What a build leaves for the charts: the batteries of the plan with their tests, and the plan.
struct ForecastRun {
    std::vector<BatteryHistory> batteries;
    ForecastPlan plan;
};

// Streams the statement, forecasts every battery and appends one row per battery of the plan,
// soonest first. Without a connection or on an error nothing is appended and `run` is empty.
LoadResult LoadForecastRows(orv::MysqlConnection* connection, std::string_view statement,
                            const ForecastSettings& settings, const QDate& today, ForecastRun& run,
                            ReportTable& table);

// The rows of a plan, for the loader and for tests without a server.
void AppendForecastRows(const ForecastRun& run, ReportTable& table);

}  // namespace orv::report
