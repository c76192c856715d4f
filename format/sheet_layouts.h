#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// How each report's columns go into a spreadsheet: a cell kind and a width per exported column.
// Exported column i is list column i + 1 of the report table (column 0 "N" is not exported).
namespace orv::report {

inline constexpr std::size_t kSheetLayoutSize = 256;
using SheetLayoutArray = std::array<std::int32_t, kSheetLayoutSize>;

// The codes that ColumnKind holds; any other value is written as Text.
enum class SheetCellKind : std::int32_t {
    Text = 0,        // a blank, then the text
    FramedText = 1,  // "' ", the text, " '": a spreadsheet keeps it as text (lamp numbers "0101")
    WholeNumber = 10,
    Date = 20,       // from YYYY-MM-DD
    TimeOfDay = 21,  // from HH:MM:SS
};

// The layout of the next file written: the save command fills them just before it writes, and
// the writer empties them when it is done, so a layout holds for exactly one file. A width of 0
// leaves the column at the spreadsheet's default width.
extern SheetLayoutArray ColumnKind;
extern SheetLayoutArray SheetColumnWidth;

// Writes the layout of the report called `reportName` ("sBAT", "sEVENT", "sCACC", "sWORK",
// "sLOSS"; exact, case-sensitive) into ColumnKind and SheetColumnWidth. Any other name, the
// empty one of a program that built no report yet included, writes nothing.
void FillSheetLayout(std::string_view reportName);

void ClearSheetLayout();

// The cell kinds of the report called `reportName`, as FillSheetLayout would write them into
// ColumnKind, without touching the layout of the next file: all Text for any other name.
SheetLayoutArray SheetCellKinds(std::string_view reportName);

}  // namespace orv::report
