/*
 * Prints a Qt item model, or saves it as a PDF, the way its header view shows it. PrintTable and
 * SaveTableAsPdf refuse an empty model with a message; otherwise they hand DrawTablePrintout over
 * as the drawing step. DrawTablePrintout picks the orientation from the shown column widths in
 * points. A TablePainter then converts those widths to device pixels, shrinks them to the page,
 * measures every row and splits the rows into pages. Last, it draws each page's titles, header,
 * rows, grid and page number.
 */
#include "table_printout.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "messages.h"
#include "print_commands.h"

namespace orv {
namespace {

constexpr double kFontPoints = 8.0;
constexpr double kMarginMm = 10.0;
// Header section sizes are screen pixels; at 96 per inch and 72 points per inch a 120-pixel column
// becomes 90 points.
constexpr double kPointsPerInch = 72.0;
constexpr double kScreenDpi = 96.0;
// Around a cell's text, in points.
constexpr double kCellPaddingPoints = 2.0;

struct PrintColumn {
    int logical = 0;
    double width = 0;  // in points until the device is known, then in its pixels
};

// The columns as the header shows them, in points.
std::vector<PrintColumn> shownColumns(const QHeaderView& header) {
    std::vector<PrintColumn> columns;
    // Walking the visual positions keeps the column order the user sees; hidden sections are left
    // out.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (!header.isSectionHidden(logical)) {
            columns.push_back({logical, header.sectionSize(logical) * kPointsPerInch / kScreenDpi});
        }
    }
    return columns;
}

double totalWidth(const std::vector<PrintColumn>& columns) {
    return std::accumulate(
        columns.begin(), columns.end(), 0.0,
        [](double sum, const PrintColumn& column) { return sum + column.width; });
}

QFont printFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(kFontPoints);
    return font;
}

// Margins are set and portrait is tried first, so the paint rect is that of an upright page; a
// 600-point table on a 540-point upright paint width turns the page to landscape, and anything
// wider still is shrunk later by TablePainter.
void chooseOrientation(QPagedPaintDevice& device, double tableWidthPoints) {
    device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    device.setPageOrientation(QPageLayout::Portrait);
    const double uprightWidth = device.pageLayout().paintRect(QPageLayout::Point).width();
    if (tableWidthPoints > uprightWidth) {
        device.setPageOrientation(QPageLayout::Landscape);
    }
}

// Lays the table out on the pages and draws them. Row heights are measured once, before the
// first page, since every page names the number of pages.
class TablePainter {
  public:
    TablePainter(QPagedPaintDevice& device, const TablePrintout& printout, QPainter& painter)
        : device_(device),
          printout_(printout),
          model_(*printout.model),
          painter_(painter),
          font_(printFont()),
          metrics_(font_, &device) {
        advances_.fill(-1);
        // Device pixels per point: at 600 dpi this is 600 / 72 ≈ 8.33, so the 2-point padding
        // becomes about 16.7 pixels.
        const double pixelsPerPoint = device.logicalDpiX() / kPointsPerInch;
        padding_ = kCellPaddingPoints * pixelsPerPoint;
        lineHeight_ = metrics_.lineSpacing();
        page_ = QRectF(0, 0, device.width(), device.height());
        columns_ = shownColumns(*printout.header);
        const double wanted = totalWidth(columns_) * pixelsPerPoint;
        // Columns that together exceed the page shrink by one common factor: 5000 wanted pixels on
        // a 4500-pixel page give 0.9 for every column, so proportions stay, while narrower tables
        // keep their width.
        const double shrink = wanted > page_.width() ? page_.width() / wanted : 1.0;
        for (PrintColumn& column : columns_) {
            column.width *= pixelsPerPoint * shrink;
        }
    }

    // False when the device refused a new page.
    bool draw() {
        painter_.setFont(font_);
        // measure() fills rowHeights_ and pageStarts_, which drawPage reads; no new page is asked
        // for before the first, which the painter's begin already opened.
        measure();
        const int pages = static_cast<int>(pageStarts_.size());
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !device_.newPage()) {
                return false;
            }
            drawPage(page, pages);
        }
        return true;
    }

  private:
    QString cellText(int row, int logical) const {
        return model_.data(model_.index(row, logical), Qt::DisplayRole).toString();
    }
    QString headerText(int logical) const {
        return model_.headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    // The height a text takes in a box of `width`, wrapped when it does not fit one line.
    double textHeight(const QString& text, double width) {
        if (fitsOneLine(text, width)) {
            return lineHeight_;
        }
        // The very tall box lets the text wrap without being clipped, so the bounding rect's
        // height is that of all its lines.
        return metrics_.boundingRect(QRectF(0, 0, width, 1e9), kWrapping, text).height();
    }

    // Most cells are short: the sum of their characters' advances, with room for kerning,
    // decides without shaping the text; only a text near the width is measured whole.
    bool fitsOneLine(const QString& text, double width) {
        double sum = 0;
        for (const QChar character : text) {
            const char16_t code = character.unicode();
            // Characters past the cache (from U+0500 on) are not cached; the whole text is then
            // measured at once.
            if (code >= advances_.size()) {
                return metrics_.horizontalAdvance(text) <= width;
            }
            double& advance = advances_[code];
            if (advance < 0) {
                advance = metrics_.horizontalAdvance(character);
            }
            sum += advance;
        }
        // The character sum can only accept: with sum 100 and width 104 the 5 percent room gives
        // 105, so the shaped width of the whole text decides.
        return sum * kKerningRoom <= width || metrics_.horizontalAdvance(text) <= width;
    }

    double rowHeight(int row) {
        double height = lineHeight_;
        for (const PrintColumn& column : columns_) {
            height = std::max(
                height, textHeight(cellText(row, column.logical), column.width - 2 * padding_));
        }
        // A row is at least one line tall; padding above and below is added once, while each
        // column's text width loses it on both sides.
        return height + 2 * padding_;
    }

    void measure() {
        headerHeight_ = lineHeight_;
        for (const PrintColumn& column : columns_) {
            headerHeight_ = std::max(
                headerHeight_, textHeight(headerText(column.logical), column.width - 2 * padding_));
        }
        headerHeight_ += 2 * padding_;
        titleHeight_ = 0;
        for (const QString& line : printout_.titleLines) {
            titleHeight_ += textHeight(line, page_.width());
        }
        if (titleHeight_ > 0) {
            // Half a line separates the titles from the table, and only when there are titles.
            titleHeight_ += lineHeight_ / 2;
        }
        // The last line and a half of the page is kept free for the page number.
        const double bodyBottom = page_.bottom() - 1.5 * lineHeight_;
        const int rows = model_.rowCount();
        rowHeights_.resize(static_cast<std::size_t>(rows));
        pageStarts_.assign(1, 0);
        double y = titleHeight_ + headerHeight_;
        for (int row = 0; row < rows; ++row) {
            const double height = rowHeight(row);
            rowHeights_[static_cast<std::size_t>(row)] = static_cast<float>(height);
            // A row that would cross bodyBottom starts a new page unless it already is the first
            // row on its page, so a row taller than a page gets a page of its own instead of
            // opening empty ones; with y 950, height 80 and bodyBottom 1000, y becomes the header
            // height plus 80.
            if (y + height > bodyBottom && row > pageStarts_.back()) {
                pageStarts_.push_back(row);
                y = headerHeight_;
            }
            y += height;
        }
    }

    // The grid of a page's cells: a line below each row and one between columns.
    void drawGrid(double top, double bottom, int first, int end) {
        // Besides the lines in between, the left and right edges, the top line and the line under
        // the header are drawn as well, all in one drawLines call.
        std::vector<QLineF> lines;
        double x = 0;
        lines.emplace_back(x, top, x, bottom);
        for (const PrintColumn& column : columns_) {
            x += column.width;
            lines.emplace_back(x, top, x, bottom);
        }
        double y = top + headerHeight_;
        lines.emplace_back(0, top, x, top);
        lines.emplace_back(0, y, x, y);
        for (int row = first; row < end; ++row) {
            y += rowHeights_[static_cast<std::size_t>(row)];
            lines.emplace_back(0, y, x, y);
        }
        painter_.drawLines(lines.data(), static_cast<int>(lines.size()));
    }

    void drawPage(int page, int pages) {
        double y = 0;
        if (page == 0) {
            for (const QString& line : printout_.titleLines) {
                const double height = textHeight(line, page_.width());
                painter_.drawText(QRectF(0, y, page_.width(), height), kWrapping, line);
                y += height;
            }
            // Title heights are measured again here as in measure(); y then jumps to titleHeight_,
            // which includes the half-line gap.
            y = titleHeight_;
        }
        const double top = y;
        drawHeader(y);
        y += headerHeight_;
        const int first = pageStarts_[static_cast<std::size_t>(page)];
        const int end =
            page + 1 < pages ? pageStarts_[static_cast<std::size_t>(page) + 1] : model_.rowCount();
        for (int row = first; row < end; ++row) {
            const double height = rowHeights_[static_cast<std::size_t>(row)];
            drawRow(row, y, height);
            y += height;
        }
        drawGrid(top, y, first, end);
        painter_.drawText(QRectF(0, page_.bottom() - lineHeight_, page_.width(), lineHeight_),
                          Qt::AlignHCenter | Qt::AlignBottom,
                          QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages));
    }

    void drawHeader(double y) {
        QFont bold = font_;
        bold.setBold(true);
        painter_.setFont(bold);
        double x = 0;
        for (const PrintColumn& column : columns_) {
            const QRectF cell(x, y, column.width, headerHeight_);
            painter_.fillRect(cell, QColor(225, 225, 225));
            painter_.drawText(cell.adjusted(padding_, padding_, -padding_, -padding_), kWrapping,
                              headerText(column.logical));
            x += column.width;
        }
        // The normal font comes back so that the rows drawn after the header are not bold.
        painter_.setFont(font_);
    }

    void drawRow(int row, double y, double height) {
        // Most rows are one line high and need no line breaking.
        const bool oneLine = height <= lineHeight_ + 2 * padding_ + 0.5;
        double x = 0;
        for (const PrintColumn& column : columns_) {
            const QRectF cell(x, y, column.width, height);
            const QString text = cellText(row, column.logical);
            if (oneLine) {
                // One-line text is drawn at its baseline, the top padding plus the font's ascent
                // below the row's top, with no line breaking.
                painter_.drawText(QPointF(x + padding_, y + padding_ + metrics_.ascent()), text);
            } else {
                painter_.drawText(cell.adjusted(padding_, padding_, -padding_, -padding_),
                                  kWrapping, text);
            }
            x += column.width;
        }
    }

    static constexpr int kWrapping = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    static constexpr double kKerningRoom = 1.05;

    QPagedPaintDevice& device_;
    const TablePrintout& printout_;
    const QAbstractItemModel& model_;
    QPainter& painter_;
    QFont font_;
    QFontMetricsF metrics_;
    double padding_ = 0;
    double lineHeight_ = 0;
    QRectF page_;
    std::vector<PrintColumn> columns_;
    double headerHeight_ = 0;
    double titleHeight_ = 0;
    std::vector<float> rowHeights_;
    std::vector<int> pageStarts_;
    std::array<double, 0x500> advances_;  // by character up to Cyrillic; < 0 not measured yet
};

bool tableIsEmpty(QWidget* parent, const TablePrintout& printout) {
    if (printout.model->rowCount() > 0) {
        return false;
    }
    showMessage(parent, QStringLiteral("Таблица пуста: печатать нечего."));
    return true;
}

}  // namespace

bool DrawTablePrintout(QPagedPaintDevice& device, const TablePrintout& printout) {
    // The orientation is set before the painter begins, so the first page and the device size that
    // TablePainter reads already have it.
    chooseOrientation(device, totalWidth(shownColumns(*printout.header)));
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const bool drawn = TablePainter(device, printout, painter).draw();
    // end() runs even after a refused page, and a failed end counts as a failure as well.
    return painter.end() && drawn;
}

void PrintTable(QWidget* parent, const TablePrintout& printout) {
    if (!tableIsEmpty(parent, printout)) {
        PrintWithDialog(
            parent, [&](QPagedPaintDevice& device) { return DrawTablePrintout(device, printout); });
    }
}

void SaveTableAsPdf(QWidget* parent, const TablePrintout& printout) {
    if (!tableIsEmpty(parent, printout)) {
        SaveAsPdf(parent,
                  [&](QPagedPaintDevice& device) { return DrawTablePrintout(device, printout); });
    }
}

}  // namespace orv
