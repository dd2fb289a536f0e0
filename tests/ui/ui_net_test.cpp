// The TCP exchange against a server of the test's own on 127.0.0.1.
#include <QElapsedTimer>
#include <QTimer>

#include "support/local_server.h"
#include "test_form.h"
#include "ui/ez_net.h"

namespace {

using Script = LocalServer::Script;

EzTcpReply Exchange(int port, int timeoutMs = 2000, std::size_t maxBytes = 64 * 1024) {
    // Sends a fixed request to the local server. By default it waits 2000 ms and keeps at most 64
    // * 1024 bytes.
    return EZ_TCPEXCHANGE("127.0.0.1", port, "Version Check from ", timeoutMs, maxBytes);
}

TEST_F(UiTest, TcpExchangeSendsTheRequestAndReadsTheReplyToTheEnd) {
    LocalServer server(Script{{"1.9"}});
    ASSERT_NE(server.port(), 0);
    const EzTcpReply reply = Exchange(server.port());
    EXPECT_EQ(reply.outcome, EzTcpOutcome::Done) << reply.error;
    EXPECT_EQ(reply.data, "1.9");
    EXPECT_FALSE(reply.truncated);
    // The server must receive exactly the request text, with no line end added.
    EXPECT_EQ(server.received(), "Version Check from ") << "sent once, without a line end";
}

TEST_F(UiTest, TcpExchangeJoinsAReplyThatComesInPieces) {
    const std::string a(1500, 'a'), b(1024, 'b'), c(700, 'c');
    // 1500 + 1024 + 700 = 3224 bytes arrive in three pieces and must be joined in order.
    LocalServer server(Script{{a, b, c}, 100});
    const EzTcpReply reply = Exchange(server.port());
    EXPECT_EQ(reply.outcome, EzTcpOutcome::Done) << reply.error;
    EXPECT_EQ(reply.data, a + b + c);
}

TEST_F(UiTest, TcpExchangeKeepsNoMoreThanItsLimit) {
    const std::string piece(4000, 'x');
    LocalServer server(Script{{piece, piece, piece}});
    // 12000 bytes are offered with a cap of 5000. The outcome is still Done, only the first 5000
    // bytes are kept, and truncated is set.
    const EzTcpReply reply = Exchange(server.port(), 2000, 5000);
    EXPECT_EQ(reply.outcome, EzTcpOutcome::Done) << reply.error;
    EXPECT_EQ(reply.data, std::string(5000, 'x'));
    EXPECT_TRUE(reply.truncated);
}

TEST_F(UiTest, TcpExchangeWithASilentServerFailsAfterTheTimeOut) {
    // The server accepts the connection but never replies. The 500 ms timeout must pass (450
    // allows timer slack) without reaching 3000 ms.
    LocalServer server(Script{{}, 0, true});
    QElapsedTimer clock;
    clock.start();
    const EzTcpReply reply = Exchange(server.port(), 500);
    EXPECT_EQ(reply.outcome, EzTcpOutcome::ReceiveFailed);
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(server.accepted());
}

TEST_F(UiTest, TcpExchangeWithNoServerFailsToConnect) {
    // A port with no listener must fail as ConnectFailed well under the 2000 ms timeout. An empty
    // host and port 0 fail the same way.
    const int port = LocalServer::UnusedPort();
    ASSERT_NE(port, 0);
    QElapsedTimer clock;
    clock.start();
    const EzTcpReply reply = Exchange(port);
    EXPECT_EQ(reply.outcome, EzTcpOutcome::ConnectFailed);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(EZ_TCPEXCHANGE("", 11553, "x", 500, 10).outcome, EzTcpOutcome::ConnectFailed);
    EXPECT_EQ(EZ_TCPEXCHANGE("127.0.0.1", 0, "x", 500, 10).outcome, EzTcpOutcome::ConnectFailed);
}

TEST_F(UiTest, TcpExchangeLetsTheWindowsWorkWhileItWaits) {
    openTestForm();
    // The server's reply is held back while a 20 ms timer counts ticks. At least 5 ticks show that
    // the event loop kept running during the exchange.
    LocalServer server(Script{{"1.9"}, 300});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const EzTcpReply reply = Exchange(server.port());
    EXPECT_EQ(reply.outcome, EzTcpOutcome::Done);
    EXPECT_GE(ticks, 5) << "timers (and painting) went on during the wait";
}

}  // namespace
