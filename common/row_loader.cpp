/*
 * Runs one report statement and turns its result set into table rows. RunReportStatement sends the
 * statement and records any server error in the LoadResult. LoadReportRows appends a row per
 * result row, with field 0 as its caption and blank sub-items, and then hands the row to the
 * report's filler. AssignCell and AssignFields copy cells into a row and turn NULL into an empty
 * text.
 */
#include "row_loader.h"

#include <algorithm>

namespace orv {

void AssignCell(std::string& target, Cell cell) {
    if (cell) {
        target.assign(*cell);
    } else {
        target.clear();
    }
}

void AssignFields(const StoredResult& result, ReportRow& row, std::span<const unsigned> fields,
                  std::size_t firstSubItem) {
    // Stops at whichever runs out first; with 3 sub-items, firstSubItem 2 and 4 fields, only
    // fields[0] lands, in sub-item 2.
    for (std::size_t i = 0; i < fields.size() && firstSubItem + i < row.subItems.size(); ++i) {
        AssignCell(row.subItems[firstSubItem + i], result.cell(fields[i]));
    }
}

std::optional<StoredResult> RunReportStatement(MysqlConnection* connection,
                                               std::string_view statement, LoadResult& status) {
    if (connection == nullptr || !connection->isOpen()) {
        return std::nullopt;
    }
    std::optional<StoredResult> result = connection->query(statement);
    // The error number, not an empty result, marks a failure, since a statement without a result
    // set also comes back empty.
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
    std::optional<StoredResult> result = RunReportStatement(connection, statement, loaded);
    if (!result) {
        return loaded;
    }

    const unsigned looked = std::min(result->fieldCount(), maxFields);
    // For example 5 fields with maxFields 3 give 2 placeholders, and no fields give none rather
    // than wrapping below zero.
    const std::size_t placeholders = looked > 0 ? looked - 1 : 0;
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
    std::string message = "Error #: " + std::to_string(errorNumber) + "\rMessage: ";
    message += errorText;
    return message;
}

}  // namespace orv
