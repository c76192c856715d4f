#pragma once

#include "column_scale.h"

class QTableView;

namespace orv {
struct ReportTable;
}

// Column widths of the tables on screen. The reports give their widths in pixels of an 8-point
// system font; here they grow with the font the view really uses, and never cut a header or
// the first rows' texts.
namespace orv {

// Sets each column of `view`, which shows `table`, to the larger of its scaled given width, its
// header text and the widest text of the first rows (a long text counts only up to a cap, so
// that one comment does not push the others off the screen): FittedColumnWidths in the view's
// font. The user may still drag a column, and a double click on a header's edge fits it.
void FitColumnWidths(QTableView& view, const ReportTable& table);

}  // namespace orv
