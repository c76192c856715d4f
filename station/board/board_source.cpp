#include "board_source.h"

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

std::string LatestEventIdStatement() {
    return "SELECT MAX(DATA_ID) FROM event";
}

std::string WindowEventsStatement(BoardMoment windowStart) {
    return std::string(kEventFields) + " WHERE " + momentCondition("", windowStart, false) +
           " AND " + kCountedCodes;
}

// Each lamp's latest counted event before the window, found by a few steps back along the lamp
// index, and kept when it is a removal: the history before the window is never scanned.
std::string OlderRemovalsStatement(BoardMoment windowStart) {
    return "SELECT e.DATA_ID, e.Date, e.Time, e.TabNum, e.KSOB, e.WTBNUM"
           " FROM (SELECT DISTINCT TabNum FROM event) AS l JOIN event AS e ON e.DATA_ID ="
           " (SELECT p.DATA_ID FROM event AS p WHERE p.TabNum = l.TabNum AND p." +
           std::string(kCountedCodes) + " AND " + momentCondition("p.", windowStart, true) +
           " ORDER BY p.Date DESC, p.Time DESC, p.DATA_ID DESC LIMIT 1) WHERE e.KSOB = 12297";
}

std::string NewEventsStatement(std::uint64_t lastEventId) {
    return std::string(kEventFields) + " WHERE DATA_ID > " + std::to_string(lastEventId) +
           " ORDER BY DATA_ID";
}

std::string RegisterChecksumStatement() {
    return "CHECKSUM TABLE worker";
}

std::string RegisterStampStatement() {
    return "SELECT UPDATE_TIME, NOW(), VERSION() LIKE '%MariaDB%' FROM information_schema.TABLES "
           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'worker'";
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

std::optional<StoredResult> BoardSource::run(const std::string& statement) {
    std::optional<StoredResult> result = db_.query(statement);
    if (!result) {
        errorNumber_ = db_.errorNumber();
        errorText_ = db_.errorText();
        if (errorNumber_ == 0) {
            // A statement that runs always brings a result; its absence is still a failure.
            errorNumber_ = 2006;
        }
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

std::optional<RegisterStamp> BoardSource::readStamp() {
    std::optional<StoredResult> result = run(RegisterStampStatement());
    if (!result) {
        return std::nullopt;
    }
    RegisterStamp stamp;
    if (result->next()) {
        if (const Cell changed = result->cell(0)) {
            stamp.changed.emplace(*changed);
        }
        stamp.now.assign(result->cell(1).value_or(""));
        stamp.kept = result->cell(2).value_or("") == "1";
    }
    return stamp;
}

// The register's mark: when it last changed, as MariaDB tells it at no cost; other servers may
// report a time cached for hours, so there (and wherever `withChecksum`) the checksum of the
// whole register is read too.
bool BoardSource::readMark(RegisterMark& mark, bool withChecksum) {
    const std::optional<RegisterStamp> stamp = readStamp();
    if (!stamp) {
        return false;
    }
    mark.stamp = *stamp;
    if (withChecksum || !stamp->kept) {
        std::optional<std::string> checksum = readChecksum();
        if (!checksum) {
            return false;
        }
        mark.checksum = std::move(*checksum);
    }
    return true;
}

bool BoardSource::registerChanged(const RegisterMark& mark) const {
    const RegisterMark& last = registerMark_;
    if (mark.stamp.kept && last.stamp.kept) {
        return RegisterMayHaveChanged(mark.stamp, last.stamp);
    }
    // A register last read by its stamp alone has no checksum to compare with.
    return last.stamp.kept || mark.checksum != last.checksum;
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

bool BoardSource::readEvents(const std::string& statement, LampBook& lamps,
                             std::uint64_t& lastEventId) {
    std::optional<StoredResult> result = run(statement);
    if (!result) {
        return false;
    }
    while (result->next()) {
        const auto text = [&](unsigned field) { return result->cell(field).value_or(""); };
        const std::uint64_t id = readId(result->cell(kId));
        lamps.PutEvent({id, text(kDate), text(kTime), text(kTabNum), text(kKsob), text(kWtbNum)});
        lastEventId = std::max(lastEventId, id);
    }
    return true;
}

bool BoardSource::Load(BoardMoment windowStart) {
    errorNumber_ = 0;
    errorText_.clear();
    RegisterMark mark;
    LampHolders holders;
    if (!readMark(mark, false) || !readRegister(holders)) {
        return false;
    }
    std::optional<StoredResult> latest = run(LatestEventIdStatement());
    if (!latest) {
        return false;
    }
    // Events stored while the board reads come again with the next refresh; entering an event
    // twice changes nothing.
    const std::uint64_t lastId = latest->next() ? readId(latest->cell(0)) : 0;
    LampBook lamps;
    std::uint64_t seen = lastId;
    if (!readEvents(OlderRemovalsStatement(windowStart), lamps, seen) ||
        !readEvents(WindowEventsStatement(windowStart), lamps, seen)) {
        return false;
    }
    lamps_ = std::move(lamps);
    holders_ = std::move(holders);
    registerMark_ = std::move(mark);
    lastEventId_ = lastId;
    loaded_ = true;
    return true;
}

bool BoardSource::Refresh(BoardMoment windowStart) {
    if (!loaded_) {
        return Load(windowStart);
    }
    errorNumber_ = 0;
    errorText_.clear();
    if (!readEvents(NewEventsStatement(lastEventId_), lamps_, lastEventId_)) {
        return false;
    }
    RegisterMark mark;
    if (!readMark(mark, !registerMark_.stamp.kept)) {
        return false;
    }
    if (registerChanged(mark)) {
        if (!readRegister(holders_)) {
            return false;
        }
        registerMark_ = std::move(mark);
    }
    return true;
}

}  // namespace orv::report
