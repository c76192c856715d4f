#pragma once

#include <QDate>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The battery wear forecast: when each battery reaches the capacity limit (a least-squares line
// through its capacity tests), the cycle limit (at its cycle rate so far) or the end of its
// service life, and which of them comes first. Plain data in, plain data out.
namespace orv::report {

// One capacity test of a lamp: when it ended and the capacity it measured, in percent.
struct CapacityTest {
    QDate date;
    int second = 0;  // of the day
    int percent = 0;
};

// A battery as the battery summary describes it, with every capacity test of its lamp (tests of
// an earlier battery of the lamp included: the forecast leaves them out).
struct BatteryHistory {
    std::string tabNum;  // texts as the server sent them, Windows-1251
    std::string type;    // "1" to "4"
    std::string installedText;
    std::string station;
    QDate installed;  // null when unknown
    int installedSecond = 0;
    std::optional<long long> cycles;
    std::vector<CapacityTest> tests;
};

struct ForecastLimits {
    int capacityPercent = 80;
    long long cycles = 300;
    double lifeYears = 2.0;
};

enum class ReplaceReason { None, Capacity, Cycles, Age };

// Capacity in percent as a straight line over the days since `origin`.
struct CapacityTrend {
    QDate origin;
    double percentAtOrigin = 0;
    double slopePerDay = 0;

    double percentOn(const QDate& day) const;
    double lossPerMonth() const;
};

struct BatteryForecast {
    int testsUsed = 0;                   // tests of this battery, since its installation
    std::optional<int> latestPercent;    // of its latest test
    std::optional<CapacityTrend> trend;  // three tests or more on two days or more
    std::optional<QDate> capacityDate;   // the trend meets the limit, or a test fell below it
    std::optional<QDate> cyclesDate;
    std::optional<QDate> ageDate;
    std::optional<QDate> replaceBy;  // the earliest of the three
    ReplaceReason reason = ReplaceReason::None;

    // A limit is reached already: the battery is to be replaced now.
    bool dueBy(const QDate& today) const { return replaceBy && *replaceBy <= today; }
};

BatteryForecast ForecastBattery(const BatteryHistory& battery, const ForecastLimits& limits,
                                const QDate& today);

// Battery types 1 to 4 and, at 0, any other type text.
inline constexpr std::size_t kTypeSlots = 5;
std::size_t TypeSlot(const std::string& typeText);

struct MonthCount {
    QDate month;  // its first day
    std::array<int, kTypeSlots> byType{};
    int total = 0;
};

struct PlanEntry {
    std::size_t battery = 0;  // index into the histories the plan was built from
    BatteryForecast forecast;
};

// The batteries to replace before the horizon ends, soonest first, and how many fall in each
// month of the horizon. The horizon is `horizonMonths` whole months, the current one the first;
// batteries due already count in the current month.
struct ForecastPlan {
    QDate today;
    QDate horizonEnd;  // the first day after the horizon
    std::vector<PlanEntry> entries;
    std::vector<MonthCount> months;
};

inline constexpr int kMaxHorizonMonths = 120;
// The horizon as typed, kept between 1 and kMaxHorizonMonths.
int HorizonMonths(long long typed);

ForecastPlan BuildForecastPlan(const std::vector<BatteryHistory>& batteries,
                               const ForecastLimits& limits, const QDate& today, int horizonMonths);

}  // namespace orv::report
