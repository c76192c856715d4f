#include "schema_indexes.h"

#include <algorithm>
#include <cctype>
#include <map>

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

}  // namespace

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
        if (!run.beforeStep(task.step)) {
            return false;
        }
        if (!connection.execute(indexStatement(task))) {
            run.failed(connection.errorNumber(), connection.errorText(), indexErrorTag(task.step));
        }
    }
    return true;
}

}  // namespace orv::schema
