#include "index_builder.h"

#include <mysql.h>

#include <chrono>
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

IndexBuilder::IndexBuilder(QObject* parent) : QObject(parent) {}

IndexBuilder::~IndexBuilder() {
    stop();
}

void IndexBuilder::start(const Credentials& credentials) {
    stop();
    stopping_ = false;
    credentials_ = credentials;
    task_ = std::async(std::launch::async, [this] { run(credentials_); });
}

void IndexBuilder::run(const Credentials& credentials) {
    const auto post = [this](auto&& signal) {
        QMetaObject::invokeMethod(this, std::forward<decltype(signal)>(signal),
                                  Qt::QueuedConnection);
    };
    const auto fail = [&](unsigned number, const std::string& text, std::string_view tag) {
        post([this, number, text, tag = std::string(tag)] {
            emit indexFailed(static_cast<int>(number), text, tag);
        });
    };
    MysqlConnection connection;
    if (connection.connect(credentials.host, credentials.user, credentials.password,
                           schema::kDatabaseName)) {
        schema::IndexRun steps;
        steps.beforeStep = [&](const schema::IndexStep& step) {
            if (stopping_) {
                return false;
            }
            // The session that will build this index: the connection may have been opened
            // anew since the last step, and a stop must end the statement where it runs.
            serverThreadId_ = sessionId(connection);
            post([this, name = QString::fromLatin1(step.name.data(), step.name.size())] {
                emit indexStarted(name);
            });
            return true;
        };
        steps.failed = [&](unsigned number, const std::string& text, std::string_view tag) {
            // An index interrupted by a stop is the user's wish, not an error.
            if (!stopping_) {
                fail(number, text, tag);
            }
        };
        schema::createMissingIndexes(connection, steps);
        serverThreadId_ = 0;
    } else if (!stopping_) {
        fail(connection.errorNumber(), connection.errorText(), schema::kIndexConnectionTag);
    }
    post([this] { emit finished(); });
}

void IndexBuilder::stop() {
    if (!task_.valid()) {
        return;
    }
    stopping_ = true;
    // The flag keeps the builder from starting another index; the request to the server ends
    // the one running, which InnoDB then rolls back. It is asked again until the builder ends,
    // since a statement sent a moment after a request is not ended by it.
    MysqlConnection killer;
    while (task_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        killCurrentStatement(killer);
        task_.wait_for(kStopRetry);
    }
    task_.get();
}

void IndexBuilder::killCurrentStatement(MysqlConnection& killer) {
    const unsigned long id = serverThreadId_;
    if (id == 0) {
        return;
    }
    if (!killer.isOpen() &&
        !killer.connect(credentials_.host, credentials_.user, credentials_.password, {})) {
        return;
    }
    killer.execute("KILL QUERY " + std::to_string(id));
}

}  // namespace orv::patch
