/*
 * Turns a TablePrintout into the print and PDF commands of print_commands, refusing an empty table
 * with a message first. It also derives the printed columns from a header view.
 */
#include "table_print_commands.h"

#include <QAbstractItemModel>
#include <QHeaderView>

#include "messages.h"
#include "print_commands.h"

namespace orv {
namespace {

bool tableIsEmpty(QWidget* parent, const TablePrintout& printout) {
    if (printout.model->rowCount() > 0) {
        return false;
    }
    showMessage(parent, QStringLiteral("Таблица пуста: печатать нечего."));
    return true;
}

}  // namespace

std::vector<PrintColumn> ShownColumns(const QHeaderView& header) {
    std::vector<PrintColumn> columns;
    // Walking visual positions keeps the order the user dragged the columns into. For example,
    // logical sections shown as 2, 0, 1 with section 0 hidden give {2, width of 2} and then {1,
    // width of 1}.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (!header.isSectionHidden(logical)) {
            columns.push_back({logical, header.sectionSize(logical)});
        }
    }
    return columns;
}

void PrintTable(QWidget* parent, const TablePrintout& printout) {
    if (!tableIsEmpty(parent, printout)) {
        PrintWithDialog(
            parent, [&](QPagedPaintDevice& device) { return DrawTablePrintout(device, printout); });
    }
}

void SaveTableAsPdf(QWidget* parent, const TablePrintout& printout) {
    if (!tableIsEmpty(parent, printout)) {
        SaveAsPdfFile(parent, [&](QIODevice& file) { return WriteTablePdf(file, printout); });
    }
}

}  // namespace orv
