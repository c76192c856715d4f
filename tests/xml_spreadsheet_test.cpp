// The spreadsheet writer without windows or database: the exact bytes of a workbook, each cell
// form, the per-report layouts, and how a failed write is reported and cleaned up.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "battery_report.h"
#include "capacity_report.h"
#include "cp1251_codec.h"
#include "employee_report.h"
#include "event_report.h"
#include "messages.h"
#include "removed_lamps.h"
#include "report_table.h"
#include "sheet_layouts.h"
#include "spreadsheet_save.h"
#include "xml_spreadsheet.h"

namespace orv::report {
namespace {

namespace fs = std::filesystem;

// Test texts are written in UTF-8 and handed over as the Windows-1251 bytes the program holds.
std::string cp(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::fromUtf8(utf8);
    // A text with a character Windows-1251 cannot hold fails the running test but still returns an
    // empty string, so building the table continues.
    EXPECT_TRUE(bytes) << utf8;
    return bytes.value_or("");
}

// A table as the reports declare it: "N" first, then the given captions (UTF-8); each row a
// record number and its sub-items (Windows-1251, passed through as they are).
ReportTable tableOf(const std::vector<const char*>& captions,
                    const std::vector<std::vector<std::string>>& rows) {
    ReportTable table;
    // Column 0 is the record-number column. The sheet starts from column 1, so it is neither a
    // caption nor counted in ExpandedColumnCount.
    table.columns.push_back({"N", kDefaultColumnWidth});
    for (const char* caption : captions) {
        table.columns.push_back({cp(caption), kDefaultColumnWidth});
    }
    // Rows are numbered from 1. The sub-items are copied unchanged, so tests can hand in raw bytes
    // that no UTF-8 text would give.
    int number = 0;
    for (const auto& subItems : rows) {
        table.rows.push_back({std::to_string(++number), subItems});
    }
    return table;
}

SheetLayoutArray layoutOf(std::initializer_list<std::int32_t> entries) {
    // The array is zero-filled first, so every entry after those given is kind 0 (plain text) and
    // width 0 (no Column element).
    SheetLayoutArray layout{};
    std::copy(entries.begin(), entries.end(), layout.begin());
    return layout;
}

std::string documentOf(const ReportTable& table, const SheetLayoutArray& kinds,
                       const SheetLayoutArray& widths = {}) {
    std::ostringstream out;
    // A fixed creation stamp keeps the document independent of the clock, so whole lines can be
    // compared.
    WriteSheetDocument(out, table, kinds, widths, "2013-12-23T9:05:07Z");
    // A write error on the string stream would show here rather than as a short document.
    EXPECT_TRUE(out.good());
    return out.str();
}

bool layoutIsClear() {
    // Reads the shared ColumnKind and SheetColumnWidth arrays. Every entry must be 0 for no layout
    // to remain after a write or a clear.
    return std::all_of(ColumnKind.begin(), ColumnKind.end(), [](int v) { return v == 0; }) &&
           std::all_of(SheetColumnWidth.begin(), SheetColumnWidth.end(),
                       [](int v) { return v == 0; });
}

// The lines between the header row and the table's end: one "<Row>" line, the cells, "</Row>"
// for each row.
std::vector<std::string> dataLines(const std::string& document) {
    std::vector<std::string> lines;
    std::istringstream in(document);
    std::string line;
    int rowsSeen = 0;
    // The first "<Row>" is the header, so collecting starts at the second. The "<Row>" and
    // "</Row>" lines are kept, giving one data row in one column exactly three lines: "<Row>", the
    // cell, "</Row>".
    while (std::getline(in, line) && line != "</Table>") {
        if (line == "<Row>") {
            ++rowsSeen;
        }
        if (rowsSeen >= 2) {
            lines.push_back(line);
        }
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The workbook, byte for byte

constexpr std::string_view kExpectedWorkbook = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
  <Author>ORV</Author>
  <LastAuthor>ORV</LastAuthor>
  <Created>2013-12-23T9:05:07Z</Created>
  <Company>orv</Company>
  <Version>11.5606</Version>
 </DocumentProperties>
 <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <WindowHeight>13035</WindowHeight>
  <WindowWidth>17115</WindowWidth>
  <WindowTopX>240</WindowTopX>
  <WindowTopY>105</WindowTopY>
  <ProtectStructure>False</ProtectStructure>
  <ProtectWindows>False</ProtectWindows>
 </ExcelWorkbook>
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal">
   <Alignment ss:Vertical="Bottom"/>
   <Borders/>
   <Font ss:FontName="Arial Cyr" x:CharSet="204"/>
   <Interior/>
   <NumberFormat/>
   <Protection/>
   </Style>
  <Style ss:ID="c21">
   <Font ss:FontName="Arial Cyr" x:CharSet="204" ss:Color="#FF0000"/>
  </Style>
  <Style ss:ID="c22">
   <Font ss:FontName="Arial Cyr" x:CharSet="204" ss:Color="#00FF00"/>
  </Style>
  <Style ss:ID="c23">
   <Font ss:FontName="Arial Cyr" x:CharSet="204" ss:Color="#0000FF"/>
  </Style>
 <Style ss:ID="d10"><NumberFormat ss:Format="Short Date"/></Style>
 <Style ss:ID="d11"><NumberFormat ss:Format="General Date"/></Style>
 <Style ss:ID="d12"><NumberFormat ss:Format="h:mm:ss;@"/></Style>
 </Styles>
 <Worksheet ss:Name="Лист1">
  <Table ss:ExpandedColumnCount="5" ss:ExpandedRowCount="4"
 x:FullColumns="1"
 x:FullRows="1">
  <Column ss:Index="1" ss:AutoFitWidth="0" ss:Width="70"/>
  <Column ss:Index="3" ss:AutoFitWidth="0" ss:Width="60"/>
  <Column ss:Index="5" ss:AutoFitWidth="0" ss:Width="200"/>
<Row>
<Cell><Data ss:Type="String"> Инд.номер</Data></Cell>
<Cell><Data ss:Type="String"> Число</Data></Cell>
<Cell><Data ss:Type="String"> Дата</Data></Cell>
<Cell><Data ss:Type="String"> Время</Data></Cell>
<Cell><Data ss:Type="String"> Текст</Data></Cell>
</Row>
<Row>
<Cell><Data ss:Type="String">' 1234 '</Data></Cell>
<Cell><Data ss:Type="String"></Data></Cell>
<Cell ss:StyleID="d10"><Data ss:Type="DateTime">2013-12-23T00:00:00.000</Data></Cell>
<Cell ss:StyleID="d12"><Data ss:Type="DateTime">1899-12-31T23:59:59.000</Data></Cell>
<Cell><Data ss:Type="String"> a&lt;b &amp; c&gt;d</Data></Cell>
</Row>
<Row>
<Cell><Data ss:Type="String">' 0101 '</Data></Cell>
<Cell><Data ss:Type="Number">7</Data></Cell>
<Cell><Data ss:Type="String"></Data></Cell>
<Cell ss:StyleID="d12"><Data ss:Type="DateTime">1899-12-31T08:05:00.000</Data></Cell>
<Cell><Data ss:Type="String"> Ёлка</Data></Cell>
</Row>
<Row>
<Cell><Data ss:Type="String">' № 5 '</Data></Cell>
<Cell><Data ss:Type="Number">7</Data></Cell>
<Cell ss:StyleID="d10"><Data ss:Type="DateTime">2001-02-03T00:00:00.000</Data></Cell>
<Cell ss:StyleID="d12"><Data ss:Type="DateTime">1899-12-31T08:05:03.000</Data></Cell>
<Cell><Data ss:Type="String"> </Data></Cell>
</Row>
</Table>
<WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
 <PageSetup>    <PageMargins x:Bottom="0.984251969" x:Left="0.78740157499999996"      x:Right="0.78740157499999996" x:Top="0.984251969"/>     </PageSetup>
<Print>    <ValidPrinterInfo/>    <PaperSizeIndex>9</PaperSizeIndex>    <HorizontalResolution>600</HorizontalResolution>    <VerticalResolution>600</VerticalResolution>   </Print>
<Selected/>
<Panes>    <Pane>     <Number>3</Number>     <ActiveRow>0</ActiveRow> <ActiveCol>0</ActiveCol>     </Pane>   </Panes>
<ProtectObjects>False</ProtectObjects>
<ProtectScenarios>False</ProtectScenarios>
</WorksheetOptions>
</Worksheet>
</Workbook>
)xml";

TEST(SheetDocument, IsWrittenByteForByte) {
    // Kinds 1, 10, 20, 21 and 0; widths on spreadsheet columns 1, 3 and 5 only.
    const ReportTable table = tableOf({"Инд.номер", "Число", "Дата", "Время", "Текст"},
                                      {{"1234", "", "2013-12-23", "23:59:59", "a<b & c>d"},
                                       {"0101", " 7", "", "8:5", cp("Ёлка")},
                                       {cp("№ 5"), "7,5", "2001-02-03", "08:05:03", ""}});
    // One column of each kind: 1 framed text, 10 number, 20 date, 21 time, 0 text.
    const SheetLayoutArray kinds = layoutOf({1, 10, 20, 21, 0});
    // Only nonzero widths produce Column elements, numbered from 1: here columns 1, 3 and 5 at 70,
    // 60 and 200.
    const SheetLayoutArray widths = layoutOf({70, 0, 60, 0, 200});
    // The stamp drops the 900 milliseconds and writes the hour unpadded, which gives
    // "2013-12-23T9:05:07Z" in the expected <Created> element.
    const auto created = std::chrono::sys_days{std::chrono::year(2013) / 12 / 23} +
                         std::chrono::hours(9) + std::chrono::minutes(5) + std::chrono::seconds(7) +
                         std::chrono::milliseconds(900);

    std::ostringstream out;
    // Row by row, "1234" becomes "' 1234 '", "" in the number column an empty String cell, " 7"
    // and "7,5" both the Number 7, "8:5" the time 08:05:00, and an empty kind-0 cell a single
    // blank.
    WriteSheetDocument(out, table, kinds, widths, SheetCreatedStamp(created));
    EXPECT_EQ(out.str(), kExpectedWorkbook);
}

TEST(SheetDocument, CountsColumnsAfterTheFirstAndRowsWithTheHeader) {
    const ReportTable table = tableOf({"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
    // Two captions give 2 columns ("N" is not counted), and three rows plus the header give
    // ExpandedRowCount 4.
    EXPECT_NE(documentOf(table, {}).find("<Table ss:ExpandedColumnCount=\"2\" "
                                         "ss:ExpandedRowCount=\"4\"\n"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Texts and cells

TEST(EncodeSheetText, ConvertsEveryCharacterAndEscapesMarkup) {
    struct Case {
        std::string text;  // Windows-1251
        std::string expected;
    };
    // Each expected value is the UTF-8 form of the Windows-1251 input. Markup characters become
    // entities, while quotes and apostrophes pass unchanged.
    const Case cases[] = {
        {cp("Лист1"), "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82\x31"},
        {cp("Ёлка"), "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0"},
        {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
        {"\"it's\"", "\"it's\""},
        // The upper half's punctuation and letters are characters of their own, not ASCII.
        {"\xB9", "\xE2\x84\x96"},                      // №
        {"\x96", "\xE2\x80\x93"},                      // en dash
        {"\xA6\xBC\xBE", "\xC2\xA6\xD1\x98\xD1\x95"},  // ¦ ј ѕ
        {"\x80\x9F", "\xD0\x82\xD1\x9F"},              // Ђ џ
        // What XML cannot carry is dropped; tab, line feed and carriage return stay.
        {std::string("a\0b", 3), "ab"},
        {"a\x01\x1F\x98z", "az"},
        {"\t\n\r", "\t\n\r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // On a mismatch the raw input is printed with the failure.
        EXPECT_EQ(EncodeSheetText(c.text), c.expected) << c.text;
    }
}

TEST(EncodeSheetText, WritesLongTextsWhole) {
    // 1999 characters plus "<" cross 2000 characters after escaping, and the whole text must still
    // come out with no cut.
    const std::string comment = std::string(1999, 'x') + "<";
    EXPECT_EQ(EncodeSheetText(comment), std::string(1999, 'x') + "&lt;");
    // A Cyrillic letter takes two bytes in UTF-8, so 1500 ASCII letters and one such letter must
    // give 1500 + 2 = 1502 bytes.
    const std::string cyrillic = cp(std::string(1500, 'a').c_str()) + cp("ж");
    EXPECT_EQ(EncodeSheetText(cyrillic).size(), 1502u);
}

TEST(SheetCells, EachKindWritesItsForm) {
    struct Case {
        std::int32_t kind;
        std::string text;
        std::string cell;
    };
    const std::string s = "<Cell><Data ss:Type=\"String\">";
    const std::string n = "<Cell><Data ss:Type=\"Number\">";
    const std::string d = "<Cell ss:StyleID=\"d10\"><Data ss:Type=\"DateTime\">";
    const std::string t = "<Cell ss:StyleID=\"d12\"><Data ss:Type=\"DateTime\">1899-12-31T";
    const std::string e = "</Data></Cell>";
    // Kind 10 reads the leading whole number: " 7" gives 7, "12.5" gives 12 and "abc" gives 0.
    // Only an empty text stays an empty String cell. Dates must be real days in yyyy-mm-dd from
    // 1900-01-01 on, and times need a colon or dot with hours under 24 and minutes under 60. Any
    // other text falls back to a String cell without the leading blank.
    const Case cases[] = {
        {0, "", s + " " + e},
        {0, " ", s + "  " + e},
        {5, "x", s + " x" + e},  // not a kind: plain text
        {1, "1234", s + "' 1234 '" + e},
        {1, " ", s + "'   '" + e},
        {10, "", s + e},
        {10, " 7", n + "7" + e},
        {10, "7,5", n + "7" + e},
        {10, "12.5", n + "12" + e},
        {10, "-3", n + "-3" + e},
        {10, "abc", n + "0" + e},
        {10, " ", n + "0" + e},
        // An unsigned column's largest value arrives as itself.
        {10, "4294967295", n + "4294967295" + e},
        {20, "2013-12-23", d + "2013-12-23T00:00:00.000" + e},
        {20, "2012-02-29", d + "2012-02-29T00:00:00.000" + e},
        {20, "", s + e},
        {20, "2013-1-2", s + "2013-1-2" + e},
        {20, "23.12.2013", s + "23.12.2013" + e},
        {20, "0000-00-00", s + "0000-00-00" + e},
        // Days before 1900 are no spreadsheet dates: Excel refuses a file with one.
        {20, "0000-11-05", s + "0000-11-05" + e},
        {20, "1899-12-31", s + "1899-12-31" + e},
        {20, "1900-01-01", d + "1900-01-01T00:00:00.000" + e},
        {20, "9999-12-31", d + "9999-12-31T00:00:00.000" + e},
        {20, "2013-02-29", s + "2013-02-29" + e},
        {20, "2013-12-23 10:00", s + "2013-12-23 10:00" + e},
        {20, "<2013-12-23", s + "&lt;2013-12-23" + e},
        {21, "23:59:59", t + "23:59:59.000" + e},
        {21, "8:5", t + "08:05:00.000" + e},
        {21, "00:00:00", t + "00:00:00.000" + e},
        {21, "12.30", t + "12:30:00.000" + e},
        {21, "", s + e},
        {21, "12", s + "12" + e},
        {21, "abc", s + "abc" + e},
        {21, "24:00:00", s + "24:00:00" + e},
        {21, "12:60", s + "12:60" + e},
        {21, "838:59:59", s + "838:59:59" + e},
    };
    for (const Case& c : cases) {
        // A one-column table per case, so the cell under test is always lines[1] of the three data
        // lines.
        const ReportTable table = tableOf({"x"}, {{c.text}});
        const std::vector<std::string> lines = dataLines(documentOf(table, layoutOf({c.kind})));
        ASSERT_EQ(lines.size(), 3u) << c.text;
        EXPECT_EQ(lines[1], c.cell) << "kind " << c.kind << " on \"" << c.text << "\"";
    }
}

// Every byte in every kind of column still gives a document an XML reader takes whole, and the
// text cells read back as the characters Windows-1251 gave them.
TEST(SheetDocument, EveryByteLeavesWellFormedXml) {
    std::string allBytes;
    // All 256 byte values in one text, so every control byte and every upper-half character passes
    // through each cell form.
    for (int byte = 0; byte < 256; ++byte) {
        allBytes += static_cast<char>(byte);
    }
    const ReportTable table =
        tableOf({"a", "b", "c", "d", "e"}, {std::vector<std::string>(5, allBytes)});
    // The same text goes into all five kinds: 0, 1, 10, 20 and 21.
    const std::string document = documentOf(table, layoutOf({0, 1, 10, 20, 21}));

    QXmlStreamReader reader(QByteArray::fromStdString(document));
    QStringList texts;
    while (!reader.atEnd()) {
        // Collects the text of every Data element in document order: five header captions, then
        // the five cells of the row.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Data") {
            texts << reader.readElementText();
        }
    }
    // Any byte that slipped through unencoded or unescaped would stop the reader with an error
    // here.
    ASSERT_FALSE(reader.hasError())
        << reader.errorString().toStdString() << " at line " << reader.lineNumber();

    QString expected;
    for (const QChar c : cp1251::toQString(allBytes)) {
        // The characters the writer drops: controls other than tab, line feed and carriage return,
        // and the replacement character for the byte Windows-1251 leaves without a character.
        const bool dropped = (c < QChar(0x20) && c != '\t' && c != '\n' && c != '\r') ||
                             c == QChar(cp1251::kReplacementCharacter);
        if (!dropped) {
            expected += c == '\r' ? QChar('\n') : c;  // readers turn a carriage return into \n
        }
    }
    // Index 5 is the kind-0 cell, 6 kind 1, 7 the number, and 8 and 9 the date and time cells. The
    // date and time cells fall back to text without the leading blank.
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts[5], " " + expected);
    EXPECT_EQ(texts[6], "' " + expected + " '");
    EXPECT_EQ(texts[8], expected);
    EXPECT_EQ(texts[9], expected);
}

// ---------------------------------------------------------------------------------------------
// Report layouts

class SheetLayouts : public ::testing::Test {
  protected:
    // The layout lives in shared arrays, so each test clears them and the next one starts without
    // a layout.
    void TearDown() override { ClearSheetLayout(); }

    std::string documentFor(std::string_view reportName, const ReportTable& table) {
        // Fills the shared arrays for the named report, then writes with them exactly as the
        // report would.
        FillSheetLayout(reportName);
        return documentOf(table, ColumnKind, SheetColumnWidth);
    }
};

TEST_F(SheetLayouts, BatteryConditionTypesItsEightColumnsAndWidensThree) {
    const ReportTable table = tableOf(
        {"Инд.номер", "Тип", "Установлена", "Ном.Ёмк", "Изм.Ёмк", "%", "Кол.циклов ", "Зар.Ст"},
        {{"0101", "Ni-Cd", "2012-03-15", "1000", "850", "85", "120", "1"}});
    const std::string document = documentFor("sBAT", table);

    // Battery widths sit on columns 2, 3 and 4 (60, 70, 60). The Column elements must follow the
    // Table element directly and precede the header row.
    EXPECT_NE(document.find("x:FullRows=\"1\">\n"
                            "  <Column ss:Index=\"2\" ss:AutoFitWidth=\"0\" ss:Width=\"60\"/>\n"
                            "  <Column ss:Index=\"3\" ss:AutoFitWidth=\"0\" ss:Width=\"70\"/>\n"
                            "  <Column ss:Index=\"4\" ss:AutoFitWidth=\"0\" ss:Width=\"60\"/>\n"
                            "<Row>\n"),
              std::string::npos);
    const std::string s = "<Cell><Data ss:Type=\"String\">";
    const std::string n = "<Cell><Data ss:Type=\"Number\">";
    const std::string e = "</Data></Cell>";
    // Column by column: the lamp number is framed, the date gets the date style, the four counts
    // are numbers, and "Зар.Ст" stays text with its leading blank.
    EXPECT_EQ(
        dataLines(document),
        (std::vector<std::string>{
            "<Row>", s + "' 0101 '" + e, s + " Ni-Cd" + e,
            "<Cell ss:StyleID=\"d10\"><Data ss:Type=\"DateTime\">2012-03-15T00:00:00.000" + e,
            n + "1000" + e, n + "850" + e, n + "85" + e, n + "120" + e, s + " 1" + e, "</Row>"}));
}

// Before the employee search the removed lamps report leaves its last eight columns without
// captions and their cells empty.
TEST_F(SheetLayouts, RemovedLampsBeforeTheSearchKeepsBlankCells) {
    ReportTable table = tableOf({"Дата", "Время", "Инд.номер", "Таб.номер"}, {});
    // Thirteen columns: "N", four captions and eight empty ones.
    table.columns.resize(13);
    table.rows.push_back({"0", {"2013-06-01", "07:10:00", "0101", "501"}});
    // Resizing pads the row's twelve sub-items with empty texts after the four given.
    table.rows.back().subItems.resize(12);
    const std::string document = documentFor("sLOSS", table);

    const std::string s = "<Cell><Data ss:Type=\"String\">";
    const std::string e = "</Data></Cell>\n";
    std::string header = "<Row>\n" + s + " Дата" + e + s + " Время" + e + s + " Инд.номер" + e + s +
                         " Таб.номер" + e;
    for (int i = 0; i < 8; ++i) {
        // An empty caption still gets the leading blank every caption has.
        header += s + " " + e;
    }
    EXPECT_NE(document.find(header + "</Row>\n"), std::string::npos);

    // Kind 0 gives a single blank, kind 1 an apostrophe, two blanks and an apostrophe.
    const std::string blank = s + " " + e;
    const std::string framed = s + "'  '" + e;
    // For columns 5 to 12 the layout gives kinds 0, 0, 0, 0, 1, 1, 1, 0, so four blanks, three
    // framed cells and one blank follow the number 501.
    const std::string cells = blank + blank + blank + blank + framed + framed + framed + blank;
    EXPECT_NE(document.find(std::string("<Data ss:Type=\"Number\">501") + e + cells + "</Row>\n"),
              std::string::npos);
}

// Every exported column of every report: the caption its report gives it, its cell kind and its
// width; every entry past the last stays 0.
TEST_F(SheetLayouts, EveryReportsColumnsGetTheirKindAndWidth) {
    struct Column {
        const char* caption;
        int kind;
        int width;
    };
    // Captions as each report declares its columns after "N"; the removed lamps report's last
    // seven come from the employee search.
    const auto declared = [](const std::vector<ReportColumn>& columns) {
        // Captions are kept in the Windows-1251 bytes the reports declare and converted to UTF-8
        // only when compared.
        std::vector<std::string> captions;
        for (const ReportColumn& column : columns) {
            captions.push_back(column.caption);
        }
        return captions;
    };
    std::vector<std::string> removedLamps = declared(removedLampsColumns());
    // The employee captions overwrite the last entries of the removed-lamps captions, matching
    // what the report shows after the search.
    std::copy(employeeColumnCaptions().begin(), employeeColumnCaptions().end(),
              removedLamps.end() - static_cast<std::ptrdiff_t>(employeeColumnCaptions().size()));
    const struct {
        const char* report;
        std::vector<std::string> captions;
        std::vector<Column> columns;
    } layouts[] = {
        {"sBAT",
         declared(batteryReportColumns()),
         {{"Инд.номер", 1, 0},
          {"Тип", 0, 60},
          {"Установлена", 20, 70},
          {"Ном.Ёмк", 10, 60},
          {"Изм.Ёмк", 10, 0},
          {"%", 10, 0},
          {"Кол.циклов ", 10, 0},
          {"Зар.Ст", 0, 0}}},
        {"sEVENT",
         declared(eventReportColumns()),
         {{"Дата", 20, 60},
          {"Время", 21, 60},
          {"Инд.номер", 1, 70},
          {"Код ", 1, 60},
          {"Событие", 0, 200},
          {"Зар. СТ", 10, 0},
          {"Участок", 10, 0},
          {"Бригада", 10, 0},
          {"Таб.номер", 10, 0},
          {"Парам1", 10, 0},
          {"Парам2", 10, 0}}},
        {"sCACC",
         declared(capacityReportColumns()),
         {{"Дата", 20, 60},
          {"Время", 21, 60},
          {"Инд.номер", 1, 70},
          {"Ток разряда ", 10, 70},
          {"Длит.разряда", 10, 70},
          {"Измер.емкость", 10, 80},
          {"Ном.емкость", 10, 80},
          {"Относ.емкость %", 10, 80},
          {"Зар. СТ", 10, 0},
          {"Участок", 10, 0},
          {"Бригада", 10, 0}}},
        {"sWORK",
         declared(employeeReportColumns()),
         {{"Дата", 20, 60},
          {"Время", 21, 60},
          {"Инд.номер", 1, 70},
          {"Фамилия", 0, 90},
          {"Имя", 0, 80},
          {"Отчество", 0, 90},
          {"Зар.ст.", 10, 50},
          {"Участок", 10, 50},
          {"Бригада", 10, 50},
          {"Раб.телефон", 1, 90},
          {"Таб.номер", 10, 60},
          {"Ном.поиска", 1, 65},
          {"Ном.опов.", 1, 65},
          {"Коментарий", 0, 200}}},
        {"sLOSS",
         removedLamps,
         {{"Дата", 20, 60},
          {"Время", 21, 60},
          {"Инд.номер", 1, 70},
          {"Таб.номер", 10, 90},
          {"", 0, 30},
          {"Фамилия", 0, 90},
          {"Имя", 0, 80},
          {"Отчество", 0, 90},
          {"Раб.телефон", 1, 90},
          {"Ном.поиска", 1, 65},
          {"Ном.опов.", 1, 65},
          {"Коментарий", 0, 200}}},
    };
    for (const auto& layout : layouts) {
        // Clearing first means each report's entries past its last column are checked as its own
        // zeros, not as leftovers from the report before.
        ClearSheetLayout();
        FillSheetLayout(layout.report);
        // A report with more or fewer declared columns than the layout covers fails here before
        // any entry is compared.
        ASSERT_EQ(layout.captions.size(), layout.columns.size()) << layout.report;
        // Walks all kSheetLayoutSize entries, so an entry set past a report's last column is
        // caught too.
        for (std::size_t i = 0; i < kSheetLayoutSize; ++i) {
            const std::string where = std::string(layout.report) + " column " + std::to_string(i);
            if (i >= layout.columns.size()) {
                EXPECT_EQ(ColumnKind[i], 0) << where;
                EXPECT_EQ(SheetColumnWidth[i], 0) << where;
                continue;
            }
            const Column& expected = layout.columns[i];
            // The caption check ties each kind and width to the column the report really declares
            // at that position.
            EXPECT_EQ(cp1251::toUtf8(layout.captions[i]), expected.caption) << where;
            EXPECT_EQ(ColumnKind[i], expected.kind) << where;
            EXPECT_EQ(SheetColumnWidth[i], expected.width) << where;
        }
    }
}

TEST_F(SheetLayouts, OnlyTheExactReportNamesChooseALayout) {
    // Matching is exact: case, a trailing blank and a longer name all leave the arrays untouched.
    for (const char* name : {"", "sbat", "SEVENT", "sEVENT ", "sWORKER"}) {
        FillSheetLayout(name);
        EXPECT_TRUE(layoutIsClear()) << name;
    }
    for (const char* name : {"sBAT", "sEVENT", "sCACC", "sWORK", "sLOSS"}) {
        FillSheetLayout(name);
        EXPECT_FALSE(layoutIsClear()) << name;
        // Cleared after each known name, so the next name's fill is checked from an empty layout.
        ClearSheetLayout();
    }
}

// ---------------------------------------------------------------------------------------------
// Writing, failures and the layout's lifetime

// Output kept in memory behind a small buffer, as a file keeps it, that can refuse to open,
// run out of room, or fail when it is flushed or closed.
class TestOutput final : public SheetOutput {
  public:
    // Open makes open() return no stream, Room caps how many bytes can arrive, Flush makes every
    // flush fail, and Close makes close() report failure.
    enum class Fault { None, Open, Room, Flush, Close };

    explicit TestOutput(Fault fault = Fault::None, std::size_t room = 5000)
        : fault_(fault), buffer_(fault == Fault::Room ? room : kUnlimited, fault == Fault::Flush) {}

    std::ostream* open() override {
        // Counted so a test can prove that a table without rows never opens the output.
        ++opened;
        return fault_ == Fault::Open ? nullptr : &stream_;
    }
    bool close() override {
        stream_.flush();
        // The final flush moves the last buffered bytes. A failure at any earlier point stays in
        // the stream's fail state and is reported here too.
        return !stream_.fail() && fault_ != Fault::Close;
    }
    // Counted so each failure can be checked to discard the output exactly once, or not at all
    // when nothing was opened.
    void discard() override { ++discarded; }

    // Only the bytes already drained from the 64-byte area; bytes still waiting there are not
    // included.
    const std::string& bytes() const { return buffer_.arrived; }

    int opened = 0;
    int discarded = 0;

  private:
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    class Buffer : public std::streambuf {
      public:
        Buffer(std::size_t room, bool failFlush) : room_(room), failFlush_(failFlush) {
            // The 64-byte put area makes output arrive in chunks, so a room limit can be crossed
            // in the middle of the document as well as at its last flush.
            setp(area_, area_ + sizeof area_);
        }
        std::string arrived;

      protected:
        int_type overflow(int_type c) override {
            // When the pending chunk would not fit, eof tells the stream the write failed and sets
            // its bad state.
            if (!drain()) {
                return traits_type::eof();
            }
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                // After a drain the area is empty again, so the character that did not fit always
                // has room.
                sputc(traits_type::to_char_type(c));
            }
            return traits_type::not_eof(c);
        }
        // The sync behind a flush fails outright for the Flush fault; otherwise it fails only when
        // the pending bytes exceed the room.
        int sync() override { return !failFlush_ && drain() ? 0 : -1; }

      private:
        bool drain() {
            const auto pending = static_cast<std::size_t>(pptr() - pbase());
            // The whole pending chunk is refused, never part of it. With room 0 the first full 64
            // bytes already fail, and arrived never exceeds the room.
            if (arrived.size() + pending > room_) {
                return false;
            }
            arrived.append(pbase(), pending);
            setp(area_, area_ + sizeof area_);
            return true;
        }
        std::size_t room_;
        bool failFlush_;
        char area_[64];
    };

    Fault fault_;
    Buffer buffer_;
    // Declared after buffer_ so the buffer exists before the stream is given its address.
    std::ostream stream_{&buffer_};
};

const ReportTable& smallTable() {
    // Built once and shared, so the whole-size measurement and the failure cases write exactly the
    // same rows.
    static const ReportTable table =
        tableOf({"Дата", "Время", "Инд.номер"},
                {{"2013-05-01", "07:10:00", "0101"}, {"2013-05-02", "06:55:00", "0102"}});
    return table;
}

TEST(WriteSpreadsheet, WritesWithTheLayoutOnceAndThenWithNone) {
    MessageRecorder recorder;
    FillSheetLayout("sEVENT");
    TestOutput first;
    WriteSpreadsheet(smallTable(), first);
    // The layout is cleared by the write itself, so it applies to one spreadsheet only.
    EXPECT_TRUE(layoutIsClear());
    EXPECT_NE(first.bytes().find("ss:Width=\"60\""), std::string::npos);
    EXPECT_NE(first.bytes().find("ss:StyleID=\"d10\""), std::string::npos);
    // The hour may have one or two digits, matching the unpadded stamp format.
    const QRegularExpression created("<Created>\\d{4}-\\d\\d-\\d\\dT\\d{1,2}:\\d\\d:\\d\\dZ<");
    EXPECT_TRUE(created.match(QString::fromStdString(first.bytes())).hasMatch());

    // Without a new layout every column is plain text without a width.
    TestOutput second;
    WriteSpreadsheet(smallTable(), second);
    EXPECT_EQ(second.bytes().find("<Column"), std::string::npos);
    EXPECT_EQ(second.bytes().find("ss:StyleID"), std::string::npos);
    // With no layout the date is plain text with the leading blank every kind-0 cell gets.
    EXPECT_NE(second.bytes().find("<Data ss:Type=\"String\"> 2013-05-01<"), std::string::npos);
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_EQ(first.discarded + second.discarded, 0);
}

TEST(WriteSpreadsheet, ATableWithoutRowsOpensNothing) {
    MessageRecorder recorder;
    FillSheetLayout("sBAT");
    TestOutput output;
    // Zero rows: the writer returns before opening, shows nothing and still clears the layout it
    // was given.
    WriteSpreadsheet(tableOf({"a"}, {}), output);
    EXPECT_EQ(output.opened, 0);
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_TRUE(layoutIsClear());
}

TEST(WriteSpreadsheet, EveryFailureIsToldOnceAndDiscardsTheOutput) {
    struct Case {
        const char* what;
        TestOutput::Fault fault;
        std::size_t room;
        int discarded;
    };
    TestOutput whole;
    WriteSpreadsheet(smallTable(), whole);
    // The size of a successful write sets the room limits for the cases below.
    const std::size_t size = whole.bytes().size();
    const Case cases[] = {
        {"cannot be created", TestOutput::Fault::Open, 0, 0},
        {"no room from the start", TestOutput::Fault::Room, 0, 1},
        {"room runs out halfway", TestOutput::Fault::Room, size / 2, 1},
        {"the last bytes do not fit", TestOutput::Fault::Room, size - 10, 1},
        {"the flush fails", TestOutput::Fault::Flush, 0, 1},
        {"the close fails", TestOutput::Fault::Close, 0, 1},
    };

    for (const Case& c : cases) {
        MessageRecorder recorder;
        FillSheetLayout("sEVENT");
        TestOutput output(c.fault, c.room);
        WriteSpreadsheet(smallTable(), output);
        // Exactly one message per failure, however many writes fail after the first.
        ASSERT_EQ(recorder.shown.size(), 1u) << c.what;
        EXPECT_EQ(recorder.shown.front().text, QStringLiteral("Файл не создан")) << c.what;
        EXPECT_EQ(recorder.shown.front().caption, QStringLiteral("Ошибка")) << c.what;
        EXPECT_EQ(output.discarded, c.discarded) << c.what;
        EXPECT_TRUE(layoutIsClear()) << c.what;
    }
}

// The same through real files in a folder of the test's own.
class SpreadsheetFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name give each test its own folder. remove_all first
        // clears whatever an earlier run left there.
        dir = fs::temp_directory_path() /
              ("orv-sheet-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Removing the folder and clearing the layout here also covers a test that stops at a
        // failed assertion.
        fs::remove_all(dir);
        ClearSheetLayout();
    }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static QString nameOf(const fs::path& path) { return QString::fromStdString(path.string()); }

    fs::path dir;
    // Lives as long as the fixture, so every message shown during the test lands in it.
    MessageRecorder recorder;
};

TEST_F(SpreadsheetFile, HoldsTheWholeWorkbookWithoutByteOrderMarkOrCarriageReturns) {
    // A name far past 255 characters, in folders of its own.
    fs::path deep = dir;
    for (int i = 0; i < 6; ++i) {
        // Six folders of 60 letters each add 6 × 61 = 366 characters to the path, taking the full
        // name past 380.
        deep /= std::string(60, static_cast<char>('a' + i));
    }
    fs::create_directories(deep);
    const fs::path file = deep / "report.xls";
    ASSERT_GT(file.string().size(), 380u);

    FillSheetLayout("sEVENT");
    WriteSpreadsheet(smallTable(), nameOf(file));
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    const std::string written = contents(file);
    // The file must start directly with the XML declaration, so no byte order mark precedes it.
    EXPECT_TRUE(written.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_TRUE(written.ends_with("</Worksheet>\n</Workbook>\n"));
    // Lines end with a bare line feed throughout.
    EXPECT_EQ(written.find('\r'), std::string::npos);
    EXPECT_TRUE(layoutIsClear());
}

TEST_F(SpreadsheetFile, AnEmptyTableLeavesAnEarlierFileAsItWas) {
    const fs::path file = dir / "earlier.xls";
    // An empty table must leave this file exactly as it is and show no message.
    std::ofstream(file) << "earlier";
    WriteSpreadsheet(tableOf({"a"}, {}), nameOf(file));
    EXPECT_EQ(contents(file), "earlier");
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(SpreadsheetFile, ANameThatCannotBeAFileIsToldAndLeftAlone) {
    const fs::path folder = dir / "folder.xls";
    fs::create_directory(folder);
    // A folder that does not exist and a name taken by a folder must each produce the one "Файл не
    // создан" message.
    for (const fs::path& target : {dir / "missing" / "report.xls", folder}) {
        // Cleared per target so each one is checked for its own single message.
        recorder.shown.clear();
        FillSheetLayout("sBAT");
        WriteSpreadsheet(smallTable(), nameOf(target));
        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Файл не создан")}) << target;
        EXPECT_TRUE(layoutIsClear());
    }
    // The missing folder is not created on the way.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(fs::is_directory(folder));
}

// A file-size limit on this process stands in for a full disk: writes past it fail with EFBIG.
// A large table meets the limit while it is written; for a small one the limit cuts only the
// last bytes, which wait in the stream's buffer until the flush and the close.
TEST_F(SpreadsheetFile, AFullDiskLeavesNoFileAndIsToldOnce) {
    const ReportTable large =
        tableOf({"Дата", "Время", "Инд.номер"},
                std::vector<std::vector<std::string>>(2000, {"2013-05-01", "07:10:00", "0101"}));
    std::ostringstream small;
    // The small table's size without a layout, the same as WriteSpreadsheet uses in this test. A
    // limit 200 bytes short cuts only the last bytes, which wait in the buffer until the flush and
    // the close.
    WriteSheetDocument(small, smallTable(), {}, {}, "2013-12-23T9:05:07Z");

    struct Case {
        const ReportTable& table;
        rlim_t limit;
    };
    for (const Case& c : {Case{large, 6000}, Case{smallTable(), small.str().size() - 200}}) {
        recorder.shown.clear();
        const fs::path file = dir / "full.xls";
        // Written before the limit so it starts whole. The check below shows no file of that name
        // remains after a failed write.
        std::ofstream(file) << "earlier";

        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = c.limit;
        // The signal is ignored before the limit is lowered, so an oversized write returns an
        // error instead of ending the process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        WriteSpreadsheet(c.table, nameOf(file));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Файл не создан")}) << c.limit;
        EXPECT_EQ(recorder.shown.front().caption, QStringLiteral("Ошибка"));
        // Not even the earlier file remains under this name after the failure.
        EXPECT_FALSE(fs::exists(file)) << c.limit;
        EXPECT_TRUE(layoutIsClear());
    }
}

}  // namespace
}  // namespace orv::report
