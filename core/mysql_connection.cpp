#include "mysql_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "session_mode.h"

namespace orv {
namespace {

std::optional<SessionSettings> readSessionSettings(MYSQL* mysql) {
    if (mysql_real_query(mysql, kReadSessionSettings.data(), kReadSessionSettings.size()) != 0) {
        return std::nullopt;
    }
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result) {
        return std::nullopt;
    }
    SessionSettings settings;
    if (MYSQL_ROW row = mysql_fetch_row(result); row && mysql_num_fields(result) == 4) {
        settings.sqlMode = row[0] ? row[0] : "";
        for (std::size_t i = 0; i < settings.characterSets.size(); ++i) {
            if (row[i + 1]) {
                settings.characterSets[i] = row[i + 1];
            }
        }
    }
    mysql_free_result(result);
    return settings;
}

std::string describe(const SessionSettings& settings) {
    std::string sets;
    for (const std::optional<std::string>& set : settings.characterSets) {
        sets += (sets.empty() ? "" : "/") + set.value_or("NULL");
    }
    return "character set (client/connection/results) " + sets + ", sql_mode '" + settings.sqlMode +
           "'";
}

// Gives the session the character set and the safe sql_mode of session_mode.h and reads them
// back. False, with the reason, when they could not be read or set or did not stay: the session
// would then read our statements otherwise than they were built, a typed value included.
bool makeSessionSafe(MYSQL* mysql, unsigned& errorNumber, std::string& errorText) {
    const std::optional<SessionSettings> given = readSessionSettings(mysql);
    if (!given) {
        return false;
    }
    const std::string statement = SafeSessionStatement(*given);
    if (statement.empty()) {
        return true;
    }
    if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) {
        return false;
    }
    const std::optional<SessionSettings> set = readSessionSettings(mysql);
    if (!set) {
        return false;
    }
    if (!SafeSessionStatement(*set).empty()) {
        errorNumber = CR_CANT_READ_CHARSET;
        errorText = "The server keeps the session at " + describe(*set) +
                    " instead of character set " + std::string(kSessionCharacterSet) +
                    " without ANSI_QUOTES and NO_BACKSLASH_ESCAPES; texts would be read otherwise "
                    "than they are written";
        return false;
    }
    return true;
}

}  // namespace

StoredResult::StoredResult(MYSQL_RES* result, MYSQL* streamedFrom)
    : result_(result),
      streamedFrom_(streamedFrom),
      fields_(result ? mysql_num_fields(result) : 0) {}

StoredResult::~StoredResult() {
    if (result_) {
        mysql_free_result(result_);
    }
}

StoredResult::StoredResult(StoredResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)),
      streamedFrom_(std::exchange(other.streamedFrom_, nullptr)),
      errorNumber_(std::exchange(other.errorNumber_, 0)),
      errorText_(std::move(other.errorText_)),
      fields_(std::exchange(other.fields_, 0)),
      row_(std::exchange(other.row_, nullptr)),
      lengths_(std::exchange(other.lengths_, nullptr)) {}

StoredResult& StoredResult::operator=(StoredResult&& other) noexcept {
    if (this != &other) {
        StoredResult moved(std::move(other));
        std::swap(result_, moved.result_);
        std::swap(streamedFrom_, moved.streamedFrom_);
        std::swap(errorNumber_, moved.errorNumber_);
        std::swap(errorText_, moved.errorText_);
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
    lengths_ = row_ ? mysql_fetch_lengths(result_) : nullptr;
    // A streamed result ends with its last row or with an error, such as a lost connection.
    if (!row_ && streamedFrom_ && errorNumber_ == 0 && mysql_errno(streamedFrom_) != 0) {
        errorNumber_ = mysql_errno(streamedFrom_);
        errorText_ = mysql_error(streamedFrom_);
    }
    return row_ != nullptr;
}

std::vector<TextRow> readAllRows(StoredResult& result) {
    std::vector<TextRow> rows;
    rows.reserve(result.rowCount());
    while (result.next()) {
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
    if (colon == std::string_view::npos || typed.find(':', colon + 1) != std::string_view::npos) {
        return {std::string(typed), 0};
    }
    const std::string_view digits = typed.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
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
      target_(std::exchange(other.target_, std::nullopt)),
      timeouts_(other.timeouts_),
      batches_(other.batches_),
      lossTold_(std::exchange(other.lossTold_, false)),
      errorNumber_(other.errorNumber_),
      errorText_(std::move(other.errorText_)) {}

MysqlConnection& MysqlConnection::operator=(MysqlConnection&& other) noexcept {
    if (this != &other) {
        close();
        mysql_ = std::exchange(other.mysql_, nullptr);
        target_ = std::exchange(other.target_, std::nullopt);
        timeouts_ = other.timeouts_;
        batches_ = other.batches_;
        lossTold_ = std::exchange(other.lossTold_, false);
        errorNumber_ = other.errorNumber_;
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

MYSQL* MysqlConnection::open(const Target& target, unsigned& errorNumber, std::string& errorText) {
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        errorNumber = CR_OUT_OF_MEMORY;
        errorText = "MySQL client: out of memory";
        return nullptr;
    }
    // Without cp1251 the client speaks utf8mb4 and Cyrillic bytes are refused or turned into "?".
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "cp1251");
    // An unreachable host, or one that accepts and never answers, must not freeze a window for
    // minutes; the connect timeout covers the wait for the server's greeting too.
    const unsigned connectTimeout = target.timeouts.connectSeconds;
    const unsigned readTimeout = target.timeouts.readSeconds;
    const unsigned writeTimeout = target.timeouts.writeSeconds;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);

    const HostAndPort place = splitHostAndPort(target.host);
    errorNumber = 0;
    errorText.clear();
    if (!mysql_real_connect(mysql, place.host.c_str(), target.user.c_str(), target.password.c_str(),
                            target.database.empty() ? nullptr : target.database.c_str(), place.port,
                            nullptr, target.batches ? CLIENT_MULTI_STATEMENTS : 0) ||
        !makeSessionSafe(mysql, errorNumber, errorText)) {
        if (errorNumber == 0) {
            errorNumber = mysql_errno(mysql);
            errorText = mysql_error(mysql);
        }
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

bool MysqlConnection::connect(std::string_view host, std::string_view user,
                              std::string_view password, std::string_view database) {
    close();
    Target target{std::string(host),     std::string(user), std::string(password),
                  std::string(database), timeouts_,         batches_};
    mysql_ = open(target, errorNumber_, errorText_);
    lossTold_ = false;
    if (mysql_) {
        target_ = std::move(target);
    }
    return mysql_ != nullptr;
}

void MysqlConnection::close() {
    target_.reset();
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

bool MysqlConnection::connectionLost() const {
    return errorNumber_ == CR_SERVER_GONE_ERROR || errorNumber_ == CR_SERVER_LOST;
}

// Between statements the server sends nothing; an idle connection with something to read, or
// hung up, is one the server has closed (restarted, or timed the session out).
bool MysqlConnection::serverClosedIdleConnection() const {
    pollfd idle{};
    idle.fd = static_cast<int>(mysql_get_socket(mysql_));
    if (idle.fd < 0) {
        return true;
    }
    // A result still being read is no idle connection: its rows are what waits on the socket.
    if (mysql_->status != MYSQL_STATUS_READY) {
        return false;
    }
    idle.events = POLLIN | POLLRDHUP;
    return ::poll(&idle, 1, 0) > 0 && idle.revents != 0;
}

bool MysqlConnection::reopen() {
    // A transaction ends with its connection. Statements on a new one would run outside it, so
    // its owner must first hear that it was lost.
    const bool inTransaction = (mysql_->server_status & SERVER_STATUS_IN_TRANS) != 0;
    if (!target_ || (inTransaction && !lossTold_)) {
        return false;
    }
    unsigned number = 0;
    std::string text;
    MYSQL* fresh = open(*target_, number, text);
    if (!fresh) {
        // The old handle stays: the next statement finds it closed and tries again.
        return false;
    }
    mysql_close(mysql_);
    mysql_ = fresh;
    lossTold_ = false;
    return true;
}

bool MysqlConnection::replaceIfClosedWhileIdle() {
    return !serverClosedIdleConnection() || reopen();
}

bool MysqlConnection::send(std::string_view statement) {
    if (mysql_real_query(mysql_, statement.data(), statement.size()) != 0) {
        takeError();
        return false;
    }
    return true;
}

void MysqlConnection::noteToldLoss() {
    lossTold_ = lossTold_ || connectionLost();
}

bool MysqlConnection::execute(std::string_view statement) {
    if (!mysql_) {
        setError(CR_SERVER_GONE_ERROR, "Not connected");
        return false;
    }
    replaceIfClosedWhileIdle();
    // A change that lost its connection may have run or not: it is not sent again, and the next
    // statement finds the connection closed and gets a new one.
    if (!send(statement)) {
        noteToldLoss();
        return false;
    }
    // Drain every result so that the connection is ready for the next statement.
    do {
        if (MYSQL_RES* result = mysql_store_result(mysql_)) {
            mysql_free_result(result);
        }
    } while (mysql_next_result(mysql_) == 0);
    takeError();
    noteToldLoss();
    return errorNumber_ == 0;
}

std::optional<StoredResult> MysqlConnection::sendAndStore(std::string_view statement,
                                                          ResultRows rows) {
    if (!send(statement)) {
        return std::nullopt;
    }
    const bool streamed = rows == ResultRows::Streamed;
    MYSQL_RES* result = streamed ? mysql_use_result(mysql_) : mysql_store_result(mysql_);
    takeError();
    if (!result) {
        return std::nullopt;
    }
    return StoredResult(result, streamed ? mysql_ : nullptr);
}

std::optional<StoredResult> MysqlConnection::query(std::string_view statement, ResultRows rows) {
    if (!mysql_) {
        setError(CR_SERVER_GONE_ERROR, "Not connected");
        return std::nullopt;
    }
    // A connection that could not be replaced before is not tried again at once.
    const bool replaced = replaceIfClosedWhileIdle();
    std::optional<StoredResult> result = sendAndStore(statement, rows);
    // A read changes nothing, so sending it once more cannot do anything twice.
    if (replaced && connectionLost() && reopen()) {
        result = sendAndStore(statement, rows);
    }
    noteToldLoss();
    return result;
}

std::optional<std::vector<StoredResult>> MysqlConnection::sendAndStoreAll(
    const std::vector<std::string>& statements) {
    std::vector<StoredResult> results;
    if (!target_ || !target_->batches) {
        for (const std::string& statement : statements) {
            std::optional<StoredResult> result = sendAndStore(statement, ResultRows::Whole);
            if (!result) {
                noteMissingResult();
                return std::nullopt;
            }
            results.push_back(std::move(*result));
        }
        return results;
    }
    std::string batch;
    for (const std::string& statement : statements) {
        batch.append(batch.empty() ? "" : ";").append(statement);
    }
    if (!send(batch)) {
        return std::nullopt;
    }
    // Every result is taken, a failed one's too, so that the connection is ready for the next
    // statement; the server runs none after one that failed.
    bool failed = false;
    int more = 0;
    do {
        MYSQL_RES* result = mysql_store_result(mysql_);
        if (result) {
            results.emplace_back(result);
        } else if (!failed) {
            takeError();
            failed = true;
        }
        more = mysql_next_result(mysql_);
        if (more > 0 && !failed) {
            takeError();
            failed = true;
        }
    } while (more == 0);
    if (failed || results.size() != statements.size()) {
        noteMissingResult();
        return std::nullopt;
    }
    takeError();
    return results;
}

std::optional<std::vector<StoredResult>> MysqlConnection::queryAll(
    const std::vector<std::string>& statements) {
    if (!mysql_) {
        setError(CR_SERVER_GONE_ERROR, "Not connected");
        return std::nullopt;
    }
    const bool replaced = replaceIfClosedWhileIdle();
    std::optional<std::vector<StoredResult>> results = sendAndStoreAll(statements);
    if (replaced && connectionLost() && reopen()) {
        results = sendAndStoreAll(statements);
    }
    noteToldLoss();
    return results;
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
    std::string escaped(value.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(mysql_, escaped.data(), value.data(), value.size()));
    return escaped;
}

void MysqlConnection::takeError() {
    setError(mysql_errno(mysql_), mysql_error(mysql_));
}

void MysqlConnection::noteMissingResult() {
    // A statement that ran without rows is no read: the caller must not take it for one.
    if (errorNumber_ == 0) {
        setError(CR_COMMANDS_OUT_OF_SYNC, "a statement brought no rows");
    }
}

void MysqlConnection::setError(unsigned number, std::string text) {
    errorNumber_ = number;
    errorText_ = std::move(text);
}

}  // namespace orv
