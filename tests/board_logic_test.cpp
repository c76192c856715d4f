// The live board without windows or database: what counts as out, who holds a lamp, how long it
// has been out and whether that is overdue, and the statements of a refresh.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_lamps.h"
#include "board_rows.h"
#include "board_source.h"
#include "cp1251_codec.h"
#include "lamp_holders.h"

namespace orv::report {
namespace {

std::string cp(std::string_view utf8) {
    return cp1251::fromUtf8(utf8).value();
}

constexpr const char* kOut = "12297";

struct Event {
    std::uint64_t id;
    const char* date;
    const char* time;
    const char* lamp;
    const char* ksob;
    const char* wtbNum = "";
};

std::vector<std::string> lampsOut(const std::vector<Event>& events) {
    LampBook book;
    for (const Event& e : events) {
        book.PutEvent({e.id, e.date, e.time, e.lamp, e.ksob, e.wtbNum});
    }
    std::vector<std::string> out;
    for (const LampBook::Lamp* lamp : book.LampsOut()) {
        out.push_back(lamp->tabNum + "@" + lamp->time);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct OutCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> out;
};

TEST(BoardLamps, ALampIsOutWhenItsLatestCountedEventIsARemoval) {
    const std::vector<OutCase> cases = {
        {"taken out and put back",
         {{1, "2026-03-10", "06:00:00", "0001", kOut},
          {2, "2026-03-10", "07:00:00", "0001", "12289"}},
         {}},
        {"put back by a start",
         {{1, "2026-03-10", "06:00:00", "0001", kOut},
          {2, "2026-03-10", "07:00:00", "0001", "12304"}},
         {}},
        {"put back by a start with a cycle",
         {{1, "2026-03-10", "06:00:00", "0001", kOut},
          {2, "2026-03-10", "07:00:00", "0001", "12305"}},
         {}},
        {"taken out twice: the later removal",
         {{1, "2026-03-10", "06:00:00", "0001", kOut}, {2, "2026-03-10", "09:00:00", "0001", kOut}},
         {"0001@09:00:00"}},
        {"put back, then out again",
         {{1, "2026-03-09", "06:00:00", "0001", kOut},
          {2, "2026-03-09", "15:00:00", "0001", "12289"},
          {3, "2026-03-10", "06:00:00", "0001", kOut}},
         {"0001@06:00:00"}},
        {"other codes change nothing",
         {{1, "2026-03-10", "06:00:00", "0001", kOut},
          {2, "2026-03-10", "07:00:00", "0001", "12290"}},
         {"0001@06:00:00"}},
        // A refresh can bring an event stored late with an earlier time: the time decides.
        {"an earlier put-back stored later",
         {{5, "2026-03-10", "06:00:00", "0001", kOut},
          {9, "2026-03-09", "20:00:00", "0001", "12289"}},
         {"0001@06:00:00"}},
        {"same second: the one stored later",
         {{5, "2026-03-10", "06:00:00", "0001", "12289"},
          {6, "2026-03-10", "06:00:00", "0001", kOut}},
         {"0001@06:00:00"}},
        {"lamps are apart",
         {{1, "2026-03-10", "06:00:00", "0001", kOut},
          {2, "2026-03-10", "06:05:00", "0002", kOut},
          {3, "2026-03-10", "07:00:00", "0001", "12289"}},
         {"0002@06:05:00"}},
        {"an unreadable time is ignored",
         {{1, "2026-03-10", "06:00:00", "0001", kOut}, {2, "2026-03-10", "", "0001", "12289"}},
         {"0001@06:00:00"}},
    };
    for (const OutCase& c : cases) {
        EXPECT_EQ(lampsOut(c.events), c.out) << c.name;
    }
}

TEST(BoardLamps, MomentsReadAndWriteTheStationsTexts) {
    const auto moment = ParseBoardMoment("2024-02-29", "23:59:59");
    ASSERT_TRUE(moment);
    EXPECT_EQ(BoardMomentDate(*moment + 1), "2024-03-01");
    EXPECT_EQ(BoardMomentTime(*moment + 1), "00:00:00");
    EXPECT_EQ(BoardMomentDate(*moment - 24 * 3600), "2024-02-28");
    for (auto [date, time] : {std::pair{"2023-02-29", "10:00:00"},
                              {"2024-01-01", "24:00:00"},
                              {"2024-01-01", "10:00"},
                              {"", ""},
                              {"2024-1x-01", "10:00:00"}}) {
        EXPECT_FALSE(ParseBoardMoment(date, time)) << date << " " << time;
    }
}

Employee employee(std::uint64_t id, const char* lamp, const char* personnel, const char* surname) {
    Employee e;
    e.dataId = id;
    e.tabNum = lamp;
    e.personnelNumber = personnel;
    e.surname = surname;
    return e;
}

TEST(LampHolders, ThePersonnelNumberFirstThenTheLampNeverAnEmptyKey) {
    LampHolders holders;
    // Registered in this order; the register reads them in any order.
    holders.PutEmployee(employee(7, "0002", "22", "Later"));
    holders.PutEmployee(employee(3, "0002", "21", "Earlier"));
    holders.PutEmployee(employee(4, "0003", "31", "Owner"));
    holders.PutEmployee(employee(5, "", "", "Nobody"));
    holders.PutEmployee(employee(6, "0009", "99", "Taker"));
    struct Case {
        const char* wtbNum;
        const char* lamp;
        const char* holder;  // nullptr: no known holder
    } cases[] = {
        {"99", "0003", "Taker"},  // the removal's personnel number wins over the lamp's owner
        {"", "0003", "Owner"},    // no personnel number: the lamp's registered employee
        {"", "0002", "Later"},    // two registered with the lamp: the later one
        {"21", "0002", "Earlier"},
        {"55", "0003", nullptr},  // a number nobody has: not the lamp's owner either
        {"", "0404", nullptr},    // nobody registered with the lamp
        {"", "", nullptr},        // empty keys match nobody, not the employee without numbers
    };
    for (const Case& c : cases) {
        const Employee* found = holders.FindHolder(c.wtbNum, c.lamp);
        EXPECT_EQ(found ? found->surname : std::string("-"), c.holder ? c.holder : "-")
            << c.wtbNum << "/" << c.lamp;
    }
}

TEST(BoardRows, OverdueIsOutLongerThanTheShiftAndTheLongestOutComesFirst) {
    LampBook book;
    const BoardMoment now = *ParseBoardMoment("2026-03-10", "14:30:00");
    // Out exactly the shift (08:30), a second longer, a minute shorter, and two days.
    book.PutEvent({1, "2026-03-10", "06:00:00", "0001", kOut, "11"});
    book.PutEvent({2, "2026-03-10", "05:59:59", "0002", kOut, ""});
    book.PutEvent({3, "2026-03-10", "06:01:00", "0003", kOut, ""});
    book.PutEvent({4, "2026-03-08", "14:00:00", "0004", kOut, ""});
    LampHolders holders;
    Employee ivanov = employee(1, "0001", "11", "");
    ivanov.surname = cp("Иванов");
    ivanov.section = "3";
    holders.PutEmployee(ivanov);

    const std::vector<BoardLine> lines = BoardLines(book, holders, now, BoardSettings{});
    ASSERT_EQ(lines.size(), 4U);
    std::vector<std::string> order;
    for (const BoardLine& line : lines) {
        order.push_back(line.lamp->tabNum + (line.overdue ? " late" : "") +
                        (line.beforeLookBack ? " old" : ""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"0004 late old", "0002 late", "0001", "0003"}));

    ReportTable table;
    DeclareReportColumns(table, boardColumns());
    FillBoardTable(lines, table);
    ASSERT_EQ(table.columns.size(), 13U);
    const ReportRow& ivanovRow = table.rows[2];
    EXPECT_EQ(std::string(ivanovRow.caption), "3");
    EXPECT_EQ(
        std::vector<std::string>(ivanovRow.subItems.begin(), ivanovRow.subItems.begin() + 5),
        (std::vector<std::string>{"0001", "2026-03-10 06:00:00", "8:30", "11", cp("Иванов")}));
    EXPECT_EQ(ReportTable::cellText(table.rows[0], 2), "2026-03-08 14:00:00 *");
    EXPECT_EQ(ReportTable::cellText(table.rows[0], 3), "48:30");

    const std::vector<SectionCount> sections = CountBySection(lines);
    ASSERT_EQ(sections.size(), 2U);
    EXPECT_EQ(SectionLine(sections[0]), cp("Участок 3: 1"));
    EXPECT_EQ(SectionLine(sections[1]), cp("Участок не указан: 3, задержались 2"));
}

TEST(BoardRows, TimeOutReadsAsHoursAndMinutes) {
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0:00"},
                                                          {59, "0:00"},
                                                          {60, "0:01"},
                                                          {8 * 3600 + 30 * 60 + 59, "8:30"},
                                                          {100 * 3600, "100:00"},
                                                          {-300, "0:00"}};
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(OutDurationText(seconds), text) << seconds;
    }
}

TEST(BoardStatements, ARefreshAsksOnlyForEventsAfterTheLastOneSeen) {
    EXPECT_EQ(NewEventsStatement(4711),
              "SELECT DATA_ID, Date, Time, TabNum, KSOB, WTBNUM FROM event WHERE DATA_ID > 4711 "
              "ORDER BY DATA_ID");
    const BoardMoment start = *ParseBoardMoment("2026-03-09", "14:30:00");
    const std::string window = WindowEventsStatement(start);
    EXPECT_NE(window.find("(Date > '2026-03-09' OR (Date = '2026-03-09' AND Time >= '14:30:00'))"),
              std::string::npos)
        << window;
    const std::string older = OlderRemovalsStatement(start);
    EXPECT_NE(older.find("(p.Date < '2026-03-09' OR (p.Date = '2026-03-09' AND p.Time < "
                         "'14:30:00'))"),
              std::string::npos)
        << older;
}

TEST(BoardStatements, TheRegisterIsReadAgainWhenItsChangeTimeMovedOrFellInTheSecondOfTheRead) {
    using Time = std::optional<std::string>;
    struct Case {
        const char* name;
        Time changedAtRead;
        const char* readAt;
        Time changedNow;
        bool readAgain;
    };
    const std::vector<Case> cases = {
        {"unchanged", "2026-03-10 08:00:00", "2026-03-10 09:00:00", "2026-03-10 08:00:00", false},
        {"changed since", "2026-03-10 08:00:00", "2026-03-10 09:00:00", "2026-03-10 09:00:05",
         true},
        // Changed in the second of the read, maybe after it: the time alone cannot tell.
        {"same second", "2026-03-10 09:00:00", "2026-03-10 09:00:00", "2026-03-10 09:00:00", true},
        {"unchanged since the server started", std::nullopt, "2026-03-10 09:00:00", std::nullopt,
         false},
        {"first change since the server started", std::nullopt, "2026-03-10 09:00:00",
         "2026-03-10 09:00:07", true},
        // The server forgot the time (restarted, or dropped the table from its cache).
        {"time forgotten", "2026-03-10 08:00:00", "2026-03-10 09:00:00", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const RegisterStamp atRead{c.changedAtRead, c.readAt, true};
        const RegisterStamp now{c.changedNow, "2026-03-10 09:30:00", true};
        EXPECT_EQ(RegisterMayHaveChanged(now, atRead), c.readAgain) << c.name;
    }
}

}  // namespace
}  // namespace orv::report
