#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lamp_holders.h"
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
        // Who holds it, in the lists ListLampsOut makes: found in the holders it was given, which
        // must outlive the list. Nothing in the book itself, and where no one matches.
        const Employee* holder = nullptr;
    };

    LampBook() = default;
    // The order kept between listings points into the book's own entries.
    LampBook(const LampBook&) = delete;
    LampBook& operator=(const LampBook&) = delete;
    LampBook(LampBook&&) noexcept = default;
    LampBook& operator=(LampBook&&) noexcept = default;

    void Clear();
    // Enters an event that takes a lamp out or puts it back; any other event, and one with a
    // date or time that does not read, is ignored. True when the event was entered.
    bool PutEvent(const BoardEvent& event);

    // Copies of the lamps whose latest event takes them out, with their holders, the longest out
    // first and then by number: what one refresh hands to the window and the service, read there
    // while the book goes on changing.
    std::vector<Lamp> ListLampsOut(const LampHolders& holders) const;
    const Lamp* find(std::string_view tabNum) const;

  private:
    struct Entry {
        Lamp lamp;
        // Where the lamp stood at the last listing, and whether an event changed it since: the
        // bookkeeping of the order, which listing keeps up to date.
        mutable bool listed = false;
        mutable BoardMoment listedMoment = 0;
        mutable bool changed = false;
        // As last looked up, in the holders of version holdersVersion_.
        mutable const Employee* holder = nullptr;
    };
    // A place in board order: the moment the lamp was listed with, which its entry may have
    // changed since.
    struct Place {
        BoardMoment moment = 0;
        const Entry* entry = nullptr;
    };
    static bool inBoardOrder(const Place& a, const Place& b);
    // Brings the order up to date: a refresh that moves a hundred lamps places those hundred
    // among the lamps out, instead of sorting every lamp out of every lamp the book holds.
    void order() const;
    void orderWhole() const;
    bool orderChanged() const;
    // Looks up the holders of the lamps that changed, or of every lamp out in holders not seen
    // before: a refresh looks up a hundred, not every lamp out.
    void findHolders(const LampHolders& holders) const;
    void markListed() const;

    TextIndex<Entry> lamps_;
    // What ListLampsOut would sort, kept between listings.
    mutable std::vector<Place> ordered_;
    mutable std::vector<const Entry*> changed_;
    mutable std::uint64_t holdersVersion_ = 0;
};

// The lamps out at one refresh, as LampBook::ListLampsOut orders them.
using LampsOutList = std::vector<LampBook::Lamp>;

}  // namespace orv::report
