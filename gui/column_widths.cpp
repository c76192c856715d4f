#include "column_widths.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <vector>

#include "column_scale.h"
#include "report_table.h"

namespace orv {

void FitColumnWidths(QTableView& view, const ReportTable& table) {
    QHeaderView& header = *view.horizontalHeader();
    const std::vector<int> widths = FittedColumnWidths(table, *view.model(), view.font());
    const int columns = std::min<int>(header.count(), static_cast<int>(widths.size()));
    for (int column = 0; column < columns; ++column) {
        // The header's own hint as well: the style may draw a sort mark beside its text.
        header.resizeSection(column, std::max(widths[static_cast<std::size_t>(column)],
                                              header.sectionSizeHint(column)));
    }
}

}  // namespace orv
