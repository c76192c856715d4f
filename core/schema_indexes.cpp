#include "schema_indexes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <thread>

#include "cp1251_codec.h"
#include "mysql_connection.h"

namespace orv::schema {
namespace {

// Dates with the time order serve every report over a period; the lamp number first serves the
// reports of one lamp, whose rows are then read already in date and time order. The event lamp
// index also carries the record number and the event code, so that a lamp's latest removal or
// put-back before a moment is found in the index alone, stepping back in the order the board
// decides ties by. BattDISREP holds one row per lamp, whose number is unique already.
constexpr std::array<IndexStep, kIndexCount> kIndexSteps = {{
    {"event", "ix_event_date", "Date, Time"},
    {"event", "ix_event_lamp", "TabNum, Date, Time, DATA_ID, KSOB"},
    {"AccumDIS", "ix_accumdis_date", "Date, Time"},
    {"AccumDIS", "ix_accumdis_lamp", "TabNum, Date, Time"},
    {"BattDISREP", "ix_battdisrep_date", "Date, Time"},
}};

// Table and index names compare without regard to case on the servers the programs run against.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// A column list as the server lists it: lower case, separated by commas alone.
std::string comparableColumns(std::string_view columns) {
    std::string result;
    for (const char c : lowered(columns)) {
        if (c != ' ') {
            result += c;
        }
    }
    return result;
}

enum class StepOutcome { Done, Stopped };

std::string lockWaitStatement() {
    return "SET SESSION lock_wait_timeout = " + std::to_string(kIndexLockWaitSeconds);
}

// Asked right after the ALTER gave up, so the holder is most likely still there. INNODB_TRX
// lists the transactions that have read or written InnoDB tables, an idle one included.
std::optional<TableHolder> oldestOtherTransaction(MysqlConnection& connection) {
    std::optional<StoredResult> result = connection.query(
        "SELECT t.trx_mysql_thread_id, TIMESTAMPDIFF(SECOND, t.trx_started, NOW()), p.USER, "
        "p.HOST FROM information_schema.INNODB_TRX t LEFT JOIN information_schema.PROCESSLIST p "
        "ON p.ID = t.trx_mysql_thread_id WHERE t.trx_mysql_thread_id <> CONNECTION_ID() "
        "ORDER BY t.trx_started LIMIT 1");
    if (!result || !result->next()) {
        return std::nullopt;
    }
    const auto number = [&result](unsigned field) {
        return std::stoll(std::string(result->cell(field).value_or("0")));
    };
    return TableHolder{static_cast<unsigned long>(number(0)), number(1),
                       std::string(result->cell(2).value_or("")),
                       std::string(result->cell(3).value_or(""))};
}

// Tries the index's statement until it is made, fails otherwise than by the lock wait, or has
// waited for its table's lock on every attempt.
StepOutcome buildIndex(MysqlConnection& connection, const IndexTask& task, const IndexRun& run) {
    for (int attempt = 1;; ++attempt) {
        if (!run.beforeStep(task.step)) {
            return StepOutcome::Stopped;
        }
        // Set before every attempt: the connection may have been opened anew in between.
        if (connection.execute(lockWaitStatement()) && connection.execute(indexStatement(task))) {
            return StepOutcome::Done;
        }
        if (connection.errorNumber() != kLockWaitTimeout) {
            run.failed(connection.errorNumber(), connection.errorText(), indexErrorTag(task.step));
            return StepOutcome::Done;
        }
        if (attempt == kIndexLockAttempts) {
            const PostponedIndex postponed{task.step, oldestOtherTransaction(connection)};
            if (run.postponed) {
                run.postponed(postponed);
            } else {
                run.failed(kLockWaitTimeout, postponedIndexText(postponed),
                           indexErrorTag(task.step));
            }
            return StepOutcome::Done;
        }
        std::this_thread::sleep_for(kIndexRetryPause);
    }
}

}  // namespace

std::string postponedIndexText(const PostponedIndex& postponed) {
    // Our words in Windows-1251; the user and host come from the server in it already.
    const auto words = [](std::string_view utf8) { return cp1251::fromUtf8(utf8).value(); };
    std::string text = words("Индекс ") + std::string(postponed.step.name) +
                       words(" отложен: таблицу ") + std::string(postponed.step.table);
    const std::optional<TableHolder>& holder = postponed.holder;
    if (!holder) {
        return text + words(" держит другой сеанс. Повторите, когда он завершится.");
    }
    text += words(" держит транзакция сеанса ") + std::to_string(holder->sessionId);
    if (!holder->user.empty()) {
        text += " (" + holder->user + "@" + holder->host + ")";
    }
    return text + words(", открытая ") + std::to_string(holder->seconds) +
           words(" с назад. Повторите, когда она завершится.");
}

const std::array<IndexStep, kIndexCount>& indexSteps() {
    return kIndexSteps;
}

std::string createIndexStatement(const IndexStep& step) {
    return "ALTER TABLE " + std::string(step.table) + " ADD INDEX " + std::string(step.name) +
           " (" + std::string(step.columns) + "), ALGORITHM=INPLACE, LOCK=NONE";
}

// One statement, so that the index is never missing in between: the old one serves until the
// new one is complete, and a stopped or failed rebuild keeps the old one.
std::string remakeIndexStatement(const IndexStep& step) {
    return "ALTER TABLE " + std::string(step.table) + " DROP INDEX " + std::string(step.name) +
           ", ADD INDEX " + std::string(step.name) + " (" + std::string(step.columns) +
           "), ALGORITHM=INPLACE, LOCK=NONE";
}

std::string indexStatement(const IndexTask& task) {
    return task.outdated ? remakeIndexStatement(task.step) : createIndexStatement(task.step);
}

std::string indexErrorTag(const IndexStep& step) {
    return std::string(step.name) + " ";
}

std::optional<std::vector<IndexTask>> pendingIndexTasks(MysqlConnection& connection) {
    std::optional<StoredResult> result = connection.query(
        "SELECT LOWER(TABLE_NAME), LOWER(INDEX_NAME), "
        "LOWER(GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR ',')) "
        "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() GROUP BY 1, 2");
    if (!result) {
        return std::nullopt;
    }
    std::map<std::pair<std::string, std::string>, std::string> existing;
    while (result->next()) {
        existing.emplace(std::pair{std::string(result->cell(0).value_or("")),
                                   std::string(result->cell(1).value_or(""))},
                         std::string(result->cell(2).value_or("")));
    }
    std::vector<IndexTask> pending;
    for (const IndexStep& step : kIndexSteps) {
        const auto found = existing.find({lowered(step.table), lowered(step.name)});
        if (found == existing.end()) {
            pending.push_back({step, false});
        } else if (found->second != comparableColumns(step.columns)) {
            pending.push_back({step, true});
        }
    }
    return pending;
}

std::optional<std::vector<IndexStep>> missingIndexSteps(MysqlConnection& connection) {
    std::optional<std::vector<IndexTask>> pending = pendingIndexTasks(connection);
    if (!pending) {
        return std::nullopt;
    }
    std::vector<IndexStep> steps;
    for (const IndexTask& task : *pending) {
        steps.push_back(task.step);
    }
    return steps;
}

bool createMissingIndexes(MysqlConnection& connection, const IndexRun& run) {
    const std::optional<std::vector<IndexTask>> pending = pendingIndexTasks(connection);
    if (!pending) {
        run.failed(connection.errorNumber(), connection.errorText(), kIndexConnectionTag);
        return true;
    }
    for (const IndexTask& task : *pending) {
        if (buildIndex(connection, task, run) == StepOutcome::Stopped) {
            return false;
        }
    }
    // The session may go on serving the caller, whose statements need no short lock wait.
    if (!pending->empty()) {
        connection.execute("SET SESSION lock_wait_timeout = DEFAULT");
    }
    return true;
}

}  // namespace orv::schema
