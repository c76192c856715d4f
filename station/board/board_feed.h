#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board_lamps.h"
#include "credentials.h"
#include "lamp_holders.h"

// The board read off the caller's thread, on a connection of its own with short timeouts: a
// server that stops answering holds up this thread, never the window or the service that shows
// the board. Each refresh hands over a snapshot that the caller keeps and shows as it likes.
namespace orv::report {

struct BoardSnapshot {
    bool loaded = false;     // a board was read at least once
    bool succeeded = false;  // the last refresh
    // The lamps out, as the last refresh that succeeded found them; shared, so that handing a
    // snapshot on copies no lamp.
    std::shared_ptr<const LampsOutList> lamps = std::make_shared<LampsOutList>();
    // The register the lamps' holders were found in, kept while the lamps are.
    std::shared_ptr<const LampHolders> holders = std::make_shared<LampHolders>();
    // The server's time when the last refresh that succeeded read it, and when that was on this
    // machine's steady clock, which no change of the wall clock moves.
    BoardMoment serverNow = 0;
    std::chrono::steady_clock::time_point readAt{};
    std::uint64_t lastEventId = 0;
    // The last refresh's failure: the server's number and text, and whether it could not be
    // reached at all; then since when it has not answered, by the station's clock as far as it is
    // known.
    unsigned errorNumber = 0;
    std::string errorText;
    bool unreachable = false;
    std::optional<BoardMoment> lostSince;

    // The refresh asked for that this one answered (see BoardFeed::requestRefresh).
    std::uint64_t ticket = 0;

    // The station's time now: the server's time of the last read and how long ago that was.
    BoardMoment stationNow() const;
};

class BoardFeed : public QObject {
    Q_OBJECT
  public:
    // Read and write timeouts of the board's connection: a silent server is given up after these.
    static constexpr unsigned kConnectTimeoutSeconds = 5;
    static constexpr unsigned kReadTimeoutSeconds = 5;
    // While the server cannot be reached, it is tried again this often without being asked.
    static constexpr int kRetrySeconds = 5;

    explicit BoardFeed(QObject* parent = nullptr);
    // Does not wait for a statement that a silent server holds up: the reading thread ends by
    // itself once it returns.
    ~BoardFeed() override;

    // Where to read the board from; the next refresh connects there and reads the board whole.
    // None: the program has no connection, and the board says so.
    void setCredentials(const std::optional<Credentials>& credentials);
    // Asks for a refresh; one already asked for and not yet started takes this one's settings.
    // `reload` reads the board whole. `pinnedNow`, for tests and benchmarks of recorded stations,
    // stands for the server's time ("YYYY-MM-DD HH:MM:SS").
    // Returns the request's ticket, which the snapshot that answers it carries.
    std::uint64_t requestRefresh(std::int64_t lookBackSeconds, bool reload,
                                 std::optional<std::string> pinnedNow = std::nullopt);
    // The ticket of the last request, and of the last one answered: equal once every refresh
    // asked for has been shown.
    std::uint64_t lastTicket() const { return lastTicket_; }
    std::uint64_t answeredTicket() const { return snapshot_->ticket; }
    // Whether a refresh is running or waiting.
    bool busy() const;
    // Whether a server that cannot be reached is tried again unasked; on by default, off while
    // nobody looks at the board.
    void setRetrying(bool retrying);
    // The outcome of the last refresh; a board never read before the first.
    const BoardSnapshot& snapshot() const { return *snapshot_; }
    // How many refreshes have ended, failed ones too.
    std::uint64_t refreshCount() const { return refreshCount_; }

  signals:
    // A refresh ended; snapshot() holds its outcome.
    void refreshed();

  private:
    struct Reader;
    void deliver(std::shared_ptr<const BoardSnapshot> snapshot);

    std::shared_ptr<Reader> reader_;
    std::shared_ptr<const BoardSnapshot> snapshot_ = std::make_shared<BoardSnapshot>();
    std::uint64_t refreshCount_ = 0;
    std::uint64_t lastTicket_ = 0;
};

// Processes the caller's events until every refresh asked of the feed has been shown, for what
// drives the board from outside an event loop (tests, benchmarks, the screenshot tool); false
// when that took longer than a silent server's timeouts explain.
bool WaitForBoard(const BoardFeed& feed);

}  // namespace orv::report
