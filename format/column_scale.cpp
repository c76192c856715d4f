#include "column_scale.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "report_table.h"

namespace orv {
namespace {

// The average character of the 8-point font the given widths were laid out in.
constexpr double kGivenAverageCharWidth = 5.0;
// How many rows, from the first, a view measures a column's texts in.
constexpr int kMeasuredRows = 1000;
// Around a cell's text in a view: the style's margins and the grid line; around a header's text,
// which a view measures in bold, so that a highlighted header fits as well.
constexpr int kCellMargins = 7;
constexpr int kHeaderMargins = 4;

int textWidth(const QFontMetricsF& metrics, const QVariant& text) {
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text.toString())));
}

}  // namespace

int ScaledColumnWidth(int givenWidth, const QFontMetrics& metrics) {
    const double ratio = metrics.averageCharWidth() / kGivenAverageCharWidth;
    return static_cast<int>(std::lround(givenWidth * std::max(1.0, ratio)));
}

std::vector<PrintColumn> FittedPrintColumns(const ReportTable& table,
                                            const QAbstractItemModel& model, const QFont& font) {
    const QFontMetrics metrics(font);
    const QFontMetricsF cellMetrics(font);
    QFont bold(font);
    bold.setBold(true);
    const QFontMetricsF headerMetrics(bold);
    const int cap = metrics.averageCharWidth() * kCapInAverageChars;
    const int rows = std::min(model.rowCount(), kMeasuredRows);
    std::vector<PrintColumn> columns;
    for (int column = 0; column < static_cast<int>(table.columns.size()); ++column) {
        int cells = 0;
        for (int row = 0; row < rows; ++row) {
            cells = std::max(
                cells, textWidth(cellMetrics, model.data(model.index(row, column))) + kCellMargins);
        }
        const int header =
            textWidth(headerMetrics, model.headerData(column, Qt::Horizontal, Qt::DisplayRole)) +
            kHeaderMargins;
        const int given =
            ScaledColumnWidth(table.columns[static_cast<std::size_t>(column)].width, metrics);
        columns.push_back({column, std::max({given, std::min(cells, cap), header})});
    }
    return columns;
}

}  // namespace orv
