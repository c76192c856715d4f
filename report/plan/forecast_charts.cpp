/*
 * Draws the battery life window's two charts onto charts handed in. One shows a battery's capacity
 * tests, trend, limit and installation day over a date axis. The other shows the plan's monthly
 * replacements as bars stacked by battery type. Each drawing first clears the chart and names
 * every series, so what is shown can be found later. Dates become x values through ChartTime, so
 * points, lines and the date axis share one scale.
 */
#include "forecast_charts.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

#include "cp1251_codec.h"

namespace orv::report {
namespace {

// From 9 month labels on, they are turned upright (-90 degrees).
constexpr int kManyMonths = 8;  // more month labels than this stand upright
// Indexed by type slot; slot 0 holds every other type.
const char* const kTypeNames[kTypeSlots] = {"другие", "Ni-Cd", "Ni-Mh", "Li-Ion", "Доливн."};

template <typename Series>
Series* addSeries(QChart& chart, const char* name, const QString& caption) {
    // The series is parented to the chart and then added to it, so the chart owns it.
    auto* series = new Series(&chart);
    series->setObjectName(name);
    series->setName(caption);
    chart.addSeries(series);
    return series;
}

QString dayText(const QDate& day) {
    return day.toString("dd.MM.yyyy");
}

QString batteryTitle(const BatteryHistory& battery, const BatteryForecast& forecast) {
    QString title = QStringLiteral("Батарея %1").arg(cp1251::toQString(battery.tabNum));
    // The loss per month is shown with two decimals, only when the forecast has a trend.
    if (forecast.trend) {
        title += QStringLiteral(", потеря %1 %/мес").arg(forecast.trend->lossPerMonth(), 0, 'f', 2);
    }
    if (forecast.replaceBy) {
        title += QStringLiteral(", замена до %1").arg(dayText(*forecast.replaceBy));
    }
    return title;
}

}  // namespace

void ClearChart(QChart& chart) {
    chart.setTitle(QString());
    chart.removeAllSeries();
    // removeAllSeries deletes the series, but removeAxis only detaches an axis and hands it back,
    // hence the delete. axes() returns a copy, so removing while looping is fine.
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
}

qreal ChartTime(const QDate& day) {
    // Every point of one day lands on the same x as that day's start on the QDateTimeAxis.
    return static_cast<qreal>(day.startOfDay().toMSecsSinceEpoch());
}

void ShowBatteryChart(QChart& chart, const BatteryHistory& battery, const BatteryForecast& forecast,
                      int capacityLimit, const QDate& horizonEnd) {
    ClearChart(chart);
    chart.setTitle(batteryTitle(battery, forecast));

    auto* tests = addSeries<QScatterSeries>(chart, "SeriesTests", QStringLiteral("Тесты"));
    tests->setMarkerSize(9);
    // Both start at the installation day, which may be null; tests then widen them.
    QDate first = battery.installed, last = battery.installed;
    // Starting at the limit and 100 keeps the limit line and full capacity inside the value range.
    double low = capacityLimit, high = 100;
    for (const CapacityTest& test : battery.tests) {
        if (!TestOfBattery(test, battery)) {
            continue;  // the earlier battery's, or out of range: the forecast left it out
        }
        tests->append(ChartTime(test.date), test.percent);
        // A null bound takes the first test's date.
        first = first.isNull() ? test.date : std::min(first, test.date);
        last = last.isNull() ? test.date : std::max(last, test.date);
        low = std::min<double>(low, test.percent);
        high = std::max<double>(high, test.percent);
    }
    if (forecast.trend) {
        const CapacityTrend& trend = *forecast.trend;
        // Only a falling trend meets the limit, at capacityDate when known, else the horizon's
        // end; a flat or rising trend runs to the horizon's end.
        const QDate crossing =
            trend.slopePerDay < 0 ? forecast.capacityDate.value_or(horizonEnd) : horizonEnd;
        // Across every test at least, and on to where it meets the limit.
        const QDate end = std::max({crossing, last, trend.origin});
        auto* line = addSeries<QLineSeries>(chart, "SeriesTrend", QStringLiteral("Тренд"));
        for (const QDate& day : {trend.origin, end}) {
            line->append(ChartTime(day), trend.percentOn(day));
            // The trend's ends can lie below every test, so they lower the range too; they never
            // raise high.
            low = std::min(low, trend.percentOn(day));
            last = std::max(last, day);
        }
    }
    // With no installation, no test and no trend, the chart is placed at the horizon's end.
    if (first.isNull()) {
        first = last = horizonEnd;
    }
    // The span is at least 30 days and reaches the replacement date. Example: a single test, no
    // installation and no trend give first = last = that day, then last = 30 days later.
    last = std::max({last, first.addDays(30), forecast.replaceBy.value_or(last)});
    auto* limit = addSeries<QLineSeries>(chart, "SeriesLimit",
                                         QStringLiteral("Предел ёмкости %1%").arg(capacityLimit));
    limit->append(ChartTime(first), capacityLimit);
    limit->append(ChartTime(last), capacityLimit);

    // A tick every 10 %, whatever the limit typed or the trend's ends: the axis never spans
    // more than the capacities a test can measure.
    const double bottom = std::clamp(std::floor(low / 10) * 10 - 10, double{kLowestCapacityPercent},
                                     double{kHighestCapacityPercent});
    // top is at least bottom + 10, so the value range never collapses.
    const double top = std::clamp(std::ceil(high / 10) * 10 + 10, bottom + 10,
                                  double{kHighestCapacityPercent + 10});
    if (!battery.installed.isNull()) {
        auto* installed = addSeries<QLineSeries>(
            chart, "SeriesInstalled",
            QStringLiteral("Установлена %1").arg(dayText(battery.installed)));
        // A vertical line at the installation day across the whole value range.
        installed->append(ChartTime(battery.installed), bottom);
        installed->append(ChartTime(battery.installed), top);
    }

    auto* time = new QDateTimeAxis;
    time->setFormat("dd.MM.yyyy");
    time->setTitleText(QStringLiteral("Дата"));
    // A week of margin on either side of the data.
    time->setRange(first.addDays(-7).startOfDay(), last.addDays(7).startOfDay());
    time->setTickCount(6);
    auto* percent = new QValueAxis;
    percent->setTitleText(QStringLiteral("Ёмкость, %"));
    percent->setRange(bottom, top);
    // One tick per 10 %: the span 40 to 110 gives 70 / 10 + 1 = 8 ticks.
    percent->setTickCount(static_cast<int>((top - bottom) / 10) + 1);
    percent->setLabelFormat("%d");
    chart.addAxis(time, Qt::AlignBottom);
    chart.addAxis(percent, Qt::AlignLeft);
    // Every series, the installation line included, shares both axes. Each axis is added to the
    // chart before series are attached to it.
    for (QAbstractSeries* series : chart.series()) {
        series->attachAxis(time);
        series->attachAxis(percent);
    }
}

void ShowMonthChart(QChart& chart, const ForecastPlan& plan,
                    const std::vector<BatteryHistory>& batteries) {
    ClearChart(chart);
    chart.setTitle(QStringLiteral("Замены батарей по месяцам"));
    auto* bars = addSeries<QStackedBarSeries>(chart, "SeriesMonths", QString());
    // Entries per type slot, used only to tell whether the other-types set is needed.
    std::array<int, kTypeSlots> anyOfType{};
    for (const PlanEntry& entry : plan.entries) {
        ++anyOfType[TypeSlot(batteries[entry.battery].type)];
    }
    QStringList months;
    int highest = 0;
    for (const MonthCount& month : plan.months) {
        months << month.month.toString("MM.yyyy");
        // The largest monthly total sets the count axis.
        highest = std::max(highest, month.total);
    }
    for (std::size_t slot = 1; slot <= kTypeSlots; ++slot) {
        // With five slots the order is 1, 2, 3, 4, then 5 % 5 = 0.
        const std::size_t type = slot % kTypeSlots;  // the other types last
        // The other-types set appears only when some entry has it; each named type gets a set even
        // if all its counts are zero.
        if (type == 0 && anyOfType[0] == 0) {
            continue;
        }
        auto* set = new QBarSet(QString::fromUtf8(kTypeNames[type]));
        set->setObjectName(QStringLiteral("SetType%1").arg(type));
        for (const MonthCount& month : plan.months) {
            // One value per month in plan.months order, matching the category labels built above.
            set->append(month.byType[type]);
        }
        bars->append(set);
    }
    auto* axisMonths = new QBarCategoryAxis;
    axisMonths->append(months);
    axisMonths->setLabelsAngle(months.size() > kManyMonths ? -90 : 0);
    auto* count = new QValueAxis;
    count->setTitleText(QStringLiteral("Батарей"));
    count->setLabelFormat("%d");
    // At least 1, so an empty plan still gets a valid range; applyNiceNumbers then rounds the
    // ends.
    count->setRange(0, std::max(1, highest));
    count->applyNiceNumbers();
    chart.addAxis(axisMonths, Qt::AlignBottom);
    chart.addAxis(count, Qt::AlignLeft);
    bars->attachAxis(axisMonths);
    bars->attachAxis(count);
}

}  // namespace orv::report
