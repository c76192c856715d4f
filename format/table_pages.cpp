#include "table_pages.h"

#include <QAbstractItemModel>
#include <QPageSize>

#include <algorithm>
#include <cmath>

#include "cp1251_codec.h"
#include "print_font.h"
#include "report_table.h"

namespace orv {
namespace {

constexpr double kMarginMm = 10.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kScreenDpi = 96.0;
// Around a cell's text.
constexpr double kCellPadding = 2.0;
const QColor kHeaderFill(225, 225, 225);

// The shown columns' widths in points, in the shown order.
double shownWidth(const TablePrintout& printout) {
    double width = 0;
    for (const PrintColumn& column : printout.columns) {
        width += column.pixels * kPointsPerInch / kScreenDpi;
    }
    return width;
}

bool isBlank(QChar character) {
    return character == ' ';
}

// CR, LF and CRLF alike: texts come from Windows and Unix machines.
bool isLineBreak(QChar character) {
    return character == '\n' || character == '\r';
}

bool hasLineBreak(QStringView text) {
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

// A tab or any other control character but a line break would be drawn as the font's empty box:
// it stands as a blank.
QChar printable(QChar character) {
    return character.unicode() < 0x20 && !isLineBreak(character) ? QChar(' ') : character;
}

QString printable(QString text) {
    for (QChar& character : text) {
        character = printable(character);
    }
    return text;
}

}  // namespace

QPageLayout TablePageLayout(const TablePrintout& printout, const QPageSize& size) {
    const QMarginsF margins(kMarginMm, kMarginMm, kMarginMm, kMarginMm);
    QPageLayout layout(size, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    if (shownWidth(printout) > layout.paintRect(QPageLayout::Point).width()) {
        layout.setOrientation(QPageLayout::Landscape);
    }
    return layout;
}

std::vector<QStringView> WrapText(QStringView text, double width, PrintFont& font) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype lastBreak = -1;  // the first blank after the last word that fits
        qsizetype end = start;
        double used = 0;
        for (; end < text.size() && !isLineBreak(text[end]); ++end) {
            used += font.advance(text[end]);
            if (isBlank(text[end])) {
                if (end == start || !isBlank(text[end - 1])) {
                    lastBreak = end;
                }
            } else if (used > width && end > start) {
                break;
            }
        }
        if (end == text.size() || isLineBreak(text[end])) {
            lines.push_back(text.mid(start, end - start));
            start = text.mid(end).startsWith(u"\r\n") ? end + 2 : end + 1;
            continue;
        }
        const qsizetype cut = lastBreak > start ? lastBreak : end;
        lines.push_back(text.mid(start, cut - start));
        start = cut;
        while (start < text.size() && isBlank(text[start])) {
            ++start;
        }
    }
    // A text that ends in a line break has an empty line last, as in an editor: a text with a
    // break in it never takes a single line.
    if (lines.empty() || isLineBreak(text.back())) {
        lines.emplace_back();
    }
    return lines;
}

TablePages::TablePages(const TablePrintout& printout, PrintFont& font, QSizeF area)
    : model_(*printout.model),
      table_(printout.table),
      font_(font),
      area_(area),
      padding_(kCellPadding),
      lineHeight_(font.lineSpacing()) {
    byteAdvances_.fill(-1);
    for (int byte = 0; byte < 256; ++byte) {
        byteCharacters_[byte] =
            printable(QChar(cp1251::toUnicode(static_cast<unsigned char>(byte))));
    }
    for (const QString& line : printout.titleLines) {
        titleLines_ << printable(line);
    }
    const double wanted = shownWidth(printout);
    // Columns wider than the page shrink together.
    const double scale =
        (wanted > area.width() ? area.width() / wanted : 1.0) * kPointsPerInch / kScreenDpi;
    for (const PrintColumn& shown : printout.columns) {
        const double width = shown.pixels * scale;
        columns_.push_back({shown.logical, tableWidth_, width});
        tableWidth_ += width;
    }
    measure();
}

// A thousand pages read every cell twice: a report's own table is converted straight from its
// bytes into one reused buffer.
QStringView TablePages::cellText(int row, int logical) {
    if (table_ == nullptr) {
        cell_ = printable(model_.data(model_.index(row, logical), Qt::DisplayRole).toString());
        return cell_;
    }
    const std::string_view bytes = cellBytes(row, logical);
    cell_.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = cell_.data();
    for (const char byte : bytes) {
        *out++ = byteCharacters_[static_cast<unsigned char>(byte)];
    }
    return cell_;
}

std::string_view TablePages::cellBytes(int row, int logical) const {
    return ReportTable::cellText(table_->rows[static_cast<std::size_t>(row)], logical);
}

QString TablePages::headerText(int logical) const {
    return printable(model_.headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
}

double TablePages::textHeight(QStringView text, double width) {
    // Most texts are one short line: their width decides without breaking them.
    if (font_.width(text) <= width && !hasLineBreak(text)) {
        return lineHeight_;
    }
    return static_cast<double>(WrapText(text, width, font_).size()) * lineHeight_;
}

// Whether a report table's cell fits one line, from its bytes without converting them.
bool TablePages::bytesFitOneLine(int row, const Column& column) {
    double width = 0;
    for (const char byte : cellBytes(row, column.logical)) {
        const auto code = static_cast<unsigned char>(byte);
        if (byteAdvances_[code] < 0) {
            const QChar character = byteCharacters_[code];
            byteAdvances_[code] = isLineBreak(character) ? 1e9 : font_.advance(character);
        }
        width += byteAdvances_[code];
    }
    return width <= column.width - 2 * padding_;
}

double TablePages::rowHeight(int row) {
    double height = lineHeight_;
    for (const Column& column : columns_) {
        if (table_ != nullptr && bytesFitOneLine(row, column)) {
            continue;
        }
        height = std::max(height,
                          textHeight(cellText(row, column.logical), column.width - 2 * padding_));
    }
    return height + 2 * padding_;
}

void TablePages::measure() {
    headerHeight_ = lineHeight_;
    for (const Column& column : columns_) {
        headerHeight_ = std::max(
            headerHeight_, textHeight(headerText(column.logical), column.width - 2 * padding_));
    }
    headerHeight_ += 2 * padding_;
    for (const QString& line : titleLines_) {
        titleHeight_ += textHeight(line, area_.width());
    }
    if (titleHeight_ > 0) {
        titleHeight_ += lineHeight_ / 2;
    }
    const double bodyBottom = area_.height() - 1.5 * lineHeight_;
    // The text lines of a row that a page without the title holds below its header.
    const int pageLines =
        std::max(1, static_cast<int>((bodyBottom - headerHeight_ - 2 * padding_) / lineHeight_));
    const int rows = model_.rowCount();
    rowHeights_.resize(static_cast<std::size_t>(rows));
    pageStarts_.assign(1, RowLine{});
    double y = titleHeight_ + headerHeight_;
    bool empty = true;  // no row on the page yet
    for (int row = 0; row < rows; ++row) {
        const double height = rowHeight(row);
        rowHeights_[static_cast<std::size_t>(row)] = static_cast<float>(height);
        const int lines = rowLines(row);
        // A row that a page holds whole is not divided.
        if (y + height > bodyBottom && !empty && lines <= pageLines) {
            pageStarts_.push_back({row, 0});
            y = headerHeight_;
        }
        empty = false;
        if (y + height <= bodyBottom || lines == 1) {
            y += height;
            continue;
        }
        // Taller than the room left: its lines go on over as many pages as they need.
        int line = std::max(1, static_cast<int>((bodyBottom - y - 2 * padding_) / lineHeight_));
        for (; line < lines; line += pageLines) {
            pageStarts_.push_back({row, line});
        }
        y = headerHeight_ + (lines - pageStarts_.back().line) * lineHeight_ + 2 * padding_;
    }
}

int TablePages::rowLines(int row) const {
    const double height = rowHeights_[static_cast<std::size_t>(row)];
    return static_cast<int>(std::lround((height - 2 * padding_) / lineHeight_));
}

// The rows of a page, the first and the last perhaps in part.
void TablePages::collectParts(int page) {
    const RowLine start = pageStarts_[static_cast<std::size_t>(page)];
    const RowLine end = page + 1 < pageCount() ? pageStarts_[static_cast<std::size_t>(page) + 1]
                                               : RowLine{model_.rowCount(), 0};
    parts_.clear();
    for (int row = start.row; row < end.row || (row == end.row && end.line > 0); ++row) {
        const int lines = rowLines(row);
        const int first = row == start.row ? start.line : 0;
        const int last = row == end.row ? end.line : lines;
        const bool whole = first == 0 && last == lines;
        const double height = whole ? rowHeights_[static_cast<std::size_t>(row)]
                                    : (last - first) * lineHeight_ + 2 * padding_;
        parts_.push_back({row, first, last, height, whole});
    }
}

void TablePages::drawCell(PageSurface& surface, QStringView text, const Column& column, double y,
                          int firstLine, int endLine) {
    const double width = column.width - 2 * padding_;
    const QPointF origin(column.x + padding_, y + padding_ + font_.ascent());
    if (font_.width(text) <= width && !hasLineBreak(text)) {
        if (firstLine == 0 && endLine > 0) {
            surface.drawText(origin, text);
        }
        return;
    }
    const std::vector<QStringView> lines = WrapText(text, width, font_);
    const int end = std::min(endLine, static_cast<int>(lines.size()));
    for (int line = firstLine; line < end; ++line) {
        surface.drawText(origin + QPointF(0, (line - firstLine) * lineHeight_),
                         lines[static_cast<std::size_t>(line)]);
    }
}

void TablePages::drawTitle(PageSurface& surface) {
    double y = font_.ascent();
    for (const QString& title : titleLines_) {
        for (const QStringView line : WrapText(title, area_.width(), font_)) {
            surface.drawText(QPointF(0, y), line);
            y += lineHeight_;
        }
    }
}

// A line below each row and one between columns.
void TablePages::drawGrid(PageSurface& surface, double top) {
    std::vector<QLineF> lines;
    double bottom = top + headerHeight_;
    for (const RowPart& part : parts_) {
        bottom += part.height;
    }
    lines.emplace_back(0, top, 0, bottom);
    for (const Column& column : columns_) {
        const double x = column.x + column.width;
        lines.emplace_back(x, top, x, bottom);
    }
    double y = top + headerHeight_;
    lines.emplace_back(0, top, tableWidth_, top);
    lines.emplace_back(0, y, tableWidth_, y);
    for (const RowPart& part : parts_) {
        y += part.height;
        lines.emplace_back(0, y, tableWidth_, y);
    }
    surface.drawLines(lines);
}

void TablePages::drawFooter(PageSurface& surface, int page) {
    const QString footer = QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pageCount());
    const double x = (area_.width() - font_.width(footer)) / 2;
    surface.drawText(QPointF(x, area_.height() - font_.descent()), footer);
}

void TablePages::drawPage(int page, PageSurface& surface) {
    const double top = page == 0 ? titleHeight_ : 0;
    collectParts(page);
    surface.fillRect(QRectF(0, top, tableWidth_, headerHeight_), kHeaderFill);
    drawGrid(surface, top);
    if (page == 0) {
        drawTitle(surface);
    }
    for (const Column& column : columns_) {
        drawCell(surface, headerText(column.logical), column, top);
    }
    double y = top + headerHeight_;
    const double oneLineRow = lineHeight_ + 2 * padding_;
    for (const RowPart& part : parts_) {
        // Most rows are one line high: every text of theirs was found to fit its cell.
        const bool oneLine = part.whole && part.height < oneLineRow + 0.01;
        const double baseline = y + padding_ + font_.ascent();
        for (const Column& column : columns_) {
            const QStringView text = cellText(part.row, column.logical);
            if (oneLine) {
                surface.drawText(QPointF(column.x + padding_, baseline), text);
            } else {
                drawCell(surface, text, column, y, part.first, part.end);
            }
        }
        y += part.height;
    }
    drawFooter(surface, page);
}

}  // namespace orv
