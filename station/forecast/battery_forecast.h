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

// A capacity outside these is no measurement (a tester's fault, or a value stored by hand): it
// would pull a trend anywhere, and a chart's scale with it.
inline constexpr int kLowestCapacityPercent = 0;
inline constexpr int kHighestCapacityPercent = 150;

// Whether a capacity test tells about this battery: made since its installation, and with a
// capacity in the range above. A battery installed on an unknown day has no test of its own: the
// tests of its lamp may be an earlier battery's.
bool TestOfBattery(const CapacityTest& test, const BatteryHistory& battery);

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
    int testsLeftOut = 0;                // since its installation, with a capacity out of range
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
    // Indexes into the histories, in their order: batteries installed on an unknown day, which
    // get no forecast, and batteries with tests left out of theirs.
    std::vector<std::size_t> undated;
    std::vector<std::size_t> withTestsLeftOut;
    int testsLeftOut = 0;
};

inline constexpr int kMaxHorizonMonths = 120;
// The horizon as typed, kept between 1 and kMaxHorizonMonths.
int HorizonMonths(long long typed);

ForecastPlan BuildForecastPlan(const std::vector<BatteryHistory>& batteries,
                               const ForecastLimits& limits, const QDate& today, int horizonMonths);

}  // namespace orv::report
