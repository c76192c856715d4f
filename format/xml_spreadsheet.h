#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

#include "report_table.h"
#include "sheet_layouts.h"

// The report table as an XML Spreadsheet 2003 workbook (UTF-8, saved as ".xls"): one sheet
// "Лист1" with a header row of the captions and one row per table row, each cell typed by the
// kind of its column. Columns 1 onwards are exported; column 0 "N" and the row captions are not.
namespace orv::report {

// Windows-1251 text as XML content in UTF-8: "<", ">" and "&" become entity references, and the
// bytes that XML 1.0 cannot carry (controls other than tab, line feed and carriage return, and
// 0x98, which Windows-1251 leaves unassigned) are dropped. The whole text, however long.
std::string EncodeSheetText(std::string_view text);

// The workbook's creation time in UTC: "2013-12-23T9:05:07Z" (hours without a leading zero).
std::string SheetCreatedStamp(std::chrono::system_clock::time_point when);

// Writes the whole workbook of a table into `out`; ExpandedColumnCount is the table's column
// count less one and ExpandedRowCount its row count plus one. Failures stay in the stream's
// state.
void WriteSheetDocument(std::ostream& out, const ReportTable& table, const SheetLayoutArray& kinds,
                        const SheetLayoutArray& widths, std::string_view createdStamp);

// Where a workbook goes: a file in the program, a buffer or a failing output in tests.
class SheetOutput {
  public:
    virtual ~SheetOutput() = default;
    // The stream to write to; nothing when the output cannot be created.
    virtual std::ostream* open() = 0;
    // Flushes and closes; false when either failed: bytes still in a buffer are not written yet.
    virtual bool close() = 0;
    // Removes what a failed write left behind.
    virtual void discard() = 0;
};

// A file, created or emptied on open. Only a regular file is written and removed: a name that
// is a directory or a device counts as a file that cannot be created.
class SheetFile final : public SheetOutput {
  public:
    explicit SheetFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::ostream* open() override;
    bool close() override;
    void discard() override;

  private:
    std::filesystem::path path_;
    std::ofstream stream_;
};

// Writes the table with the layout in ColumnKind and SheetColumnWidth, then empties both, on
// success and on failure alike. A table without rows writes nothing and opens nothing. False when
// the output cannot be created, or any write, the flush or the close fails; whatever was written
// is then discarded. `created` is the workbook's creation time.
bool WriteSpreadsheetOutput(
    const ReportTable& table, SheetOutput& output,
    std::chrono::system_clock::time_point created = std::chrono::system_clock::now());

}  // namespace orv::report
