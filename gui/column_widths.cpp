#include "column_widths.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <vector>

#include "column_scale.h"
#include "report_table.h"

namespace orv {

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
