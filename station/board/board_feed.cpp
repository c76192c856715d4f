#include "board_feed.h"

#include <QDateTime>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "board_source.h"
#include "mysql_connection.h"
#include "schema.h"

namespace orv::report {
namespace {

// The wall clock of this machine as a station moment: only for the time of a loss before the
// station's clock was ever read.
BoardMoment localMoment() {
    const QDateTime now = QDateTime::currentDateTime();
    return ParseBoardMoment(now.date().toString("yyyy-MM-dd").toStdString(),
                            now.time().toString("HH:mm:ss").toStdString())
        .value_or(0);
}

}  // namespace

BoardMoment BoardSnapshot::stationNow() const {
    if (!loaded) {
        return localMoment();
    }
    const auto elapsed = std::chrono::steady_clock::now() - readAt;
    return serverNow + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
}

// What runs on the reading thread, shared with the feed so that it outlives a feed destroyed
// while a statement is held up.
struct BoardFeed::Reader {
    struct Job {
        std::uint64_t ticket = 0;
        std::int64_t lookBackSeconds = 0;
        bool reload = false;
        std::optional<std::string> pinnedNow;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> pending;
    // New ones, not yet connected with; none once the program has no connection to read through.
    std::optional<std::optional<Credentials>> credentials;
    bool running = false;
    bool stopping = false;
    bool retrying = true;
    BoardFeed* feed = nullptr;  // null once the feed is gone
    std::thread thread;

    // Touched by the reading thread only.
    MysqlConnection db;
    BoardSource source{db};
    std::optional<Credentials> connectedWith;
    BoardSnapshot last;
    std::optional<Job> retry;  // after a loss, tried again unasked

    void run();
    void refresh(const Job& job, const std::optional<std::optional<Credentials>>& newCredentials);
    bool connect();
};

void BoardFeed::Reader::run() {
    for (;;) {
        Job job;
        std::optional<std::optional<Credentials>> newCredentials;
        {
            std::unique_lock lock(mutex);
            const auto asked = [this] { return stopping || pending.has_value(); };
            if (retry && retrying) {
                if (!wake.wait_for(lock, std::chrono::seconds(kRetrySeconds), asked)) {
                    pending = retry;
                }
            } else {
                wake.wait(lock, asked);
            }
            if (stopping) {
                return;
            }
            job = *std::exchange(pending, std::nullopt);
            newCredentials = std::exchange(credentials, std::nullopt);
            running = true;
        }
        refresh(job, newCredentials);
        std::lock_guard lock(mutex);
        running = false;
        if (feed != nullptr) {
            auto snapshot = std::make_shared<const BoardSnapshot>(last);
            BoardFeed* target = feed;
            QMetaObject::invokeMethod(
                target, [target, snapshot] { target->deliver(snapshot); }, Qt::QueuedConnection);
        }
    }
}

bool BoardFeed::Reader::connect() {
    if (!connectedWith) {
        return false;
    }
    db.setTimeouts({kConnectTimeoutSeconds, kReadTimeoutSeconds, kReadTimeoutSeconds});
    // The board's statements are made of numbers: a refresh sends them in one round trip.
    db.setBatches(true);
    return db.connect(connectedWith->host, connectedWith->user, connectedWith->password,
                      schema::kDatabaseName);
}

void BoardFeed::Reader::refresh(const Job& job,
                                const std::optional<std::optional<Credentials>>& newCredentials) {
    bool reload = job.reload;
    if (newCredentials) {
        connectedWith = *newCredentials;
        db.close();
        // Another server has other record numbers.
        reload = true;
    }
    const auto startedAt = last.loaded ? last.stationNow() : localMoment();
    // Errors of an earlier refresh must not stand for this one's.
    source.ClearError();
    bool succeeded = db.isOpen() || connect();
    source.PinClock(job.pinnedNow);
    if (succeeded) {
        succeeded = reload ? source.Load(job.lookBackSeconds) : source.Refresh(job.lookBackSeconds);
    }
    last.ticket = job.ticket;
    last.succeeded = succeeded;
    if (succeeded) {
        last.loaded = true;
        last.lamps = std::make_shared<const LampsOutList>(source.ListLampsOut());
        last.holders = source.sharedHolders();
        last.serverNow = source.serverNow();
        last.readAt = std::chrono::steady_clock::now();
        last.lastEventId = source.lastEventId();
        last.errorNumber = 0;
        last.errorText.clear();
        last.unreachable = false;
        last.lostSince.reset();
        retry.reset();
        return;
    }
    // The statement's error where one ran, otherwise the connection's: 2006 "Not connected" while
    // no server was ever given.
    last.errorNumber = source.errorNumber() ? source.errorNumber() : db.errorNumber();
    last.errorText = source.errorNumber() ? source.errorText() : db.errorText();
    if (last.errorNumber == 0) {
        last.errorNumber = 2006;
        last.errorText = "Not connected";
    }
    last.unreachable = IsServerUnreachable(last.errorNumber);
    if (last.unreachable) {
        if (!last.lostSince) {
            last.lostSince = startedAt;
        }
        // The server may come back with other data (restored, recreated): read it afresh then.
        db.close();
        if (connectedWith) {
            retry = Job{job.ticket, job.lookBackSeconds, true, job.pinnedNow};
        }
    }
}

BoardFeed::BoardFeed(QObject* parent) : QObject(parent), reader_(std::make_shared<Reader>()) {
    reader_->feed = this;
    reader_->thread = std::thread([reader = reader_] { reader->run(); });
}

BoardFeed::~BoardFeed() {
    std::unique_lock lock(reader_->mutex);
    reader_->feed = nullptr;
    reader_->stopping = true;
    reader_->wake.notify_all();
    if (reader_->running) {
        // A statement held up by a silent server: the thread ends when it returns.
        reader_->thread.detach();
        return;
    }
    lock.unlock();
    reader_->thread.join();
}

void BoardFeed::setCredentials(const std::optional<Credentials>& credentials) {
    std::lock_guard lock(reader_->mutex);
    reader_->credentials = credentials;
}

std::uint64_t BoardFeed::requestRefresh(std::int64_t lookBackSeconds, bool reload,
                                        std::optional<std::string> pinnedNow) {
    std::lock_guard lock(reader_->mutex);
    const bool reloadAsked = reload || (reader_->pending && reader_->pending->reload);
    reader_->pending =
        Reader::Job{++lastTicket_, lookBackSeconds, reloadAsked, std::move(pinnedNow)};
    reader_->wake.notify_all();
    return lastTicket_;
}

void BoardFeed::setRetrying(bool retrying) {
    std::lock_guard lock(reader_->mutex);
    reader_->retrying = retrying;
    reader_->wake.notify_all();
}

bool BoardFeed::busy() const {
    std::lock_guard lock(reader_->mutex);
    return reader_->running || reader_->pending.has_value();
}

void BoardFeed::deliver(std::shared_ptr<const BoardSnapshot> snapshot) {
    snapshot_ = std::move(snapshot);
    ++refreshCount_;
    emit refreshed();
}

bool WaitForBoard(const BoardFeed& feed) {
    const auto answered = [&feed] { return feed.answeredTicket() == feed.lastTicket(); };
    if (answered()) {
        return true;
    }
    // The read timeout, a reconnection's, and a retry's wait, with room to spare.
    constexpr auto kLongest = std::chrono::seconds(
        4 * (BoardFeed::kReadTimeoutSeconds + BoardFeed::kConnectTimeoutSeconds));
    QEventLoop loop;
    QObject::connect(&feed, &BoardFeed::refreshed, &loop, [&] {
        if (answered()) {
            loop.exit(0);
        }
    });
    QTimer::singleShot(kLongest, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

}  // namespace orv::report
