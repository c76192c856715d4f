#pragma once

#include <QStringList>

#include <vector>

class QAbstractItemModel;
class QIODevice;
class QPagedPaintDevice;

// A table on paper as it stands on screen: its columns in the shown order and proportions, its
// rows in the shown order, the header repeated on every page, a few title lines above it on the
// first page, and "стр. N из M" below every page.
namespace orv {

struct ReportTable;

// A column as shown: the model's column and its width on screen, in pixels at 96 dpi.
struct PrintColumn {
    int logical = 0;
    int pixels = 0;
};

struct TablePrintout {
    const QAbstractItemModel* model = nullptr;
    std::vector<PrintColumn> columns;  // which columns, in which order, how wide
    QStringList titleLines;
    // The report table that the model shows row for row, when it does: its cells are then read
    // from their bytes, which a thousand pages need.
    const ReportTable* table = nullptr;
    // The type's size; a list read out underground wants it large.
    double fontPoints = 8;
};

// Draws the printout page by page, so that memory does not grow with the pages. Upright unless
// the columns need the width of a landscape page; columns wider than even that shrink together,
// and a text wider than its cell wraps in it. False when the device could not be drawn on.
bool DrawTablePrintout(QPagedPaintDevice& device, const TablePrintout& printout);
// The same pages on A4, written as a PDF file into `file`; false when a write failed.
bool WriteTablePdf(QIODevice& file, const TablePrintout& printout);

}  // namespace orv
