#include "column_scale.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>

#include "cp1251_codec.h"
#include "report_table.h"

namespace orv {
namespace {

// The average character of the 8-point font the given widths were laid out in.
constexpr double kGivenAverageCharWidth = 5.0;
// Around a cell's text in a view: the style's margins and the grid line; around a header's text,
// which a view measures in bold, so that a highlighted header fits as well.
constexpr int kCellMargins = 7;
constexpr int kHeaderMargins = 4;

int textWidth(const QFontMetricsF& metrics, const QVariant& text) {
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text.toString())));
}

// A cell's width as the sum of its characters' advances, each measured once: the tables hold
// Cyrillic and Latin, a glyph per character, and shaping every text a build shows cost more
// than reading its rows.
class CellWidths {
  public:
    explicit CellWidths(const QFont& font) : metrics_(font) { advances_.fill(-1); }

    int of(std::string_view text) {
        double width = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            double& advance = advances_[static_cast<unsigned char>(text[at])];
            if (advance < 0) {
                advance = metrics_.horizontalAdvance(cp1251::toQString(text.substr(at, 1)));
            }
            width += advance;
        }
        return static_cast<int>(std::ceil(width));
    }

  private:
    QFontMetricsF metrics_;
    std::array<double, 256> advances_;
};

}  // namespace

int ScaledColumnWidth(int givenWidth, const QFontMetrics& metrics) {
    const double ratio = metrics.averageCharWidth() / kGivenAverageCharWidth;
    return static_cast<int>(std::lround(givenWidth * std::max(1.0, ratio)));
}

std::vector<int> FittedColumnWidths(const ReportTable& table, const QAbstractItemModel& model,
                                    const QFont& font) {
    const QFontMetrics metrics(font);
    CellWidths cellWidths(font);
    QFont bold(font);
    bold.setBold(true);
    const QFontMetricsF headerMetrics(bold);
    const int cap = metrics.averageCharWidth() * kCapInAverageChars;
    const std::size_t rows = std::min(table.rows.size(), static_cast<std::size_t>(kSampledRows));
    std::vector<int> widths;
    widths.reserve(table.columns.size());
    for (int column = 0; column < static_cast<int>(table.columns.size()); ++column) {
        int cells = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            cells = std::max(cells, cellWidths.of(ReportTable::cellText(table.rows[row], column)) +
                                        kCellMargins);
        }
        const int header =
            textWidth(headerMetrics, model.headerData(column, Qt::Horizontal, Qt::DisplayRole)) +
            kHeaderMargins;
        const int given =
            ScaledColumnWidth(table.columns[static_cast<std::size_t>(column)].width, metrics);
        widths.push_back(std::max({given, std::min(cells, cap), header}));
    }
    return widths;
}

std::vector<PrintColumn> FittedPrintColumns(const ReportTable& table,
                                            const QAbstractItemModel& model, const QFont& font) {
    std::vector<PrintColumn> columns;
    int column = 0;
    for (const int width : FittedColumnWidths(table, model, font)) {
        columns.push_back({column++, width});
    }
    return columns;
}

}  // namespace orv
