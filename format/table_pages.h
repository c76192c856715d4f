#pragma once

#include <QColor>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QStringView>

#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "table_printout.h"

class QPageSize;

// The pages of a printed table, laid out once for every surface that draws them: which rows
// stand on which page, how each text wraps in its cell, where the header, the title lines and
// the page numbers go. Positions are in points from the top left corner of the printable area.
namespace orv {

class PrintFont;

// What a page is drawn on: paper through the platform's printing, or a PDF file.
class PageSurface {
  public:
    virtual ~PageSurface() = default;
    virtual void fillRect(const QRectF& rect, QColor color) = 0;
    virtual void drawLines(std::span<const QLineF> lines) = 0;
    // One line of text, its baseline starting at `origin`.
    virtual void drawText(QPointF origin, QStringView text) = 0;
};

// Upright unless the columns need the width of a turned page of that size.
QPageLayout TablePageLayout(const TablePrintout& printout, const QPageSize& size);

// The lines a text takes in a box of `width`: broken at its line breaks (CR, LF or CRLF), between
// words, and within a word only when the word alone is wider than the box.
std::vector<QStringView> WrapText(QStringView text, double width, PrintFont& font);

class TablePages {
  public:
    // `area` is the printable size of a page, in points. Every row is measured here, since
    // every page names the number of pages.
    TablePages(const TablePrintout& printout, PrintFont& font, QSizeF area);

    int pageCount() const { return static_cast<int>(pageStarts_.size()); }
    void drawPage(int page, PageSurface& surface);

  private:
    struct Column {
        int logical = 0;
        double x = 0;
        double width = 0;
    };
    // Where a page starts: a row, and which of its text lines, since a row taller than a page
    // goes on over the next.
    struct RowLine {
        int row = 0;
        int line = 0;
    };
    // The part of a row that one page shows: its text lines [first, end).
    struct RowPart {
        int row = 0;
        int first = 0;
        int end = 0;
        double height = 0;
        bool whole = true;
    };

    QStringView cellText(int row, int logical);
    std::string_view cellBytes(int row, int logical) const;
    QString headerText(int logical) const;
    double textHeight(QStringView text, double width);
    bool bytesFitOneLine(int row, const Column& column);
    double rowHeight(int row);
    int rowLines(int row) const;
    void measure();
    void collectParts(int page);
    void drawCell(PageSurface& surface, QStringView text, const Column& column, double y,
                  int firstLine = 0, int endLine = std::numeric_limits<int>::max());
    void drawTitle(PageSurface& surface);
    void drawGrid(PageSurface& surface, double top);
    void drawFooter(PageSurface& surface, int page);

    const QAbstractItemModel& model_;
    const ReportTable* table_;               // null for any other model
    QString cell_;                           // the last cell's text
    std::array<QChar, 256> byteCharacters_;  // what each Windows-1251 byte prints as
    std::array<double, 256> byteAdvances_;   // of its Windows-1251 bytes; < 0 not measured yet
    QStringList titleLines_;
    PrintFont& font_;
    QSizeF area_;
    double padding_ = 0;
    double lineHeight_ = 0;
    std::vector<Column> columns_;
    double tableWidth_ = 0;
    double titleHeight_ = 0;
    double headerHeight_ = 0;
    std::vector<float> rowHeights_;
    std::vector<RowLine> pageStarts_;
    std::vector<RowPart> parts_;  // of the page being drawn
};

}  // namespace orv
