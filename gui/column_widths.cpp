#include "column_widths.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <vector>

#include "report_table.h"

namespace orv {
namespace {

// The average character of the 8-point font the given widths were laid out in.
constexpr double kGivenAverageCharWidth = 5.0;
// How many rows, from the first shown, a column's text width is taken from.
constexpr int kSampledRows = 50;
// A cell's text widens its column by at most this many average characters.
constexpr int kCapInAverageChars = 40;

}  // namespace

int ScaledColumnWidth(int givenWidth, const QFontMetrics& metrics) {
    const double ratio = metrics.averageCharWidth() / kGivenAverageCharWidth;
    return static_cast<int>(std::lround(givenWidth * std::max(1.0, ratio)));
}

void FitColumnWidths(QTableView& view, std::span<const int> givenWidths) {
    QHeaderView& header = *view.horizontalHeader();
    header.setResizeContentsPrecision(kSampledRows);
    const QFontMetrics metrics = view.fontMetrics();
    const int cap = metrics.averageCharWidth() * kCapInAverageChars;
    const int columns = std::min<int>(header.count(), static_cast<int>(givenWidths.size()));
    for (int column = 0; column < columns; ++column) {
        const int given = ScaledColumnWidth(givenWidths[static_cast<std::size_t>(column)], metrics);
        const int cells =
            std::min(static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column), cap);
        header.resizeSection(column, std::max({given, cells, header.sectionSizeHint(column)}));
    }
}

void FitColumnWidths(QTableView& view, const ReportTable& table) {
    std::vector<int> widths;
    widths.reserve(table.columns.size());
    for (const ReportColumn& column : table.columns) {
        widths.push_back(column.width);
    }
    FitColumnWidths(view, widths);
}

}  // namespace orv
