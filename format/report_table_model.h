#pragma once

#include <QAbstractTableModel>
#include <QPixmap>

#include "report_table.h"

// Shows a ReportTable in a QTableView. Texts are converted from Windows-1251 only for the cells
// the view asks for, so a table of 50000 rows appears at once.
namespace orv {

class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ReportTableModel(const ReportTable& table, QObject* parent = nullptr);

    // Call after the table's rows or columns changed wholesale (a build, a sort, a clear).
    void tableReset();
    // Call after cells of existing rows changed in place.
    void cellsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QPixmap rowPicture(RowImage image);
    // A cell's Windows-1251 bytes, for readers of every row that would not convert each text
    // into a variant and back.
    std::string_view cellBytes(int row, int column) const;

  private:
    const ReportTable& table_;
};

}  // namespace orv
