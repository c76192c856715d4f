// The .xlsx workbook of a report table, read back as a reader of the file meets it: openpyxl
// (Debian's python3-openpyxl) for the sheets, the typed cells, their display formats, the frozen
// header and the autofilter; LibreOffice Calc for the values a user sees; and the file left on
// disk when writing fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battery_report.h"
#include "board_rows.h"
#include "calc_csv.h"
#include "capacity_report.h"
#include "cp1251_codec.h"
#include "employee_report.h"
#include "event_report.h"
#include "forecast_report.h"
#include "removed_lamps.h"
#include "report_table.h"
#include "xlsx_read.h"
#include "xlsx_workbook.h"
#include "zip_parts.h"

namespace orv::report {
namespace {

namespace fs = std::filesystem;
using test::ReadSheet;
using test::ReadWorkbook;
using test::readWorkbooks;

// Test texts are written in UTF-8 and handed over as the Windows-1251 bytes the program holds.
std::string cp(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::fromUtf8(utf8);
    // A text with a character Windows-1251 cannot hold fails the running test here. It still
    // yields an empty string, so the table is built and the later checks report their own
    // mismatches.
    EXPECT_TRUE(bytes) << utf8;
    return bytes.value_or("");
}

// Converts each line in order and keeps empty lines as empty entries. A notes list such as
// {"Создан …", "", "…"} therefore keeps its blank middle line.
std::vector<std::string> cpLines(const std::vector<const char*>& utf8) {
    std::vector<std::string> lines;
    for (const char* line : utf8) {
        lines.push_back(cp(line));
    }
    return lines;
}

// "N" first, then the captions; each row a record number and its sub-items, all UTF-8.
ReportTable tableOf(const std::vector<const char*>& captions,
                    const std::vector<std::vector<const char*>>& rows) {
    ReportTable table;
    // Column 0 is the record-number column. The header checks read captions from index 1 on,
    // because the workbook's header begins with the first caption and has no cell for "N".
    table.columns.push_back({"N", kDefaultColumnWidth});
    for (const char* caption : captions) {
        table.columns.push_back({cp(caption), kDefaultColumnWidth});
    }
    // Pre-increment numbers the rows from 1, so the first row is "1" and the third is "3".
    int number = 0;
    for (const auto& texts : rows) {
        table.rows.push_back({std::to_string(++number), cpLines(texts)});
    }
    return table;
}

std::string contents(const fs::path& path) {
    // A missing file leaves the stream unopened and the iterators equal at once, so the result is
    // an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // Lists folders and links as well as files, by name only. Sorting makes the comparisons with
    // expected lists independent of directory order.
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own fresh temporary folder, removed again with the fixture. Files written by
// one test never meet another.
class XlsxWorkbook : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // path("") gives the folder itself, which is what filesIn(path("")) lists to prove that no
    // scratch file was left beside the workbook.
    fs::path path(const std::string& name) const {
        return fs::path(folder.path().toStdString()) / name;
    }

    QTemporaryDir folder;
};

// The read-back helper renders a cell as a type letter, a colon and the value. Dates and times are
// followed by their display format after a bar, and these suffixes are that part.
constexpr const char* kDate = "|dd.mm.yyyy";
constexpr const char* kTime = "|hh:mm:ss";

// date("01.05.2013") gives "d:01.05.2013 00:00:00|dd.mm.yyyy": a date cell holds midnight of its
// day.
QString date(const char* shown) {
    return QStringLiteral("d:%1 00:00:00%2").arg(shown, kDate);
}
// time("07:10:00") gives "t:07:10:00|hh:mm:ss".
QString time(const char* shown) {
    return QStringLiteral("t:%1%2").arg(shown, kTime);
}

// reportName picks the layout (empty picks none), and sheetName and filter are what the first
// sheet must carry. cells lists every data row with the same column count as the header, ""
// standing for a cell left empty.
struct ReportCase {
    std::string reportName;
    QString sheetName;
    QString filter;
    ReportTable table;
    QList<QStringList> cells;  // the rows after the header
};

// Each report's cells as its spreadsheet layout types them, the texts that do not read as their
// kind kept as texts; the header row holds the captions after "N".
std::vector<ReportCase> reportCases() {
    // The filter range follows from the table: the event report has 11 captions, so columns A to
    // K, and 3 data rows plus the header make row 4, hence "A1:K4". Texts outside a column's kind
    // stay texts: "0000-00-00", "24:00:00", "12abc" and the 20-digit number. " -5 " becomes the
    // number -5, "8:5" the time 08:05:00, and a row with two sub-items reads the rest as empty.
    return {
        {kEventReportName,
         "События",
         "A1:K4",
         tableOf(
             {"Дата", "Время", "Инд.номер", "Код ", "Событие", "Зар. СТ", "Участок", "Бригада",
              "Таб.номер", "Парам1", "Парам2"},
             {{"2013-05-01", "07:10:00", "0101", "3009", "СНЯТИЕ", "1", "2", "3", "501", "10", ""},
              {"0000-00-00", "24:00:00", "7", "1001", "АВАРИЯ ПИТАНИЯ", "12abc", " -5 ", "", "x",
               "4000000", "99999999999999999999"},
              {"1899-12-31", "8:5"}}),
         {{date("01.05.2013"), time("07:10:00"), "s:0101", "s:3009", "s:СНЯТИЕ", "n:1", "n:2",
           "n:3", "n:501", "n:10", ""},
          {"s:0000-00-00", "s:24:00:00", "s:7", "s:1001", "s:АВАРИЯ ПИТАНИЯ", "s:12abc", "n:-5", "",
           "s:x", "n:4000000", "s:99999999999999999999"},
          {"s:1899-12-31", time("08:05:00"), "", "", "", "", "", "", "", "", ""}}},
        {kBatteryReportName,
         "Батареи",
         "A1:H3",
         tableOf({"Инд.номер", "Тип", "Установлена", "Ном.Ёмк", "Изм.Ёмк", "%", "Кол.циклов ",
                  "Зар.Ст"},
                 {{"0101", "Ni-Cd", "2012-03-15", "1000", "850", "85", "120", "1"},
                  {"010aaa", "Доливн.", "", "1200", "", "", "0", "2"}}),
         {{"s:0101", "s:Ni-Cd", date("15.03.2012"), "n:1000", "n:850", "n:85", "n:120", "s:1"},
          {"s:010aaa", "s:Доливн.", "", "n:1200", "", "", "n:0", "s:2"}}},
        {kCapacityReportName,
         "Ёмкость батареи",
         "A1:C2",
         tableOf({"Дата", "Время", "Инд.номер"}, {{"1900-01-01", "00:00:05", "0003"}}),
         {{date("01.01.1900"), time("00:00:05"), "s:0003"}}},
        {kEmployeeReportName,
         "Сотрудники",
         "A1:D2",
         tableOf({"Дата", "Время", "Инд.номер", "Фамилия"},
                 {{"2013-12-23", "23:59:59", "0042", "Сидоров"}}),
         {{date("23.12.2013"), time("23:59:59"), "s:0042", "s:Сидоров"}}},
        {kRemovedLampsReportName,
         "Снятые светильники",
         "A1:D2",
         tableOf({"Дата", "Время", "Инд.номер", "Таб.номер"},
                 {{"2013-12-23", "12:00:00", "0042", "00501"}}),
         {{date("23.12.2013"), time("12:00:00"), "s:0042", "n:501"}}},
        {kBoardReportName,
         "В шахте",
         "A1:E2",
         tableOf({"Инд.номер", "Снят", "В шахте", "Таб.номер", "Фамилия"},
                 {{"0007", "10.03.2026 12:30:00", "100:00", "11", "Петров"}}),
         {{"s:0007", "s:10.03.2026 12:30:00", "s:100:00", "n:11", "s:Петров"}}},
        {kForecastReportName,
         "Ресурс батарей",
         "A1:H2",
         tableOf({"Инд.номер", "Тип", "Установлена", "Тестов", "Посл. %", "Потеря в мес.", "Циклов",
                  "Замена до"},
                 {{"0101", "Ni-Cd", "2011-01-31", "12", "85.5", "-1.2", "310", "сейчас"}}),
         {{"s:0101", "s:Ni-Cd", date("31.01.2011"), "n:12", "s:85.5", "s:-1.2", "n:310",
           "s:сейчас"}}},
        // Bytes that no cell can hold (controls but tab and line breaks, 0x98) are dropped.
        {"",
         "Отчёт",
         "A1:B3",
         [] {
             // With an empty report name no layout applies, so even the date and the number come
             // back as plain texts ("s:2013-05-01", "s:10").
             ReportTable table = tableOf({"Дата", "Число"}, {{"2013-05-01", "10"}});
             // The literals are split so that the hex escapes end where intended; written as one
             // literal, "\x01b" and "\x98d" would each be read as a single longer escape.
             table.rows.push_back({"2", std::vector<std::string>{"a\x01"
                                                                 "b\tc\x98"
                                                                 "d",
                                                                 "1\n2"}});
             return table;
         }(),
         {{"s:2013-05-01", "s:10"}, {"s:ab\tcd", "s:1\n2"}}},
    };
}

TEST_F(XlsxWorkbook, EachReportsCellsAreTypedUnderABoldFrozenFilteredHeader) {
    // Every file is written first and then handed to readWorkbooks in one call. The results come
    // back in the same order, so books[i] is checked against cases[i].
    const std::vector<ReportCase> cases = reportCases();
    std::vector<fs::path> files;
    for (const ReportCase& c : cases) {
        // files.size() before the push numbers the files report0.xlsx, report1.xlsx and so on, one
        // per case.
        files.push_back(path("report" + std::to_string(files.size()) + ".xlsx"));
        ASSERT_TRUE(WriteXlsxWorkbook(c.table, {}, c.reportName, files.back())) << c.reportName;
    }
    const std::vector<ReadWorkbook> books = readWorkbooks(files);
    ASSERT_EQ(books.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ReportCase& c = cases[i];
        SCOPED_TRACE(c.reportName);
        ASSERT_EQ(books[i].size(), 1u) << "no notes, no sheet of notes";
        const ReadSheet& sheet = books[i].front();
        EXPECT_EQ(sheet.name, c.sheetName);
        // A freeze at A2 keeps row 1, the header, in view while scrolling.
        EXPECT_EQ(sheet.freeze, "A2");
        EXPECT_EQ(sheet.filter, c.filter);
        QStringList header;
        // The header is built from the captions after "N", converted from Windows-1251 for
        // comparison with the read-back strings.
        for (std::size_t column = 1; column < c.table.columns.size(); ++column) {
            header << "s:" + cp1251::toQString(c.table.columns[column].caption);
        }
        ASSERT_FALSE(sheet.rows.isEmpty());
        EXPECT_EQ(sheet.rows.front(), header);
        EXPECT_EQ(sheet.headerBold, QList<bool>(header.size(), true));
        // mid(1) drops the header row, leaving only the data rows to compare with the case's
        // expected cells.
        EXPECT_EQ(sheet.rows.mid(1), c.cells);
    }
}

TEST_F(XlsxWorkbook, TheNotesGoOnASecondSheetALineARow) {
    const fs::path file = path("notes.xlsx");
    // The empty middle note must still take a row of its own on the notes sheet, as the expected
    // "" row shows.
    const std::vector<std::string> notes =
        cpLines({"Создан 23.12.2013 09:05:07", "", "Участок «Северный» — 2 светильника"});
    ASSERT_TRUE(
        WriteXlsxWorkbook(tableOf({"Инд.номер"}, {{"0101"}}), notes, kBoardReportName, file));
    const ReadWorkbook book = readWorkbooks({file}).front();
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].name, QStringLiteral("В шахте"));
    EXPECT_EQ(book[1].name, QStringLiteral("Примечания"));
    // One note per row in column A. The empty note reads back as an empty row, not a skipped one,
    // and the notes sheet has no frozen header.
    EXPECT_EQ(book[1].rows, (QList<QStringList>{{"s:Создан 23.12.2013 09:05:07"},
                                                {""},
                                                {"s:Участок «Северный» — 2 светильника"}}));
    EXPECT_EQ(book[1].freeze, "");
}

// Widths in characters as libxlsxwriter stores them (a fraction more for the cell's padding).
TEST_F(XlsxWorkbook, ColumnsAreAsWideAsTheirLongestTextUpToALimit) {
    const fs::path file = path("widths.xlsx");
    const std::string longText(300, 'w');
    ReportTable table = tableOf({"Дата", "Время", "Инд.номер", "Код ", "Событие"},
                                {{"2013-05-01", "07:10:00", "0101", "3009", "СНЯТИЕ"}});
    // Only column E gets the 300-character text; every other cell of that row is empty and does
    // not widen its column.
    table.rows.push_back({"2", {"", "", "", "", longText}});
    ASSERT_TRUE(WriteXlsxWorkbook(table, {}, kEventReportName, file));
    const QJsonObject widths = readWorkbooks({file}).front().front().widths;
    // A column letter missing from the widths object reads as 0, so an absent width fails the
    // lower-bound checks below.
    const auto widthOf = [&](const char* column) { return widths[column].toDouble(); };
    // "dd.mm.yyyy" is 10 characters, so the date column must be at least that wide to show a date
    // whole.
    EXPECT_GE(widthOf("A"), 10) << "a date shown whole";
    EXPECT_LT(widthOf("A"), 15);
    // The caption "Инд.номер" is 9 characters, more than its "0101" values, so the caption sets
    // the width.
    EXPECT_GE(widthOf("C"), 9) << "as wide as its caption";
    EXPECT_LT(widthOf("C"), widthOf("E"));
    // The 300-character text must widen column E to at least 40 but stay under 60, so the cap
    // applies.
    EXPECT_GE(widthOf("E"), 40);
    EXPECT_LT(widthOf("E"), 60) << "a long text does not take the screen";
}

TEST_F(XlsxWorkbook, OpensInCalcWithTheValuesShownAsTheReportHasThem) {
    const fs::path file = path("events.xlsx");
    const ReportCase events = reportCases().front();
    // A notes line is passed so the workbook has two sheets. Only the data sheet's rows are
    // compared: header plus three event rows make 4.
    ASSERT_TRUE(WriteXlsxWorkbook(events.table, {cp("Создан")}, kEventReportName, file));
    const test::Csv rows = test::openInCalc(QString::fromStdString(file.string()), folder.path());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"Дата", "Время", "Инд.номер", "Код ", "Событие", "Зар. СТ",
                                    "Участок", "Бригада", "Таб.номер", "Парам1", "Парам2"}));
    // The date shows in its display format (01.05.2013), and the lamp number keeps its leading
    // zero because it is stored as text.
    EXPECT_EQ(rows[1], (QStringList{"01.05.2013", "07:10:00", "0101", "3009", "СНЯТИЕ", "1", "2",
                                    "3", "501", "10", ""}));
    // Texts that do not fit their kind appear exactly as stored. " -5 " is a number and shows as
    // -5.
    EXPECT_EQ(rows[2], (QStringList{"0000-00-00", "24:00:00", "7", "1001", "АВАРИЯ ПИТАНИЯ",
                                    "12abc", "-5", "", "x", "4000000", "99999999999999999999"}));
    // "8:5" was turned into a time and shows with padded fields as 08:05:00. Row 3's missing
    // sub-items show as empty cells.
    EXPECT_EQ(rows[3], (QStringList{"1899-12-31", "08:05:00", "", "", "", "", "", "", "", "", ""}));
}

// Rows go out as they are written: a table of the event report's full length, read back whole.
TEST_F(XlsxWorkbook, FiftyThousandRowsAreWrittenInOrder) {
    ReportTable table = tableOf({"Дата", "Время", "Инд.номер"}, {});
    for (int i = 0; i < 50'000; ++i) {
        char lamp[8];
        // Lamp numbers cycle 0000 to 9999, four digits with zero padding. The 8-byte buffer holds
        // them with room for the terminator.
        std::snprintf(lamp, sizeof lamp, "%04d", i % 10'000);
        table.rows.push_back({std::to_string(i + 1), {"2013-05-01", "07:10:00", lamp}});
    }
    const fs::path file = path("large.xlsx");
    ASSERT_TRUE(WriteXlsxWorkbook(table, {}, kEventReportName, file));
    const ReadSheet sheet = readWorkbooks({file}).front().front();
    // 50,000 data rows plus the header make 50,001 rows, and the filter must span all of them:
    // A1:C50001.
    ASSERT_EQ(sheet.rows.size(), 50'001);
    EXPECT_EQ(sheet.filter, "A1:C50001");
    // Row i sits at index i+1 behind the header. Index 10,001 is i = 10,000, whose lamp number
    // wraps to "0000"; the last, i = 49,999, gives "9999", proving the order held.
    EXPECT_EQ(sheet.rows[10'001], (QStringList{date("01.05.2013"), time("07:10:00"), "s:0000"}));
    EXPECT_EQ(sheet.rows.back(), (QStringList{date("01.05.2013"), time("07:10:00"), "s:9999"}));
    // The folder holds only the finished workbook, so any working files used while writing were
    // removed.
    EXPECT_EQ(filesIn(path("")), std::vector<std::string>{"large.xlsx"}) << "no scratch file left";
}

// A file-size limit on this process stands in for a full disk: writes past it fail with EFBIG.
class FileSizeLimit {
  public:
    // Saves the current limit so the destructor can restore it. Only the soft limit is lowered,
    // which an unprivileged process may raise again.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        // SIGXFSZ is ignored before the limit is lowered. An oversized write then fails with EFBIG
        // instead of the signal ending the whole test process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit is lifted before the old handler returns, so no write can still meet the lowered
    // limit with the default handler in place.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    // The limit in force before construction, restored by the destructor.
    rlimit saved_{};
    // The SIGXFSZ handler in force before construction, put back after the limit is lifted.
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(XlsxWorkbook, AFailedWriteLeavesNoFileAndAnEarlierFileAsItWas) {
    const ReportTable small = reportCases().front().table;
    ReportTable large = tableOf({"Дата", "Время", "Событие"}, {});
    // 5000 rows make a workbook large enough to cross both size limits below, one while the rows
    // are written and one at packing.
    for (int i = 0; i < 5000; ++i) {
        large.rows.push_back({std::to_string(i), {"2013-05-01", "07:10:00", cp("СНЯТИЕ")}});
    }
    struct Case {
        const char* name;
        std::string target;  // in the test's folder
        // Held by reference; small and large both outlive the cases array.
        const ReportTable& table;
        // The size limit is applied only for the duration of the write; 0 leaves the process
        // unlimited.
        rlim_t sizeLimit;  // 0: none
    };
    const Case cases[] = {
        {"a folder that is not there", "missing/report.xlsx", small, 0},
        {"a folder as the name", "folder.xlsx", small, 0},
        {"a full disk while the rows are written", "earlier.xlsx", large, 4096},
        {"a full disk when the file is packed", "earlier.xlsx", large, 40'000},
    };
    // Created once for all cases: a folder named like the workbook, so no file of that name can be
    // made there.
    fs::create_directory(path("folder.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten before each case and before any limit is applied, so every case starts from
        // the same 7-byte file.
        std::ofstream(path("earlier.xlsx"), std::ios::binary) << "earlier";
        bool written = true;
        {
            // The optional limits only the cases that ask for one. The inner scope lifts it before
            // the checks and before the next case rewrites earlier.xlsx.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit != 0) {
                limit.emplace(c.sizeLimit);
            }
            written = WriteXlsxWorkbook(c.table, {cp("Создан")}, kEventReportName, path(c.target));
        }
        EXPECT_FALSE(written);
        // No new name may appear after any failure: neither the missing subfolder, nor a workbook,
        // nor a leftover working file.
        EXPECT_EQ(filesIn(path("")), (std::vector<std::string>{"earlier.xlsx", "folder.xlsx"}));
        // Even a failure while writing to earlier.xlsx itself leaves its old bytes untouched.
        EXPECT_EQ(contents(path("earlier.xlsx")), "earlier");
        EXPECT_TRUE(fs::is_empty(path("folder.xlsx")));
    }
}

TEST_F(XlsxWorkbook, ATableWithoutRowsWritesNothing) {
    const fs::path file = path("earlier.xlsx");
    std::ofstream(file, std::ios::binary) << "earlier";
    // A table with no rows counts as success but touches no file, so the earlier content survives
    // and no new file appears.
    EXPECT_TRUE(WriteXlsxWorkbook(tableOf({"Дата"}, {}), {cp("Создан")}, kEventReportName, file));
    EXPECT_EQ(contents(file), "earlier");
    EXPECT_TRUE(WriteXlsxWorkbook(tableOf({"Дата"}, {}), {}, kEventReportName, path("new.xlsx")));
    EXPECT_FALSE(fs::exists(path("new.xlsx")));
}

// The temporary name beside the file is short, whatever the file's own name.
TEST_F(XlsxWorkbook, ANameOfTheLongestLengthAFolderTakesIsWritten) {
    // 250 characters plus ".xlsx" make a 255-character name. The working file beside it must be
    // shorter, or it could not be created.
    const std::string name = std::string(250, 'n') + ".xlsx";
    ASSERT_TRUE(
        WriteXlsxWorkbook(tableOf({"Инд.номер"}, {{"0101"}}), {}, kBatteryReportName, path(name)));
    // Only the workbook itself is left in the folder.
    EXPECT_EQ(filesIn(path("")), std::vector<std::string>{name});
}

// The name of a link: the file it points to takes the workbook, and the link stays a link.
TEST_F(XlsxWorkbook, ALinkIsFollowedAndKept) {
    fs::create_directory(path("real"));
    std::ofstream(path("real/report.xlsx"), std::ios::binary) << "earlier";
    // link.xlsx points at real/report.xlsx through an absolute path.
    fs::create_symlink(path("real/report.xlsx"), path("link.xlsx"));
    ASSERT_TRUE(WriteXlsxWorkbook(tableOf({"Инд.номер"}, {{"0101"}}), {}, kBatteryReportName,
                                  path("link.xlsx")));
    // Writing through the link must not replace it with a regular file.
    EXPECT_TRUE(fs::is_symlink(path("link.xlsx")));
    // The target file now holds the workbook, its one data row being "0101".
    EXPECT_EQ(readWorkbooks({path("real/report.xlsx")}).front().front().rows.back(),
              QStringList{"s:0101"});
    // No working file is left beside the link's target either.
    EXPECT_EQ(filesIn(path("real")), std::vector<std::string>{"report.xlsx"});
}

// The check that stands between a workbook cut short in libxlsxwriter's scratch files and the
// file's name: packages rewritten by Python's zipfile, whole, cut and damaged.
constexpr const char* kRepack = R"(
import sys, zipfile
source, target, how = sys.argv[1:4]
method = zipfile.ZIP_STORED if how.startswith("stored") else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", method) as new:
    for member in old.infolist():
        data = old.read(member.filename)
        if how == "cut" and member.filename == "xl/worksheets/sheet1.xml":
            data = data[:len(data) // 2] + b"</row></sheetData>"
        new.writestr(member.filename, data)
)";

TEST_F(XlsxWorkbook, APackageIsWholeOnlyWithEveryPartWholeAndUnchanged) {
    const fs::path written = path("written.xlsx");
    ASSERT_TRUE(
        WriteXlsxWorkbook(reportCases().front().table, {cp("Создан")}, kEventReportName, written));
    // Rewrites the written package under a name made from how. Names starting with "stored" keep
    // the parts uncompressed and the rest deflate them. "cut" halves the sheet's XML and closes it
    // with "</row></sheetData>", so the zip checksums fit but the XML does not end.
    const auto repack = [&](const std::string& how) {
        const fs::path target = path(how + ".xlsx");
        QProcess python;
        // Prefers the system interpreter and otherwise leaves the lookup to PATH.
        python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                     {"-c", kRepack, QString::fromStdString(written.string()),
                      QString::fromStdString(target.string()), QString::fromStdString(how)});
        // Waits up to 60 seconds. A failed run prints Python's error output with the exit code
        // check.
        EXPECT_TRUE(python.waitForFinished(60'000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return target;
    };
    // A byte of the stored sheet changed after the package was made: its checksum no longer fits.
    const fs::path changed = repack("stored-changed");
    // Only a stored package keeps the sheet's text readable among the raw bytes, so "0101" can be
    // found and changed there.
    std::string bytes = contents(changed);
    const std::size_t lamp = bytes.find("0101");
    ASSERT_NE(lamp, std::string::npos);
    // Changing one byte keeps every length the same, so only the stored checksum disagrees with
    // the data.
    bytes[lamp] = '9';
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << bytes;
    // A file that is not a zip archive at all; the missing.xlsx case below is never created.
    std::ofstream(path("text.xlsx"), std::ios::binary) << "not a zip file at all";

    const struct {
        fs::path package;
        bool whole;
    } cases[] = {
        {written, true},
        {repack("stored"), true},
        {repack("deflated"), true},
        {repack("cut"), false},
        {changed, false},
        {path("text.xlsx"), false},
        {path("missing.xlsx"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZipXmlPartsAreWhole(c.package), c.whole) << c.package.filename();
    }
}

}  // namespace
}  // namespace orv::report
