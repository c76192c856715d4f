#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compact_texts.h"

// The report table that every report fills and the main window shows: plain data, so that
// sorting, the text report and the spreadsheet work on it without a window.
namespace orv {

inline constexpr int kDefaultColumnWidth = 50;

// Which of the two row pictures a row shows.
enum class RowImage { Down = 0, Up = 1 };

struct ReportColumn {
    std::string caption;  // Windows-1251
    int width = kDefaultColumnWidth;
};

// Held compactly: a report of 50000 rows takes little more memory than its texts.
struct ReportRow {
    CompactText caption;  // column 0
    CellTexts subItems;   // column k shows sub-item k - 1; there may be more
    RowImage image = RowImage::Down;
};

struct ReportTable {
    std::vector<ReportColumn> columns;
    std::vector<ReportRow> rows;

    // The text of column `column` of a row: the caption for 0, else the sub-item, or an empty
    // text where the row has no such sub-item.
    static std::string_view cellText(const ReportRow& row, int column);
};

// Declares a report's columns as every report does: column 0 "N" at the default width, then the
// report's own columns after it. Any earlier columns are replaced.
void DeclareReportColumns(ReportTable& table, std::span<const ReportColumn> reportColumns);

}  // namespace orv
