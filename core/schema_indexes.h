#pragma once

#include <array>
#include <chrono>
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

// An online ALTER still takes the table's metadata lock at its start and its end, and while it
// waits for it every new write to the table waits behind it. A reader's open transaction can
// hold the table for hours, and the station's server drops events it cannot write: so the
// ALTER waits briefly, is tried a few times, and is left for a later run if the table stays
// held. The writes then wait at most the lock wait, never for the reader.
inline constexpr unsigned kIndexLockWaitSeconds = 2;
inline constexpr int kIndexLockAttempts = 3;
// Lets the writes that queued behind an attempt through, and a reader about to end do so.
inline constexpr std::chrono::milliseconds kIndexRetryPause{1000};
// The server's number for a lock not granted within the lock wait.
inline constexpr unsigned kLockWaitTimeout = 1205;

// The oldest transaction of another session open on the server when an index was given up:
// most likely the one that holds the table. No session id when the server would not say.
struct TableHolder {
    unsigned long sessionId = 0;
    long long seconds = 0;  // since it started
    std::string user;
    std::string host;
};

// An index left for a later run because its table stayed held by another session.
struct PostponedIndex {
    IndexStep step;
    std::optional<TableHolder> holder;
};

// Windows-1251: the index, its table, the holder's session, user and age, and what to do.
std::string postponedIndexText(const PostponedIndex& postponed);

// What creating the missing indexes tells its caller: each statement before it is sent (false
// stops before it), each failure with the server's number and text and the line tag, and each
// index given up because its table stayed held.
struct IndexRun {
    std::function<bool(const IndexStep&)> beforeStep = [](const IndexStep&) { return true; };
    std::function<void(unsigned number, const std::string& text, std::string_view tag)> failed;
    std::function<void(const PostponedIndex&)> postponed;
};

// Creates, on `connection` (its default database the one to index), the indexes it lacks, one
// after the other; a failed or postponed step does not stop the next. False when a step was
// stopped.
bool createMissingIndexes(MysqlConnection& connection, const IndexRun& run);

}  // namespace orv::schema
