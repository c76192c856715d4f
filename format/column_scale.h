#pragma once

#include <vector>

#include "table_printout.h"

class QAbstractItemModel;
class QFont;
class QFontMetrics;

// How wide the report table's columns stand in a given font. The reports give their widths in
// pixels of an 8-point system font; a column grows with the font really used and never cuts its
// header or the first rows' texts.
namespace orv {

struct ReportTable;

// How many rows, from the first, a column's text width is taken from.
inline constexpr int kSampledRows = 50;
// A cell's text widens its column by at most this many average characters, so that one comment
// does not push the others off the screen.
inline constexpr int kCapInAverageChars = 40;

// A width laid out for the 8-point font, in pixels of the font of `metrics`.
int ScaledColumnWidth(int givenWidth, const QFontMetrics& metrics);

// Every column of the table, in order, as wide as a report view in `font` first makes it: its
// given width, its header in bold, and the texts of its first kSampledRows rows up to the cap.
// Measured from the texts rather than through a view's item delegate, which lays out every text
// it is asked for and made a report's build milliseconds slower.
std::vector<int> FittedColumnWidths(const ReportTable& table, const QAbstractItemModel& model,
                                    const QFont& font);

// The same as the columns of a printout made where no view exists (see FitColumnWidths): the
// same widths give the same pages.
std::vector<PrintColumn> FittedPrintColumns(const ReportTable& table,
                                            const QAbstractItemModel& model, const QFont& font);

}  // namespace orv
