#pragma once

#include <cstdint>
#include <string_view>

#include "report_table.h"

// Sorting the report table by a click on a column header. A column sorts as whole numbers unless
// one of its cells looks like text; clicking the same column again reverses the direction.
namespace orv::report {

// Lives for the whole run of the program: a new report keeps it, so that a click on the same
// column index as before a report still reverses the direction.
struct SortState {
    int SortColumn = 0;           // column of the latest click
    int LastSortColumn = 0;       // column of the click before it
    bool SortDescending = false;  // direction of the latest sort
    bool SortAsText = false;      // compare mode of the latest sort: text or whole numbers
    // A column of lengths of time, "h:mm" with hours counting on past a day, which sort by their
    // length; none in the five reports.
    int DurationColumn = -1;
};

// Only the first 16 characters decide: true when one of them is not a digit "0" to "9". An empty
// text counts as numeric.
bool IsNonNumericText(std::string_view text);

// Text mode: byte by byte with only "a" to "z" folded to upper case (Cyrillic compares by its
// Windows-1251 code, so "а" sorts after "Я"); a text that begins the other sorts first.
// Number mode: the leading whole numbers, giving -1, 0 or 1.
int CompareCellTexts(std::string_view a, std::string_view b, bool asText);

// Lengths of time "h:mm" by their length; any other text after them.
int CompareDurationTexts(std::string_view a, std::string_view b);

// Compares two rows by the state's column, mode and direction (negated when descending).
int CompareReportRows(const ReportRow& a, const ReportRow& b, const SortState& state);

// The header click on `column`: updates the state, sorts the rows (rows that compare equal keep
// their order) and points every row's picture in the sort direction.
void SortReportTable(ReportTable& table, SortState& state, int column);

// Sorts rows that changed by the state's column, mode and direction as they stand, for a table
// refilled after a header click; the state stays as it is.
void SortReportTableAgain(ReportTable& table, const SortState& state);

}  // namespace orv::report
