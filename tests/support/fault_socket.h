#pragma once

#include <atomic>
#include <thread>

// Network faults that a real server does not make on request: a host that accepts connections
// and never answers, and a connection that breaks after the server has done a statement but
// before its answer arrives.
namespace orv::test {

// A port on 127.0.0.1 that accepts connections (the system completes them from the listen
// queue) and never sends a byte.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    unsigned port() const { return port_; }

  private:
    int socket_ = -1;
    unsigned port_ = 0;
};

// Forwards connections from a port on 127.0.0.1 to the test server's port, and on request breaks
// the next connection that sends something once the server has answered it, without passing the
// answer on: the client sees its connection lost, though the server did what it was asked.
class BreakingProxy {
  public:
    explicit BreakingProxy(unsigned serverPort);
    ~BreakingProxy();
    BreakingProxy(const BreakingProxy&) = delete;
    BreakingProxy& operator=(const BreakingProxy&) = delete;

    unsigned port() const { return port_; }
    void breakAfterNextAnswer() { breakNext_ = true; }

  private:
    void run();
    void relay(int client);

    unsigned serverPort_;
    int listener_ = -1;
    int wakeUp_[2] = {-1, -1};
    unsigned port_ = 0;
    std::atomic<bool> breakNext_ = false;
    std::thread thread_;
};

}  // namespace orv::test
