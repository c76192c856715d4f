/*
 * Adds a row background to the report table model: for BackgroundRole, rows the predicate picks
 * get standOutColor and other rows get none. Every other role is answered by ReportTableModel.
 */
#include "board_table_model.h"

#include <QColor>

namespace orv::report {

BoardTableModel::BoardTableModel(const ReportTable& table, RowPredicate standsOut, QObject* parent)
    : ReportTableModel(table, parent), table_(table), standsOut_(std::move(standsOut)) {}

QVariant BoardTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole && index.isValid() && index.row() < rowCount()) {
        if (standsOut_(table_.rows[static_cast<std::size_t>(index.row())])) {
            return standOutColor();
        }
        return {};
    }
    return ReportTableModel::data(index, role);
}

QColor BoardTableModel::standOutColor() {
    return QColor(255, 120, 120);
}

}  // namespace orv::report
