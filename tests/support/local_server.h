// A TCP server on 127.0.0.1 for the tests of the program's network exchanges:
// it takes one connection, reads the request, then sends its scripted reply in
// pieces and closes, or stays silent until it is destroyed.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalServer {
  public:
    struct Script {
        std::vector<std::string> pieces;  // sent one after another ...
        int pauseMs = 0;                  // ... with this pause before each
        bool silent = false;              // accept, read, never answer nor close
    };

    explicit LocalServer(Script script);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // 0 when the server could not be set up.
    int port() const { return port_; }
    // What the client sent before the reply began.
    std::string received() const;
    bool accepted() const { return accepted_; }

    // A port on 127.0.0.1 on which nothing listens (at the moment of asking).
    static int UnusedPort();

  private:
    void Serve();

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> accepted_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};
