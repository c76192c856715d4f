#include "paused_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

#include "test_server.h"

namespace orv::test {

pid_t serverPid(MysqlConnection& root) {
    const auto rows = rowsOf(root, "SELECT @@pid_file");
    if (rows.empty()) {
        return 0;
    }
    QFile file(QString::fromStdString(rows.front().front()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

PausedServer::PausedServer(pid_t server) : server_(server) {
    if (server_ <= 0) {
        ADD_FAILURE() << "no server process to stop";
        return;
    }
    // Detached, so that whatever ends this program and its children spares it.
    QProcess watcher;
    watcher.setProgram("/bin/sh");
    watcher.setArguments({"-c",
                          "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; "
                          "kill -CONT \"$2\"",
                          "watcher", QString::number(getpid()), QString::number(server_)});
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    if (!watcher.startDetached(&watcher_)) {
        ADD_FAILURE() << "cannot start the watcher that continues the server";
        return;
    }
    paused_ = kill(server_, SIGSTOP) == 0;
    EXPECT_TRUE(paused_) << "cannot stop the server's process " << server_;
}

PausedServer::~PausedServer() {
    resume();
}

void PausedServer::resume() {
    if (paused_) {
        EXPECT_EQ(kill(server_, SIGCONT), 0) << "cannot continue the server's process " << server_;
        paused_ = false;
    }
    if (watcher_ > 0) {
        kill(static_cast<pid_t>(watcher_), SIGTERM);
        watcher_ = 0;
    }
}

}  // namespace orv::test
