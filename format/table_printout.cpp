/*
 * Draws a TablePrintout either onto a paged paint device through QPainter or into a PDF file on
 * A4, with TablePages laying out the pages once in both cases. TablePages works in points, and
 * PainterSurface turns its calls into device pixels by multiplying every coordinate by pixels per
 * point. The device's page layout is set before painting begins, because the device's size in that
 * layout is the area that TablePages measures its pages against.
 */
#include "table_printout.h"

#include <QAbstractItemModel>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include "pdf_document.h"
#include "print_font.h"
#include "table_pages.h"

namespace orv {
namespace {

constexpr double kPointsPerInch = 72.0;

// Paper: the pages drawn through the platform's printing, in the device's own pixels.
class PainterSurface : public PageSurface {
  public:
    PainterSurface(QPainter& painter, double pixelsPerPoint)
        : painter_(painter), scale_(pixelsPerPoint) {}

    // Both the corner and the size are scaled: at 600 dpi the scale is 600 / 72, about 8.33, so a
    // rectangle 10 points wide is drawn about 83 pixels wide.
    void fillRect(const QRectF& rect, QColor color) override {
        painter_.fillRect(QRectF(rect.topLeft() * scale_, rect.size() * scale_), color);
    }
    void drawLines(std::span<const QLineF> lines) override {
        for (const QLineF& line : lines) {
            painter_.drawLine(QLineF(line.p1() * scale_, line.p2() * scale_));
        }
    }
    void drawText(QPointF origin, QStringView text) override {
        painter_.drawText(origin * scale_, text.toString());
    }

  private:
    QPainter& painter_;
    double scale_;
};

}  // namespace

bool DrawTablePrintout(QPagedPaintDevice& device, const TablePrintout& printout) {
    device.setPageLayout(TablePageLayout(printout, device.pageLayout().pageSize()));
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    PrintFont font(printout.fontPoints);
    painter.setFont(font.font());
    const double pixelsPerPoint = device.logicalDpiX() / kPointsPerInch;
    // The device's size in pixels divided by pixels per point gives the printable area in points,
    // the unit TablePages measures in.
    TablePages pages(printout, font, QSizeF(device.width(), device.height()) / pixelsPerPoint);
    PainterSurface surface(painter, pixelsPerPoint);
    bool drawn = true;
    for (int page = 0; page < pages.pageCount() && drawn; ++page) {
        // The first page is already open once begin succeeds, so only later pages call newPage; a
        // failed newPage ends the loop and makes the result false.
        drawn = page == 0 || device.newPage();
        if (drawn) {
            pages.drawPage(page, surface);
        }
    }
    // end stands first so that it is called even when a page failed.
    return painter.end() && drawn;
}

bool WriteTablePdf(QIODevice& file, const TablePrintout& printout) {
    // A PDF is always A4: its area comes straight in points from the paint rectangle, so no
    // scaling is needed.
    const QPageLayout layout = TablePageLayout(printout, QPageSize(QPageSize::A4));
    PrintFont font(printout.fontPoints);
    TablePages pages(printout, font, layout.paintRect(QPageLayout::Point).size());
    PdfDocument document(file, font, layout);
    for (int page = 0; page < pages.pageCount(); ++page) {
        document.beginPage();
        pages.drawPage(page, document);
        document.endPage();
    }
    return document.finish();
}

}  // namespace orv
