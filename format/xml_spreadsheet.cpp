/*
 * Writes the report table as a single-worksheet XML spreadsheet document, in UTF-8 converted from
 * Windows-1251 text. WriteSpreadsheetOutput opens a SheetOutput. WriteSheetDocument then streams
 * the fixed prologue with the creation stamp, a header row of the captions of columns 1 onwards,
 * one Row per table row with each cell typed by the kinds layout, and the fixed epilogue. Closing
 * shows whether the bytes reached the file, and discard removes a failed one. Kinds and widths
 * come from the ColumnKind and SheetColumnWidth layouts, which are cleared after every call
 * whatever its outcome.
 */
#include "xml_spreadsheet.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include "cp1251_codec.h"
#include "sheet_cells.h"
#include "whole_number.h"

namespace orv::report {
namespace {

// Pieces 1 to 11 of every workbook: the declaration, the namespaces and the first properties.
constexpr std::string_view kPrologueToCreated =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook "
    "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
    " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
    "  <Author>ORV</Author>\n"
    "  <LastAuthor>ORV</LastAuthor>\n";

// Pieces 13 to 45: the rest of the properties, the window and the styles. Cells use only d10
// (dates) and d12 (times); the others are declared all the same.
constexpr std::string_view kPrologueAfterCreated =
    "  <Company>orv</Company>\n"
    "  <Version>11.5606</Version>\n"
    " </DocumentProperties>\n"
    " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
    "  <WindowHeight>13035</WindowHeight>\n"
    "  <WindowWidth>17115</WindowWidth>\n"
    "  <WindowTopX>240</WindowTopX>\n"
    "  <WindowTopY>105</WindowTopY>\n"
    "  <ProtectStructure>False</ProtectStructure>\n"
    "  <ProtectWindows>False</ProtectWindows>\n"
    " </ExcelWorkbook>\n"
    " <Styles>\n"
    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
    "   <Alignment ss:Vertical=\"Bottom\"/>\n"
    "   <Borders/>\n"
    "   <Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\"/>\n"
    "   <Interior/>\n"
    "   <NumberFormat/>\n"
    "   <Protection/>\n"
    "   </Style>\n"
    "  <Style ss:ID=\"c21\">\n"
    "   <Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\" ss:Color=\"#FF0000\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"c22\">\n"
    "   <Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\" ss:Color=\"#00FF00\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"c23\">\n"
    "   <Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\" ss:Color=\"#0000FF\"/>\n"
    "  </Style>\n"
    " <Style ss:ID=\"d10\"><NumberFormat ss:Format=\"Short Date\"/></Style>\n"
    " <Style ss:ID=\"d11\"><NumberFormat ss:Format=\"General Date\"/></Style>\n"
    " <Style ss:ID=\"d12\"><NumberFormat ss:Format=\"h:mm:ss;@\"/></Style>\n"
    " </Styles>\n";

// Pieces 50 to 60: the end of the table, the sheet's page and window options, the end.
constexpr std::string_view kEpilogue =
    "</Table>\n"
    "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
    " <PageSetup>    <PageMargins x:Bottom=\"0.984251969\" x:Left=\"0.78740157499999996\"      "
    "x:Right=\"0.78740157499999996\" x:Top=\"0.984251969\"/>     </PageSetup>\n"
    "<Print>    <ValidPrinterInfo/>    <PaperSizeIndex>9</PaperSizeIndex>    "
    "<HorizontalResolution>600</HorizontalResolution>    "
    "<VerticalResolution>600</VerticalResolution>   </Print>\n"
    "<Selected/>\n"
    "<Panes>    <Pane>     <Number>3</Number>     <ActiveRow>0</ActiveRow> "
    "<ActiveCol>0</ActiveCol>     </Pane>   </Panes>\n"
    "<ProtectObjects>False</ProtectObjects>\n"
    "<ProtectScenarios>False</ProtectScenarios>\n"
    "</WorksheetOptions>\n"
    "</Worksheet>\n"
    "</Workbook>\n";

constexpr std::string_view kRowStart = "<Row>\n";
constexpr std::string_view kRowEnd = "</Row>\n";
constexpr std::string_view kCellEnd = "</Data></Cell>\n";

// Built once on first use, through the same encoding as cell text, so the name passes the same
// byte filter and escaping.
const std::string& sheetName() {
    static const std::string name = EncodeSheetText(cp1251::fromUtf8("Лист1").value());
    return name;
}

// Failures are not returned but left in the stream's state, which WriteSpreadsheetOutput reads
// after the whole document.
void put(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A String cell with an ASCII frame around the text.
void appendStringCell(std::string& line, std::string_view before, std::string_view text,
                      std::string_view after = {}) {
    // Only text is escaped and converted; before and after go in byte for byte, so they must be
    // ASCII with no character that needs escaping.
    line += "<Cell><Data ss:Type=\"String\">";
    line += before;
    line += EncodeSheetText(text);
    line += after;
    line += kCellEnd;
}

void appendNumberCell(std::string& line, std::string_view text) {
    line += "<Cell><Data ss:Type=\"Number\">";
    line += std::to_string(leadingWholeNumber(text));
    line += kCellEnd;
}

// A text ReadSheetDate accepts goes in unescaped, followed by a midnight time. Any other text
// becomes a plain String cell, without the leading space that default text cells get.
void appendDateCell(std::string& line, std::string_view text) {
    if (!ReadSheetDate(text)) {
        appendStringCell(line, {}, text);
        return;
    }
    line += "<Cell ss:StyleID=\"d10\"><Data ss:Type=\"DateTime\">";
    line += text;
    line += "T00:00:00.000";
    line += kCellEnd;
}

// A time of day is a DateTime on the spreadsheet's day zero, 1899-12-31.
void appendTimeCell(std::string& line, std::string_view text) {
    const std::optional<SheetTimeOfDay> time = ReadSheetTimeOfDay(text);
    if (!time) {
        appendStringCell(line, {}, text);
        return;
    }
    // Each field is padded to two digits, so hour 9, minute 5, second 7 become T09:05:07.000.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "1899-12-31T%2.2d:%2.2d:%2.2d.000",
                  static_cast<int>(time->hour), static_cast<int>(time->minute),
                  static_cast<int>(time->second));
    line += "<Cell ss:StyleID=\"d12\"><Data ss:Type=\"DateTime\">";
    line += stamp;
    line += kCellEnd;
}

// A FramedText cell "AB" becomes "' AB '". Any kind not listed, text included, gets one leading
// space, and an empty WholeNumber text becomes an empty String cell rather than a number.
void appendCell(std::string& line, std::int32_t kind, std::string_view text) {
    switch (static_cast<SheetCellKind>(kind)) {
        case SheetCellKind::FramedText:
            appendStringCell(line, "' ", text, " '");
            break;
        case SheetCellKind::WholeNumber:
            if (text.empty()) {
                appendStringCell(line, {}, text);
            } else {
                appendNumberCell(line, text);
            }
            break;
        case SheetCellKind::Date:
            appendDateCell(line, text);
            break;
        case SheetCellKind::TimeOfDay:
            appendTimeCell(line, text);
            break;
        default:
            appendStringCell(line, " ", text);
            break;
    }
}

// Columns past the layout's end read 0; for widths that means no Column element, so the column
// keeps the default width.
std::int32_t layoutEntry(const SheetLayoutArray& layout, std::size_t column) {
    return column < layout.size() ? layout[column] : 0;
}

// The row count includes the header row: 3 exported columns and 5 rows give ExpandedColumnCount 3
// and ExpandedRowCount 6. Column elements number from 1, so layout entry i describes ss:Index i +
// 1.
void appendTableStart(std::string& text, std::size_t exportedColumns, std::size_t rows,
                      const SheetLayoutArray& widths) {
    text += "  <Table ss:ExpandedColumnCount=\"";
    text += std::to_string(exportedColumns);
    text += "\" ss:ExpandedRowCount=\"";
    text += std::to_string(rows + 1);
    text += "\"\n x:FullColumns=\"1\"\n x:FullRows=\"1\">\n";
    for (std::size_t i = 0; i < exportedColumns; ++i) {
        if (const std::int32_t width = layoutEntry(widths, i); width != 0) {
            text += "  <Column ss:Index=\"";
            text += std::to_string(i + 1);
            text += "\" ss:AutoFitWidth=\"0\" ss:Width=\"";
            text += std::to_string(width);
            text += "\"/>\n";
        }
    }
}

}  // namespace

// Escapes <, > and & and drops every other byte SheetCarriesByte refuses. Quotes are not escaped,
// which the content of a Data element does not need.
std::string EncodeSheetText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            default:
                if (SheetCarriesByte(static_cast<unsigned char>(c))) {
                    escaped += c;
                }
                break;
        }
    }
    // The entity references are ASCII, which converts to itself.
    return cp1251::toUtf8(escaped);
}

// Floors to whole seconds, then splits into the calendar day and the time within it, both in UTC.
// The hour is not zero-padded while minutes and seconds are: 9 hours, 5 minutes and 7 seconds give
// T9:05:07Z.
std::string SheetCreatedStamp(std::chrono::system_clock::time_point when) {
    const auto second = std::chrono::floor<std::chrono::seconds>(when);
    const auto day = std::chrono::floor<std::chrono::days>(second);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{second - day};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%2.2u-%2.2uT%d:%2.2d:%2.2dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return stamp;
}

// Prologue, worksheet start and header are built in one string and written together; each row then
// reuses that buffer, so memory holds one row, not the table. Table column 0 is never written:
// exported column i takes cellText of column i + 1 and layout entries i.
void WriteSheetDocument(std::ostream& out, const ReportTable& table, const SheetLayoutArray& kinds,
                        const SheetLayoutArray& widths, std::string_view createdStamp) {
    const std::size_t exportedColumns = table.columns.empty() ? 0 : table.columns.size() - 1;

    std::string text(kPrologueToCreated);
    text += "  <Created>";
    text += createdStamp;
    text += "</Created>\n";
    text += kPrologueAfterCreated;
    text += " <Worksheet ss:Name=\"";
    text += sheetName();
    text += "\">\n";
    appendTableStart(text, exportedColumns, table.rows.size(), widths);

    // The header cells do not depend on the kinds.
    text += kRowStart;
    for (std::size_t column = 1; column <= exportedColumns; ++column) {
        appendStringCell(text, " ", table.columns[column].caption);
    }
    text += kRowEnd;
    put(out, text);

    for (const ReportRow& row : table.rows) {
        text.assign(kRowStart);
        for (std::size_t i = 0; i < exportedColumns; ++i) {
            appendCell(text, layoutEntry(kinds, i),
                       ReportTable::cellText(row, static_cast<int>(i + 1)));
        }
        text += kRowEnd;
        put(out, text);
    }
    put(out, kEpilogue);
}

// An existing regular file is truncated and rewritten in place, and after a failure discard
// removes the partial file. Directories, devices and other non-regular files are refused with
// nullptr, and if resolution fails path_ stays as given.
std::ostream* SheetFile::open() {
    std::error_code error;
    // Written and, after a failure, removed where a link points, never the link itself.
    if (std::filesystem::path resolved = std::filesystem::weakly_canonical(path_, error); !error) {
        path_ = std::move(resolved);
    }
    const std::filesystem::file_status status = std::filesystem::status(path_, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return nullptr;
    }
    stream_.open(path_, std::ios::binary | std::ios::trunc);
    return stream_.is_open() ? &stream_ : nullptr;
}

// Flushing before closing makes a write error of the buffered tail set the stream's fail state; a
// failing close sets it too, so the result covers both.
bool SheetFile::close() {
    stream_.flush();
    stream_.close();
    return !stream_.fail();
}

void SheetFile::discard() {
    std::error_code error;
    // symlink_status looks at path_ itself, so only a regular file is removed, never a link or
    // what it points to.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, error))) {
        std::filesystem::remove(path_, error);
    }
}

bool WriteSpreadsheetOutput(const ReportTable& table, SheetOutput& output,
                            std::chrono::system_clock::time_point created) {
    // A layout holds for one file, whatever becomes of it.
    struct LayoutClearer {
        ~LayoutClearer() { ClearSheetLayout(); }
    } clearLayout;

    // A table without rows opens nothing, so an existing file is left untouched and the call
    // succeeds.
    if (table.rows.empty()) {
        return true;
    }
    std::ostream* out = output.open();
    if (!out) {
        return false;
    }
    WriteSheetDocument(*out, table, ColumnKind, SheetColumnWidth, SheetCreatedStamp(created));
    const bool written = !out->fail();
    // Buffered bytes reach the disk only at the flush and the close: a full disk shows there.
    const bool closed = output.close();
    if (written && closed) {
        return true;
    }
    // Reached when writing or closing failed; the file opened above is removed rather than left
    // half written.
    output.discard();
    return false;
}

}  // namespace orv::report
