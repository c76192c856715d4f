/*
 * Turns each row of a report statement's result into a packed table row. A lambda fills one reused
 * RowDraft per streamed row, lets the report's filler add its values, and packs the draft before
 * the next row is read.
 */
#include "row_loader.h"

#include <errmsg.h>

#include <algorithm>

namespace orv {
namespace {

constexpr std::string_view kPlaceholder = " ";

}  // namespace

bool IsConnectionLoss(unsigned errorNumber) {
    return errorNumber == CR_SERVER_GONE_ERROR || errorNumber == CR_SERVER_LOST;
}

void AssignCell(std::string_view& target, Cell cell) {
    target = cell.value_or(std::string_view());
}

// The deque keeps earlier texts in place, so each returned view lasts until startRow.
std::string_view RowDraft::keep(std::string text) {
    return kept_.emplace_back(std::move(text));
}

void RowDraft::startRow() {
    if (!kept_.empty()) {
        kept_.clear();
    }
}

void AssignFields(const StoredResult& result, RowDraft& row, std::span<const unsigned> fields,
                  std::size_t firstSubItem) {
    // With 3 sub-items, firstSubItem 1 and 4 fields, assigned is min(4, 2) = 2; a firstSubItem at
    // or past the end assigns none.
    const std::size_t present = row.subItems.size();
    const std::size_t assigned =
        firstSubItem < present ? std::min(fields.size(), present - firstSubItem) : 0;
    for (std::size_t i = 0; i < assigned; ++i) {
        row.subItems[firstSubItem + i] = result.cell(fields[i]).value_or(std::string_view());
    }
}

void AssignFields(const StoredResult& result, ReportRow& row, std::span<const unsigned> fields,
                  std::size_t firstSubItem) {
    // The values are gathered first, so that replace rebuilds the packed sub-items once.
    std::vector<std::string_view> values;
    values.reserve(fields.size());
    for (const unsigned field : fields) {
        values.push_back(result.cell(field).value_or(std::string_view()));
    }
    row.subItems.replace(firstSubItem, values);
}

std::optional<StoredResult> RunReportStatement(MysqlConnection* connection,
                                               std::string_view statement, LoadResult& status,
                                               ResultRows rows) {
    if (connection == nullptr || !connection->isOpen()) {
        return std::nullopt;
    }
    std::optional<StoredResult> result = connection->query(statement, rows);
    // The error number, not the empty optional, tells an error apart from a statement without a
    // result set.
    if (connection->errorNumber() != 0) {
        status.errorNumber = connection->errorNumber();
        status.errorText = connection->errorText();
        return std::nullopt;
    }
    return result;  // nothing for a statement without a result set
}

LoadResult LoadReportRows(MysqlConnection* connection, std::string_view statement,
                          ReportTable& table, unsigned maxFields, const RowFiller& fill) {
    LoadResult loaded;
    const std::size_t firstRow = table.rows.size();
    // One draft serves every row, and the rows' texts go into shared slabs: filling a row
    // allocates nothing of its own.
    RowDraft draft;
    CellTexts::Packer packer;
    StreamReportRows(
        connection, statement, loaded,
        [&](const StoredResult& result) {
            // With 5 fields and maxFields 3, the row gets its caption and 2 blank sub-items; zero
            // fields give none.
            const unsigned looked = std::min(result.fieldCount(), maxFields);
            draft.startRow();
            AssignCell(draft.caption, result.cell(0));
            draft.subItems.assign(looked > 0 ? looked - 1 : 0, kPlaceholder);
            if (fill) {
                fill(result, draft);
            }
            // Packing copies the texts into the packer's slabs, so the cell views and kept texts
            // may change afterwards.
            table.rows.push_back({draft.caption, packer.pack(draft.subItems)});
        },
        [&] {
            // Only the rows this load appended are erased; rows the table held before stay.
            table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(firstRow),
                             table.rows.end());
        });
    // After a retried stream, this counts the second run's rows only.
    loaded.rowsAppended = table.rows.size() - firstRow;
    return loaded;
}

std::string QueryErrorMessage(unsigned errorNumber, std::string_view errorText) {
    std::string message = "Error #: " + std::to_string(errorNumber) + "\rMessage: ";
    message += errorText;
    return message;
}

}  // namespace orv
