// The live board without windows or database: what counts as out, who holds a lamp, how long it
// has been out and whether that is overdue, and the statements of a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_lamps.h"
#include "board_rows.h"
#include "board_source.h"
#include "cp1251_codec.h"
#include "lamp_holders.h"
#include "report_sort.h"
#include "roll_call.h"

namespace orv::report {
namespace {

// Converts a UTF-8 literal to the CP1251 bytes that the expected report texts are compared in.
// value() is taken without checking the result first.
std::string cp(std::string_view utf8) {
    return cp1251::fromUtf8(utf8).value();
}

// The KSOB code that every case below treats as taking a lamp out.
constexpr const char* kOut = "12297";

// One event row as the station stores it, with date and time as text. wtbNum is the personnel
// number given with a removal and defaults to empty.
struct Event {
    std::uint64_t id;
    const char* date;
    const char* time;
    const char* lamp;
    const char* ksob;
    const char* wtbNum = "";
};

// Fills a fresh book and lists the lamps out against an empty register, each as "lamp@time" such
// as "0001@09:00:00". Sorting makes the expectations independent of the order the book lists in.
std::vector<std::string> lampsOut(const std::vector<Event>& events) {
    LampBook book;
    for (const Event& e : events) {
        book.PutEvent({e.id, e.date, e.time, e.lamp, e.ksob, e.wtbNum});
    }
    std::vector<std::string> out;
    for (const LampBook::Lamp& lamp : book.ListLampsOut(LampHolders())) {
        out.push_back(lamp.tabNum + "@" + lamp.time);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct OutCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> out;
};

// By the case names, 12289, 12304 and 12305 put a lamp back, while 12290 counts for nothing. The
// latest counted event by date and time decides. The record number only breaks a tie within the
// same second.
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
    // 2024 is a leap year, so one second after 2024-02-29 23:59:59 is 2024-03-01 00:00:00. Moments
    // are whole seconds that take plain arithmetic.
    const auto moment = ParseBoardMoment("2024-02-29", "23:59:59");
    ASSERT_TRUE(moment);
    EXPECT_EQ(BoardMomentDate(*moment + 1), "2024-03-01");
    EXPECT_EQ(BoardMomentTime(*moment + 1), "00:00:00");
    EXPECT_EQ(BoardMomentDate(*moment - 24 * 3600), "2024-02-28");
    // These are refused: February 29 of a non-leap year, hour 24, a time without seconds, empty
    // texts, and a month with a letter in it.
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
    // An employee with neither a lamp nor a personnel number. The last case checks that empty keys
    // never find it.
    holders.PutEmployee(employee(5, "", "", "Nobody"));
    holders.PutEmployee(employee(6, "0009", "99", "Taker"));
    // Lamp 0002 is registered with dataId 7 (Later) and dataId 3 (Earlier). Later is put first yet
    // is the one found, so the higher dataId decides, not the order of PutEmployee.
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
        // FindHolder takes the removal's personnel number first and the lamp second; a nullptr
        // result prints as "-".
        const Employee* found = holders.FindHolder(c.wtbNum, c.lamp);
        EXPECT_EQ(found ? found->surname : std::string("-"), c.holder ? c.holder : "-")
            << c.wtbNum << "/" << c.lamp;
    }
}

TEST(BoardRows, OverdueIsOutLongerThanTheShiftAndTheLongestOutComesFirst) {
    LampBook book;
    // Against now = 14:30:00, 0002's removal at 05:59:59 gives 30601 s, one past the 30600 s of
    // the 08:30 shift, so it is overdue. 0001 at exactly 30600 s is not: overdue means strictly
    // longer.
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

    const LampsOutList out = book.ListLampsOut(holders);
    // BoardLines sorts by time out, longest first, so 0004 (48:30) leads and 0003 (8:29) comes
    // last. Only 0004 lies before the look-back and is marked "old".
    const std::vector<BoardLine> lines = BoardLines(out, now, BoardSettings{});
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
    // Row 2 is 0001, third in board order and the only lamp with a registered holder. Its caption
    // is the holder's section. Its first five sub-items are lamp, moment out, time out, personnel
    // number and surname.
    const ReportRow& ivanovRow = table.rows[2];
    EXPECT_EQ(std::string(ivanovRow.caption), "3");
    EXPECT_EQ(
        std::vector<std::string>(ivanovRow.subItems.begin(), ivanovRow.subItems.begin() + 5),
        (std::vector<std::string>{"0001", "2026-03-10 06:00:00", "8:30", "11", cp("Иванов")}));
    // A moment before the look-back carries a trailing "*". From 2026-03-08 14:00 to 2026-03-10
    // 14:30 is 48:30.
    EXPECT_EQ(ReportTable::cellText(table.rows[0], 2), "2026-03-08 14:00:00 *");
    EXPECT_EQ(ReportTable::cellText(table.rows[0], 3), "48:30");

    // One count is for section 3, and one is for the three lamps with no known holder and so no
    // section. Only that second line shows an overdue count, 2 for 0004 and 0002, because 0001 in
    // section 3 is not overdue.
    const std::vector<SectionCount> sections = CountBySection(lines);
    ASSERT_EQ(sections.size(), 2U);
    EXPECT_EQ(SectionLine(sections[0]), cp("Участок 3: 1"));
    EXPECT_EQ(SectionLine(sections[1]), cp("Участок не указан: 3, задержались 2"));
}

TEST(BoardRows, TimeOutReadsAsHoursAndMinutes) {
    // Seconds are cut to whole minutes, so 8:30:59 reads 8:30. Hours are not wrapped at 24, and a
    // negative time reads 0:00.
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
    // The statement asks for records strictly above the last record number, in record-number
    // order, so a refresh reads only what it has not seen.
    EXPECT_EQ(NewEventsStatement(4711),
              "SELECT DATA_ID, Date, Time, TabNum, KSOB, WTBNUM FROM event WHERE DATA_ID > 4711 "
              "ORDER BY DATA_ID");
    const BoardMoment start = *ParseBoardMoment("2026-03-09", "14:30:00");
    // The station keeps date and time as separate texts. A moment is therefore compared as a later
    // date, or the same date with a time at or after the start.
    const std::string window = WindowEventsStatement(start);
    EXPECT_NE(window.find("(Date > '2026-03-09' OR (Date = '2026-03-09' AND Time >= '14:30:00'))"),
              std::string::npos)
        << window;
    // The mirror bound on alias p: strictly before the window start, split into date and time the
    // same way.
    const std::string older = LatestBeforeWindowStatement(start);
    EXPECT_NE(older.find("(p.Date < '2026-03-09' OR (p.Date = '2026-03-09' AND p.Time < "
                         "'14:30:00'))"),
              std::string::npos)
        << older;
}

// RegisterMayHaveChanged takes the stamp now and the stamp at the last read. Each stamp holds the
// change time, the moment of its own read, and whether the server keeps change times. The current
// stamp is read at 09:30:00 in every case.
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

// Rows commit out of record-number order: whatever order the events of a station arrive in, and
// however often, the lamps out are the same.
TEST(BoardLamps, EveryOrderOfArrivalGivesTheSameLampsOut) {
    const std::vector<Event> events = {
        {1, "2026-03-10", "06:00:00", "0001", kOut},
        {2, "2026-03-10", "07:00:00", "0001", "12289"},
        {3, "2026-03-10", "07:00:00", "0002", kOut},     // the same second as its put-back,
        {4, "2026-03-10", "07:00:00", "0002", "12304"},  // which was stored after it
        {5, "2026-03-10", "08:00:00", "0003", "12289"},
        {6, "2026-03-10", "07:30:00", "0003", kOut},    // stored late, before the put-back in time
        {7, "2026-03-10", "09:00:00", "", kOut, "11"},  // no lamp number: a lamp of its own
        {8, "2026-03-10", "09:00:00", "0004", kOut},
    };
    // 0001 was put back at 07:00. 0002's start shares its removal's second but has the higher
    // record number, so that lamp is in. 0003's removal at 07:30 precedes its put-back at 08:00.
    // Record 7 has no lamp number and lists as "@09:00:00", after "0004@09:00:00" because '0'
    // sorts before '@'.
    const std::vector<std::string> expected = lampsOut(events);
    EXPECT_EQ(expected, (std::vector<std::string>{"0004@09:00:00", "@09:00:00"}));
    // order starts as 0..7 ascending, the first permutation, so next_permutation visits all 8! =
    // 40320 orders before it returns false.
    std::vector<std::size_t> order(events.size());
    std::iota(order.begin(), order.end(), 0);
    do {
        std::vector<Event> arrived;
        for (const std::size_t i : order) {
            arrived.push_back(events[i]);
            // The first event of this order arrives again after every event, so each run repeats
            // one event eight times, and repeats must change nothing.
            arrived.push_back(events[order.front()]);  // and the first one again each time
        }
        ASSERT_EQ(lampsOut(arrived), expected) << testing::PrintToString(order);
    } while (std::next_permutation(order.begin(), order.end()));
}

// The book keeps its lamps in board order between listings and places and looks up only the
// lamps that changed: listed after every few events, moved as a load moves it, with a register
// that changes now and then, it must list what a book filled at once lists, ties in the same
// second included.
TEST(BoardLamps, ListingAsEventsArriveGivesWhatABookFilledAtOnceGives) {
    // Each lamp is rendered with its time, record number and holder's surname. A difference in
    // which removal or holder the book keeps then shows up, not only which lamps are out.
    const auto listed = [](const LampBook& book, const LampHolders& holders) {
        std::vector<std::string> lamps;
        for (const LampBook::Lamp& lamp : book.ListLampsOut(holders)) {
            lamps.push_back(lamp.tabNum + "@" + lamp.time + "#" + std::to_string(lamp.dataId) +
                            " " + (lamp.holder ? lamp.holder->surname : "-"));
        }
        return lamps;
    };
    // Removals with and without a personnel number; each register knows some of them.
    const char* personnel[] = {"", "", "21", "22", "23"};
    // A register read anew replaces the last one, which may leave its memory to the new one.
    const auto newRegister = [](int variant) {
        auto holders = std::make_unique<LampHolders>();
        holders->PutEmployee(employee(1, "1001", "21", variant ? "B21" : "A21"));
        holders->PutEmployee(employee(2, variant ? "1003" : "1002", "22", "Owner"));
        return holders;
    };
    std::unique_ptr<LampHolders> holders = newRegister(0);
    // A fixed seed makes every run draw the same sequence of events.
    std::mt19937 random(11);
    std::vector<std::string> numbers;
    for (int lamp = 0; lamp < 40; ++lamp) {
        numbers.push_back(std::to_string(1000 + lamp));
    }
    std::vector<std::string> times;
    for (int second = 0; second < 12; ++second) {
        // second % 3 and second % 4 give 12 distinct times within three minutes, such as 06:01:01
        // and 06:02:03. Many events therefore share a second, and record numbers must break the
        // ties.
        times.push_back("06:0" + std::to_string(second % 3) + ":0" + std::to_string(second % 4));
    }
    // Removals are drawn twice as often as each other code.
    const char* codes[] = {kOut, kOut, "12289", "12304", "12290"};
    LampBook book;
    std::vector<Event> arrived;
    for (std::uint64_t id = 1; id <= 3000; ++id) {
        // The Event keeps pointers into times and numbers, which are not changed after they are
        // filled, so the pointers stay valid for the whole test.
        const Event event{id,
                          "2026-03-10",
                          times[random() % times.size()].c_str(),
                          numbers[random() % numbers.size()].c_str(),
                          codes[random() % 5],
                          personnel[random() % 5]};
        arrived.push_back(event);
        book.PutEvent({event.id, event.date, event.time, event.lamp, event.ksob, event.wtbNum});
        // Only about one event in three is followed by a listing, so the book also takes runs of
        // several events between listings.
        if (random() % 3 != 0) {
            continue;
        }
        // Moving the book away and back must leave it listing the same as a book filled at once.
        if (random() % 50 == 0) {
            LampBook moved = std::move(book);
            book = std::move(moved);
        }
        if (random() % 20 == 0) {
            holders.reset();
            holders = newRegister(static_cast<int>(random() % 2));
        } else if (random() % 20 == 0) {
            // An employee with personnel number 23 and a random lamp joins the current register.
            // The event's record number serves as dataId, so it is higher than those from
            // newRegister.
            holders->PutEmployee(employee(id, numbers[random() % numbers.size()].c_str(), "23",
                                          ("C" + std::to_string(id)).c_str()));
        }
        // The reference book is refilled from every event so far, in arrival order, and listed
        // against the same register.
        LampBook whole;
        for (const Event& e : arrived) {
            whole.PutEvent({e.id, e.date, e.time, e.lamp, e.ksob, e.wtbNum});
        }
        ASSERT_EQ(listed(book, *holders), listed(whole, *holders)) << "after event " << id;
    }
}

// The record numbers a refresh still waits for: what lies above the highest number seen, and
// every number below it that was not read yet.
TEST(EventIdGaps, KeepEveryNumberNotReadBelowTheHighestSeen) {
    using Ranges = std::vector<EventIdGaps::Range>;
    // Each case resets to a starting number, notes one read after another, and then checks the
    // highest number seen and the still-missing ranges below it as inclusive pairs.
    struct Case {
        const char* name;
        std::uint64_t start;
        std::vector<std::vector<std::uint64_t>> reads;
        std::uint64_t highest;
        Ranges gaps;
    };
    // After 10, reading 11, 14 and 15 leaves 12 to 13 missing. Reading 15 inside the gap 12 to 19
    // splits it into 12 to 14 and 16 to 19. A jump to 1000000 is held as the single range 2 to
    // 999999.
    const std::vector<Case> cases = {
        {"in order", 10, {{11, 12}, {13}}, 13, {}},
        {"a transaction holds 12 and 13", 10, {{11, 14, 15}}, 15, {{12, 13}}},
        {"it commits", 10, {{11, 14, 15}, {12, 13, 16}}, 16, {}},
        {"one of two commits", 10, {{11, 14}, {13}}, 14, {{12, 12}}},
        {"the middle of a gap", 10, {{11, 20}, {15}}, 20, {{12, 14}, {16, 19}}},
        {"read twice", 10, {{11, 13}, {11, 13}}, 13, {{12, 12}}},
        {"nothing new", 10, {{}}, 10, {}},
        {"a jump of the numbers", 0, {{1, 1000000}}, 1000000, {{2, 999999}}},
    };
    for (const Case& c : cases) {
        EventIdGaps gaps;
        gaps.Reset(c.start);
        for (const auto& read : c.reads) {
            gaps.NoteRead(read);
        }
        EXPECT_EQ(gaps.highest(), c.highest) << c.name;
        EXPECT_EQ(gaps.ranges(), c.gaps) << c.name;
    }
}

TEST(EventIdGaps, TooManyGapsKeepTheHighest) {
    // Reading 2, 4, … up to 2 * (kMaxRanges + 10) leaves every odd number below as its own gap,
    // kMaxRanges + 10 of them starting at 1. Only kMaxRanges are kept and the lowest ten go, so
    // the first kept gap is 21 and the last is the one just below the highest read.
    EventIdGaps gaps;
    gaps.Reset(0);
    std::vector<std::uint64_t> everyOther;
    for (std::uint64_t id = 2; id <= 2 * (EventIdGaps::kMaxRanges + 10); id += 2) {
        everyOther.push_back(id);
    }
    gaps.NoteRead(everyOther);
    ASSERT_EQ(gaps.ranges().size(), EventIdGaps::kMaxRanges);
    EXPECT_EQ(gaps.ranges().back(),
              (EventIdGaps::Range{everyOther.back() - 1, everyOther.back() - 1}));
    EXPECT_EQ(gaps.ranges().front().first, 21u);
}

TEST(BoardStatements, ARefreshAsksForTheGapsAndWhatLiesAbove) {
    // Missing ranges are joined with OR as inclusive BETWEEN bounds, and a single number becomes
    // BETWEEN n AND n.
    EXPECT_EQ(NewEventsStatement(4711, {{4700, 4702}, {4705, 4705}}),
              "SELECT DATA_ID, Date, Time, TabNum, KSOB, WTBNUM FROM event WHERE DATA_ID > 4711 "
              "OR DATA_ID BETWEEN 4700 AND 4702 OR DATA_ID BETWEEN 4705 AND 4705 ORDER BY DATA_ID");
    // RecentEventIdsStatement covers the kRecentEventIds numbers up to the given one, bounded
    // below by 0. With kRecentEventIds + 5 the lower bound is > 5.
    EXPECT_EQ(RecentEventIdsStatement(4711),
              "SELECT DATA_ID FROM event WHERE DATA_ID > 0 AND DATA_ID <= 4711 ORDER BY DATA_ID");
    EXPECT_EQ(RecentEventIdsStatement(kRecentEventIds + 5),
              "SELECT DATA_ID FROM event WHERE DATA_ID > 5 AND DATA_ID <= " +
                  std::to_string(kRecentEventIds + 5) + " ORDER BY DATA_ID");
}

// Where the server keeps no change time for the register, the checksum decides.
TEST(BoardStatements, TheChecksumDecidesWhereTheStampCannotTell) {
    using Text = std::optional<std::string>;
    // mark builds a register mark from a change time, whether the server keeps change times, and a
    // checksum. The read moment is the same in every case.
    const auto mark = [](Text changed, bool kept, Text checksum) {
        return RegisterMark{RegisterStamp{changed, "2026-03-10 09:00:00", kept}, checksum};
    };
    struct Case {
        const char* name;
        RegisterMark atLastRead;
        RegisterMark current;
        bool changed;
    };
    const Text t8 = "2026-03-10 08:00:00";
    const Text t9 = "2026-03-10 08:59:00";
    // The stamp decides only when both marks have a change time on a server that keeps one.
    // Otherwise differing checksums, or a missing checksum from the last read, count as changed.
    const std::vector<Case> cases = {
        {"stamp unchanged", mark(t8, true, {}), mark(t8, true, {}), false},
        {"stamp moved", mark(t8, true, {}), mark(t9, true, {}), true},
        {"no change time, same checksum", mark({}, true, "1"), mark({}, true, "1"), false},
        {"no change time, other checksum", mark({}, true, "1"), mark({}, true, "2"), true},
        {"a server that does not keep it", mark(t8, false, "1"), mark(t8, false, "2"), true},
        {"kept again, same checksum", mark({}, true, "1"), mark(t9, true, "1"), false},
        {"time forgotten, nothing to compare", mark(t8, true, {}), mark({}, true, "1"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegisterChanged(c.current, c.atLastRead), c.changed) << c.name;
    }
    // A stamp tells changes only when it has a change time and the server keeps it.
    EXPECT_FALSE(StampTellsChanges(RegisterStamp{{}, "2026-03-10 09:00:00", true}));
    EXPECT_FALSE(StampTellsChanges(RegisterStamp{t8, "2026-03-10 09:00:00", false}));
    EXPECT_TRUE(StampTellsChanges(RegisterStamp{t8, "2026-03-10 09:00:00", true}));
}

TEST(BoardRows, AShiftIsAWholeTimeOfDayAfterMidnight) {
    // Hours and minutes must be exactly two digits each, hours 00 to 23 and minutes 00 to 59, and
    // 00:00 is refused as well.
    const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
        {"08:30", 8 * 3600 + 30 * 60},
        {"00:01", 60},
        {"23:59", 23 * 3600 + 59 * 60},
        {"00:00", std::nullopt},  // every lamp would be overdue
        {"", std::nullopt},
        {"  :  ", std::nullopt},  // the box's mask, emptied
        {"8:30", std::nullopt},
        {"08:3 ", std::nullopt},
        {"24:00", std::nullopt},
        {"08:60", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(ParseShiftSeconds(text), seconds) << text;
    }
}

TEST(BoardRows, TimeOutSortsByItsLength) {
    std::vector<std::string> texts = {"9:30", "100:00", "0:05", "10:00", "9:05", "", "8:30"};
    // Durations compare by hours and minutes as numbers, so 9:30 sorts before 10:00 and an empty
    // text sorts after every duration.
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return CompareDurationTexts(a, b) < 0;
    });
    EXPECT_EQ(texts,
              (std::vector<std::string>{"0:05", "8:30", "9:05", "9:30", "10:00", "100:00", ""}));
}

TEST(RollCall, ListsEveryoneOutBySectionThenSurnameWithTheMomentOfTheList) {
    LampBook book;
    book.PutEvent({1, "2026-03-10", "06:00:00", "0001", kOut, "11"});
    book.PutEvent({2, "2026-03-10", "06:10:00", "0002", kOut, "12"});
    book.PutEvent({3, "2026-03-10", "06:20:00", "0003", kOut, "13"});
    book.PutEvent({4, "2026-03-10", "06:30:00", "0004", kOut, ""});  // nobody registered
    LampHolders holders;
    // put registers a holder with a CP1251 surname and a section, all with the same first name, so
    // the name cell reads surname then first name.
    const auto put = [&holders](std::uint64_t id, const char* lamp, const char* number,
                                const char* surname, const char* section) {
        Employee holder = employee(id, lamp, number, "");
        holder.surname = cp(surname);
        holder.name = cp("Иван");
        holder.section = section;
        holders.PutEmployee(holder);
    };
    put(1, "0001", "11", "Яковлев", "10");
    put(2, "0002", "12", "Борисов", "2");
    put(3, "0003", "13", "Андреев", "10");
    const BoardMoment now = *ParseBoardMoment("2026-03-10", "14:30:00");
    ReportTable table;
    // Rows are numbered in order. Sections sort as numbers, so 2 comes before 10, then by surname
    // within a section. The lamp with no registered holder comes last, with an empty section and
    // the not-in-register text in place of a name. Moments show as day.month.year hours:minutes.
    FillRollCallTable(BoardLines(book.ListLampsOut(holders), now, BoardSettings{}), table);
    std::vector<std::string> listed;
    for (const ReportRow& row : table.rows) {
        listed.push_back(std::string(row.caption) + " " +
                         std::string(ReportTable::cellText(row, 1)) + " " +
                         std::string(ReportTable::cellText(row, 2)) + " " +
                         std::string(ReportTable::cellText(row, 4)) + " " +
                         std::string(ReportTable::cellText(row, 5)) + "|" +
                         std::string(ReportTable::cellText(row, 6)) + "|");
    }
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "1 2 " + cp("Борисов Иван") + " 0002 10.03.2026 06:10||",
                          "2 10 " + cp("Андреев Иван") + " 0003 10.03.2026 06:20||",
                          "3 10 " + cp("Яковлев Иван") + " 0001 10.03.2026 06:00||",
                          "4  " + cp("нет в списке сотрудников") + " 0004 10.03.2026 06:30||",
                      }));
    EXPECT_EQ(table.columns.size(), 7u);

    // Without a silence moment the title has two lines: the count of people out and the moment of
    // the list. Given one 90 seconds after now, a third line names 14:31:30 as the time since
    // which the station's server has not been reached.
    EXPECT_EQ(
        RollCallTitle(4, now, std::nullopt),
        (std::vector<std::string>{cp("Перекличка: в шахте 4"),
                                  cp("Список на 10.03.2026 14:30:00 (время сервера станции)")}));
    const std::vector<std::string> silent = RollCallTitle(4, now, now + 90);
    ASSERT_EQ(silent.size(), 3u);
    EXPECT_EQ(silent[2],
              cp("Нет связи с сервером с 14:31:30: список на момент последнего обновления"));
}

}  // namespace
}  // namespace orv::report
