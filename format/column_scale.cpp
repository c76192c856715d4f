#include "column_scale.h"

#include <QAbstractItemModel>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "report_table.h"

namespace orv {
namespace {

// The average character of the 8-point font the given widths were laid out in.
constexpr double kGivenAverageCharWidth = 5.0;
// Around a cell's text in a view, and a header's: the style's margins and the grid line.
constexpr int kCellMargins = 7;
constexpr int kHeaderMargins = 9;

int textWidth(const QFontMetrics& metrics, const QVariant& text) {
    return metrics.horizontalAdvance(text.toString());
}

}  // namespace

int ScaledColumnWidth(int givenWidth, const QFontMetrics& metrics) {
    const double ratio = metrics.averageCharWidth() / kGivenAverageCharWidth;
    return static_cast<int>(std::lround(givenWidth * std::max(1.0, ratio)));
}

std::vector<PrintColumn> FittedPrintColumns(const ReportTable& table,
                                            const QAbstractItemModel& model,
                                            const QFontMetrics& metrics) {
    const int cap = metrics.averageCharWidth() * kCapInAverageChars;
    const int rows = std::min(model.rowCount(), kSampledRows);
    std::vector<PrintColumn> columns;
    for (int column = 0; column < static_cast<int>(table.columns.size()); ++column) {
        int cells = 0;
        for (int row = 0; row < rows; ++row) {
            cells = std::max(
                cells, textWidth(metrics, model.data(model.index(row, column))) + kCellMargins);
        }
        const int header =
            textWidth(metrics, model.headerData(column, Qt::Horizontal, Qt::DisplayRole)) +
            kHeaderMargins;
        const int given =
            ScaledColumnWidth(table.columns[static_cast<std::size_t>(column)].width, metrics);
        columns.push_back({column, std::max({given, std::min(cells, cap), header})});
    }
    return columns;
}

}  // namespace orv
