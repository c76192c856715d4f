/*
 * Shows a ReportTable that it holds by reference. Counts come straight from its rows and columns,
 * data and headerData convert Windows-1251 bytes on request, and column 0 carries an up or down
 * triangle. Whoever changes the table must then call tableReset or cellsChanged.
 */
#include "report_table_model.h"

#include <QPainter>
#include <QPolygon>

#include "cp1251_codec.h"

namespace orv {
namespace {

// A 16 by 16 blue triangle on a transparent background.
QPixmap drawTriangle(bool pointingUp) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 200));
    const QPolygon triangle = pointingUp ? QPolygon({QPoint(8, 3), QPoint(14, 12), QPoint(2, 12)})
                                         : QPolygon({QPoint(2, 4), QPoint(14, 4), QPoint(8, 13)});
    painter.drawPolygon(triangle);
    return picture;
}

}  // namespace

ReportTableModel::ReportTableModel(const ReportTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

void ReportTableModel::tableReset() {
    // Nothing happens in between: the table has already changed, and the reset makes views drop
    // and reread everything.
    beginResetModel();
    endResetModel();
}

void ReportTableModel::cellsChanged() {
    // An empty table emits nothing, since index(-1, -1) would be invalid.
    if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

std::string_view ReportTableModel::cellBytes(int row, int column) const {
    return ReportTable::cellText(table_.rows[static_cast<std::size_t>(row)], column);
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ReportRow& row = table_.rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        return cp1251::toQString(ReportTable::cellText(row, index.column()));
    }
    // Only the first column shows the row's picture.
    if (role == Qt::DecorationRole && index.column() == 0) {
        return rowPicture(row.image);
    }
    return {};
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return cp1251::toQString(table_.columns[static_cast<std::size_t>(section)].caption);
}

QPixmap ReportTableModel::rowPicture(RowImage image) {
    // Drawn once, on the first call, and shared by every row after that.
    static const QPixmap down = drawTriangle(false);
    static const QPixmap up = drawTriangle(true);
    return image == RowImage::Up ? up : down;
}

}  // namespace orv
