#include "paused_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include "test_server.h"

namespace orv::test {
namespace {

// Whether every thread of the process has stopped. A stop signal reaches the threads one after
// another as they are scheduled: until the last one stopped, a thread woken by a statement may
// still answer it.
bool allThreadsStopped(pid_t process) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(process);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        QFile stat(tasks + "/" + thread + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;  // ended meanwhile
        }
        // "pid (name) state ...": the name may hold blanks and parentheses, the state follows
        // the last ")".
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size() || line[close + 2] != 'T') {
            return false;
        }
    }
    return !threads.isEmpty();
}

}  // namespace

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
    if (!paused_) {
        return;
    }
    QElapsedTimer waited;
    waited.start();
    bool stopped = false;
    while (!(stopped = allThreadsStopped(server_)) && waited.elapsed() < 10000) {
        QThread::msleep(1);
    }
    EXPECT_TRUE(stopped) << "the server's process " << server_ << " did not stop";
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
