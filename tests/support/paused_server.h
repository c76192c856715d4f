#pragma once

#include <QtGlobal>

#include <sys/types.h>

#include "mysql_connection.h"

namespace orv::test {

// The process of the server a connection reaches, from the pid file it names; 0 when unknown.
pid_t serverPid(MysqlConnection& root);

// A server's process stopped (SIGSTOP) for as long as this lives, as a hung host or a cut cable
// leave it: its connections stay open and nothing answers. It is continued however the test
// ends: by resume() or the destructor, and, should the test program die first (a crash, a time
// limit), by a watcher outside the program's process tree that continues it once the program is
// gone, so that the tests after it never meet a stopped server.
class PausedServer {
  public:
    explicit PausedServer(pid_t server);
    ~PausedServer();
    PausedServer(const PausedServer&) = delete;
    PausedServer& operator=(const PausedServer&) = delete;

    void resume();

  private:
    pid_t server_;
    qint64 watcher_ = 0;
    bool paused_ = false;
};

}  // namespace orv::test
