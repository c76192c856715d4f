/*
 * These measurements give a floor for reports. BareFetch bypasses StoredResult and uses the client
 * library directly. The other helpers go through connection.query, and storedResult throws on
 * failure with the server's number, its text and the statement.
 */
#include "bare_fetch.h"

#include <mysql.h>

#include <stdexcept>

namespace orv::bench {
namespace {

[[noreturn]] void throwServerError(MysqlConnection& connection, std::string_view statement) {
    throw std::runtime_error("server error " + std::to_string(connection.errorNumber()) + " (" +
                             connection.errorText() + ") for: " + std::string(statement));
}

StoredResult storedResult(MysqlConnection& connection, std::string_view statement) {
    std::optional<StoredResult> result = connection.query(statement);
    if (!result) {
        throwServerError(connection, statement);
    }
    return std::move(*result);
}

}  // namespace

std::uint64_t BareFetch(MysqlConnection& connection, std::string_view statement) {
    MYSQL* mysql = connection.handle();
    // The explicit length means the string_view need not be NUL-terminated.
    if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) {
        throw std::runtime_error(std::string("server error: ") + mysql_error(mysql));
    }
    // mysql_store_result also returns NULL for a statement without a result set, so such
    // statements throw here.
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result) {
        throw std::runtime_error(std::string("no result: ") + mysql_error(mysql));
    }
    std::uint64_t rows = 0;
    // Rows are counted by fetching each one, so the measured time includes stepping through them.
    while (mysql_fetch_row(result)) {
        ++rows;
    }
    mysql_free_result(result);
    return rows;
}

ResultTexts MeasureResultTexts(MysqlConnection& connection, std::string_view statement) {
    StoredResult result = storedResult(connection, statement);
    ResultTexts texts;
    while (result.next()) {
        ++texts.rows;
        for (unsigned field = 0; field < result.fieldCount(); ++field) {
            // A NULL cell adds 0 bytes.
            texts.textBytes += result.cell(field).value_or("").size();
        }
    }
    return texts;
}

std::vector<std::string> BareFieldTexts(MysqlConnection& connection, std::string_view statement,
                                        unsigned field) {
    StoredResult result = storedResult(connection, statement);
    std::vector<std::string> texts;
    // rowCount is known up front because the whole result has been stored.
    texts.reserve(result.rowCount());
    while (result.next()) {
        texts.emplace_back(result.cell(field).value_or(""));
    }
    return texts;
}

std::string SingleValue(MysqlConnection& connection, std::string_view statement) {
    StoredResult result = storedResult(connection, statement);
    // An empty result throws instead of returning an empty text.
    if (!result.next()) {
        throw std::runtime_error("no row for: " + std::string(statement));
    }
    return std::string(result.cell(0).value_or(""));
}

}  // namespace orv::bench
