/*
 * Copies the rows of a query result into a report table. The first column becomes the row caption,
 * the other columns start as single-space placeholders, and an optional callback fills them. Query
 * errors are reported in the result and can be turned into a message by QueryErrorMessage.
 */
#include "row_loader.h"

#include <algorithm>

namespace orv::report {

// A null cell clears the target, so a missing value shows as an empty string.
void AssignCell(std::string& target, orv::Cell cell) {
    if (cell) {
        target.assign(*cell);
    } else {
        target.clear();
    }
}

LoadResult LoadReportRows(orv::MysqlConnection* connection, std::string_view statement,
                          ReportTable& table, unsigned maxFields, const RowFiller& fill) {
    LoadResult loaded;
    // With no open connection, the default-constructed result comes back with no error set.
    if (connection == nullptr || !connection->isOpen()) {
        return loaded;
    }
    std::optional<orv::StoredResult> result = connection->query(statement);
    if (connection->errorNumber() != 0) {
        loaded.errorNumber = connection->errorNumber();
        loaded.errorText = connection->errorText();
        return loaded;
    }
    if (!result) {
        return loaded;  // a statement without a result set
    }

    // The caption takes one column, so the placeholders number one fewer than the columns used.
    // With 5 fields and maxFields 4, each row gets 3 placeholders; with 0 fields it gets none.
    const unsigned looked = std::min(result->fieldCount(), maxFields);
    const std::size_t placeholders = looked > 0 ? looked - 1 : 0;
    // Rows are appended after any rows already in the table; the table is never cleared here.
    table.rows.reserve(table.rows.size() + static_cast<std::size_t>(result->rowCount()));
    while (result->next()) {
        ReportRow& row = table.rows.emplace_back();
        AssignCell(row.caption, result->cell(0));
        row.subItems.assign(placeholders, std::string(" "));
        if (fill) {
            fill(*result, row);
        }
        ++loaded.rowsAppended;
    }
    return loaded;
}

std::string QueryErrorMessage(unsigned errorNumber, std::string_view errorText) {
    // A carriage return separates the number from the text.
    std::string message = "Error #: " + std::to_string(errorNumber) + "\rMessage: ";
    message += errorText;
    return message;
}

}  // namespace orv::report
