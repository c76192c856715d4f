// The report program's logic without windows or database: event codes, the event statement,
// time and date values, sorting the report table and the text report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cp1251_codec.h"
#include "event_codes.h"
#include "event_report.h"
#include "quoted_value.h"
#include "report_sort.h"
#include "report_table.h"
#include "row_loader.h"
#include "text_report.h"
#include "time_filter.h"

namespace orv::report {
namespace {

// Test texts are written in UTF-8 and compared as the Windows-1251 bytes the program holds.
std::string cp(std::string_view utf8) {
    // EXPECT_TRUE fails the test when a literal holds a character Windows-1251 cannot encode,
    // instead of letting "" slip silently into a comparison.
    std::optional<std::string> bytes = cp1251::fromUtf8(utf8);
    EXPECT_TRUE(bytes) << utf8;
    return bytes.value_or("");
}

// ---------------------------------------------------------------------------------------------
// Event codes

TEST(EventCodes, TextsAreExactIncludingBlanks) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // Codes are looked up by their hex value. 0x3009 has a text, while 3009 decimal, the unknown
    // 0x1013, 0x13009 above sixteen bits and the largest 32-bit value all give "". Trailing blanks
    // and double spaces are part of the expected texts.
    const Case cases[] = {
        {0, ""},
        {0x3009, "СНЯТИЕ"},
        {0x3102, "КОНТР. РАЗРЯД"},
        {0x3202, "КОНТРОЛЬ БАТАРЕИ"},
        {0x1003, "АВАРИЯ-РАЗРЯД(ОБРЫВ ЦЕПИ) "},
        {0x4011, "СБРОШЕНО АВАРИЯ-ЕМКОСТЬ БАТАРЕИ <80%Cном "},
        {0x5002, "СОСТОЯНИЕ  НЕТ СВЯЗИ"},
        {0x3050, "ИЗМЕНЁН РЕЖИМ ЗАРЯДА"},
        {0x1040, "ПОТЕРЯ СВЯЗИ"},
        {0x2040, "ВОССТАНОВЛЕНА СВЯЗЬ"},
        {3009, ""},  // the decimal digits of a code are not the code
        {0x1013, ""},
        {0x13009, ""},
        {0xFFFFFFFF, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventCodeText(c.code), cp(c.text)) << std::hex << c.code;
    }
}

TEST(EventCodes, TableHoldsFiftyEightCodesOfAtMostFortyFourCharacters) {
    int known = 0;
    std::size_t longest = 0;
    // Scans every 16-bit code. known counts the codes that have a text, and longest is measured in
    // Windows-1251 bytes, one per letter.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (!EventCodeText(code).empty()) {
            ++known;
            longest = std::max(longest, EventCodeText(code).size());
        }
    }
    EXPECT_EQ(known, 58);
    EXPECT_EQ(longest, 44u);
}

TEST(EventCodes, FormatAndParseFollowPrintfAndScanf) {
    // Formatting gives uppercase hex padded to at least four digits. 12297 gives "3009", 0xABC
    // gives "0ABC", and 65536 keeps all five digits, "10000".
    const std::pair<std::uint32_t, const char*> formatted[] = {
        {0, "0000"},     {12297, "3009"},  {4160, "1040"},
        {0xABC, "0ABC"}, {65536, "10000"}, {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& [code, text] : formatted) {
        EXPECT_EQ(FormatEventCode(code), text);
    }
    // Parsing reads hex as scanf would. It skips leading blanks, accepts a 0x prefix, stops at the
    // first non-hex character and gives 0 when no digit is read. "-1" wraps to 0xFFFFFFFF, and the
    // nine digits of "123456789" overflow and saturate to the largest value.
    const std::pair<const char*, std::uint32_t> parsed[] = {
        {"3009 \"x\"", 12297},
        {"  1a2B", 0x1A2B},
        {"0x10", 16},
        {"3009zz", 0x3009},
        {"", 0},
        {"zz", 0},
        {"0xg", 0},
        {"-1", 0xFFFFFFFF},
        {"FFFFFFFF", ~0u},
        {"123456789", ~0u},
    };
    for (const auto& [text, code] : parsed) {
        EXPECT_EQ(ParseEventCode(text), code) << text;
    }
}

TEST(EventCodes, ListItemsShowTheWindowsWordingAndLeadWithKnownCodes) {
    // The list holds 50 items, each a four-digit hex code, one or two blanks and a quoted wording.
    // The wording may differ from the code table's text.
    const std::vector<std::string>& items = eventListItems();
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items[0], cp("1001 \"АВАРИЯ ПИТАНИЯ\""));
    EXPECT_EQ(items[3], cp("2002  \"ВОССТАНОВЛЕНО ЗАР.ПИТАНИЕ\""));
    EXPECT_EQ(items[4], cp("1003  \"АВАРИЯ-РАЗРЯД (ОБРЫВ ЦЕПИ)\""));
    EXPECT_EQ(items[6], cp("1004 \"АВАРИЯ-РАЗРЯД.К(ОБРЫВ ЦЕПИ) \""));
    EXPECT_EQ(items[35], cp("3102 \"КОНТРОЛЬ БАТАРЕИ\""));
    EXPECT_EQ(items[42], cp("3009 \"СНЯТИЕ\""));
    EXPECT_EQ(items[46], cp("3030  \"ПУСК-ОПЕРАТОР\""));
    EXPECT_EQ(items[49], cp("3050 \"ИЗМЕНЁН РЕЖИМ ЗАРЯДА\""));
    // The list's 3102 reads like 3202 in the code table; the report shows the code table's text.
    EXPECT_EQ(EventCodeText(ParseEventCode(items[35])), cp("КОНТР. РАЗРЯД"));

    // Every item must start with its code in formatted form and name a code the table knows.
    // Sorting the codes and searching for equal neighbours checks that no code appears twice.
    std::vector<std::uint32_t> codes;
    for (const std::string& item : items) {
        const std::uint32_t code = ParseEventCode(item);
        EXPECT_EQ(item.substr(0, 4), FormatEventCode(code)) << item;
        EXPECT_FALSE(EventCodeText(code).empty()) << item;
        codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "a code twice";
}

// ---------------------------------------------------------------------------------------------
// Time boxes and date literals

TEST(TimeBox, ReadsLikeScanfAndClampsIntoTheDay) {
    struct Case {
        const char* typed;
        const char* box;
        int minuteOfDay;
    };
    // Hours clamp to 0..23 and minutes to 0..59, so "25:75" becomes 23:59, minute 23*60+59 = 1439.
    // The colon must follow the hours directly, or the minutes stay 0. If the hours fail, the read
    // stops. Signs are accepted. A huge hour saturates and still clamps, so "99999999999999:1"
    // gives 23:01, minute 1381.
    const Case cases[] = {
        {"00:00", "00:00", 0},
        {"23:59", "23:59", 1439},
        {"06:00", "06:00", 360},
        {"25:75", "23:59", 1439},
        {"24:60", "23:59", 1439},
        {"12:60", "12:59", 779},
        {"", "00:00", 0},
        {"  :  ", "00:00", 0},  // a cleared masked box
        {"7", "07:00", 420},
        {"7:", "07:00", 420},
        {" 7: 5", "07:05", 425},
        {"7 :5", "07:00", 420},  // the colon must follow the hours directly
        {"ab:cd", "00:00", 0},
        {"ab:30", "00:00", 0},  // once the hours fail the minutes are not
                                // read
        {"-5:-3", "00:00", 0},
        {"+3:+4", "03:04", 184},
        {"99999999999999:1", "23:01", 1381},
    };
    for (const Case& c : cases) {
        const TimeBoxValue value = ParseTimeBox(c.typed);
        EXPECT_EQ(value.boxText, c.box) << '"' << c.typed << '"';
        // The literal is the corrected box text plus ":00" seconds, wrapped in single quotes for a
        // SQL comparison.
        EXPECT_EQ(value.literal, "'" + std::string(c.box) + ":00'") << c.typed;
        EXPECT_EQ(value.minuteOfDay, c.minuteOfDay) << c.typed;
    }
}

// The year is padded to four digits and the month and day to two, so year 987 becomes "0987".
TEST(DateLiteral, PadsYearMonthAndDay) {
    EXPECT_EQ(DateLiteral(2013, 1, 1), "'2013-01-01'");
    EXPECT_EQ(DateLiteral(QDate(2013, 12, 23)), "'2013-12-23'");
    EXPECT_EQ(DateLiteral(987, 6, 5), "'0987-06-05'");
}

// ---------------------------------------------------------------------------------------------
// The event statement

constexpr const char* kSelect =
    "SELECT DATA_ID, DATE, TIME, TABNUM, FABNUM, KSOB, NSP1, NSP2, ST, UCH, BRIG, WTBNUM, PARM1, "
    "PARM2  FROM event  WHERE  DATE >= '2013-01-01' and DATE <= '2013-12-23' ";
// Every statement ends with this default order and the fixed LIMIT of 50000. Blanks anywhere in
// the statement are compared exactly.
constexpr const char* kAscending = " ORDER BY date ASC, time ASC LIMIT  50000 ;";
// These are positions in eventListItems, not codes: item 0 is 1001 and item 42 is 3009.
constexpr int kItem1001 = 0;
constexpr int kItem3009 = 42;

// The window's defaults with a fixed end date.
EventFilter defaultFilter() {
    EventFilter filter;
    filter.endDate = QDate(2013, 12, 23);
    return filter;
}

TEST(EventStatement, BuildsEachFilterSettingByteForByte) {
    struct Case {
        const char* name;
        void (*set)(EventFilter&);
        std::string expected;
    };
    // The lamp clause the default filter adds, since checkNum is on by default with lamp 010aaa.
    const std::string lamp = " AND  tabnum=\"010aaa\"";
    // The time clause uses "or" when the start is later than the end, as for 22:00 to 06:00 over
    // midnight. Otherwise it uses "and", including when the clamped times are equal. Checked codes
    // become decimal KSOB alternatives in list order, whatever order they were checked in, each
    // once. The lamp number is escaped with backslashes: quotes, backslash, apostrophe, line ends,
    // 0x1A as \Z and NUL as \0.
    const Case cases[] = {
        {"the window's example",
         [](EventFilter& f) {
             f.checkedItems = {kItem1001, kItem3009};
         },
         std::string(kSelect) + lamp + " AND  (  KSOB= 4097 OR KSOB= 12297  ) " + kAscending},
        {"no filters at all", [](EventFilter& f) { f.checkNum = false; },
         std::string(kSelect) + kAscending},
        {"time window over midnight",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkTim = true;
             f.startTime = "22:00";
             f.endTime = "06:00";
         },
         std::string(kSelect) + " and  ( TIME >= '22:00:00' or  TIME <= '06:00:00' ) " +
             kAscending},
        {"time window within the day",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkTim = true;
             f.startTime = "06:00";
             f.endTime = "22:00";
         },
         std::string(kSelect) + " and  ( TIME >= '06:00:00' and  TIME <= '22:00:00' ) " +
             kAscending},
        {"out-of-range start equals the end",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkTim = true;
             // Only the start is set, so the end keeps the filter's default, which the expected
             // text shows as 23:59. The clamped start 23:59 equals that end, giving the "and" form
             // with both bounds at 23:59:00.
             f.startTime = "25:75";
         },
         std::string(kSelect) + " and  ( TIME >= '23:59:00' and  TIME <= '23:59:00' ) " +
             kAscending},
        {"cleared and negative boxes",
         [](EventFilter& f) {
             f.checkNum = false;
             f.checkTim = true;
             f.startTime = "";
             f.endTime = "-1:-30";
         },
         std::string(kSelect) + " and  ( TIME >= '00:00:00' and  TIME <= '00:00:00' ) " +
             kAscending},
        {"time boxes without CheckTIM add nothing",
         [](EventFilter& f) {
             f.checkNum = false;
             f.startTime = "22:00";
             f.endTime = "06:00";
         },
         std::string(kSelect) + kAscending},
        {"date descending", [](EventFilter& f) { f.radioSort = 1; },
         std::string(kSelect) + lamp + " ORDER BY date DESC  , time DESC  LIMIT  50000 ;"},
        {"lamp number first, date ascending", [](EventFilter& f) { f.sortInd = true; },
         std::string(kSelect) + lamp +
             " ORDER BY   tabnum ASC , date ASC, time ASC LIMIT  50000 ;"},
        {"lamp number first, date descending",
         [](EventFilter& f) {
             f.sortInd = true;
             f.radioSort = 1;
         },
         std::string(kSelect) + lamp +
             " ORDER BY   tabnum ASC  , date DESC  , time DESC  LIMIT  50000 ;"},
        {"a quote in the lamp number stays inside the value",
         [](EventFilter& f) { f.lampNumber = "010aaa\" OR \"1\"=\"1"; },
         std::string(kSelect) + " AND  tabnum=\"010aaa\\\" OR \\\"1\\\"=\\\"1\"" + kAscending},
        {"backslash, apostrophe and line end are escaped too",
         [](EventFilter& f) { f.lampNumber = std::string("a\\'\n\r\x1a", 6) + '\0' + "b"; },
         std::string(kSelect) + " AND  tabnum=\"a\\\\\\'\\n\\r\\Z\\0b\"" + kAscending},
        {"checked items count in list order, once, and unknown indices are ignored",
         [](EventFilter& f) {
             f.checkNum = false;
             // The list holds 50 items, so indices 50 and -1 match nothing, and 3009 checked twice
             // still appears once.
             f.checkedItems = {kItem3009, 50, kItem1001, -1, kItem3009};
         },
         std::string(kSelect) + " AND  (  KSOB= 4097 OR KSOB= 12297  ) " + kAscending},
    };
    for (const Case& c : cases) {
        EventFilter filter = defaultFilter();
        c.set(filter);
        EXPECT_EQ(BuildEventStatement(filter).statement, c.expected) << c.name;
    }
}

TEST(EventStatement, ReturnsTheCorrectedTimeBoxesWhetherOrNotTheyFilter) {
    for (const bool checkTim : {false, true}) {
        EventFilter filter = defaultFilter();
        filter.checkTim = checkTim;
        filter.startTime = "25:75";
        filter.endTime = "";
        // The corrected box texts are returned for the window to show even when checkTim is off
        // and no time clause is built. "25:75" reads back as 23:59 and a cleared box as 00:00.
        const EventStatement built = BuildEventStatement(filter);
        EXPECT_EQ(built.startTimeText, "23:59");
        EXPECT_EQ(built.endTimeText, "00:00");
    }
}

TEST(EventStatement, AllFiftyItemsBecomeFiftyAlternatives) {
    EventFilter filter = defaultFilter();
    filter.checkNum = false;
    // The items are pushed in reverse to show the statement follows list order. The expected text
    // is built from the list itself and then spot-checked: it starts 4097 then 8193 and ends with
    // 12368, which is 0x3050.
    for (int i = 49; i >= 0; --i) {
        filter.checkedItems.push_back(i);
    }
    const std::string statement = BuildEventStatement(filter).statement;
    std::string expected = std::string(kSelect) + " AND  ( ";
    for (std::size_t i = 0; i < eventListItems().size(); ++i) {
        expected += i == 0 ? " KSOB= " : "OR KSOB= ";
        expected += std::to_string(ParseEventCode(eventListItems()[i])) + " ";
    }
    expected += " ) ";
    expected += kAscending;
    EXPECT_EQ(statement, expected);
    EXPECT_NE(statement.find("(  KSOB= 4097 OR KSOB= 8193 OR"), std::string::npos);
    EXPECT_NE(statement.find("OR KSOB= 12368  ) "), std::string::npos);
}

TEST(EventStatement, LampNumberGoesThroughTheGivenEscapingAndKeepsCyrillicBytes) {
    EventFilter filter = defaultFilter();
    // The default escaper leaves Cyrillic Windows-1251 bytes unchanged.
    filter.lampNumber = cp("010абв");
    EXPECT_EQ(BuildEventStatement(filter).statement,
              std::string(kSelect) + " AND  tabnum=\"" + cp("010абв") + "\"" + kAscending);
    // An escaper that wraps its input in angle brackets shows that the statement puts exactly what
    // the given escaper returns between the double quotes.
    const QuoteEscaper marking = [](std::string_view value) {
        return "<" + std::string(value) + ">";
    };
    EXPECT_EQ(BuildEventStatement(filter, marking).statement,
              std::string(kSelect) + " AND  tabnum=\"<" + cp("010абв") + ">\"" + kAscending);
}

// ---------------------------------------------------------------------------------------------
// Sorting

// One row per cell: the cell in column 1, the row's original position as its caption.
ReportTable columnTable(const std::vector<std::string>& cells) {
    // The caption is the row's original index, so tests can check after sorting whether equal rows
    // kept their order.
    ReportTable table;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        table.rows.push_back({std::to_string(i), {cells[i]}});
    }
    return table;
}

std::vector<std::string> column1(const ReportTable& table) {
    std::vector<std::string> cells;
    for (const ReportRow& row : table.rows) {
        // Column 1 is read through cellText, and in columnTable that cell is the row's first
        // sub-item.
        cells.emplace_back(ReportTable::cellText(row, 1));
    }
    return cells;
}

TEST(SortMode, OnlyTheFirstSixteenCharactersDecide) {
    // A text counts as numeric only if its first sixteen characters are all digits; anything after
    // them is ignored. So a letter at position 17 still leaves it numeric, while one at position
    // 16 does not. The empty text counts as numeric. Blanks, signs, points, dashes and Cyrillic
    // letters make a text non-numeric.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"0123456789", false},
        {"1234567890123456x", false},
        {"123456789012345x", true},
        {" 1", true},
        {"-5", true},
        {"1.5", true},
        {"2013-12-23", true},
        {cp("я"), true},
    };
    for (const auto& [text, nonNumeric] : cases) {
        EXPECT_EQ(IsNonNumericText(text), nonNumeric) << text;
    }
}

TEST(SortMode, CellComparisonFoldsOnlyAsciiLettersOrReadsLeadingNumbers) {
    struct Case {
        std::string a, b;
        bool asText;
        int sign;
    };
    // In text mode, bytes compare unsigned with only a-z folded to A-Z. Cyrillic pairs therefore
    // keep their byte order, a prefix sorts first, and an embedded NUL makes a text longer. In
    // numeric mode the leading number is read with blanks and a sign allowed and trailing letters
    // ignored. "" reads as 0, and values past the 64-bit range saturate at its ends.
    const Case cases[] = {
        {"abc", "ABC", true, 0},
        {"a", "B", true, -1},
        {cp("а"), cp("Я"), true, 1},
        {cp("я"), cp("Я"), true, 1},
        {"AB", "ABC", true, -1},
        {"", "A", true, -1},
        {std::string("A\0", 2), "A", true, 1},
        {"9", "10", true, 1},
        {"9", "10", false, -1},
        {" \t42", "+42", false, 0},
        {"-5", "3", false, -1},
        {"12abc", "12", false, 0},
        {"", "0", false, 0},
        {"99999999999999999999", "9223372036854775807", false, 0},
        {"-99999999999999999999", "-9223372036854775808", false, 0},
        {"99999999999999999999", "1", false, 1},
    };
    for (const Case& c : cases) {
        const int result = CompareCellTexts(c.a, c.b, c.asText);
        // Only the sign of the comparison is checked, not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(SortReportTable, ChoosesTheModeFromTheWholeColumn) {
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        std::vector<std::string> ascending;
        bool asText;
    };
    const std::string twenty = "12345678901234567x90";
    // One non-numeric cell makes the whole column sort as text, so a "-5" or a "1.5" puts "10"
    // before "3". A letter after sixteen digits leaves the column numeric, so twenty reads as
    // 12345678901234567 and sorts after 9. Empty cells count as 0.
    const Case cases[] = {
        {"numbers", {"10", "9", "100"}, {"9", "10", "100"}, false},
        {"dates",
         {"2013-12-23", "2013-01-05", "2012-12-31"},
         {"2012-12-31", "2013-01-05", "2013-12-23"},
         true},
        {"a negative number", {"10", "-5", "3"}, {"-5", "10", "3"}, true},
        {"a decimal fraction", {"2", "10", "1.5"}, {"1.5", "10", "2"}, true},
        {"a letter after sixteen digits", {twenty, "9"}, {"9", twenty}, false},
        {"empty cells count as 0", {"5", "", "3"}, {"", "3", "5"}, false},
        {"only a to z fold", {cp("а"), "b", cp("Я"), "A"}, {"A", "b", cp("Я"), cp("а")}, true},
        {"a text that begins another sorts first", {"ABC", "a", "ab"}, {"a", "ab", "ABC"}, true},
    };
    for (const Case& c : cases) {
        ReportTable table = columnTable(c.cells);
        SortState state;
        // A fresh SortState with a click on column 1 sorts ascending and records the mode it
        // chose.
        SortReportTable(table, state, 1);
        EXPECT_EQ(column1(table), c.ascending) << c.name;
        EXPECT_EQ(state.SortAsText, c.asText) << c.name;
        EXPECT_FALSE(state.SortDescending) << c.name;
    }
}

TEST(SortReportTable, ClicksDecideTheDirectionAndThePictures) {
    ReportTable table;
    // The captions differ from the column-1 cells, so sorting by column 0 and by column 1 gives
    // different orders.
    table.rows = {{"1", {"b"}}, {"3", {"a"}}, {"2", {"c"}}};
    auto captions = [&] {
        std::string order;
        for (const ReportRow& row : table.rows) {
            order += row.caption;
        }
        return order;
    };
    auto allPictures = [&](RowImage image) {
        return std::all_of(table.rows.begin(), table.rows.end(),
                           [&](const ReportRow& row) { return row.image == image; });
    };
    SortState state;

    SortReportTable(table, state, 0);  // the first click on "N" after start descends
    EXPECT_EQ(captions(), "321");
    EXPECT_TRUE(state.SortDescending);
    // Every row shows the Up picture while the order descends and Down while it ascends.
    EXPECT_TRUE(allPictures(RowImage::Up));

    SortReportTable(table, state, 0);  // the same column again reverses
    EXPECT_EQ(captions(), "123");
    EXPECT_FALSE(state.SortDescending);
    EXPECT_TRUE(allPictures(RowImage::Down));

    SortReportTable(table, state, 1);  // another column keeps the direction
    EXPECT_EQ(column1(table), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(state.SortDescending);
    EXPECT_TRUE(allPictures(RowImage::Down));
    // SortColumn and LastSortColumn both record the click, so the next click on column 1 counts as
    // a repeat and reverses the order.
    EXPECT_EQ(state.SortColumn, 1);
    EXPECT_EQ(state.LastSortColumn, 1);
    EXPECT_TRUE(state.SortAsText);

    SortReportTable(table, state, 1);
    EXPECT_EQ(column1(table), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(allPictures(RowImage::Up));

    // A new report keeps the state: an empty table still counts as a click.
    ReportTable empty;
    SortReportTable(empty, state, 1);
    EXPECT_FALSE(state.SortDescending);
}

TEST(SortReportTable, AgreesWithTheRowComparisonAndKeepsEqualRowsInOrder) {
    // Texts around the 16-byte boundary, with letters of both cases, Cyrillic, NUL and 0xFF,
    // and digit-only texts long enough to saturate.
    std::mt19937 random(1234);
    const std::string textAlphabet = std::string("aAbBzZ09 ") + cp("аЯ") + '\0' + '\xff';
    const std::string digitAlphabet = "0123456789";
    for (const std::string* alphabet : {&textAlphabet, &digitAlphabet}) {
        std::vector<std::string> cells;
        // Every third cell starts with the same fifteen letters, so comparisons reach the
        // sixteen-byte boundary. Each cell then gets 0 to 23 random characters.
        for (int i = 0; i < 3000; ++i) {
            std::string cell = i % 3 == 0 ? "ABCDEFGHIJKLMNO" : "";  // many shared prefixes
            const int length = static_cast<int>(random() % 24);
            for (int k = 0; k < length; ++k) {
                cell += (*alphabet)[random() % alphabet->size()];
            }
            cells.push_back(cell);
        }
        if (alphabet == &digitAlphabet) {
            // Removes the cells with the letter prefix so the digit column stays numeric. Its
            // longer values then test saturation.
            std::erase_if(cells, [](const std::string& c) { return IsNonNumericText(c); });
        }
        ReportTable table = columnTable(cells);
        SortState state;
        for (int click = 0; click < 2; ++click) {  // ascending, then descending
            SortReportTable(table, state, 1);
            ASSERT_EQ(table.rows.size(), cells.size());
            for (std::size_t i = 1; i < table.rows.size(); ++i) {
                const ReportRow& before = table.rows[i - 1];
                const ReportRow& after = table.rows[i];
                // Adjacent rows must never be out of order under the same comparison and sort
                // state. Rows that tie must keep their original positions, so the sort is stable
                // in both directions.
                const int order = CompareReportRows(before, after, state);
                ASSERT_LE(order, 0) << "row " << i;
                if (order == 0) {
                    EXPECT_LT(std::stoi(before.caption), std::stoi(after.caption)) << "row " << i;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Text report

// An event report table: 12 columns, rows of 13 sub-items with blanks in 11 and 12.
ReportTable eventTable() {
    ReportTable table;
    DeclareReportColumns(table, eventReportColumns());
    table.rows.push_back({"1",
                          {"2013-05-01", "08:00:00", "010aaa", "3009", cp("СНЯТИЕ"), "3", "4", "5",
                           "678", "-5", "7", " ", " "}});
    table.rows.push_back(
        {"2", {"2013-05-02", "23:30:00", "010aaa", "", "", " ", "", "", "", "", "", " ", " "}});
    return table;
}

// The header writes every column caption except the first, N, each followed by " \t", and ends
// with "\n".
const std::string kEventHeader =
    cp("Дата \tВремя \tИнд.номер \tКод  \tСобытие \tЗар. СТ \tУчасток \tБригада \tТаб.номер "
       "\tПарам1 \tПарам2 \t\n");
// Each sub-item is written followed by " \t", so a " " placeholder becomes "  \t" and an empty
// cell " \t". The row caption is not written.
const std::string kEventRows =
    "2013-05-01 \t08:00:00 \t010aaa \t3009 \t" + cp("СНЯТИЕ") +
    " \t3 \t4 \t5 \t678 \t-5 \t7 \t  \t  \t\n"
    "2013-05-02 \t23:30:00 \t010aaa \t \t \t  \t \t \t \t \t \t  \t  \t\n";

std::string textReport(const ReportTable& table, const std::vector<std::string>& notes,
                       bool includeNotes) {
    std::ostringstream out;
    // WriteTextReport returns whether the stream took everything, and these in-memory writes must
    // succeed.
    EXPECT_TRUE(WriteTextReport(out, table, notes, includeNotes));
    return out.str();
}

TEST(TextReport, WritesNotesHeaderAndEveryRowCell) {
    const std::vector<std::string> notes = {cp("Создан 23.12.2013 11:16:13"), cp("моя заметка")};
    // The notes, one per line, and a dashed line are written only when includeNotes is set. An
    // empty note list still writes the dashed line.
    EXPECT_EQ(textReport(eventTable(), notes, true),
              notes[0] + "\n" + notes[1] + "\n------------------\n" + kEventHeader + kEventRows);
    EXPECT_EQ(textReport(eventTable(), notes, false), kEventHeader + kEventRows);
    EXPECT_EQ(textReport(eventTable(), {}, true),
              "------------------\n" + kEventHeader + kEventRows);
}

TEST(TextReport, TheFirstRowSetsTheCellCountAndTextsStayWhole) {
    const std::string longCell(300, 'x');
    ReportTable table;
    DeclareReportColumns(table, std::vector<ReportColumn>{{"A", 60}, {"B", 60}});
    // The first row has two cells, so later rows write at most two. Row "c" drops "e", row "b"
    // writes its one cell, and the empty row writes only the line end. The 300-byte cell and the
    // 600-byte note are written whole.
    table.rows = {{"1", {"a", longCell}}, {"2", {"b"}}, {"3", {"c", "d", "e"}}, {"4", {}}};
    const std::string longNote(600, 'n');
    EXPECT_EQ(
        textReport(table, {longNote}, true),
        longNote + "\n------------------\nA \tB \t\na \t" + longCell + " \t\nb \t\nc \td \t\n\n");
}

TEST(TextReport, AnEmptyTableWritesNothing) {
    ReportTable table;
    DeclareReportColumns(table, eventReportColumns());
    // With no rows nothing at all is written, not even the notes or the header.
    EXPECT_EQ(textReport(table, {"note"}, true), "");
}

// A stream that accepts `room` bytes and then fails, as a full disk would.
class FailingAfter : public std::streambuf {
  public:
    explicit FailingAfter(std::size_t room) : room_(room) {}

  protected:
    // The stream has no buffer, so every character comes through overflow. After room characters
    // it returns eof, which sets the stream's badbit.
    int_type overflow(int_type c) override {
        if (room_ == 0) {
            return traits_type::eof();
        }
        --room_;
        return traits_type::not_eof(c);
    }

  private:
    std::size_t room_;
};

TEST(TextReport, AFailingStreamIsReported) {
    // The cases fail at once, inside the header, and inside the first row.
    for (const std::size_t room : {std::size_t{0}, std::size_t{10}, kEventHeader.size() + 5}) {
        FailingAfter buffer(room);
        std::ostream out(&buffer);
        EXPECT_FALSE(WriteTextReport(out, eventTable(), {}, false)) << room;
    }
}

class TextReportFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Naming the directory after the run's seed and the test's name keeps other runs and tests
        // from sharing files. It is cleared before and after each test.
        dir_ = std::filesystem::temp_directory_path() /
               ("orv_text_report_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    std::vector<std::filesystem::path> entries() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            found.push_back(entry.path().filename());
        }
        return found;
    }

    std::filesystem::path dir_;
};

TEST_F(TextReportFile, ReplacesAnEarlierReportWhole) {
    const std::filesystem::path file = dir_ / kTextReportFileName;
    // The earlier file is longer than the new report, so any leftover tail would show. entries()
    // also proves that no temporary file remains beside it.
    write(file, std::string(5000, 'o'));
    EXPECT_TRUE(WriteTextReportFile(file, eventTable(), {"x"}, false));
    EXPECT_EQ(read(file), kEventHeader + kEventRows);
    EXPECT_EQ(entries(), std::vector<std::filesystem::path>{kTextReportFileName});
}

TEST_F(TextReportFile, AnEmptyTableNeitherCreatesNorChangesTheFile) {
    const std::filesystem::path file = dir_ / kTextReportFileName;
    // An empty table counts as success but touches nothing, whether or not a file is already
    // there.
    EXPECT_TRUE(WriteTextReportFile(file, ReportTable{}, {"x"}, true));
    EXPECT_FALSE(std::filesystem::exists(file));
    write(file, "earlier");
    EXPECT_TRUE(WriteTextReportFile(file, ReportTable{}, {"x"}, true));
    EXPECT_EQ(read(file), "earlier");
}

TEST_F(TextReportFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind) {
    // A missing parent directory makes the write fail.
    EXPECT_FALSE(
        WriteTextReportFile(dir_ / "missing" / kTextReportFileName, eventTable(), {}, false));
    // A folder where the file should be: creating works, replacing it does not.
    const std::filesystem::path folder = dir_ / kTextReportFileName;
    std::filesystem::create_directory(folder);
    // The write fails, the folder is still a folder, and nothing else is left in the directory.
    EXPECT_FALSE(WriteTextReportFile(folder, eventTable(), {}, false));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(entries(), std::vector<std::filesystem::path>{kTextReportFileName});
}

// ---------------------------------------------------------------------------------------------
// Frame texts

TEST(ReportFrame, QueryErrorMessageAndEventColumns) {
    // The message joins the error number and the text with a carriage return.
    EXPECT_EQ(QueryErrorMessage(1146, "Table 'orvbase.x' doesn't exist"),
              "Error #: 1146\rMessage: Table 'orvbase.x' doesn't exist");
    ReportTable table;
    DeclareReportColumns(table, eventReportColumns());
    ASSERT_EQ(table.columns.size(), 12u);
    EXPECT_EQ(table.columns[0].caption, "N");
    // The first column, N, uses the default width, which the widths list gives as 50.
    EXPECT_EQ(table.columns[0].width, kDefaultColumnWidth);
    const int widths[] = {50, 70, 90, 80, 70, 200, 60, 60, 60, 60, 60, 60};
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        EXPECT_EQ(table.columns[i].width, widths[i]) << i;
    }
}

}  // namespace
}  // namespace orv::report
