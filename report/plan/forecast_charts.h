#pragma once

#include <QDate>

#include "battery_forecast.h"

class QChart;

// The two charts of the battery life window. Their series carry object names, so that what
// they show can be read back: "SeriesTests", "SeriesTrend", "SeriesLimit", "SeriesInstalled"
// and "SeriesMonths" with one bar set per type, "SetType1" to "SetType4" and "SetType0" for
// other types.
namespace orv::report {

// Takes every series and axis off the chart.
void ClearChart(QChart& chart);

// The moment a chart places a day at: its local midnight, in milliseconds since the epoch.
qreal ChartTime(const QDate& day);

// The battery's tests as points, its trend from its first test to where it meets the limit (or
// to the horizon's end when it does not fall), the limit, and its installation.
void ShowBatteryChart(QChart& chart, const BatteryHistory& battery, const BatteryForecast& forecast,
                      int capacityLimit, const QDate& horizonEnd);

// How many batteries the plan replaces in each month of its horizon, stacked by type.
void ShowMonthChart(QChart& chart, const ForecastPlan& plan,
                    const std::vector<BatteryHistory>& batteries);

}  // namespace orv::report
