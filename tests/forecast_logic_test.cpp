// The battery wear forecast without windows or database: the projection of each limit on
// fixtures whose answers are worked out by hand, the plan over a horizon, its rows and its month
// lines, and the statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battery_forecast.h"
#include "cp1251_codec.h"
#include "forecast_report.h"

namespace orv::report {
namespace {

std::string cp(std::string_view utf8) {
    return cp1251::fromUtf8(utf8).value();
}

QDate d(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

const QDate kToday = d("2026-06-15");

struct Test {
    const char* date;
    int percent;
    int second = 12 * 3600;
};

BatteryHistory battery(const char* installed, std::optional<long long> cycles,
                       std::vector<Test> tests, int installedSecond = 0) {
    BatteryHistory history;
    history.tabNum = "000001";
    history.type = "1";
    history.installedText = installed;
    history.installed = d(installed);
    history.installedSecond = installedSecond;
    history.cycles = cycles;
    for (const Test& test : tests) {
        history.tests.push_back({d(test.date), test.second, test.percent});
    }
    return history;
}

TEST(BatteryForecast, EachLimitProjectsToTheDayAndTheEarliestWins) {
    struct Case {
        const char* name;
        BatteryHistory battery;
        const char* replaceBy;
        ReplaceReason reason;
        int testsUsed;
        bool hasTrend;
        double lossPerMonth;  // checked when there is a trend
    };
    const Case cases[] = {
        // 100, 97, 94 a month apart: 0.1 a day, 80 on day 200 after March 1st.
        {"straight fade, capacity first",
         battery("2026-01-01", 100, {{"2026-03-01", 100}, {"2026-03-31", 97}, {"2026-04-30", 94}}),
         "2026-09-17", ReplaceReason::Capacity, 3, true, 3.04375},
        // Slope -110/500 = -0.22 a day through 100.3 on May 1st: 80 after 92.27 days, so on
        // day 93.
        {"noisy fade",
         battery("2026-04-01", 50,
                 {{"2026-05-31", 93}, {"2026-05-01", 100}, {"2026-05-21", 97}, {"2026-05-11", 98}}),
         "2026-08-02", ReplaceReason::Capacity, 4, true, 6.69625},
        // Rising by 1/12 % a day: no capacity projection; 200 cycles in 365 days reach 300 after
        // 547.5 days.
        {"rising series, cycles first",
         battery("2025-06-15", 200, {{"2026-04-01", 90}, {"2026-05-01", 92}, {"2026-05-31", 95}}),
         "2026-12-15", ReplaceReason::Cycles, 3, true, -30.4375 / 12},
        // Two tests make no trend however they fall; the service life of 730 days ends first.
        {"two tests only, age first",
         battery("2024-09-01", 10, {{"2026-05-01", 85}, {"2026-06-01", 82}}), "2026-09-01",
         ReplaceReason::Age, 2, false, 0},
        // The tests before noon of the change belong to the old battery; the new one loses 1 %
        // a month and meets 80 on day 600 after March 20th.
        {"battery changed in the middle",
         battery("2026-03-10", 40,
                 {{"2026-01-10", 60},
                  {"2026-02-10", 55},
                  {"2026-03-10", 50, 8 * 3600},
                  {"2026-03-20", 100},
                  {"2026-04-19", 99},
                  {"2026-05-19", 98}},
                 12 * 3600),
         "2027-11-10", ReplaceReason::Capacity, 3, true, 1.01458},
        {"capacity already below the limit",
         battery("2026-01-01", 10, {{"2026-05-01", 83}, {"2026-06-01", 75}}), "2026-06-01",
         ReplaceReason::Capacity, 2, false, 0},
        // The line is below 80 from the first test on: crossed then, not a month before.
        {"trend below the limit from its first test",
         battery("2025-10-01", 10, {{"2026-03-01", 79}, {"2026-03-31", 78}, {"2026-04-30", 77}}),
         "2026-03-01", ReplaceReason::Capacity, 3, true, 1.01458},
        // 350 cycles in 165 days: 300 were reached on day 142.
        {"cycles already over the limit", battery("2026-01-01", 350, {}), "2026-05-23",
         ReplaceReason::Cycles, 0, false, 0},
        {"service life already over", battery("2023-01-10", 5, {}), "2025-01-09",
         ReplaceReason::Age, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatteryForecast forecast = ForecastBattery(c.battery, {}, kToday);
        ASSERT_TRUE(forecast.replaceBy);
        EXPECT_EQ(forecast.replaceBy->toString(Qt::ISODate).toStdString(), c.replaceBy);
        EXPECT_EQ(forecast.reason, c.reason);
        EXPECT_EQ(forecast.testsUsed, c.testsUsed);
        EXPECT_EQ(forecast.dueBy(kToday), *forecast.replaceBy <= kToday);
        ASSERT_EQ(forecast.trend.has_value(), c.hasTrend);
        if (c.hasTrend) {
            EXPECT_NEAR(forecast.trend->lossPerMonth(), c.lossPerMonth, 1e-4);
        }
    }
}

// Tests that cannot be the battery's are left out: every test of a battery installed on an
// unknown day (its lamp's tests may be an earlier battery's), and capacities no test can measure.
TEST(BatteryForecast, TestsThatCannotTellAboutTheBatteryAreLeftOut) {
    struct Case {
        const char* name;
        BatteryHistory battery;
        int testsUsed;
        int testsLeftOut;
        std::optional<int> latestPercent;
        bool hasTrend;
        const char* replaceBy;  // nullptr: not forecast
        ReplaceReason reason;
    };
    const std::vector<orv::report::Test> fading = {
        {"2026-02-01", 100}, {"2026-03-01", 90}, {"2026-04-01", 80}, {"2026-05-01", 70}};
    const Case cases[] = {
        {"unknown installation, no tests", battery("", std::nullopt, {}), 0, 0, std::nullopt, false,
         nullptr, ReplaceReason::None},
        {"unknown installation, a fading lamp", battery("", 500, fading), 0, 0, std::nullopt, false,
         nullptr, ReplaceReason::None},
        {"zero installation date, a fading lamp", battery("0000-00-00", 500, fading), 0, 0,
         std::nullopt, false, nullptr, ReplaceReason::None},
        // The straight fade of 0.1 % a day, with a stored 100000 and -1 among its tests.
        {"capacities out of range among a fade",
         battery("2026-01-01", 100,
                 {{"2026-03-01", 100},
                  {"2026-03-15", 100000},
                  {"2026-03-31", 97},
                  {"2026-04-15", -1},
                  {"2026-04-30", 94}}),
         3, 2, 94, true, "2026-09-17", ReplaceReason::Capacity},
        // 150 and 0 are measurements; 151 is not. The test at 0 is below the limit.
        {"the ends of the range",
         battery("2026-01-01", 10, {{"2026-03-01", 150}, {"2026-03-31", 151}, {"2026-04-30", 0}}),
         2, 1, 0, false, "2026-04-30", ReplaceReason::Capacity},
        // A latest test out of range says nothing: the 85 % before it stands, and the service
        // life of 730 days decides.
        {"latest capacity out of range",
         battery("2025-01-01", 10, {{"2026-05-01", 85}, {"2026-06-01", -3}}), 1, 1, 85, false,
         "2027-01-01", ReplaceReason::Age},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatteryForecast forecast = ForecastBattery(c.battery, {}, kToday);
        EXPECT_EQ(forecast.testsUsed, c.testsUsed);
        EXPECT_EQ(forecast.testsLeftOut, c.testsLeftOut);
        EXPECT_EQ(forecast.latestPercent, c.latestPercent);
        EXPECT_EQ(forecast.trend.has_value(), c.hasTrend);
        EXPECT_EQ(forecast.replaceBy.has_value(), c.replaceBy != nullptr);
        if (forecast.replaceBy && c.replaceBy) {
            EXPECT_EQ(forecast.replaceBy->toString(Qt::ISODate).toStdString(), c.replaceBy);
        }
        EXPECT_EQ(forecast.reason, c.reason);
        EXPECT_FALSE(forecast.cyclesDate && c.battery.installed.isNull());
        EXPECT_FALSE(forecast.ageDate && c.battery.installed.isNull());
    }
}

TEST(BatteryForecast, TheLimitsComeFromTheWindow) {
    const BatteryHistory history =
        battery("2026-01-01", 100, {{"2026-03-01", 100}, {"2026-03-31", 97}, {"2026-04-30", 94}});
    // A 90 % limit is met on day 100; a limit of 0 cycles is reached at installation; half a
    // year of service life is 182 days.
    EXPECT_EQ(*ForecastBattery(history, {90, 300, 2.0}, kToday).replaceBy, d("2026-06-09"));
    EXPECT_EQ(*ForecastBattery(history, {80, 0, 2.0}, kToday).replaceBy, d("2026-01-01"));
    const BatteryForecast halfYear = ForecastBattery(history, {50, 3000, 0.5}, kToday);
    EXPECT_EQ(*halfYear.replaceBy, d("2026-07-02"));
    EXPECT_EQ(halfYear.reason, ReplaceReason::Age);
}

ForecastRun planOf(std::vector<BatteryHistory> batteries, int horizon) {
    ForecastRun run;
    run.batteries = std::move(batteries);
    run.plan = BuildForecastPlan(run.batteries, {}, kToday, horizon);
    return run;
}

BatteryHistory aged(const char* tabNum, const char* type, const char* installed) {
    BatteryHistory history = battery(installed, std::nullopt, {});
    history.tabNum = tabNum;
    history.type = type;
    history.station = "1";
    return history;
}

TEST(ForecastPlan, TheHorizonEndsWithItsLastWholeMonth) {
    // Service lives ending on: 2026-06-30, 2026-07-01, 2026-05-01 (due), 2026-06-20, 2026-07-31.
    const ForecastRun run =
        planOf({aged("000005", "1", "2024-06-30"), aged("000001", "2", "2024-07-01"),
                aged("000003", "3", "2024-05-01"), aged("000004", "1", "2024-06-20"),
                aged("000002", "9", "2024-07-31")},
               1);
    EXPECT_EQ(run.plan.horizonEnd, d("2026-07-01"));
    std::vector<std::string> listed;
    for (const PlanEntry& entry : run.plan.entries) {
        listed.push_back(run.batteries[entry.battery].tabNum);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"000003", "000004", "000005"}));

    const ForecastRun twoMonths = planOf(run.batteries, 2);
    ASSERT_EQ(twoMonths.plan.entries.size(), 5u);
    EXPECT_EQ(ForecastMonthLines(twoMonths.plan), (std::vector<std::string>{
                                                      cp("06.2026: 3 батарей (Ni-Cd 2, Li-Ion 1)"),
                                                      cp("07.2026: 2 батарей (Ni-Mh 1, другие 1)"),
                                                  }));
}

TEST(ForecastPlan, TheNotesNameWhatWasLeftOut) {
    BatteryHistory outOfRange = battery(
        "2026-01-01", 100, {{"2026-03-01", 100}, {"2026-03-15", 100000}, {"2026-04-01", 99}});
    outOfRange.tabNum = "000007";
    BatteryHistory alsoOutOfRange = battery("2026-01-01", 100, {{"2026-03-01", 200}});
    alsoOutOfRange.tabNum = "000008";
    // Before the installation: the earlier battery's, not left out.
    BatteryHistory earlierOutOfRange = battery("2026-01-01", 100, {{"2025-03-01", 200}});
    earlierOutOfRange.tabNum = "000009";
    std::vector<BatteryHistory> batteries = {outOfRange, aged("000003", "1", "2024-05-01"),
                                             alsoOutOfRange, earlierOutOfRange};
    for (int i = 0; i < 12; ++i) {
        batteries.push_back(aged(("1000" + std::to_string(10 + i)).c_str(), "1", ""));
    }
    EXPECT_EQ(ForecastNoteLines(planOf(batteries, 12)),
              (std::vector<std::string>{
                  cp("Нет даты установки, прогноз не построен: 12 (100010, 100011, 100012, "
                     "100013, 100014, 100015, 100016, 100017, 100018, 100019, ...)"),
                  cp("Не учтены тесты с ёмкостью вне 0-150 %: 2 (000007, 000008)"),
              }));
    EXPECT_TRUE(ForecastNoteLines(planOf({aged("000003", "1", "2024-05-01")}, 12)).empty());
}

TEST(ForecastPlan, HorizonTextsAreKeptInRange) {
    for (const auto& [typed, months] :
         std::vector<std::pair<std::string, int>>{{"12", 12},
                                                  {"0", 1},
                                                  {"-5", 1},
                                                  {"x", 1},
                                                  {"6 мес", 6},
                                                  {"100000", kMaxHorizonMonths}}) {
        ForecastFilter filter;
        filter.horizonText = typed;
        EXPECT_EQ(ReadForecastSettings(filter).horizonMonths, months) << typed;
    }
}

TEST(ForecastRows, TheRowsShowThePlanSoonestFirst) {
    BatteryHistory fading =
        battery("2026-01-01", 100, {{"2026-03-01", 100}, {"2026-03-31", 97}, {"2026-04-30", 94}});
    fading.tabNum = "000777";
    fading.station = "2";
    const ForecastRun run = planOf({fading, aged("000003", "4", "2024-05-01")}, 12);
    ReportTable table;
    AppendForecastRows(run, table);
    ASSERT_EQ(table.rows.size(), 2u);
    const auto cells = [&table](std::size_t row) {
        std::vector<std::string> texts;
        for (int column = 0; column <= 10; ++column) {
            texts.emplace_back(ReportTable::cellText(table.rows[row], column));
        }
        return texts;
    };
    EXPECT_EQ(cells(0), (std::vector<std::string>{"1", "000003", cp("Доливн."), "2024-05-01", "0",
                                                  "", "", "", cp("сейчас"), cp("срок"), "1"}));
    EXPECT_EQ(cells(1),
              (std::vector<std::string>{"2", "000777", "Ni-Cd", "2026-01-01", "3", " 94.0",
                                        "  3.04", "100", "2026-09-17", cp("ёмкость"), "2"}));
}

TEST(ForecastStatement, StationAndTypeNarrowTheBatteriesAndEveryTestIsRead) {
    struct Case {
        bool checkSt;
        std::string station;
        int type;
        std::string rest;
    };
    const Case cases[] = {
        {false, "1", 0, " ;"},
        {true, "7a", 0, " WHERE ST = 7 ;"},
        {false, "7", 2, " WHERE TIP = 2 ;"},
        {true, "\" OR 1=1", 4, " WHERE ST = 0 AND TIP = 4 ;"},
    };
    for (const Case& c : cases) {
        ForecastFilter filter;
        filter.battery.checkSt = c.checkSt;
        filter.battery.stationText = c.station;
        filter.battery.typeCode = c.type;
        const ForecastStatements statements = BuildForecastStatements(filter);
        EXPECT_EQ(statements.batteries,
                  "SELECT TabNum, TIP, DATESMB, TIMESMB, KZR, ST FROM battall" + c.rest);
        EXPECT_EQ(statements.tests, "SELECT TabNum, Date, Time, Proc FROM accumdis ;");
    }
}

}  // namespace
}  // namespace orv::report
