#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "removed_lamps.h"

// Which lamps are out of the station right now: for each lamp, its latest event among the removal
// and the three put-back codes. Events may come in any order; the latest by date, time and record
// number wins, so a refresh can feed them in as they arrive.
namespace orv::report {

// A station moment as seconds counted from a fixed day, free of time zones and clock changes:
// the station writes its local wall-clock time, and the board compares it with the local one.
using BoardMoment = std::int64_t;

// "YYYY-MM-DD" and "HH:MM:SS" as a moment; nothing for a text that is not a valid date or time.
std::optional<BoardMoment> ParseBoardMoment(std::string_view date, std::string_view time);
// The other way round, as the two texts of a statement: "YYYY-MM-DD", "HH:MM:SS".
std::string BoardMomentDate(BoardMoment moment);
std::string BoardMomentTime(BoardMoment moment);

// One event as the board's statements select it, texts as the server sent them.
struct BoardEvent {
    std::uint64_t dataId = 0;
    std::string_view date;
    std::string_view time;
    std::string_view tabNum;
    std::string_view ksob;
    std::string_view wtbNum;
};

// Whether the code takes a lamp out (true), puts it back (false) or does neither (nothing).
std::optional<bool> TakesLampOut(std::string_view ksob);

class LampBook {
  public:
    struct Lamp {
        std::string tabNum;
        std::string wtbNum;  // of the latest event
        std::string date;    // of the latest event
        std::string time;
        BoardMoment moment = 0;
        std::uint64_t dataId = 0;
        bool out = false;
    };

    void Clear();
    // Enters an event that takes a lamp out or puts it back; any other event, and one with a
    // date or time that does not read, is ignored. True when the event was entered.
    bool PutEvent(const BoardEvent& event);

    // The lamps whose latest event takes them out, in no particular order.
    std::vector<const Lamp*> LampsOut() const;
    // The same as copies, the longest out first and then by number: what one refresh hands to
    // the window and the service, read there while the book goes on changing.
    std::vector<Lamp> ListLampsOut() const;
    const Lamp* find(std::string_view tabNum) const;

  private:
    TextIndex<Lamp> lamps_;
};

// The lamps out at one refresh, as LampBook::ListLampsOut orders them.
using LampsOutList = std::vector<LampBook::Lamp>;

}  // namespace orv::report
