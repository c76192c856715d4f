/*
 * Wraps the MySQL C client in two owning types. MysqlConnection opens a Windows-1251 connection
 * with a short connect timeout, sends statements and keeps the last error, with number 0 and empty
 * text after a success. query hands back a StoredResult that owns the fetched result set and walks
 * it row by row; readAllRows copies it into plain strings. Both types are move-only and free their
 * client handle exactly once. Escaping uses the connection when one is open and a fixed byte table
 * otherwise.
 */
#include "mysql_connection.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace orv {

// A null result reads as zero fields and zero rows, and next on it is false at once.
StoredResult::StoredResult(MYSQL_RES* result)
    : result_(result), fields_(result ? mysql_num_fields(result) : 0) {}

StoredResult::~StoredResult() {
    if (result_) {
        mysql_free_result(result_);
    }
}

StoredResult::StoredResult(StoredResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)),
      fields_(std::exchange(other.fields_, 0)),
      row_(std::exchange(other.row_, nullptr)),
      lengths_(std::exchange(other.lengths_, nullptr)) {}

StoredResult& StoredResult::operator=(StoredResult&& other) noexcept {
    if (this != &other) {
        // The old contents of this object end up in the temporary and are freed when it goes out
        // of scope, so no result set is leaked.
        StoredResult moved(std::move(other));
        std::swap(result_, moved.result_);
        std::swap(fields_, moved.fields_);
        std::swap(row_, moved.row_);
        std::swap(lengths_, moved.lengths_);
    }
    return *this;
}

unsigned StoredResult::fieldCount() const {
    return fields_;
}

std::uint64_t StoredResult::rowCount() const {
    return result_ ? mysql_num_rows(result_) : 0;
}

bool StoredResult::next() {
    row_ = result_ ? mysql_fetch_row(result_) : nullptr;
    // Lengths are needed because cells may hold zero bytes and are not read up to a terminator.
    lengths_ = row_ ? mysql_fetch_lengths(result_) : nullptr;
    return row_ != nullptr;
}

Cell StoredResult::cell(unsigned index) const {
    // A NULL column, an index past the last field and a call before the first next all give no
    // value.
    if (!row_ || index >= fields_ || !row_[index]) {
        return std::nullopt;
    }
    return std::string_view(row_[index], lengths_[index]);
}

std::vector<TextRow> readAllRows(StoredResult& result) {
    std::vector<TextRow> rows;
    rows.reserve(result.rowCount());
    while (result.next()) {
        // Each row starts with every cell empty, so SQL NULL stays empty and only cells that have
        // a value are filled.
        TextRow& row = rows.emplace_back(result.fieldCount());
        for (unsigned i = 0; i < result.fieldCount(); ++i) {
            if (Cell value = result.cell(i)) {
                row[i] = std::string(*value);
            }
        }
    }
    return rows;
}

HostAndPort splitHostAndPort(std::string_view typed) {
    const auto colon = typed.find(':');
    // No colon, or more than one colon as in "::1", means the whole text is the host and the port
    // is left to the client library.
    if (colon == std::string_view::npos || typed.find(':', colon + 1) != std::string_view::npos) {
        return {std::string(typed), 0};
    }
    const std::string_view digits = typed.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // "db:3307" gives host "db" with port 3307, while "db:", "db:x" and "db:70000" each fall back
    // to the whole text with port 0.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        port > 65535) {
        return {std::string(typed), 0};
    }
    return {std::string(typed.substr(0, colon)), port};
}

MysqlConnection::MysqlConnection() = default;

MysqlConnection::~MysqlConnection() {
    close();
}

MysqlConnection::MysqlConnection(MysqlConnection&& other) noexcept
    : mysql_(std::exchange(other.mysql_, nullptr)),
      errorNumber_(other.errorNumber_),
      errorText_(std::move(other.errorText_)) {}

MysqlConnection& MysqlConnection::operator=(MysqlConnection&& other) noexcept {
    if (this != &other) {
        close();
        mysql_ = std::exchange(other.mysql_, nullptr);
        errorNumber_ = other.errorNumber_;
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

bool MysqlConnection::connect(std::string_view host, std::string_view user,
                              std::string_view password, std::string_view database) {
    // Any open handle is closed first, so reconnecting never leaks the previous one.
    close();
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        setError(CR_OUT_OF_MEMORY, "MySQL client: out of memory");
        return false;
    }
    // Without cp1251 the client speaks utf8mb4 and Cyrillic bytes are refused or turned into "?".
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "cp1251");
    // An unreachable host must not freeze a window for minutes.
    const unsigned timeout = kConnectTimeoutSeconds;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);

    const HostAndPort target = splitHostAndPort(host);
    const std::string userText(user), passwordText(password), databaseText(database);
    if (!mysql_real_connect(mysql, target.host.c_str(), userText.c_str(), passwordText.c_str(),
                            databaseText.empty() ? nullptr : databaseText.c_str(), target.port,
                            nullptr, 0)) {
        // The error is copied before mysql_close, since the handle that holds it is freed there;
        // mysql_ stays null after any failure.
        setError(mysql_errno(mysql), mysql_error(mysql));
        mysql_close(mysql);
        return false;
    }
    mysql_ = mysql;
    // Clearing is needed because close left the error of an earlier call in place.
    clearError();
    return true;
}

void MysqlConnection::close() {
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

bool MysqlConnection::execute(std::string_view statement) {
    if (!mysql_) {
        setError(CR_SERVER_GONE_ERROR, "Not connected");
        return false;
    }
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0) {
        takeError();
        return false;
    }
    // Drain every result so that the connection is ready for the next statement.
    do {
        if (MYSQL_RES* result = mysql_store_result(mysql_)) {
            mysql_free_result(result);
        }
    } while (mysql_next_result(mysql_) == 0);
    // An error raised while reading the results also counts as failure, because the error is taken
    // after the loop.
    takeError();
    return errorNumber_ == 0;
}

std::optional<StoredResult> MysqlConnection::query(std::string_view statement) {
    if (!mysql_) {
        setError(CR_SERVER_GONE_ERROR, "Not connected");
        return std::nullopt;
    }
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0) {
        takeError();
        return std::nullopt;
    }
    MYSQL_RES* result = mysql_store_result(mysql_);
    // A null result with error number 0 means the statement had no result set; a nonzero number
    // means the fetch failed.
    takeError();
    if (!result) {
        return std::nullopt;
    }
    return StoredResult(result);
}

std::string escapeForQuotes(std::string_view value) {
    // What mysql_escape_string does, which itself must not be called before the client library
    // was initialised by a first connection.
    std::string escaped;
    escaped.reserve(value.size() + 8);
    for (const char c : value) {
        switch (c) {
            case '\0':
                escaped += "\\0";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\x1a':
                escaped += "\\Z";
                break;
            case '\\':
            case '\'':
            case '"':
                escaped += '\\';
                escaped += c;
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string MysqlConnection::escape(std::string_view value) const {
    if (!mysql_) {
        return escapeForQuotes(value);
    }
    // Each byte can grow to two, plus a terminating zero, so 2n+1 bytes always suffice; the buffer
    // is then cut to the length returned.
    std::string escaped(value.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(mysql_, escaped.data(), value.data(), value.size()));
    return escaped;
}

void MysqlConnection::takeError() {
    setError(mysql_errno(mysql_), mysql_error(mysql_));
}

void MysqlConnection::clearError() {
    setError(0, "");
}

void MysqlConnection::setError(unsigned number, std::string text) {
    errorNumber_ = number;
    errorText_ = std::move(text);
}

}  // namespace orv
