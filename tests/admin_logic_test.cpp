// The administration program's logic without windows or database: the employee register's
// statements and checks, and the error window's line.
#include <gtest/gtest.h>

#include <QLocale>

#include <string>

#include "UnitERR.h"
#include "cp1251_codec.h"
#include "employee_statements.h"

namespace orv::admin {
namespace {

// The text EmployeeListStatement always begins with, compared byte for byte, so its irregular
// blanks and the two trailing ones are part of every expectation.
constexpr std::string_view kListSelect =
    "SELECT DATA_ID, DATE, TIME,TABNUM,FAMILE,NAME, PATRON, ST, UCH, BRIG, WTEL, WTBNUM, NUMFIND, "
    "NUMCALL, COMMENT         FROM worker  ";

// Turns a UTF-8 literal into the Windows-1251 bytes the statements carry, so that an expected
// statement holds the same bytes the code under test builds.
std::string cp(std::string_view utf8) {
    return cp1251::fromUtf8(utf8).value();
}

// A box joins the WHERE only when its check is set, in the fixed order TabNum, Famile, Uch, Brig,
// ST, and each value goes in double quotes with its quotes and backslashes escaped, so "1 OR 1=1"
// stays one quoted value.
TEST(EmployeeListStatement, FiltersAreQuotedEscapedAndJoinedInTheirOrder) {
    struct Case {
        EmployeeFilter filter;
        std::string where;
    };
    // The first case fills boxes without setting their checks and gets no WHERE at all; in the
    // fourth each " of the surname gains a backslash, and in the last the single backslash becomes
    // two.
    const Case cases[] = {
        {{.tabNum = "1", .station = "3"}, ""},
        {{.checkTN = true, .tabNum = "1", .checkST = true, .station = "3"},
         " WHERE TabNum=\"1\" AND ST=\"3\""},
        {{.checkTN = true,
          .tabNum = "7",
          .checkFAM = true,
          .famile = cp("Ёлкин"),
          .checkUC = true,
          .section = "2",
          .checkBR = true,
          .team = "5",
          .checkST = true,
          .station = "1"},
         " WHERE TabNum=\"7\" AND Famile=\"" + cp("Ёлкин") +
             "\" AND Uch=\"2\" AND Brig=\"5\" AND ST=\"1\""},
        {{.checkFAM = true, .famile = "x\" OR \"1\"=\"1"},
         " WHERE Famile=\"x\\\" OR \\\"1\\\"=\\\"1\""},
        {{.checkBR = true, .team = "1 OR 1=1"}, " WHERE Brig=\"1 OR 1=1\""},
        {{.checkUC = true, .section = "\\"}, " WHERE Uch=\"\\\\\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EmployeeListStatement(c.filter), std::string(kListSelect) + c.where) << c.where;
    }
}

// The duplicate check escapes the single quote as well as the double one: 0"1' is sent as 0\"1\'.
TEST(DuplicateCountStatement, ComparesTheQuotedNumber) {
    EXPECT_EQ(DuplicateCountStatement("0\"1'"),
              "SELECT   COUNT(*)  FROM worker WHERE TabNum=\"0\\\"1\\'\"");
}

// Each box carries something a rule acts on: a quote, a backslash, blanks and signs in the number
// boxes, a 20-digit search number, and a comment of 150 + 1 + 149 = 300 characters around a
// newline.
EmployeeBoxes sampleBoxes() {
    return {
        .tabNum = "0101",
        .famile = "O\"Hara",
        .name = cp("Иван"),
        .patron = "back\\slash",
        .station = " 3 ",
        .section = "+2",
        .team = "-1",
        .workPhone = "2-22-33",
        .personnelNumber = "77",
        .searchNumber = "12345678901234567890",
        .alertNumber = "2002",
        .comment = std::string(150, 'a') + "\n" + std::string(149, 'b'),
    };
}

TEST(EmployeeChangeStatements, CarryEveryValueWithItsCutsAndTheStamp) {
    const EmployeeBoxes boxes = sampleBoxes();
    // Station, section and team go in bare from these numbers, not from box text such as " 3 " or
    // "+2"; the insertion quotes the personnel number's box text "77", while the replacement
    // writes the number 77 bare.
    const EmployeeNumbers numbers{.station = 3, .section = 2, .team = -1, .personnelNumber = 77};
    const RecordStamp stamp{"2013-10-07", "14:05:09"};
    // The comment is cut to 200 characters before its newline is escaped: 150 a, the newline
    // counted as one, 49 b; only then does the newline become the two characters \n.
    const std::string comment200 = std::string(150, 'a') + "\\n" + std::string(49, 'b');

    // The search number keeps only its first 16 digits, 1234567890123456.
    EXPECT_EQ(InsertEmployeeStatement(boxes, numbers, stamp),
              "INSERT INTO worker (TabNum , Date, Time,Famile , Name, Patron,ST, Uch, Brig, WTEL, "
              "WTBNUM, NUMFIND, NUMCALL, COMMENT  ) VALUES (\"0101\", \"2013-10-07\", "
              "\"14:05:09\", \"O\\\"Hara\", \"" +
                  cp("Иван") +
                  "\", \"back\\\\slash\", 3, 2, -1, \"2-22-33\", \"77\", \"1234567890123456\", "
                  "\"2002\", \"" +
                  comment200 + "\" );");

    // The replacement names its row by DATA_ID alone, here 12, and lists WTBNUM before WTEL,
    // unlike the insertion.
    EXPECT_EQ(ReplaceEmployeeStatement(boxes, numbers, stamp, 12),
              "UPDATE WORKER  SET  TabNum =\"0101\",  Date =\"2013-10-07\",  Time =\"14:05:09\",  "
              "Famile =\"O\\\"Hara\",  Name =\"" +
                  cp("Иван") +
                  "\",  Patron =\"back\\\\slash\",  ST =3,  Uch =2,  Brig =-1,  WTBNUM =77,  WTEL "
                  "=\"2-22-33\",  NUMFIND =\"1234567890123456\",  NUMCALL =\"2002\",  COMMENT =\"" +
                  comment200 + "\"  WHERE DATA_ID=12;");

    EXPECT_EQ(DeleteEmployeeStatement(5), "DELETE FROM  worker WHERE DATA_ID=5");
}

// Station, section and team must be whole numbers; the personnel number only on a replacement,
// which writes it bare. Blanks around and a leading sign pass; empty or blank text, "1.5",
// trailing text and 2147483648, one past the largest 32-bit int, are refused, and of several bad
// boxes the station is named.
TEST(ReadUnquotedNumbers, OnlyWholeNumbersGoInUnquoted) {
    struct Case {
        EmployeeCommand command;
        std::string station, section, team, personnelNumber;
        std::optional<EmployeeBox> refused;  // nothing: accepted
    };
    const auto add = EmployeeCommand::Add;
    const auto replace = EmployeeCommand::Replace;
    const Case cases[] = {
        {add, " 7 ", "+3", "-2", "abc", std::nullopt},  // an addition quotes the personnel number
        {replace, "7", "3", "2", " 15 ", std::nullopt},
        {add, "1 OR 1=1", "0", "0", "1", EmployeeBox::Station},
        {add, "1", "", "0", "1", EmployeeBox::Section},
        {replace, "1", "0", " ", "1", EmployeeBox::Team},
        {add, "1", "0", "1.5", "1", EmployeeBox::Team},
        {add, "2147483648", "0", "0", "1", EmployeeBox::Station},
        {replace, "1", "0", "0", "5;DROP TABLE worker", EmployeeBox::PersonnelNumber},
        {replace, "x", "y", "z", "w", EmployeeBox::Station},  // the first one is named
    };
    // Each case starts from the sample boxes and replaces only the four number boxes, so a refusal
    // can come only from them.
    for (const Case& c : cases) {
        EmployeeBoxes boxes = sampleBoxes();
        boxes.station = c.station;
        boxes.section = c.section;
        boxes.team = c.team;
        boxes.personnelNumber = c.personnelNumber;
        const auto read = ReadUnquotedNumbers(boxes, c.command);
        const std::string context =
            c.station + "|" + c.section + "|" + c.team + "|" + c.personnelNumber;
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<EmployeeBox>(read)) << context;
            EXPECT_EQ(std::get<EmployeeBox>(read), *c.refused) << context;
        } else {
            ASSERT_TRUE(std::holds_alternative<EmployeeNumbers>(read)) << context;
        }
    }
    const auto read = ReadUnquotedNumbers(
        {.station = " 7 ", .section = "+3", .team = "-2", .personnelNumber = "15"}, replace);
    const auto& numbers = std::get<EmployeeNumbers>(read);
    EXPECT_EQ(numbers.station, 7);
    EXPECT_EQ(numbers.section, 3);
    EXPECT_EQ(numbers.team, -2);
    EXPECT_EQ(numbers.personnelNumber, 15);
}

// A row number must be greater than zero; blanks around it and a plus sign pass, but 0, a
// negative, empty text and anything after the digits give nothing.
TEST(SelectedEmployeeId, IsAPositiveWholeNumberOrNothing) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"5", 5},
        {" 12 ", 12},
        {"+3", 3},
        {"5 OR 1=1", std::nullopt},
        {"1; DELETE FROM worker", std::nullopt},
        {"5abc", std::nullopt},
        {"0", std::nullopt},
        {"-4", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(SelectedEmployeeId(text), id) << text;
    }
}

// Only presence is checked: the team box holding one blank counts as filled, and the search
// number, alert number and comment may stay empty.
TEST(RequiredBoxesFilled, NineBoxesMustHoldSomethingBlanksCount) {
    EmployeeBoxes boxes = sampleBoxes();
    boxes.searchNumber.clear();
    boxes.alertNumber.clear();
    boxes.comment.clear();
    boxes.team = " ";
    EXPECT_TRUE(RequiredBoxesFilled(boxes));
    // Starting from boxes that pass, each required box is emptied alone, and each must on its own
    // make the check fail.
    for (std::string EmployeeBoxes::*required :
         {&EmployeeBoxes::tabNum, &EmployeeBoxes::famile, &EmployeeBoxes::name,
          &EmployeeBoxes::patron, &EmployeeBoxes::station, &EmployeeBoxes::section,
          &EmployeeBoxes::team, &EmployeeBoxes::workPhone, &EmployeeBoxes::personnelNumber}) {
        EmployeeBoxes missing = boxes;
        (missing.*required).clear();
        EXPECT_FALSE(RequiredBoxesFilled(missing));
    }
}

TEST(RecordStamp, IsTheSameWhateverTheLocale) {
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German), QLocale(QLocale::Russian)}) {
        // QLocale::setDefault is process-wide; the date and time must come out in one fixed form
        // under each of the three locales.
        QLocale::setDefault(locale);
        EXPECT_EQ(TodayAsSqlDate(QDate(2013, 10, 7)), "2013-10-07");
        EXPECT_EQ(TodayAsSqlDate(QDate(2024, 12, 31)), "2024-12-31");
        EXPECT_EQ(NowAsTimeText(QTime(14, 5, 9)), "14:05:09");
        EXPECT_EQ(NowAsTimeText(QTime(0, 0, 0)), "00:00:00");
    }
    // Restores the C locale so that later tests in the same process do not run under the last
    // locale set here.
    QLocale::setDefault(QLocale::c());
}

// 1050 is 41A in hexadecimal, and -1 prints as FFFFFFFF, its 32-bit two's complement; the three
// blanks stay even with an empty tag. With the 24-character prefix of 2003, only 75 of the 200 tag
// characters remain, 99 in all.
TEST(FormatErrorLine, NumberInUpperCaseHexadecimalAndDecimalThenTheTag) {
    const std::tuple<int, std::string, std::string> cases[] = {
        {1050, "TabCell ", "Error kod= 41A (1050)   TabCell "},
        {1007, " CREATE BASE", "Error kod= 3EF (1007)    CREATE BASE"},
        {0, "", "Error kod= 0 (0)   "},
        {-1, "Work ", "Error kod= FFFFFFFF (-1)   Work "},
        {2003, std::string(200, 't'), "Error kod= 7D3 (2003)   " + std::string(75, 't')},
    };
    for (const auto& [number, tag, line] : cases) {
        EXPECT_EQ(FormatErrorLine(number, tag), line) << number;
    }
}

}  // namespace
}  // namespace orv::admin
