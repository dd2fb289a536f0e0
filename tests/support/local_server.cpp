/*
 * Runs a one-connection TCP server on loopback in a thread of its own, started by the constructor.
 * The thread waits up to 30 seconds for a client, reads until 200 ms pass with nothing new, then
 * plays the script: pieces with pauses, or silence until stopped, and finally closes the client.
 * The thread and the test share `stop_`, `accepted_` and `received_`; the last is guarded by
 * `mutex_`. Every wait checks `stop_` in short slices, so the destructor's join returns soon.
 */
#include "support/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back into `port`;
// on any failure the socket is closed, -1 returned and `port` left as it was.
int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Waits for the descriptor to be readable; false on time-out or stop.
bool WaitReadable(int fd, int ms, const std::atomic<bool>& stop) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // Polling in 20 ms slices lets a stop request end even a 30-second wait within about 20
        // ms.
        if (::poll(&p, 1, 20) > 0)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
    }
    return false;
}

// Sleeps in 5 ms steps and returns early once `stop_` is set.
void Sleep(int ms, const std::atomic<bool>& stop) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

LocalServer::LocalServer(Script script) : script_(std::move(script)) {
    listener_ = ListenOnLoopback(port_);
    // Without a listener no thread starts, so port() reports 0 and received() stays empty.
    if (listener_ < 0) {
        port_ = 0;
        return;
    }
    thread_ = std::thread([this] { Serve(); });
}

LocalServer::~LocalServer() {
    // Set before the join, since the thread's loops end only when they see it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // Closed only after the join, because the serving thread uses the listener until it ends.
    if (listener_ >= 0)
        ::close(listener_);
}

std::string LocalServer::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

int LocalServer::UnusedPort() {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    if (fd >= 0)
        ::close(fd);  // nothing listens there any more
    return port;
}

void LocalServer::Serve() {
    // No client within 30 seconds ends the thread without accepting.
    if (!WaitReadable(listener_, 30000, stop_))
        return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0)
        return;
    accepted_ = true;
    // The request has no end mark: it is what arrives before a short silence.
    char buffer[4096];
    while (WaitReadable(client, 200, stop_)) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // Zero means the client closed its side; a negative value is an error. Either ends the
        // request.
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, size_t(n));
    }
    if (script_.silent) {
        while (!stop_)
            Sleep(20, stop_);
    } else {
        for (const std::string& piece : script_.pieces) {
            Sleep(script_.pauseMs, stop_);
            // MSG_NOSIGNAL makes a send to a client that has gone fail with an error instead of
            // raising SIGPIPE, which ends the reply early.
            if (stop_ || ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL) < 0)
                break;
        }
    }
    ::close(client);
}
