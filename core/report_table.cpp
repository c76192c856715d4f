/*
 * Reads report cells by column number and declares a report's columns behind a leading N column.
 */
#include "report_table.h"

namespace orv {

std::string_view ReportTable::cellText(const ReportRow& row, int column) {
    if (column == 0) {
        return row.caption;
    }
    const auto index = static_cast<std::size_t>(column - 1);
    // Column 3 reads sub-item 2; a negative column fails column > 0, since its index would wrap to
    // a huge size_t.
    return column > 0 && index < row.subItems.size() ? row.subItems[index] : std::string_view();
}

void DeclareReportColumns(ReportTable& table, std::span<const ReportColumn> reportColumns) {
    table.columns.clear();
    table.columns.reserve(reportColumns.size() + 1);
    table.columns.push_back({"N", kDefaultColumnWidth});
    table.columns.insert(table.columns.end(), reportColumns.begin(), reportColumns.end());
}

}  // namespace orv
