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

// How a result's rows come to the client: all of them before the first is read, or each as it
// is read, which holds one row at a time instead of the whole result but keeps the connection
// busy until the last row was read or the result destroyed.
enum class ResultRows { Whole, Streamed };

// A result, fetched whole from the server or streamed, read row by row in delivery order.
// Cells point into the client library's buffers and stay valid until the result is destroyed
// (a streamed one: until the next row).
class StoredResult {
  public:
    // `streamedFrom` is the connection of a streamed result, which reports its errors.
    explicit StoredResult(MYSQL_RES* result, MYSQL* streamedFrom = nullptr);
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
    // Inline: the report loaders read every cell of up to 50000 rows.
    Cell cell(unsigned index) const {
        if (!row_ || index >= fields_ || !row_[index]) {
            return std::nullopt;
        }
        return std::string_view(row_[index], lengths_[index]);
    }
    // The error that ended a streamed result's rows early; 0 while none did.
    unsigned errorNumber() const { return errorNumber_; }
    const std::string& errorText() const { return errorText_; }

  private:
    MYSQL_RES* result_ = nullptr;
    MYSQL* streamedFrom_ = nullptr;
    unsigned errorNumber_ = 0;
    std::string errorText_;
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
//
// When the client library reports the connection lost (2006, 2013) the connection opens again
// once, with the host, user, password and database it was opened with, so that a server that
// was restarted serves the next command without the program being restarted. Only a read is
// then sent again: a change may have run before the connection broke, and running it twice
// would do it twice, so a change reports the loss instead. Any statement goes on a new
// connection when the idle one shows that the server has closed it, as nothing was sent yet.
// A lost transaction is reported before anything is reopened: the new connection is not in it.
//
// Every session, the first and each reopened one, gets the character set and the safe sql_mode of
// session_mode.h before it serves a statement, whatever the server gave it, and they are read
// back; a server that refuses them, or does not keep them, fails the connection with the reason.
class MysqlConnection {
  public:
    static constexpr unsigned kConnectTimeoutSeconds = 5;
    // A server that stops answering without closing the connection is given up after these.
    // A report on a big table may compute for minutes before its first row, hence the long read.
    static constexpr unsigned kReadTimeoutSeconds = 600;
    static constexpr unsigned kWriteTimeoutSeconds = 60;

    // How long a connection waits for the server; what runs by itself (a refresh on a timer)
    // waits much less than a report that the user asked for.
    struct Timeouts {
        unsigned connectSeconds = kConnectTimeoutSeconds;
        unsigned readSeconds = kReadTimeoutSeconds;
        unsigned writeSeconds = kWriteTimeoutSeconds;
    };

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
    // For the connections opened from now on, reopened ones included.
    void setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }
    // Whether queryAll sends its statements in one text, one round trip for all (off: one after
    // another). For the connections opened from now on; only for a connection whose statements
    // are made of numbers and escaped values, since the server then runs whatever a text holds.
    void setBatches(bool batches) { batches_ = batches; }

    // Sends a statement; any result it produces is read and dropped. Never sent twice.
    bool execute(std::string_view statement);
    // Sends a statement that only reads and fetches its result, whole unless `rows` asks for it
    // streamed; nothing for an error or a statement without a result set. Sent once more after a
    // reconnection when the connection was lost.
    std::optional<StoredResult> query(std::string_view statement,
                                      ResultRows rows = ResultRows::Whole);
    // Several statements that only read, each result fetched whole, in their order; nothing when
    // any of them fails (the error is its). Sent once more after a reconnection when the
    // connection was lost.
    std::optional<std::vector<StoredResult>> queryAll(const std::vector<std::string>& statements);

    // The error of the last call: number 0 and empty text after a success.
    unsigned errorNumber() const { return errorNumber_; }
    const std::string& errorText() const { return errorText_; }

    // Escapes a value for use between quotes in a statement (needs an open connection, since
    // the escaping depends on the connection's character set and on the session's sql_mode,
    // which the client library follows as the server reports it).
    std::string escape(std::string_view value) const;

    MYSQL* handle() const { return mysql_; }

  private:
    // What a connection was opened with, to open it again after a loss.
    struct Target {
        std::string host;
        std::string user;
        std::string password;
        std::string database;
        Timeouts timeouts;
        bool batches = false;
    };

    static MYSQL* open(const Target& target, unsigned& errorNumber, std::string& errorText);
    bool send(std::string_view statement);
    std::optional<StoredResult> sendAndStore(std::string_view statement, ResultRows rows);
    std::optional<std::vector<StoredResult>> sendAndStoreAll(
        const std::vector<std::string>& statements);
    bool connectionLost() const;
    bool serverClosedIdleConnection() const;
    // Replaces a lost connection with a new one to the same target; the error of the loss stays.
    bool reopen();
    // False when the server closed the idle connection and no new one could be opened.
    bool replaceIfClosedWhileIdle();
    // The caller of a statement that failed with a lost connection has been told so.
    void noteToldLoss();
    void takeError();
    void noteMissingResult();
    void setError(unsigned number, std::string text);

    MYSQL* mysql_ = nullptr;
    std::optional<Target> target_;
    Timeouts timeouts_;
    bool batches_ = false;
    bool lossTold_ = false;
    unsigned errorNumber_ = 0;
    std::string errorText_;
};

}  // namespace orv
