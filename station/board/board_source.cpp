#include "board_source.h"

#include <algorithm>
#include <charconv>

namespace orv::report {
namespace {

constexpr const char* kEventFields = "SELECT DATA_ID, Date, Time, TabNum, KSOB, WTBNUM FROM event";
constexpr const char* kCountedCodes = "KSOB IN (12297, 12289, 12304, 12305)";

enum EventField : unsigned { kId, kDate, kTime, kTabNum, kKsob, kWtbNum };
enum WorkerField : unsigned {
    kWorkerId,
    kWorkerTabNum,
    kSurname,
    kName,
    kPatronymic,
    kSection,
    kTeam,
    kWorkPhone,
    kPersonnelNumber,
    kSearchNumber,
    kAlertNumber,
};

std::uint64_t readId(Cell cell) {
    std::uint64_t value = 0;
    if (cell) {
        std::from_chars(cell->data(), cell->data() + cell->size(), value);
    }
    return value;
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// At or after (before, when `before`) the moment, in the form the (Date, Time) index ranges over.
std::string momentCondition(const char* table, BoardMoment moment, bool before) {
    const std::string date = quoted(BoardMomentDate(moment));
    const std::string prefix = std::string(table);
    return "(" + prefix + "Date " + (before ? "<" : ">") + " " + date + " OR (" + prefix +
           "Date = " + date + " AND " + prefix + "Time " + (before ? "<" : ">=") + " " +
           quoted(BoardMomentTime(moment)) + "))";
}

}  // namespace

std::string ServerStateStatement(std::uint64_t lastEventId,
                                 const std::optional<std::string>& pinnedNow) {
    // SYSDATE() is the server's clock even where the time is pinned; the register's change time
    // is kept by that clock.
    const std::string now = pinnedNow ? quoted(escapeForQuotes(*pinnedNow)) : "NOW()";
    return "SELECT " + now +
           ", (SELECT MAX(DATA_ID) FROM event), EXISTS (SELECT 1 FROM event WHERE "
           "DATA_ID = " +
           std::to_string(lastEventId) +
           "), (SELECT UPDATE_TIME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
           "AND TABLE_NAME = 'worker'), VERSION() LIKE '%MariaDB%', SYSDATE()";
}

std::string RecentEventIdsStatement(std::uint64_t highest) {
    const std::uint64_t from = highest > kRecentEventIds ? highest - kRecentEventIds : 0;
    return "SELECT DATA_ID FROM event WHERE DATA_ID > " + std::to_string(from) +
           " AND DATA_ID <= " + std::to_string(highest) + " ORDER BY DATA_ID";
}

std::string WindowEventsStatement(BoardMoment windowStart) {
    return std::string(kEventFields) + " WHERE " + momentCondition("", windowStart, false) +
           " AND " + kCountedCodes;
}

// Each lamp's latest counted event before the window, found by a few steps back along the lamp
// index: the history before the window is never scanned. Put-backs count as much as removals, so
// that a removal committed late never outranks the put-back that followed it. Events without a
// lamp number make a lamp of their own here as in the window.
std::string LatestBeforeWindowStatement(BoardMoment windowStart) {
    return "SELECT e.DATA_ID, e.Date, e.Time, e.TabNum, e.KSOB, e.WTBNUM"
           " FROM (SELECT DISTINCT TabNum FROM event) AS l JOIN event AS e ON e.DATA_ID ="
           " (SELECT p.DATA_ID FROM event AS p WHERE p.TabNum <=> l.TabNum AND p." +
           std::string(kCountedCodes) + " AND " + momentCondition("p.", windowStart, true) +
           " ORDER BY p.Date DESC, p.Time DESC, p.DATA_ID DESC LIMIT 1)";
}

std::string NewEventsStatement(std::uint64_t lastEventId,
                               const std::vector<EventIdGaps::Range>& gaps) {
    std::string statement =
        std::string(kEventFields) + " WHERE DATA_ID > " + std::to_string(lastEventId);
    for (const auto& [first, last] : gaps) {
        statement +=
            " OR DATA_ID BETWEEN " + std::to_string(first) + " AND " + std::to_string(last);
    }
    return statement + " ORDER BY DATA_ID";
}

std::string RegisterChecksumStatement() {
    return "CHECKSUM TABLE worker";
}

bool StampTellsChanges(const RegisterStamp& stamp) {
    return stamp.kept && stamp.changed.has_value();
}

bool RegisterChanged(const RegisterMark& current, const RegisterMark& atLastRead) {
    if (StampTellsChanges(current.stamp) && StampTellsChanges(atLastRead.stamp)) {
        return RegisterMayHaveChanged(current.stamp, atLastRead.stamp);
    }
    // A register last read by its stamp alone has no checksum to compare with.
    return !current.checksum || !atLastRead.checksum || *current.checksum != *atLastRead.checksum;
}

bool RegisterMayHaveChanged(const RegisterStamp& current, const RegisterStamp& atLastRead) {
    // The change time has whole seconds: a change in the very second of the last read may have
    // come after it without moving the time.
    return current.changed != atLastRead.changed ||
           (atLastRead.changed && *atLastRead.changed >= atLastRead.now);
}

std::string RegisterStatement() {
    return "SELECT DATA_ID, TabNum, Famile, Name, Patron, Uch, Brig, WTEL, WTBNUM, NUMFIND, "
           "NUMCALL FROM worker";
}

bool IsServerUnreachable(unsigned errorNumber) {
    // Cannot connect through the socket or to the host, server gone, connection lost.
    return errorNumber == 2002 || errorNumber == 2003 || errorNumber == 2006 || errorNumber == 2013;
}

void BoardSource::takeConnectionError() {
    errorNumber_ = db_.errorNumber();
    errorText_ = db_.errorText();
    if (errorNumber_ == 0) {
        // A statement that runs always brings a result; its absence is still a failure.
        errorNumber_ = 2006;
    }
}

std::optional<StoredResult> BoardSource::run(const std::string& statement) {
    std::optional<StoredResult> result = db_.query(statement);
    if (!result) {
        takeConnectionError();
    }
    return result;
}

std::optional<std::string> BoardSource::readChecksum() {
    std::optional<StoredResult> result = run(RegisterChecksumStatement());
    if (!result) {
        return std::nullopt;
    }
    return result->next() ? std::string(result->cell(1).value_or("")) : std::string();
}

std::optional<std::vector<StoredResult>> BoardSource::runAll(
    const std::vector<std::string>& statements) {
    std::optional<std::vector<StoredResult>> results = db_.queryAll(statements);
    if (!results) {
        takeConnectionError();
    }
    return results;
}

std::optional<BoardSource::ServerState> BoardSource::readState(StoredResult& result,
                                                               bool withChecksum) {
    ServerState state;
    if (!result.next()) {
        errorNumber_ = 2006;
        errorText_ = "no answer to the server's state";
        return std::nullopt;
    }
    const std::string now(result.cell(0).value_or(""));
    const std::optional<BoardMoment> moment =
        ParseBoardMoment(std::string_view(now).substr(0, 10),
                         now.size() > 11 ? std::string_view(now).substr(11) : "");
    if (!moment) {
        errorNumber_ = 2006;
        errorText_ = "the server's time does not read: " + now;
        return std::nullopt;
    }
    state.now = *moment;
    state.highestId = readId(result.cell(1));
    state.lastSeenThere = result.cell(2).value_or("") == "1";
    RegisterStamp& stamp = state.register_.stamp;
    if (const Cell changed = result.cell(3)) {
        stamp.changed.emplace(*changed);
    }
    stamp.now.assign(result.cell(5).value_or(""));
    stamp.kept = result.cell(4).value_or("") == "1";
    if (withChecksum || !StampTellsChanges(stamp)) {
        state.register_.checksum = readChecksum();
        if (!state.register_.checksum) {
            return std::nullopt;
        }
    }
    return state;
}

bool BoardSource::readRegister(LampHolders& holders) {
    std::optional<StoredResult> result = run(RegisterStatement());
    if (!result) {
        return false;
    }
    holders.Clear();
    while (result->next()) {
        const auto text = [&](unsigned field) {
            return std::string(result->cell(field).value_or(""));
        };
        holders.PutEmployee({readId(result->cell(kWorkerId)), text(kWorkerTabNum), text(kSurname),
                             text(kName), text(kPatronymic), text(kSection), text(kTeam),
                             text(kWorkPhone), text(kPersonnelNumber), text(kSearchNumber),
                             text(kAlertNumber)});
    }
    return true;
}

bool BoardSource::readEvents(const std::string& statement, LampBook& lamps) {
    std::optional<StoredResult> result = run(statement);
    if (result) {
        putEvents(*result, lamps, nullptr);
    }
    return result.has_value();
}

void BoardSource::putEvents(StoredResult& result, LampBook& lamps,
                            std::vector<std::uint64_t>* ids) {
    while (result.next()) {
        const auto text = [&](unsigned field) { return result.cell(field).value_or(""); };
        const std::uint64_t id = readId(result.cell(kId));
        lamps.PutEvent({id, text(kDate), text(kTime), text(kTabNum), text(kKsob), text(kWtbNum)});
        if (ids) {
            ids->push_back(id);
        }
    }
}

bool BoardSource::readRecentIds(std::uint64_t highest, EventIdGaps& gaps) {
    std::optional<StoredResult> result = run(RecentEventIdsStatement(highest));
    if (!result) {
        return false;
    }
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(result->rowCount()));
    while (result->next()) {
        ids.push_back(readId(result->cell(0)));
    }
    gaps.Reset(highest > kRecentEventIds ? highest - kRecentEventIds : 0);
    gaps.NoteRead(ids);
    return true;
}

// The gaps are taken before the events, so that a row committed in between is either read now
// or waited for as a gap.
bool BoardSource::load(const ServerState& state, std::int64_t lookBackSeconds) {
    auto holders = std::make_shared<LampHolders>();
    EventIdGaps gaps;
    LampBook lamps;
    const BoardMoment windowStart = state.now - lookBackSeconds;
    if (!readRegister(*holders) || !readRecentIds(state.highestId, gaps) ||
        !readEvents(LatestBeforeWindowStatement(windowStart), lamps) ||
        !readEvents(WindowEventsStatement(windowStart), lamps)) {
        return false;
    }
    lamps_ = std::move(lamps);
    holders_ = std::move(holders);
    registerMark_ = state.register_;
    gaps_ = std::move(gaps);
    serverNow_ = state.now;
    loadedAt_ = state.now;
    loaded_ = true;
    lastWasLoad_ = true;
    return true;
}

bool BoardSource::Load(std::int64_t lookBackSeconds) {
    errorNumber_ = 0;
    errorText_.clear();
    std::optional<StoredResult> result = run(ServerStateStatement(gaps_.highest(), pinnedNow_));
    if (!result) {
        return false;
    }
    const std::optional<ServerState> state = readState(*result, false);
    return state && load(*state, lookBackSeconds);
}

bool BoardSource::Refresh(std::int64_t lookBackSeconds) {
    if (!loaded_) {
        return Load(lookBackSeconds);
    }
    errorNumber_ = 0;
    errorText_.clear();
    // The state and what came since in one round trip. A table that went back makes the events
    // read with it worthless, but that is rare.
    const std::uint64_t lastSeen = gaps_.highest();
    std::optional<std::vector<StoredResult>> results = runAll(
        {ServerStateStatement(lastSeen, pinnedNow_), NewEventsStatement(lastSeen, gaps_.ranges())});
    if (!results) {
        return false;
    }
    const std::optional<ServerState> state =
        readState(results->front(), !StampTellsChanges(registerMark_.stamp));
    if (!state) {
        return false;
    }
    const bool tableWentBack =
        state->highestId < lastSeen || (lastSeen > 0 && !state->lastSeenThere);
    const bool reconcile = state->now - loadedAt_ >= kReconcileSeconds || state->now < loadedAt_;
    if (tableWentBack || reconcile) {
        return load(*state, lookBackSeconds);
    }
    std::vector<std::uint64_t> ids;
    putEvents(results->back(), lamps_, &ids);
    gaps_.NoteRead(ids);
    if (RegisterChanged(state->register_, registerMark_)) {
        auto holders = std::make_shared<LampHolders>();
        if (!readRegister(*holders)) {
            return false;
        }
        holders_ = std::move(holders);
        registerMark_ = state->register_;
    }
    serverNow_ = state->now;
    lastWasLoad_ = false;
    return true;
}

void EventIdGaps::Reset(std::uint64_t highest) {
    highest_ = highest;
    ranges_.clear();
}

void EventIdGaps::fill(std::uint64_t id) {
    // The last range that starts at or below the number.
    auto range =
        std::upper_bound(ranges_.begin(), ranges_.end(), id,
                         [](std::uint64_t value, const Range& r) { return value < r.first; });
    if (range == ranges_.begin()) {
        return;
    }
    --range;
    const auto [first, last] = *range;
    if (id > last) {
        return;
    }
    if (first == last) {
        ranges_.erase(range);
    } else if (id == first) {
        range->first = id + 1;
    } else if (id == last) {
        range->second = id - 1;
    } else {
        range->second = id - 1;
        ranges_.insert(range + 1, Range{id + 1, last});
    }
}

void EventIdGaps::NoteRead(const std::vector<std::uint64_t>& ids) {
    for (const std::uint64_t id : ids) {
        if (id <= highest_) {
            fill(id);
            continue;
        }
        if (id > highest_ + 1) {
            ranges_.emplace_back(highest_ + 1, id - 1);
        }
        highest_ = id;
    }
    // The lowest gaps are the oldest: rolled back long ago, or left to the reconciliation.
    if (ranges_.size() > kMaxRanges) {
        ranges_.erase(ranges_.begin(),
                      ranges_.begin() + static_cast<std::ptrdiff_t>(ranges_.size() - kMaxRanges));
    }
}

}  // namespace orv::report
