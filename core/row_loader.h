#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"
#include "report_table.h"

// The loader that every report runs its one statement through: each result row becomes a table
// row whose caption is field 0 and whose sub-items start as single blanks, one per further field,
// until the report's own filler puts its values in.
namespace orv {

// A row while the loader fills it: views of the texts it will hold, which are the cells of the
// result's current row, texts that outlive the load (a report's fixed texts) or texts the filler
// made and handed to keep(). The loader packs each complete row into the table, copying each
// text once, before it reads the next result row.
class RowDraft {
  public:
    std::string_view caption;
    std::vector<std::string_view> subItems;

    // Holds a text the filler made (a formatted value) until the row is packed.
    std::string_view keep(std::string text);
    // Forgets the kept texts, for the next row.
    void startRow();

  private:
    std::deque<std::string> kept_;  // a deque, so that keeping one text moves no other
};

// Fills one row from the result's current row; the row already holds its caption and blanks.
using RowFiller = std::function<void(const StoredResult& result, RowDraft& row)>;

struct LoadResult {
    std::size_t rowsAppended = 0;
    unsigned errorNumber = 0;  // the server's error, 0 when the statement ran
    std::string errorText;     // Windows-1251, as the server sent it
};

// Sends a report's statement and fetches its result, whole or streamed. Nothing comes back
// without a connection (null or not open), for a statement without a result set, or on a query
// error, which is then put into `status` (the server's number and text).
std::optional<StoredResult> RunReportStatement(MysqlConnection* connection,
                                               std::string_view statement, LoadResult& status,
                                               ResultRows rows = ResultRows::Whole);

// Whether an error number says that the connection to the server was lost (2006, 2013).
bool IsConnectionLoss(unsigned errorNumber);

// Hands every row of a report's statement to `take`, holding one result row at a time, so that
// a big result costs no more memory than what `take` keeps of it. When the rows break off, the
// loader ends as if none had come: `discard` undoes what `take` did and `status` carries the
// error, except that a connection lost on the way gets the statement once more, as a whole
// fetch would (the connection opens again). False when the rows did not all come.
template <typename Take, typename Discard>
bool StreamReportRows(MysqlConnection* connection, std::string_view statement, LoadResult& status,
                      Take&& take, Discard&& discard) {
    for (bool retried = false;; retried = true) {
        std::optional<StoredResult> result =
            RunReportStatement(connection, statement, status, ResultRows::Streamed);
        if (!result) {
            return false;
        }
        while (result->next()) {
            take(*result);
        }
        if (result->errorNumber() == 0) {
            return true;
        }
        discard();
        if (!retried && IsConnectionLoss(result->errorNumber())) {
            continue;
        }
        status.errorNumber = result->errorNumber();
        status.errorText = result->errorText();
        return false;
    }
}

// Appends one row per result row, in the order the server delivers them. Without a connection
// (null or not open) nothing happens. `maxFields` bounds how many fields, counting field 0, the
// loader looks at: a row gets min(fields, maxFields) - 1 placeholder sub-items. On a query error,
// or when the rows break off, no rows are appended and the result carries the error.
LoadResult LoadReportRows(MysqlConnection* connection, std::string_view statement,
                          ReportTable& table, unsigned maxFields, const RowFiller& fill = {});

// A result cell as a table text: NULL gives an empty text, anything else the bytes as sent.
void AssignCell(std::string_view& target, Cell cell);

// Sub-item firstSubItem + i of the row receives result field fields[i] (NULL as an empty text);
// sub-items the row does not have are skipped.
void AssignFields(const StoredResult& result, RowDraft& row, std::span<const unsigned> fields,
                  std::size_t firstSubItem = 0);
// The same for a row already in a table, whose sub-items are rebuilt once.
void AssignFields(const StoredResult& result, ReportRow& row, std::span<const unsigned> fields,
                  std::size_t firstSubItem = 0);

// The query error message: "Error #: ", the number, a carriage return, "Message: ", the text.
std::string QueryErrorMessage(unsigned errorNumber, std::string_view errorText);

}  // namespace orv
