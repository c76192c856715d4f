#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
class MysqlConnection;
}

// The secondary indexes of the tables the station keeps growing. The reports ask for a period,
// often of one lamp; without these every report reads the whole history. They are added by
// statements of their own after the tables exist, so the tables' creation texts stay untouched.
namespace orv::schema {

struct IndexStep {
    std::string_view table;    // as the table is created
    std::string_view name;     // ours, prefixed "ix_"
    std::string_view columns;  // the column list between the parentheses
};

inline constexpr std::size_t kIndexCount = 5;
// Tags the lines of an index step whose connection could not be opened.
inline constexpr std::string_view kIndexConnectionTag = "Index ";

const std::array<IndexStep, kIndexCount>& indexSteps();

// Built online: the station's server goes on writing the table while the index is made.
std::string createIndexStatement(const IndexStep& step);

// An index to make: missing, or outdated (ours by name, on other columns) and then remade.
struct IndexTask {
    IndexStep step;
    bool outdated = false;
};
std::string indexStatement(const IndexTask& task);

// Tags the error lines of a failed index step: its name and a blank.
std::string indexErrorTag(const IndexStep& step);

// The indexes the default database of `connection` lacks or has on other columns, in step order;
// nothing when the server could not be asked (the connection holds the error).
std::optional<std::vector<IndexTask>> pendingIndexTasks(MysqlConnection& connection);
// The same, as steps.
std::optional<std::vector<IndexStep>> missingIndexSteps(MysqlConnection& connection);

// What creating the missing indexes tells its caller: each step before it runs (false stops
// before it), and each failure with the server's number and text and the line tag.
struct IndexRun {
    std::function<bool(const IndexStep&)> beforeStep = [](const IndexStep&) { return true; };
    std::function<void(unsigned number, const std::string& text, std::string_view tag)> failed;
};

// Creates, on `connection` (its default database the one to index), the indexes it lacks, one
// after the other; a failed step does not stop the next. False when a step was stopped.
bool createMissingIndexes(MysqlConnection& connection, const IndexRun& run);

}  // namespace orv::schema
