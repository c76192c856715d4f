#include "index_builder.h"

#include <mysql.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "mysql_connection.h"
#include "schema.h"
#include "schema_indexes.h"

namespace orv::patch {
namespace {

// How long a stop waits for the builder to notice before it asks the server again: a statement
// sent just after the first request was not running yet when the server got it.
constexpr auto kStopRetry = std::chrono::milliseconds(100);

// Asking opens the connection anew if the server closed it meanwhile, as the next statement
// would; the client library's own id is the fallback.
unsigned long sessionId(MysqlConnection& connection) {
    if (std::optional<StoredResult> result = connection.query("SELECT CONNECTION_ID()");
        result && result->next()) {
        return std::stoul(std::string(result->cell(0).value_or("0")));
    }
    return mysql_thread_id(connection.handle());
}

}  // namespace

struct IndexBuilder::Shared {
    Credentials credentials;
    std::atomic<bool> stopping{false};
    std::atomic<unsigned long> serverThreadId{0};

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Null once the builder no longer wants the signals; guarded by `mutex`, so that it is
    // never deleted while a signal is being posted to it.
    IndexBuilder* owner = nullptr;

    // `emitter` gets the builder, on the builder's thread.
    template <typename Emitter>
    void post(Emitter emitter) {
        const std::lock_guard lock(mutex);
        if (owner) {
            QMetaObject::invokeMethod(
                owner, [owner = owner, emitter = std::move(emitter)] { emitter(*owner); },
                Qt::QueuedConnection);
        }
    }
};

IndexBuilder::IndexBuilder(QObject* parent) : QObject(parent) {}

IndexBuilder::~IndexBuilder() {
    stop();
}

bool IndexBuilder::isRunning() const {
    if (!shared_) {
        return false;
    }
    const std::lock_guard lock(shared_->mutex);
    return !shared_->done;
}

void IndexBuilder::start(const Credentials& credentials) {
    stop();
    shared_ = std::make_shared<Shared>();
    shared_->credentials = credentials;
    shared_->owner = this;
    thread_ = std::thread([shared = shared_] { run(shared); });
}

void IndexBuilder::run(const std::shared_ptr<Shared>& shared) {
    const auto fail = [&](unsigned number, const std::string& text, std::string_view tag) {
        shared->post([number, text, tag = std::string(tag)](IndexBuilder& owner) {
            emit owner.indexFailed(static_cast<int>(number), text, tag);
        });
    };
    const Credentials& credentials = shared->credentials;
    MysqlConnection connection;
    if (connection.connect(credentials.host, credentials.user, credentials.password,
                           schema::kDatabaseName)) {
        schema::IndexRun steps;
        steps.beforeStep = [&](const schema::IndexStep& step) {
            if (shared->stopping) {
                return false;
            }
            // The session that will build this index: the connection may have been opened
            // anew since the last step, and a stop must end the statement where it runs.
            shared->serverThreadId = sessionId(connection);
            shared->post([name = QString::fromLatin1(step.name.data(), step.name.size())](
                             IndexBuilder& owner) { emit owner.indexStarted(name); });
            return true;
        };
        steps.failed = [&](unsigned number, const std::string& text, std::string_view tag) {
            // An index interrupted by a stop is the user's wish, not an error.
            if (!shared->stopping) {
                fail(number, text, tag);
            }
        };
        schema::createMissingIndexes(connection, steps);
        shared->serverThreadId = 0;
    } else if (!shared->stopping) {
        fail(connection.errorNumber(), connection.errorText(), schema::kIndexConnectionTag);
    }
    shared->post([](IndexBuilder& owner) { emit owner.finished(); });
    const std::lock_guard lock(shared->mutex);
    shared->done = true;
    shared->ended.notify_all();
}

void IndexBuilder::stop() {
    if (!shared_) {
        return;
    }
    Shared& shared = *shared_;
    shared.stopping = true;
    // The flag keeps the builder from starting another index; the request to the server ends
    // the one running, which InnoDB then rolls back. It is asked again until the builder ends,
    // since a statement sent a moment after a request is not ended by it.
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    MysqlConnection killer;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        killCurrentStatement(shared, killer);
        std::unique_lock lock(shared.mutex);
        done = shared.ended.wait_for(lock, kStopRetry, [&shared] { return shared.done; });
    }
    {
        // A build left running ends by itself: its lock wait is short, and a statement the
        // server could not be asked to end finishes. It tells nobody.
        const std::lock_guard lock(shared.mutex);
        shared.owner = nullptr;
        done = shared.done;
    }
    if (done) {
        thread_.join();
    } else {
        thread_.detach();
    }
    shared_.reset();
}

void IndexBuilder::killCurrentStatement(Shared& shared, MysqlConnection& killer) {
    const unsigned long id = shared.serverThreadId;
    if (id == 0) {
        return;
    }
    const Credentials& credentials = shared.credentials;
    if (!killer.isOpen() &&
        !killer.connect(credentials.host, credentials.user, credentials.password, {})) {
        return;
    }
    killer.execute("KILL QUERY " + std::to_string(id));
}

}  // namespace orv::patch
