#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mysql_connection.h"
#include "report_table.h"

// The loader that every report runs its one statement through: each result row becomes a table
// row whose caption is field 0 and whose sub-items start as single blanks, one per further field,
// until the report's own filler puts its values in.
namespace orv {

// Fills one row from the result's current row; the row already holds its caption and blanks.
using RowFiller = std::function<void(const StoredResult& result, ReportRow& row)>;

struct LoadResult {
    std::size_t rowsAppended = 0;
    unsigned errorNumber = 0;  // the server's error, 0 when the statement ran
    std::string errorText;     // Windows-1251, as the server sent it
};

// Sends a report's statement and fetches its whole result. Nothing comes back without a
// connection (null or not open), for a statement without a result set, or on a query error,
// which is then put into `status` (the server's number and text).
std::optional<StoredResult> RunReportStatement(MysqlConnection* connection,
                                               std::string_view statement, LoadResult& status);

// Appends one row per result row, in the order the server delivers them. Without a connection
// (null or not open) nothing happens. `maxFields` bounds how many fields, counting field 0, the
// loader looks at: a row gets min(fields, maxFields) - 1 placeholder sub-items. On a query error
// no rows are appended and the result carries the server's number and text.
LoadResult LoadReportRows(MysqlConnection* connection, std::string_view statement,
                          ReportTable& table, unsigned maxFields, const RowFiller& fill = {});

// A result cell as a table text: NULL gives an empty text, anything else the bytes as sent.
void AssignCell(std::string& target, Cell cell);

// Sub-item firstSubItem + i of the row receives result field fields[i] (NULL as an empty text);
// sub-items the row does not have are skipped.
void AssignFields(const StoredResult& result, ReportRow& row, std::span<const unsigned> fields,
                  std::size_t firstSubItem = 0);

// The query error message: "Error #: ", the number, a carriage return, "Message: ", the text.
std::string QueryErrorMessage(unsigned errorNumber, std::string_view errorText);

}  // namespace orv
