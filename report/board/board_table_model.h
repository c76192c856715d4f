#pragma once

#include <functional>

#include "report_table_model.h"

// The report table's adaptor with rows that stand out: a red background for the rows the
// predicate picks (lamps out longer than the shift).
namespace orv::report {

class BoardTableModel : public ReportTableModel {
    Q_OBJECT
  public:
    using RowPredicate = std::function<bool(const ReportRow& row)>;
    BoardTableModel(const ReportTable& table, RowPredicate standsOut, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

    static QColor standOutColor();

  private:
    const ReportTable& table_;
    RowPredicate standsOut_;
};

}  // namespace orv::report
