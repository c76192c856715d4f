#pragma once

#include <vector>

#include "table_printout.h"

class QHeaderView;
class QWidget;

// A table view's printout and its "Печать..." and "Сохранить PDF..." commands.
namespace orv {

// The columns a header shows, in the shown order, with their widths on screen.
std::vector<PrintColumn> ShownColumns(const QHeaderView& header);

// An empty table prints nothing and says so.
void PrintTable(QWidget* parent, const TablePrintout& printout);
void SaveTableAsPdf(QWidget* parent, const TablePrintout& printout);

}  // namespace orv
