#include "schema_indexes.h"

#include <algorithm>
#include <cctype>

#include "mysql_connection.h"

namespace orv::schema {
namespace {

// Dates with the time order serve every report over a period; the lamp number first serves the
// reports of one lamp, whose rows are then read already in date and time order. BattDISREP
// holds one row per lamp, whose number is unique already.
constexpr std::array<IndexStep, kIndexCount> kIndexSteps = {{
    {"event", "ix_event_date", "Date, Time"},
    {"event", "ix_event_lamp", "TabNum, Date, Time"},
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

}  // namespace

const std::array<IndexStep, kIndexCount>& indexSteps() {
    return kIndexSteps;
}

std::string createIndexStatement(const IndexStep& step) {
    return "ALTER TABLE " + std::string(step.table) + " ADD INDEX " + std::string(step.name) +
           " (" + std::string(step.columns) + "), ALGORITHM=INPLACE, LOCK=NONE";
}

std::string indexErrorTag(const IndexStep& step) {
    return std::string(step.name) + " ";
}

std::optional<std::vector<IndexStep>> missingIndexSteps(MysqlConnection& connection) {
    std::optional<StoredResult> result = connection.query(
        "SELECT LOWER(TABLE_NAME), LOWER(INDEX_NAME) FROM information_schema.STATISTICS "
        "WHERE TABLE_SCHEMA = DATABASE()");
    if (!result) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> existing;
    while (result->next()) {
        existing.emplace_back(std::string(result->cell(0).value_or("")),
                              std::string(result->cell(1).value_or("")));
    }
    std::vector<IndexStep> missing;
    for (const IndexStep& step : kIndexSteps) {
        const std::pair<std::string, std::string> wanted{lowered(step.table), lowered(step.name)};
        if (std::find(existing.begin(), existing.end(), wanted) == existing.end()) {
            missing.push_back(step);
        }
    }
    return missing;
}

bool createMissingIndexes(MysqlConnection& connection, const IndexRun& run) {
    const std::optional<std::vector<IndexStep>> missing = missingIndexSteps(connection);
    if (!missing) {
        run.failed(connection.errorNumber(), connection.errorText(), kIndexConnectionTag);
        return true;
    }
    for (const IndexStep& step : *missing) {
        if (!run.beforeStep(step)) {
            return false;
        }
        if (!connection.execute(createIndexStatement(step))) {
            run.failed(connection.errorNumber(), connection.errorText(), indexErrorTag(step));
        }
    }
    return true;
}

}  // namespace orv::schema
