#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_lamps.h"
#include "lamp_holders.h"
#include "mysql_connection.h"

// Reads the board from the database at the cost of what changed: a load reads the look-back
// window through the date index and each lamp's latest event before it through the lamp index;
// a refresh reads, in one round trip, the server's state and the events stored since, and the
// register only when it changed.
//
// Why a refresh never misses a committed event: the station may write from several connections
// and in transactions, so rows commit out of record-number order, and a number below the highest
// one seen may still come. Every number below the highest seen that was not read yet is kept as a
// gap, and each refresh asks for the gaps as well as for what lies above: a row that commits late
// fills its gap at the next refresh. Entering an event twice changes nothing, and each lamp keeps
// its latest event by date, time and record number, whatever the order they arrive in, which is
// the rule of the load's own statements. Numbers that went backwards or a last row that is gone
// (a table restored or emptied) make the next refresh a load, and so does the passing of the
// reconciliation period, which also covers a transaction held open longer than the gaps reach.
namespace orv::report {

// Record numbers below the highest one seen that were not read yet: rows of transactions still
// open, or of ones rolled back, which never come. Kept as ranges, the highest ones when there are
// too many.
class EventIdGaps {
  public:
    static constexpr std::size_t kMaxRanges = 500;
    using Range = std::pair<std::uint64_t, std::uint64_t>;  // first and last, both included

    // Starts over above `highest`, nothing missing below it.
    void Reset(std::uint64_t highest);
    // Enters the record numbers a read found, in increasing order: the read asked for every
    // number above the highest one seen and for the gaps.
    void NoteRead(const std::vector<std::uint64_t>& ids);

    std::uint64_t highest() const { return highest_; }
    const std::vector<Range>& ranges() const { return ranges_; }

  private:
    void fill(std::uint64_t id);

    std::uint64_t highest_ = 0;
    std::vector<Range> ranges_;  // in increasing order, never touching
};

// The statements, one per question.
// The server's time, the highest record number of `event`, whether the one last seen is still
// there, and when the register last changed. A pinned moment, "yyyy-MM-dd HH:mm:ss" (for tests
// and benchmarks of recorded stations), is read as the server's time.
std::string ServerStateStatement(std::uint64_t lastEventId,
                                 const std::optional<std::string>& pinnedNow = std::nullopt);
// The record numbers of the latest rows, whose gaps a load starts from.
std::string RecentEventIdsStatement(std::uint64_t highest);
std::string WindowEventsStatement(BoardMoment windowStart);
// Each lamp's latest event among the removal and put-backs before the window, whichever it is.
std::string LatestBeforeWindowStatement(BoardMoment windowStart);
std::string NewEventsStatement(std::uint64_t lastEventId,
                               const std::vector<EventIdGaps::Range>& gaps = {});
std::string RegisterChecksumStatement();
std::string RegisterStatement();

// How many record numbers below the highest a load reads to find the rows of transactions still
// open then.
inline constexpr std::uint64_t kRecentEventIds = 10000;

// When the register last changed, as the server tells it (whole seconds; none while unchanged
// since the server started, or where the server keeps no such time), the server's time of asking,
// and whether the server keeps such times truly (MariaDB).
struct RegisterStamp {
    std::optional<std::string> changed;
    std::string now;
    bool kept = false;
};
// Whether the register may have changed since the read that `atLastRead` was taken before.
bool RegisterMayHaveChanged(const RegisterStamp& current, const RegisterStamp& atLastRead);

// What tells whether the register changed: its stamp where the stamp can tell, otherwise the
// checksum of the whole register.
struct RegisterMark {
    RegisterStamp stamp;
    std::optional<std::string> checksum;
};
bool StampTellsChanges(const RegisterStamp& stamp);
bool RegisterChanged(const RegisterMark& current, const RegisterMark& atLastRead);

// Whether an error says that the server could not be reached or went away.
bool IsServerUnreachable(unsigned errorNumber);

class BoardSource {
  public:
    // A load every ten minutes of the server's time, whatever the refreshes found.
    static constexpr std::int64_t kReconcileSeconds = 600;

    explicit BoardSource(MysqlConnection& db) : db_(db) {}

    // The moment the server's time is read as from now on, "yyyy-MM-dd HH:mm:ss"; none: the
    // server's own clock. For tests and benchmarks of recorded stations.
    void PinClock(std::optional<std::string> moment) { pinnedNow_ = std::move(moment); }

    // Reads the board afresh, its look-back window ending at the server's time. On failure the
    // board read before stays as it was.
    bool Load(std::int64_t lookBackSeconds);
    // Reads what came since the last load or refresh; a board never loaded, one whose table went
    // back, and one loaded longer ago than the reconciliation period are loaded instead.
    bool Refresh(std::int64_t lookBackSeconds);

    bool loaded() const { return loaded_; }
    // The lamps out in board order, with their holders in the register read with them.
    LampsOutList ListLampsOut() const { return lamps_.ListLampsOut(*holders_); }
    // Shared, so that a copy of the board costs nothing while the register stays the same.
    std::shared_ptr<const LampHolders> sharedHolders() const { return holders_; }
    std::uint64_t lastEventId() const { return gaps_.highest(); }
    const EventIdGaps& gaps() const { return gaps_; }
    // The server's time at the last load or refresh that succeeded.
    BoardMoment serverNow() const { return serverNow_; }
    // Whether the last refresh was a load.
    bool lastWasLoad() const { return lastWasLoad_; }
    unsigned errorNumber() const { return errorNumber_; }
    const std::string& errorText() const { return errorText_; }
    void ClearError() {
        errorNumber_ = 0;
        errorText_.clear();
    }

  private:
    struct ServerState {
        BoardMoment now = 0;
        std::uint64_t highestId = 0;
        bool lastSeenThere = false;
        RegisterMark register_;
    };

    // The connection's error as this source's, after a statement failed.
    void takeConnectionError();
    std::optional<StoredResult> run(const std::string& statement);
    std::optional<std::vector<StoredResult>> runAll(const std::vector<std::string>& statements);
    std::optional<ServerState> readState(StoredResult& result, bool withChecksum);
    std::optional<std::string> readChecksum();
    bool readRegister(LampHolders& holders);
    bool readEvents(const std::string& statement, LampBook& lamps);
    // Enters the events of a result, and their record numbers in `ids` where given.
    static void putEvents(StoredResult& result, LampBook& lamps, std::vector<std::uint64_t>* ids);
    bool readRecentIds(std::uint64_t highest, EventIdGaps& gaps);
    bool load(const ServerState& state, std::int64_t lookBackSeconds);

    MysqlConnection& db_;
    std::optional<std::string> pinnedNow_;
    LampBook lamps_;
    std::shared_ptr<const LampHolders> holders_ = std::make_shared<LampHolders>();
    RegisterMark registerMark_;
    EventIdGaps gaps_;
    BoardMoment serverNow_ = 0;
    BoardMoment loadedAt_ = 0;
    bool loaded_ = false;
    bool lastWasLoad_ = false;
    unsigned errorNumber_ = 0;
    std::string errorText_;
};

}  // namespace orv::report
