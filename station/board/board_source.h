#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board_lamps.h"
#include "lamp_holders.h"
#include "mysql_connection.h"

// Reads the board from the database at the cost of what changed: a load reads the look-back
// window through the date index and the older removals through the lamp index; a refresh reads
// only the events stored since the last one seen, and the register only when it changed.
namespace orv::report {

// The statements, one per question.
std::string LatestEventIdStatement();
std::string WindowEventsStatement(BoardMoment windowStart);
std::string OlderRemovalsStatement(BoardMoment windowStart);
std::string NewEventsStatement(std::uint64_t lastEventId);
std::string RegisterChecksumStatement();
std::string RegisterStampStatement();
std::string RegisterStatement();

// When the register last changed, as the server tells it (whole seconds; none while unchanged
// since the server started), the server's time of asking, and whether the server keeps such
// times truly (MariaDB).
struct RegisterStamp {
    std::optional<std::string> changed;
    std::string now;
    bool kept = false;
};
// Whether the register may have changed since the read that `atLastRead` was taken before.
bool RegisterMayHaveChanged(const RegisterStamp& current, const RegisterStamp& atLastRead);

// Whether an error says that the server could not be reached or went away.
bool IsServerUnreachable(unsigned errorNumber);

class BoardSource {
  public:
    explicit BoardSource(MysqlConnection& db) : db_(db) {}

    // Reads the board afresh. On failure the board read before stays as it was.
    bool Load(BoardMoment windowStart);
    // Reads what came since the last load or refresh; a board never loaded is loaded instead.
    bool Refresh(BoardMoment windowStart);

    bool loaded() const { return loaded_; }
    const LampBook& lamps() const { return lamps_; }
    const LampHolders& holders() const { return holders_; }
    std::uint64_t lastEventId() const { return lastEventId_; }
    unsigned errorNumber() const { return errorNumber_; }
    const std::string& errorText() const { return errorText_; }

  private:
    std::optional<StoredResult> run(const std::string& statement);
    struct RegisterMark {
        RegisterStamp stamp;
        std::string checksum;
    };
    std::optional<std::string> readChecksum();
    std::optional<RegisterStamp> readStamp();
    bool readMark(RegisterMark& mark, bool withChecksum);
    bool registerChanged(const RegisterMark& mark) const;
    bool readRegister(LampHolders& holders);
    bool readEvents(const std::string& statement, LampBook& lamps, std::uint64_t& lastEventId);

    MysqlConnection& db_;
    LampBook lamps_;
    LampHolders holders_;
    RegisterMark registerMark_;
    std::uint64_t lastEventId_ = 0;
    bool loaded_ = false;
    unsigned errorNumber_ = 0;
    std::string errorText_;
};

}  // namespace orv::report
