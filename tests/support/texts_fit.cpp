#include "texts_fit.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace orv::test {
namespace {

// Texts longer than this may be cut: one long comment must not push the other columns away.
constexpr int kLongestWholeText = 40;
constexpr int kCheckedRows = 30;

// What a column must be at least to show `text` whole, in the view's own font and margins.
int neededForCell(const QTableView& view, const QModelIndex& index) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    int needed = view.fontMetrics().horizontalAdvance(index.data().toString()) + 2 * margin;
    if (!index.data(Qt::DecorationRole).isNull()) {
        needed += view.iconSize().width() + 2 * margin;
    }
    return needed;
}

}  // namespace

int neededForHeader(const QHeaderView& header, int column) {
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const QString text = header.model()->headerData(column, Qt::Horizontal).toString();
    return header.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

void expectTextsFit(const QTableView& view, const std::string& table) {
    const QHeaderView& header = *view.horizontalHeader();
    const QAbstractItemModel& model = *view.model();
    ASSERT_GT(model.rowCount(), 0) << table;
    for (int column = 0; column < model.columnCount(); ++column) {
        const int width = header.sectionSize(column);
        EXPECT_LE(neededForHeader(header, column), width)
            << table << ": header "
            << model.headerData(column, Qt::Horizontal).toString().toStdString();
        for (int row = 0; row < std::min(kCheckedRows, model.rowCount()); ++row) {
            const QModelIndex index = model.index(row, column);
            if (index.data().toString().size() <= kLongestWholeText) {
                EXPECT_LE(neededForCell(view, index), width)
                    << table << ": row " << row << " column " << column << " \""
                    << index.data().toString().toStdString() << "\"";
            }
        }
    }
}

}  // namespace orv::test
