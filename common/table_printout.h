#pragma once

#include <QStringList>

class QAbstractItemModel;
class QHeaderView;
class QIODevice;
class QPagedPaintDevice;
class QWidget;

// A table on paper as it stands on screen: its columns in the shown order and proportions, its
// rows in the shown order, the header repeated on every page, a few title lines above it on the
// first page, and "стр. N из M" below every page.
namespace orv {

struct TablePrintout {
    const QAbstractItemModel* model = nullptr;
    const QHeaderView* header = nullptr;  // which columns, in which order, how wide
    QStringList titleLines;
};

// Draws the printout page by page, so that memory does not grow with the pages. Upright unless
// the columns need the width of a landscape page; columns wider than even that shrink together,
// and a text wider than its cell wraps in it. False when the device could not be drawn on.
bool DrawTablePrintout(QPagedPaintDevice& device, const TablePrintout& printout);
// The same pages on A4, written as a PDF file into `file`; false when a write failed.
bool WriteTablePdf(QIODevice& file, const TablePrintout& printout);

// The "Печать..." and "Сохранить PDF..." commands for a table; an empty table prints nothing and
// says so.
void PrintTable(QWidget* parent, const TablePrintout& printout);
void SaveTableAsPdf(QWidget* parent, const TablePrintout& printout);

}  // namespace orv
