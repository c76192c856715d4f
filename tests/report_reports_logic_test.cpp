// The battery capacity, battery condition, removed lamps and employee reports without windows
// or database: their statements, title lines, the lamp table and the row lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "battery_report.h"
#include "capacity_report.h"
#include "cp1251_codec.h"
#include "employee_report.h"
#include "removed_lamps.h"
#include "report_sort.h"

namespace orv::report {
namespace {

// Test texts are written in UTF-8 and compared as the Windows-1251 bytes the program holds.
std::string cp(std::string_view utf8) {
    // Calls value() on the conversion without a check, so every text passed here must be
    // convertible to Windows-1251; each expected value below goes through it before being compared
    // with the program's bytes.
    return cp1251::fromUtf8(utf8).value();
}

// Counts occurrences that may overlap, because each search resumes one character after the last
// hit: "aaa" holds "aa" twice.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Builds a local date-time on the whole hour; the battery tests pass it as the report's current
// moment, where the hour alone can move the age cut-off by a day.
QDateTime at(int year, int month, int day, int hour) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// ---------------------------------------------------------------------------------------------
// Battery capacity

constexpr const char* kCapacitySelect =
    "SELECT DATA_ID, DATE, TIME, TABNUM, FABNUM, IDIS, TDIS, CACC, CET,PROC, TIP, ST, UCH, BRIG   "
    "FROM ";

// The window flags choose the table: checkLast reads battdisrep and narrows to the typed lamp
// number, while checkAll reads accumdis and ignores the lamp number. radioSort 1 orders date and
// time descending and 0 ascending, and sortInd puts tabnum ASC ahead of them in the checkLast
// cases shown. Each expected statement ends with LIMIT 50000 and keeps its doubled blanks, which
// the comparison checks byte for byte.
TEST(CapacityStatement, TableRangeLampAndOrderFollowTheWindow) {
    struct Case {
        bool checkLast;
        bool checkAll;
        std::string lampNumber;
        int radioSort;
        bool sortInd;
        std::string rest;  // after the column list
    };
    const Case cases[] = {
        {true, false, "002aaa", 1, true,
         "battdisrep  WHERE DATE >= '2013-03-01' and DATE <= '2013-03-31' and tabnum=\"002aaa\" "
         "ORDER BY   tabnum ASC  , date DESC  , time DESC  LIMIT  50000;"},
        {false, true, "002aaa", 0, false,
         "accumdis  WHERE DATE >= '2013-03-01' and DATE <= '2013-03-31'  ORDER BY date ASC, time "
         "ASC LIMIT  50000;"},
        {false, true, "ignored", 1, false,
         "accumdis  WHERE DATE >= '2013-03-01' and DATE <= '2013-03-31'  ORDER BY date DESC  , "
         "time DESC  LIMIT  50000;"},
        {true, false, "", 0, true,
         "battdisrep  WHERE DATE >= '2013-03-01' and DATE <= '2013-03-31' and tabnum=\"\" ORDER "
         "BY   tabnum ASC , date ASC, time ASC LIMIT  50000;"},
        {true, false, "0\" OR \"1\"=\"1", 0, false,
         "battdisrep  WHERE DATE >= '2013-03-01' and DATE <= '2013-03-31' and tabnum=\"0\\\" OR "
         "\\\"1\\\"=\\\"1\" ORDER BY date ASC, time ASC LIMIT  50000;"},
        {true, false, "a\\", 0, false,
         "battdisrep  WHERE DATE >= '2013-03-01' and DATE <= '2013-03-31' and tabnum=\"a\\\\\" "
         "ORDER BY date ASC, time ASC LIMIT  50000;"},
    };
    for (const Case& c : cases) {
        CapacityFilter filter;
        filter.startDate = QDate(2013, 3, 1);
        filter.endDate = QDate(2013, 3, 31);
        filter.checkLast = c.checkLast;
        filter.checkAll = c.checkAll;
        filter.lampNumber = c.lampNumber;
        filter.radioSort = c.radioSort;
        filter.sortInd = c.sortInd;
        // The lamp number is streamed on failure to tell the cases apart; kCapacitySelect is a
        // plain char pointer, so adding the std::string rest builds the full expected text.
        EXPECT_EQ(BuildCapacityStatement(filter), kCapacitySelect + c.rest) << c.lampNumber;
    }
}

// Captions are compared as Windows-1251 bytes, including the trailing blank of the discharge
// current caption; the title line carries its own double quotes.
TEST(CapacityColumns, ElevenColumnsWithTheirCaptionsAndWidths) {
    const std::vector<ReportColumn>& columns = capacityReportColumns();
    ASSERT_EQ(columns.size(), 11u);
    EXPECT_EQ(columns[3].caption, cp("Ток разряда "));
    EXPECT_EQ(columns[7].caption, cp("Относ.емкость %"));
    EXPECT_EQ(columns[1].width, 90);
    EXPECT_EQ(columns[10].width, 60);
    EXPECT_EQ(capacityTitleLine(), cp("\"Ёмкость батарей\""));
}

// ---------------------------------------------------------------------------------------------
// Battery condition

constexpr const char* kBatterySelect =
    "SELECT DATA_ID, TABNUM, TIP,  DATESMB, CET,  KZR, Cacc, PROC,  ST   FROM battall ";

// The cases trace how filter texts become numbers. A station text counts by its leading digits, so
// 7a gives ST=7 and x gives ST=0. An unreadable limit text gives 0, while limits left at their
// defaults give 80, 300 and two years. A type code of 0 adds no TIP condition, and the date
// literal has no zero padding, as in 2012-8-31.
TEST(BatteryStatement, ExamplesJoinStationTypeAndCriteria) {
    struct Case {
        const char* name;
        BatteryFilter filter;
        QDateTime now;
        std::string where;  // after the column list
    };
    // Ten in the morning on 2013-12-23 puts the default two-year cut-off at 2011-12-23, the
    // literal expected in the all criteria case.
    const QDateTime morning = at(2013, 12, 23, 10);
    const Case cases[] = {
        {"nothing", {}, morning, ";"},
        {"only Ni-Mh", {.typeCode = 2}, morning, " WHERE   TIP = 2 ;"},
        {"station, Ni-Cd, capacity",
         {.checkSt = true, .typeCode = 1, .checkCbat = true},
         morning,
         " WHERE ST=1  AND  TIP = 1  AND ( PROC < 80  ) ;"},
        {"all criteria",
         {.checkCbat = true, .checkCk = true, .checkTm = true},
         morning,
         " WHERE ( PROC < 80  OR  KZR > 300  OR  DATESMB < \"2011-12-23\"  ) ;"},
        {"only cycles", {.checkCk = true}, morning, " WHERE ( KZR > 300  ) ;"},
        {"station 7a", {.checkSt = true, .stationText = "7a"}, morning, " WHERE ST=7 ;"},
        {"station text without a number",
         {.checkSt = true, .stationText = "x", .checkCbat = true, .capacityText = "y"},
         morning,
         " WHERE ST=0  AND ( PROC < 0  ) ;"},
        {"type and age at 16:00, half a year",
         {.typeCode = 4, .checkTm = true, .ageText = "0.5"},
         at(2013, 3, 1, 16),
         " WHERE   TIP = 4  AND ( DATESMB < \"2012-8-31\"  ) ;"},
        {"unreadable limits count as 0",
         {.checkCk = true, .cyclesText = "many", .checkTm = true, .ageText = "old"},
         morning,
         " WHERE ( KZR > 0  OR  DATESMB < \"2013-12-23\"  ) ;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildBatteryReport(c.filter, c.now).statement, kBatterySelect + c.where)
            << c.name;
    }
}

// Every combination of station, type and the three criteria: one WHERE when anything is set, the
// station and type joined by AND, the criteria in one OR group in parentheses.
TEST(BatteryStatement, EveryCombinationJoinsOnce) {
    // The five mask bits switch the station, the type (code 3), and the capacity, cycle and age
    // criteria, so the 32 masks cover every combination once.
    for (int mask = 0; mask < 32; ++mask) {
        BatteryFilter filter;
        filter.checkSt = mask & 1;
        filter.typeCode = mask & 2 ? 3 : 0;
        filter.checkCbat = mask & 4;
        filter.checkCk = mask & 8;
        filter.checkTm = mask & 16;
        const std::string sql = BuildBatteryReport(filter, at(2013, 12, 23, 10)).statement;
        // narrowing counts the conditions joined by AND, and criteria counts the ones grouped by
        // OR; the expected counts below follow from these two numbers.
        const int narrowing = (filter.checkSt ? 1 : 0) + (filter.typeCode != 0 ? 1 : 0);
        const int criteria =
            (filter.checkCbat ? 1 : 0) + (filter.checkCk ? 1 : 0) + (filter.checkTm ? 1 : 0);
        SCOPED_TRACE(sql);
        // rfind from position 0 returns 0 only when the statement starts with the column list.
        EXPECT_EQ(sql.rfind(kBatterySelect, 0), 0u);
        EXPECT_EQ(sql.back(), ';');
        EXPECT_EQ(occurrences(sql, "WHERE"), narrowing + criteria > 0 ? 1u : 0u);
        // ANDs sit between the narrowing conditions, and one more joins them to the criteria
        // group. With every bit set, station AND type AND (…) gives two ANDs, and the three
        // criteria give two ORs.
        EXPECT_EQ(occurrences(sql, " AND "),
                  static_cast<std::size_t>(std::max(0, narrowing - 1) +
                                           (narrowing > 0 && criteria > 0 ? 1 : 0)));
        EXPECT_EQ(occurrences(sql, " OR "), static_cast<std::size_t>(std::max(0, criteria - 1)));
        // Only the criteria group adds parentheses, so exactly one pair appears when any criterion
        // is set and none otherwise.
        EXPECT_EQ(occurrences(sql, "("), criteria > 0 ? 1u : 0u);
        EXPECT_EQ(occurrences(sql, ")"), criteria > 0 ? 1u : 0u);
        if (criteria > 0) {
            // The group closes the statement, so its parenthesis comes right before the final
            // semicolon.
            EXPECT_EQ(sql.substr(sql.size() - 4), " ) ;");
        }
    }
}

// The cut-off is the date of now minus the age times 365.25 days, so the hour of now matters. Two
// years is 730.5 days: from 2013-12-23 10:00 that lands on 2011-12-23 at 22:00, but from 14:00 it
// lands on 2011-12-24 at 02:00. Half a year is 182 days and 15 hours, giving 2012-08-30 at 19:00
// from 10:00 and 2012-08-31 at 01:00 from 16:00. A negative age moves the date forward, and huge
// ages are held to 1-1-1 and 9999-12-31.
TEST(BatteryCutOff, ThreeHundredSixtyFiveAndAQuarterDaysAYearOnTheWallClock) {
    struct Case {
        QDateTime now;
        const char* age;
        QDate cutOff;
        const char* literal;
    };
    const Case cases[] = {
        {at(2013, 12, 23, 10), "2.0", {2011, 12, 23}, "\"2011-12-23\""},
        {at(2013, 12, 23, 14), "2.0", {2011, 12, 24}, "\"2011-12-24\""},
        {at(2013, 3, 1, 10), "0.5", {2012, 8, 30}, "\"2012-8-30\""},
        {at(2013, 3, 1, 16), "0.5", {2012, 8, 31}, "\"2012-8-31\""},
        {at(2013, 3, 1, 16), "0", {2013, 3, 1}, "\"2013-3-1\""},
        {at(2013, 3, 1, 16), "-1", {2014, 3, 1}, "\"2014-3-1\""},
        {at(2013, 3, 1, 16), "1e30", {1, 1, 1}, "\"1-1-1\""},
        {at(2013, 3, 1, 16), "-1e30", {9999, 12, 31}, "\"9999-12-31\""},
    };
    for (const Case& c : cases) {
        BatteryFilter filter;
        filter.checkTm = true;
        filter.ageText = c.age;
        const BatteryReport report = BuildBatteryReport(filter, c.now);
        // ASSERT stops this case when the optional date is empty, since it is dereferenced on the
        // next line.
        ASSERT_TRUE(report.cutOffDate) << c.age;
        EXPECT_EQ(*report.cutOffDate, c.cutOff) << c.age << " " << c.now.toString().toStdString();
        // The literal is searched with its surrounding blanks so that a date that is only a prefix
        // of a longer one, such as 2013-3-1 inside 2013-3-10, does not match.
        EXPECT_NE(report.statement.find(std::string(" DATESMB < ") + c.literal + " "),
                  std::string::npos)
            << report.statement;
    }
    // Without the age criterion there is no cut-off date.
    EXPECT_FALSE(BuildBatteryReport({.checkCk = true}, at(2013, 3, 1, 16)).cutOffDate);
}

// With criteria checked, the first line names faulty batteries; without them it names battery
// condition. A station, type or criterion adds its own line only when it takes part in the
// statement. Limits are shown as read: a leading number after blanks, 0 when unreadable, and the
// age with two decimals, so 1.255 years shows as 1.25. The station line keeps the text as typed,
// 7a, while the statement uses 7.
TEST(BatteryTitle, LinesShowWhatTheStatementUses) {
    struct Case {
        const char* name;
        BatteryFilter filter;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"nothing", {}, {"\"Состояние батарей\""}},
        {"everything",
         {.checkSt = true,
          .stationText = "7a",
          .typeCode = 4,
          .checkCbat = true,
          .checkCk = true,
          .checkTm = true},
         {"\"Неисправные батареи\"", "Зарядная станция 7a", "Тип батареи - Доливн.",
          "Ёмкость меньше 80%", "Кол.циклов больше 300", "Срок службы больше 2.00 лет"}},
        {"type without criteria",
         {.typeCode = 3},
         {"\"Состояние батарей\"", "Тип батареи - Li-Ion"}},
        {"unreadable limits",
         {.checkCbat = true,
          .capacityText = "%",
          .checkCk = true,
          .cyclesText = "abc",
          .checkTm = true,
          .ageText = "x"},
         {"\"Неисправные батареи\"", "Ёмкость меньше 0%", "Кол.циклов больше 0",
          "Срок службы больше 0.00 лет"}},
        {"leading numbers",
         {.checkCk = true, .cyclesText = " 250 cycles", .checkTm = true, .ageText = "1.255 years"},
         {"\"Неисправные батареи\"", "Кол.циклов больше 250", "Срок службы больше 1.25 лет"}},
    };
    for (const Case& c : cases) {
        // Expected lines are written in UTF-8 and converted to the program's bytes before whole
        // vectors are compared, so the order and the count of lines matter too.
        std::vector<std::string> expected;
        for (const char* line : c.lines) {
            expected.push_back(cp(line));
        }
        EXPECT_EQ(BuildBatteryReport(c.filter, at(2013, 12, 23, 10)).titleLines, expected)
            << c.name;
    }
}

// A station text of 202 characters starts with the digits 12, so the statement still reads ST=12
// while the title line keeps only the first 110 characters of the text.
TEST(BatteryTitle, AStationTextIsCutAtOneHundredTenCharacters) {
    BatteryFilter filter;
    filter.checkSt = true;
    filter.stationText = "12" + std::string(200, 'x');
    const BatteryReport report = BuildBatteryReport(filter, at(2013, 12, 23, 10));
    ASSERT_EQ(report.titleLines.size(), 2u);
    EXPECT_EQ(report.titleLines[1], cp("Зарядная станция ") + filter.stationText.substr(0, 110));
    EXPECT_NE(report.statement.find(" WHERE ST=12 "), std::string::npos);
}

// The cases fix the reader's rules. Leading blanks are skipped and trailing text is ignored. A
// comma ends the number, so 2,5 gives 2, and an exponent without digits is dropped, so 2e gives 2.
// Overflow gives FLT_MAX and underflow gives 0. inf, nan and texts with no digit give no value,
// and 0x10 reads only its leading 0.
TEST(BatteryLimits, DecimalNumbersReadAsPercentFWouldWithoutItsSurprises) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"2.0", 2.0f},       {" 0.5x", 0.5f},       {".5", 0.5f},          {"-1.25", -1.25f},
        {"+3", 3.0f},        {"2e1", 20.0f},        {"2e", 2.0f},          {"2,5", 2.0f},
        {"1e400", FLT_MAX},  {"1e-400", 0.0f},      {"", std::nullopt},    {".", std::nullopt},
        {"-", std::nullopt}, {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"0x10", 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leadingDecimalNumber(c.text), c.value) << c.text;
    }
}

// Only the exact texts 1 to 4 name a type; a leading zero or blank, an empty text, another code
// and a NULL cell all give an empty text.
TEST(BatteryRows, TypeTextsAreExactTexts) {
    const std::pair<Cell, const char*> cases[] = {
        {"1", "Ni-Cd"}, {"2", "Ni-Mh"}, {"3", "Li-Ion"}, {"4", "Доливн."}, {"0", ""},
        {"5", ""},      {"01", ""},     {" 1", ""},      {"", ""},         {std::nullopt, ""},
    };
    for (const auto& [tip, shown] : cases) {
        // value_or prints NULL for the empty cell in the failure message.
        EXPECT_EQ(BatTypeText(tip), cp(shown)) << tip.value_or("NULL");
    }
}

// ---------------------------------------------------------------------------------------------
// Employees

const std::string kWorkerPrefix =
    "SELECT DATA_ID, DATE, TIME,TABNUM,FAMILE,NAME, PATRON, ST, UCH, BRIG, WTEL, WTBNUM, NUMFIND, "
    "NUMCALL, COMMENT         FROM worker  ";

// Unwraps the variant the builder returns. A refusal is recorded as a failure with the caption of
// the refused filter and yields an empty string, so the comparison that follows fails as well.
std::string employeeStatement(const EmployeeFilter& filter) {
    auto built = BuildEmployeeStatement(filter);
    if (const auto* refused = std::get_if<NotAWholeNumber>(&built)) {
        ADD_FAILURE() << "refused " << refused->filterCaption;
        return {};
    }
    return std::get<std::string>(built);
}

// Conditions appear in a fixed order, TabNum, Famile, Uch, Brig, ST, WTBNUM, joined by AND. The
// two text filters are put in double quotes, and any double quote, single quote or backslash in
// them gains a leading backslash. The four numeric filters are written unquoted as whole numbers,
// so " -3 " becomes -3 and +4 becomes 4.
TEST(EmployeeStatement, FiltersJoinInTheirOrderWithAnd) {
    struct Case {
        const char* name;
        EmployeeFilter filter;
        std::string condition;  // after the column list
    };
    const EmployeeFilter all = {.checkIndn = true,
                                .individualNumber = "000017",
                                .checkFam = true,
                                .surname = cp("Петров"),
                                .checkUc = true,
                                .section = "2",
                                .checkBr = true,
                                .team = "3",
                                .checkSt = true,
                                .station = "4",
                                .checkWnom = true,
                                .personnelNumber = "25"};
    const Case cases[] = {
        {"none", {}, ";"},
        {"surname and personnel number",
         {.checkFam = true, .surname = cp("Петров"), .checkWnom = true, .personnelNumber = "25"},
         " WHERE Famile=\"" + cp("Петров") + "\" AND WTBNUM=25;"},
        {"only the section", {.checkUc = true, .section = "7"}, " WHERE Uch=7;"},
        {"all six", all,
         " WHERE TabNum=\"000017\" AND Famile=\"" + cp("Петров") +
             "\" AND Uch=2 AND Brig=3 AND ST=4 AND WTBNUM=25;"},
        {"numbers with blanks and signs",
         {.checkBr = true, .team = " -3 ", .checkSt = true, .station = "+4"},
         " WHERE Brig=-3 AND ST=4;"},
        {"quotes and backslashes stay inside the values",
         {.checkIndn = true,
          .individualNumber = "1\" OR \"1\"=\"1",
          .checkFam = true,
          .surname = "O'Neil\\"},
         " WHERE TabNum=\"1\\\" OR \\\"1\\\"=\\\"1\" AND Famile=\"O\\'Neil\\\\\";"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(employeeStatement(c.filter), kWorkerPrefix + c.condition) << c.name;
    }
    // Six checked filters give five joining ANDs and no stray ones elsewhere in the statement.
    EXPECT_EQ(occurrences(employeeStatement(all), " AND "), 5u);
}

// Each of the four unquoted filters refuses any text that is not a whole number, including empty
// and blank texts, a decimal, extra leading or trailing characters and an eleven-digit number. The
// refusal names the filter by its caption and returns the text as typed.
TEST(EmployeeStatement, UnquotedFiltersThatAreNotWholeNumbersAreRefusedByName) {
    const char* const refusedTexts[] = {"1 OR 1=1", "(SELECT 1)",  "",   " ",  "1.5",
                                        "abc",      "99999999999", "1;", "--1"};
    // Pointers to members let one loop set the check flag and the text of whichever filter is
    // under test.
    struct Target {
        const char* caption;
        bool EmployeeFilter::*check;
        std::string EmployeeFilter::*text;
    };
    const Target targets[] = {
        {"Участок", &EmployeeFilter::checkUc, &EmployeeFilter::section},
        {"Бригада", &EmployeeFilter::checkBr, &EmployeeFilter::team},
        {"Зар.ст", &EmployeeFilter::checkSt, &EmployeeFilter::station},
        {"Таб.номер", &EmployeeFilter::checkWnom, &EmployeeFilter::personnelNumber},
    };
    for (const Target& target : targets) {
        for (const char* typed : refusedTexts) {
            EmployeeFilter filter{.checkIndn = true, .checkUc = true};
            filter.*(target.check) = true;
            filter.*(target.text) = typed;
            const auto built = BuildEmployeeStatement(filter);
            const auto* refused = std::get_if<NotAWholeNumber>(&built);
            ASSERT_NE(refused, nullptr) << target.caption << " " << typed;
            EXPECT_EQ(refused->filterCaption, target.caption);
            EXPECT_EQ(refused->typed, typed);
        }
    }
    // An unchecked filter is not read.
    EXPECT_EQ(employeeStatement({.section = "1 OR 1=1"}), kWorkerPrefix + ";");
}

// ---------------------------------------------------------------------------------------------
// Removed lamps

TEST(RemovedLampsStatement, RemovalsInTheirWindowAndPutBacksUntilTheLimit) {
    // The times are cleaned before use: 25:70 becomes 23:59, an empty until time becomes 00:00,
    // and seconds are appended as :00 in the statement. Removals with KSOB 12297 count inside the
    // from-to window, and put-backs with the three other codes count from the same start until the
    // limit date. Each window holds the dates strictly between, plus the first date at or after
    // the start time and the last date at or before the end time.
    RemovedLampsFilter filter;
    filter.removedFrom = QDate(2013, 9, 5);
    filter.fromTime = "07:30";
    filter.removedTo = QDate(2013, 9, 6);
    filter.toTime = "25:70";
    filter.putBackUntil = QDate(2013, 9, 8);
    filter.untilTime = "";
    const RemovedLampsStatement built = BuildRemovedLampsStatement(filter);
    EXPECT_EQ(built.statement,
              "SELECT DATA_ID, DATE, TIME, TABNUM,  KSOB, WTBNUM,  ST   FROM event WHERE ( (  ( "
              "DATE > '2013-09-05' and DATE < '2013-09-06' )  or ( DATE=   '2013-09-05' and "
              "TIME>='07:30:00' )  or ( DATE=   '2013-09-06' and TIME<='23:59:00' ))  and KSOB "
              "=12297  )   OR ((( DATE > '2013-09-05' and DATE < '2013-09-08' )  or ( DATE=   "
              "'2013-09-05' and TIME>='07:30:00' )  or ( DATE=   '2013-09-08' and "
              "TIME<='00:00:00' ))  and( (KSOB =12289) or (KSOB =12304) or (KSOB =12305)   ) ) ;");
    // The cleaned times come back as hours and minutes without seconds.
    EXPECT_EQ(built.fromTimeText, "07:30");
    EXPECT_EQ(built.toTimeText, "23:59");
    EXPECT_EQ(built.untilTimeText, "00:00");
}

// One event row, with its fields in the order PutLampEvent takes its arguments.
struct Event {
    const char* date;
    const char* time;
    const char* tabNum;
    const char* ksob;
    const char* wtbNum;
};

// One listed row reduced to its caption and sub-item texts; the defaulted equality lets whole
// result vectors be compared.
struct Listed {
    std::string caption;
    std::vector<std::string> subItems;
    bool operator==(const Listed&) const = default;
};

// Feeds the events into a table that held a stale lamp before Clear, so a leftover entry would
// show up in the result. It also checks that the returned count equals the number of rows appended
// to the empty table.
std::vector<Listed> listAfter(const std::vector<Event>& events) {
    LampTable lamps;
    lamps.PutLampEvent("2000-01-01", "00:00:00", "stale", "12297", "1");
    lamps.Clear();  // a build starts from nothing
    for (const Event& e : events) {
        lamps.PutLampEvent(e.date, e.time, e.tabNum, e.ksob, e.wtbNum);
    }
    ReportTable table;
    const std::size_t appended = ListRemovedLamps(lamps, table);
    EXPECT_EQ(appended, table.rows.size());
    std::vector<Listed> listed;
    for (const ReportRow& row : table.rows) {
        listed.push_back({row.caption, row.subItems.strings()});
    }
    return listed;
}

// The expected row: date, time, lamp number and personnel number, padded with empty texts to the
// twelve sub-items the listing produces.
Listed listed(const char* caption, const char* date, const char* time, const char* tabNum,
              const char* wtbNum) {
    std::vector<std::string> subItems = {date, time, tabNum, wtbNum};
    subItems.resize(12);
    return {caption, subItems};
}

// Lamps are keyed by the exact lamp number, including case and the empty text. Each later event
// replaces the lamp's earlier one in place, in delivery order rather than by time. Only lamps
// whose last event is exactly 12297 are listed, and each row is captioned with the lamp's entry
// index. In the gaps case, A to F take indexes 0 to 5. B and E are put back, and D's only event is
// a put-back, leaving rows 0, 2 and 5.
TEST(LampTable, EachLampShowsItsLastEventAtItsFirstIndex) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Listed> expected;
    };
    const Case cases[] = {
        {"removed then put back",
         {{"2013-09-06", "10:00:00", "000001", "12297", "11"},
          {"2013-09-06", "12:00:00", "000001", "12289", "11"}},
         {}},
        {"put back then removed",
         {{"2013-09-06", "08:00:00", "000002", "12304", "12"},
          {"2013-09-06", "10:00:00", "000002", "12297", "12"}},
         {listed("0", "2013-09-06", "10:00:00", "000002", "12")}},
        {"removed twice, by two employees",
         {{"2013-09-06", "09:00:00", "000003", "12297", "13"},
          {"2013-09-06", "11:00:00", "000003", "12297", "14"}},
         {listed("0", "2013-09-06", "11:00:00", "000003", "14")}},
        {"gaps where lamps were put back",
         {{"2013-09-06", "06:00:00", "A", "12297", "1"},
          {"2013-09-06", "06:01:00", "B", "12297", "2"},
          {"2013-09-06", "06:02:00", "C", "12297", "3"},
          {"2013-09-06", "06:03:00", "D", "12305", "4"},
          {"2013-09-06", "06:04:00", "E", "12297", "5"},
          {"2013-09-06", "06:05:00", "F", "12297", "6"},
          {"2013-09-06", "07:00:00", "B", "12289", "2"},
          {"2013-09-06", "07:00:00", "E", "12304", "5"}},
         {listed("0", "2013-09-06", "06:00:00", "A", "1"),
          listed("2", "2013-09-06", "06:02:00", "C", "3"),
          listed("5", "2013-09-06", "06:05:00", "F", "6")}},
        {"delivery order decides, not time",
         {{"2013-09-06", "12:00:00", "G", "12289", "7"},
          {"2013-09-06", "10:00:00", "G", "12297", "7"}},
         {listed("0", "2013-09-06", "10:00:00", "G", "7")}},
        {"numbers differ by case, and an empty number is a lamp too",
         {{"2013-09-06", "10:00:00", "00a1", "12297", "1"},
          {"2013-09-06", "10:00:00", "00A1", "12297", "2"},
          {"2013-09-06", "10:00:00", "", "12297", ""},
          {"2013-09-06", "11:00:00", "00A1", "12289", "2"}},
         {listed("0", "2013-09-06", "10:00:00", "00a1", "1"),
          listed("2", "2013-09-06", "10:00:00", "", "")}},
        {"a code text that is not exactly the removal",
         {{"2013-09-06", "10:00:00", "H", "012297", "1"}, {"2013-09-06", "10:00:00", "I", "", "1"}},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listAfter(c.events), c.expected) << c.name;
    }
}

// 14000 events for 7000 lamps: the second round overwrites each lamp's time, and the even lamps,
// whose code is the removal, are listed. The last of them is lamp 6998, shown with the second
// round's time.
TEST(LampTable, HoldsMoreThanSixThousandLamps) {
    LampTable lamps;
    constexpr int kLamps = 7000;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kLamps; ++i) {
            lamps.PutLampEvent("2013-09-06", round == 0 ? "08:00:00" : "09:00:00",
                               std::to_string(i), i % 2 == 0 ? "12297" : "12289", "1");
        }
    }
    ASSERT_EQ(lamps.LampCount(), static_cast<std::size_t>(kLamps));
    ReportTable table;
    EXPECT_EQ(ListRemovedLamps(lamps, table), kLamps / 2u);
    EXPECT_EQ(table.rows.back().caption, "6998");
    EXPECT_EQ(table.rows.back().subItems[1], "09:00:00");
}

// The index gives exactly what searching the entries from 0 upwards gives.
TEST(LampTable, AgreesWithALinearSearchOnRandomEvents) {
    // A fixed seed keeps the 20000 events the same on every run, and with at most 301 lamp numbers
    // most events update a lamp already seen.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> lampOf(0, 300);
    const char* const codes[] = {"12297", "12289", "12304", "12305"};
    // The model keeps one entry per lamp in order of first appearance and overwrites it with every
    // later event, which is what the table must show at each index.
    std::vector<std::array<std::string, 5>> linear;  // tabNum, wtbNum, date, time, ksob
    LampTable lamps;
    for (int i = 0; i < 20000; ++i) {
        const std::string tabNum = "L" + std::to_string(lampOf(random));
        const std::string ksob = codes[random() % 4];
        const std::string wtbNum = std::to_string(random() % 50);
        // Using the event counter as the time makes every stored event distinguishable, so a stale
        // entry cannot match by chance.
        const std::string time = std::to_string(i);
        lamps.PutLampEvent("2013-09-06", time, tabNum, ksob, wtbNum);
        auto found = std::find_if(linear.begin(), linear.end(),
                                  [&](const auto& entry) { return entry[0] == tabNum; });
        if (found == linear.end()) {
            found = linear.insert(linear.end(), std::array<std::string, 5>{});
        }
        *found = {tabNum, wtbNum, "2013-09-06", time, ksob};
    }
    ASSERT_EQ(lamps.LampCount(), linear.size());
    for (std::size_t i = 0; i < linear.size(); ++i) {
        // Each index must hold the same five fields as the model's entry at that position.
        const LampTable::Entry& entry = lamps.entry(i);
        EXPECT_EQ((std::array<std::string, 5>{entry.tabNum, entry.wtbNum, entry.date, entry.time,
                                              entry.ksob}),
                  linear[i])
            << i;
    }
}

// Builds a table shaped like the report's listing, with its declared columns and twelve sub-items
// per row. Rows are captioned by position and carry the given lamp and personnel numbers in
// sub-items 2 and 3.
ReportTable removedLampsTable(const std::vector<std::pair<const char*, const char*>>& numbers) {
    ReportTable table;
    DeclareReportColumns(table, removedLampsColumns());
    int index = 0;
    for (const auto& [tabNum, wtbNum] : numbers) {
        ReportRow& row = table.rows.emplace_back();
        row.caption = std::to_string(index++);
        row.subItems = {"2013-09-06", "10:00:00", tabNum, wtbNum};
        row.subItems.resize(12);
    }
    return table;
}

// The lookup needs an exact match and returns the first row from the top, or -1. An empty key
// finds nothing even though the last row's personnel number is empty. The number 25 sits on rows 0
// and 2, so 25 gives row 0.
TEST(ListRowIndex, FindsTheFirstRowFromTheTopInTheCurrentOrder) {
    ReportTable table =
        removedLampsTable({{"000001", "25"}, {"000002", "7"}, {"000003", "25"}, {"00000", ""}});
    const ListRowIndex byLamp(table, kIndividualNumberColumn);
    const ListRowIndex byPerson(table, kPersonnelNumberColumn);
    EXPECT_EQ(byLamp.FindListRow("000002"), 1);
    EXPECT_EQ(byLamp.FindListRow("00000"), 3);
    EXPECT_EQ(byLamp.FindListRow("0000"), -1);
    EXPECT_EQ(byLamp.FindListRow("000002 "), -1);
    EXPECT_EQ(byPerson.FindListRow("25"), 0);
    EXPECT_EQ(byPerson.FindListRow(""), -1);  // no number is no one's number
    EXPECT_EQ(byPerson.FindListRow("7"), 1);

    // Sorted by "N" descending, the upper of the two rows with 25 is now lamp 000003.
    SortState sort;
    // One call from a fresh sort state orders column 0 descending, as the caption 3 now at the
    // front shows. The lookup is rebuilt on the sorted rows, and the first 25 from the top is now
    // lamp 000003.
    SortReportTable(table, sort, 0);
    ASSERT_EQ(table.rows.front().caption, "3");
    const ListRowIndex sorted(table, kPersonnelNumberColumn);
    EXPECT_EQ(table.rows[static_cast<std::size_t>(sorted.FindListRow("25"))].subItems[2], "000003");
}

// The search accepts only a table under the report name sLOSS that has the report's full column
// list and rows of full length. An empty table with the right columns qualifies, while a missing
// column or a row cut to four sub-items does not.
TEST(RemovedLampsReport, TheSearchOnlyTouchesATableThisReportBuilt) {
    const ReportTable built = removedLampsTable({{"000001", "25"}});
    EXPECT_TRUE(HoldsRemovedLampsReport("sLOSS", built));
    EXPECT_TRUE(HoldsRemovedLampsReport("sLOSS", removedLampsTable({})));
    EXPECT_FALSE(HoldsRemovedLampsReport("", ReportTable{}));
    EXPECT_FALSE(HoldsRemovedLampsReport("sEVENT", built));
    ReportTable fewerColumns = built;
    fewerColumns.columns.pop_back();
    EXPECT_FALSE(HoldsRemovedLampsReport("sLOSS", fewerColumns));
    ReportTable shortRow = built;
    shortRow.rows.front().subItems.resize(4);
    EXPECT_FALSE(HoldsRemovedLampsReport("sLOSS", shortRow));
}

// The listing leaves the captions after the personnel number empty. The seven employee captions
// come from employeeColumnCaptions, and the search reads the worker table with no condition.
TEST(RemovedLampsReport, ColumnsGetTheirEmployeeCaptionsOnlyFromTheSearch) {
    const std::vector<ReportColumn>& columns = removedLampsColumns();
    ASSERT_EQ(columns.size(), 12u);
    EXPECT_EQ(columns[3].caption, cp("Таб.номер"));
    for (std::size_t i = 4; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].caption, "") << i;
    }
    EXPECT_EQ(columns[4].width, 20);
    EXPECT_EQ(columns[11].width, 200);
    ASSERT_EQ(employeeColumnCaptions().size(), 7u);
    EXPECT_EQ(employeeColumnCaptions().back(), cp("Коментарий"));
    EXPECT_EQ(employeeSearchStatement(), kWorkerPrefix + ";");
}

}  // namespace
}  // namespace orv::report
