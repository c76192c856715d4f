/*
 * Forecasts each battery's replacement date from three limits and gathers the results into a plan
 * by month. ForecastBattery runs projectCapacity, which filters tests, fits a least-squares line
 * and finds where it meets the capacity limit, then projectCycles and projectAge, and keeps the
 * earliest date with its reason. BuildForecastPlan forecasts every history, keeps those due before
 * the horizon, sorts them by date and lamp number, and counts them per month and battery type. Day
 * offsets pass through daysAfter, which clamps them before QDate sees them.
 */
#include "battery_forecast.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orv::report {
namespace {

constexpr double kDaysPerYear = 365.25;
constexpr double kDaysPerMonth = kDaysPerYear / 12;
constexpr int kLeastTestsForTrend = 3;
// Beyond any horizon, yet far inside what QDate and a double hold.
constexpr double kFarDays = 3'000'000;
// A crossing computed as 199.9999999 days is day 200: the limit, not rounding, decides.
constexpr double kDayTolerance = 1e-7;

// Compares by day, then by second of the day, so a test later on the installation day counts; a
// null installation date excludes every test.
bool sinceInstallation(const CapacityTest& test, const BatteryHistory& battery) {
    return !battery.installed.isNull() &&
           std::tie(test.date, test.second) >= std::tie(battery.installed, battery.installedSecond);
}

bool capacityInRange(const CapacityTest& test) {
    return test.percent >= kLowestCapacityPercent && test.percent <= kHighestCapacityPercent;
}

// The clamp to plus or minus kFarDays turns the huge crossing of a nearly flat slope into a valid
// far date.
QDate daysAfter(const QDate& origin, double days) {
    return origin.addDays(static_cast<qint64>(std::clamp(days, -kFarDays, kFarDays)));
}

// Least squares over whole days since `origin`, the first test's day, through the battery's own
// tests (`count` of them).
std::optional<CapacityTrend> fitTrend(const BatteryHistory& battery, const QDate& origin,
                                      int count) {
    if (count < kLeastTestsForTrend) {
        return std::nullopt;
    }
    // The sums cover the same tests that projectCapacity counted into `count`, so n matches the
    // points summed.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const CapacityTest& test : battery.tests) {
        if (!TestOfBattery(test, battery)) {
            continue;
        }
        const auto x = static_cast<double>(origin.daysTo(test.date));
        sx += x;
        sy += test.percent;
        sxx += x * x;
        sxy += x * test.percent;
    }
    const auto n = static_cast<double>(count);
    const double spread = n * sxx - sx * sx;
    if (spread <= 0) {
        return std::nullopt;  // every test on one day
    }
    CapacityTrend trend;
    trend.origin = origin;
    // Least-squares slope and intercept, with x in whole days from origin.
    trend.slopePerDay = (n * sxy - sx * sy) / spread;
    trend.percentAtOrigin = (sy - trend.slopePerDay * sx) / n;
    return trend;
}

std::optional<QDate> trendCrossing(const CapacityTrend& trend, int limit) {
    if (trend.slopePerDay >= 0) {
        return std::nullopt;
    }
    // A line already below the limit at the first test says the limit was crossed by then,
    // not years before the battery was tested.
    const double days = std::max(0.0, (limit - trend.percentAtOrigin) / trend.slopePerDay);
    // Example: 100 percent at origin, slope -0.1 a day, limit 80: (80 - 100) / -0.1 = 200 days,
    // and ceil(200 - 1e-7) = 200, so the date is origin plus 200 days.
    return daysAfter(trend.origin, std::ceil(days - kDayTolerance));
}

void projectCapacity(const BatteryHistory& battery, int limit, BatteryForecast& forecast) {
    const CapacityTest* latest = nullptr;
    QDate origin;
    for (const CapacityTest& test : battery.tests) {
        if (!sinceInstallation(test, battery)) {
            continue;
        }
        if (!capacityInRange(test)) {
            ++forecast.testsLeftOut;
            continue;
        }
        ++forecast.testsUsed;
        // Origin becomes the earliest used test's day; latest is the test with the greatest date
        // and second, and on equal moments the one listed first stays.
        origin = origin.isNull() ? test.date : std::min(origin, test.date);
        if (!latest || std::tie(test.date, test.second) > std::tie(latest->date, latest->second)) {
            latest = &test;
        }
    }
    if (!latest) {
        return;
    }
    forecast.latestPercent = latest->percent;
    forecast.trend = fitTrend(battery, origin, forecast.testsUsed);
    if (forecast.trend) {
        forecast.capacityDate = trendCrossing(*forecast.trend, limit);
    }
    // A latest test already below the limit caps the date at that test's day, whatever the line
    // says.
    if (latest->percent < limit) {
        const QDate measured = latest->date;
        forecast.capacityDate = std::min(forecast.capacityDate.value_or(measured), measured);
    }
}

// At the rate of the cycles so far, the day the count reaches the limit.
std::optional<QDate> projectCycles(const BatteryHistory& battery, long long limit,
                                   const QDate& today) {
    if (battery.installed.isNull() || !battery.cycles || *battery.cycles <= 0) {
        return std::nullopt;
    }
    // At least one day counts as elapsed, so a battery installed today still gets a finite rate.
    const long long elapsed = std::max<qint64>(1, battery.installed.daysTo(today));
    // Example: 150 cycles in 100 days, limit 300: 300 × 100 / 150 = 200 days after installation.
    const double days = static_cast<double>(std::max(0LL, limit)) * static_cast<double>(elapsed) /
                        static_cast<double>(*battery.cycles);
    return daysAfter(battery.installed, std::ceil(days - kDayTolerance));
}

std::optional<QDate> projectAge(const BatteryHistory& battery, double lifeYears) {
    if (battery.installed.isNull()) {
        return std::nullopt;
    }
    // Floored: 2 years are 730.5 days, so the date is installation plus 730 days.
    return daysAfter(battery.installed, std::floor(lifeYears * kDaysPerYear));
}

}  // namespace

bool TestOfBattery(const CapacityTest& test, const BatteryHistory& battery) {
    return sinceInstallation(test, battery) && capacityInRange(test);
}

double CapacityTrend::percentOn(const QDate& day) const {
    return percentAtOrigin + slopePerDay * static_cast<double>(origin.daysTo(day));
}

double CapacityTrend::lossPerMonth() const {
    return -slopePerDay * kDaysPerMonth;
}

BatteryForecast ForecastBattery(const BatteryHistory& battery, const ForecastLimits& limits,
                                const QDate& today) {
    BatteryForecast forecast;
    projectCapacity(battery, limits.capacityPercent, forecast);
    forecast.cyclesDate = projectCycles(battery, limits.cycles, today);
    forecast.ageDate = projectAge(battery, limits.lifeYears);
    // On a tie the first named wins: capacity, then cycles, then age.
    const std::pair<const std::optional<QDate>*, ReplaceReason> candidates[] = {
        {&forecast.capacityDate, ReplaceReason::Capacity},
        {&forecast.cyclesDate, ReplaceReason::Cycles},
        {&forecast.ageDate, ReplaceReason::Age},
    };
    for (const auto& [date, reason] : candidates) {
        if (*date && (!forecast.replaceBy || **date < *forecast.replaceBy)) {
            forecast.replaceBy = **date;
            forecast.reason = reason;
        }
    }
    return forecast;
}

std::size_t TypeSlot(const std::string& typeText) {
    // Only the single characters 1 to 4 get their own slot; "01", "5" or an empty text fall to
    // slot 0.
    if (typeText.size() == 1 && typeText[0] >= '1' && typeText[0] <= '4') {
        return static_cast<std::size_t>(typeText[0] - '0');
    }
    return 0;
}

int HorizonMonths(long long typed) {
    // The clamp means zero or negative input still gives a one-month horizon.
    return static_cast<int>(std::clamp<long long>(typed, 1, kMaxHorizonMonths));
}

ForecastPlan BuildForecastPlan(const std::vector<BatteryHistory>& batteries,
                               const ForecastLimits& limits, const QDate& today,
                               int horizonMonths) {
    ForecastPlan plan;
    plan.today = today;
    // The horizon starts on the first day of the current month, and horizonEnd is that day plus
    // horizonMonths months.
    const QDate firstMonth(today.year(), today.month(), 1);
    plan.horizonEnd = firstMonth.addMonths(horizonMonths);
    for (std::size_t i = 0; i < batteries.size(); ++i) {
        BatteryForecast forecast = ForecastBattery(batteries[i], limits, today);
        // Listed apart: without an installation day, every projection returns nothing, so such a
        // battery never gets an entry.
        if (batteries[i].installed.isNull()) {
            plan.undated.push_back(i);
        }
        if (forecast.testsLeftOut > 0) {
            plan.withTestsLeftOut.push_back(i);
            plan.testsLeftOut += forecast.testsLeftOut;
        }
        if (forecast.replaceBy && *forecast.replaceBy < plan.horizonEnd) {
            plan.entries.push_back({i, std::move(forecast)});
        }
    }
    std::stable_sort(plan.entries.begin(), plan.entries.end(),
                     [&batteries](const PlanEntry& a, const PlanEntry& b) {
                         // Ties on the date are broken by lamp number, then by input order through
                         // the stable sort.
                         return std::tie(*a.forecast.replaceBy, batteries[a.battery].tabNum) <
                                std::tie(*b.forecast.replaceBy, batteries[b.battery].tabNum);
                     });
    for (int m = 0; m < horizonMonths; ++m) {
        plan.months.push_back({firstMonth.addMonths(m), {}, 0});
    }
    for (const PlanEntry& entry : plan.entries) {
        // Overdue dates move to today, and each date lies before horizonEnd, so with a horizon of
        // one month or more the index runs from 0 to horizonMonths - 1. For example, a first month
        // of March and a date in May give index 2.
        const QDate when = std::max(*entry.forecast.replaceBy, today);
        const int index =
            (when.year() - firstMonth.year()) * 12 + when.month() - firstMonth.month();
        MonthCount& month = plan.months[static_cast<std::size_t>(index)];
        ++month.byType[TypeSlot(batteries[entry.battery].type)];
        ++month.total;
    }
    return plan;
}

}  // namespace orv::report
