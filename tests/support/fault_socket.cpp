/*
 * Produces network faults on the loopback interface. SilentServer only binds and listens, so the
 * kernel completes connections that nobody ever reads. BreakingProxy accepts connections on its
 * own port in a background thread and relays them one at a time to the server's port.
 * breakAfterNextAnswer sets an atomic flag that relay picks up on the next client data. A byte the
 * destructor writes to a pipe wakes every poll, so the thread can be joined.
 */
#include "fault_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orv::test {
namespace {

// A setup failure prints errno's text and aborts the whole test program.
[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}

sockaddr_in loopback(unsigned port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A socket listening on a free port of 127.0.0.1; `port` receives the port.
int listenOnFreePort(unsigned& port) {
    // Binding to port 0 lets the system choose a port, and getsockname then reads which one. A
    // failure at any step aborts.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        fail("listening socket");
    }
    port = ntohs(address.sin_port);
    return listener;
}

// send may write fewer bytes than asked, so it is repeated until everything is sent. MSG_NOSIGNAL
// makes a closed peer an error return instead of SIGPIPE. Returns false on an error or a zero-byte
// send.
bool sendAll(int socket, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace

SilentServer::SilentServer() {
    socket_ = listenOnFreePort(port_);
}

SilentServer::~SilentServer() {
    ::close(socket_);
}

// The listener and the pipe exist before the thread starts, because run polls both.
BreakingProxy::BreakingProxy(unsigned serverPort) : serverPort_(serverPort) {
    listener_ = listenOnFreePort(port_);
    if (::pipe2(wakeUp_, O_CLOEXEC) != 0) {
        fail("pipe");
    }
    thread_ = std::thread(&BreakingProxy::run, this);
}

BreakingProxy::~BreakingProxy() {
    const char stop = 0;
    // The byte is never read, so the pipe stays readable and ends both the relay loop and run. The
    // thread is joined before the descriptors close, so it never polls a closed one.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp_[1], &stop, 1);
    thread_.join();
    for (const int fd : {listener_, wakeUp_[0], wakeUp_[1]}) {
        ::close(fd);
    }
}

// One connection at a time: the programs under test use one connection per command.
void BreakingProxy::run() {
    for (;;) {
        pollfd waiting[] = {{listener_, POLLIN, 0}, {wakeUp_[0], POLLIN, 0}};
        // Stops when poll fails or the wake pipe is readable. Otherwise the listener has a
        // connection waiting.
        if (::poll(waiting, 2, -1) < 0 || waiting[1].revents != 0) {
            return;
        }
        // A failed accept is skipped, and the loop polls again.
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            relay(client);
            ::close(client);
        }
    }
}

void BreakingProxy::relay(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(serverPort_);
    // If the server cannot be reached, run closes the client's connection without passing any
    // data.
    if (server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0) {
            ::close(server);
        }
        return;
    }
    std::vector<char> buffer(1 << 16);
    // Set when the client sent something after a break was asked for: the server's next answer
    // ends the connection instead of reaching the client.
    bool breakOnAnswer = false;
    for (;;) {
        pollfd ends[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wakeUp_[0], POLLIN, 0}};
        if (::poll(ends, 3, -1) < 0 || ends[2].revents != 0) {
            break;
        }
        if (ends[0].revents != 0) {
            const ssize_t count = ::recv(client, buffer.data(), buffer.size(), 0);
            if (count <= 0 || !sendAll(server, buffer.data(), count)) {
                break;
            }
            // exchange resets the shared flag, so only the first connection to send after it was
            // set breaks. Once taken, the flag stays set for the rest of this connection.
            breakOnAnswer = breakOnAnswer || breakNext_.exchange(false);
        }
        if (ends[1].revents != 0) {
            const ssize_t count = ::recv(server, buffer.data(), buffer.size(), 0);
            // With breakOnAnswer set, the server's first bytes are dropped and both sockets close.
            // The client loses its connection after its statement reached the server.
            if (count <= 0 || breakOnAnswer || !sendAll(client, buffer.data(), count)) {
                break;
            }
        }
    }
    ::close(server);
}

}  // namespace orv::test
