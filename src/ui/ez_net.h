// One request and its reply over TCP, for the program's small services (the
// version check): connect, send the request once, read the reply until the
// peer closes the connection.
//
// While it waits, the windows keep painting and the toolkit's own timers run;
// what the user types or clicks waits until the exchange is over.
#pragma once

#include <cstddef>
#include <string>

enum class EzTcpOutcome {
    Done,           // the peer closed the connection after its reply
    ConnectFailed,  // no connection within the time-out (unknown host, refused, ...)
    ReceiveFailed,  // an error while receiving, or silence for the whole time-out
};

struct EzTcpReply {
    EzTcpOutcome outcome = EzTcpOutcome::ConnectFailed;
    std::string data;        // the reply's bytes, at most maxBytes of them
    bool truncated = false;  // the reply was longer than maxBytes: reading stopped there
    std::string error;       // the system's text for a failure
};

// timeoutMs bounds the connection (host lookup included) and every wait for
// the next piece of the reply. The reply is read in pieces of up to 1024 bytes.
EzTcpReply EZ_TCPEXCHANGE(const std::string& host, int port, const std::string& request,
                          int timeoutMs, std::size_t maxBytes);
