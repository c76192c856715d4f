#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;

namespace orv {

// One cell as the server sent it: no value for SQL NULL, otherwise the exact bytes.
using Cell = std::optional<std::string_view>;

// A stored result, fetched whole from the server and read row by row in delivery order.
// Cells point into the client library's buffers and stay valid until the result is destroyed.
class StoredResult {
  public:
    explicit StoredResult(MYSQL_RES* result);
    ~StoredResult();
    StoredResult(StoredResult&& other) noexcept;
    StoredResult& operator=(StoredResult&& other) noexcept;
    StoredResult(const StoredResult&) = delete;
    StoredResult& operator=(const StoredResult&) = delete;

    unsigned fieldCount() const;
    std::uint64_t rowCount() const;
    // Moves to the next row; false after the last one.
    bool next();
    // A cell of the current row; an index past the last field reads as NULL.
    Cell cell(unsigned index) const;

  private:
    MYSQL_RES* result_ = nullptr;
    unsigned fields_ = 0;
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
};

// Rows copied out of a result, for callers that want plain data.
using TextRow = std::vector<std::optional<std::string>>;
std::vector<TextRow> readAllRows(StoredResult& result);

// Splits "host:port" into its parts; a host without a port (or an IPv6 address) gets port 0,
// which lets the client library fall back to MYSQL_TCP_PORT or its default.
struct HostAndPort {
    std::string host;
    unsigned port = 0;
};
HostAndPort splitHostAndPort(std::string_view typed);

// Escapes a value for use between quotes without asking a connection; right for Windows-1251,
// which has no multi-byte characters that could hide a quote.
std::string escapeForQuotes(std::string_view value);

// One connection to a MySQL-protocol server. It speaks Windows-1251, never shows or logs
// anything, and keeps the last error so that callers can report it after a failure.
class MysqlConnection {
  public:
    static constexpr unsigned kConnectTimeoutSeconds = 5;

    MysqlConnection();
    ~MysqlConnection();
    MysqlConnection(MysqlConnection&& other) noexcept;
    MysqlConnection& operator=(MysqlConnection&& other) noexcept;
    MysqlConnection(const MysqlConnection&) = delete;
    MysqlConnection& operator=(const MysqlConnection&) = delete;

    // Closes any open connection first. An empty database name connects without a default one.
    bool connect(std::string_view host, std::string_view user, std::string_view password,
                 std::string_view database);
    void close();
    bool isOpen() const { return mysql_ != nullptr; }

    // Sends a statement; any result it produces is read and dropped.
    bool execute(std::string_view statement);
    // Sends a statement and fetches its whole result; nothing for an error or a statement
    // without a result set.
    std::optional<StoredResult> query(std::string_view statement);

    // The error of the last call: number 0 and empty text after a success.
    unsigned errorNumber() const { return errorNumber_; }
    const std::string& errorText() const { return errorText_; }

    // Escapes a value for use between quotes in a statement (needs an open connection, since
    // the escaping depends on the connection's character set).
    std::string escape(std::string_view value) const;

    MYSQL* handle() const { return mysql_; }

  private:
    void takeError();
    void clearError();
    void setError(unsigned number, std::string text);

    MYSQL* mysql_ = nullptr;
    unsigned errorNumber_ = 0;
    std::string errorText_;
};

}  // namespace orv
