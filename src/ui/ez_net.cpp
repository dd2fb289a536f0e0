// The TCP exchange of ez_net.h on Qt's socket, waited for in a local event loop
// that leaves the user's input for later.
#include "ui/ez_net.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTcpSocket>
#include <QTimer>

#include "ui/ez_internal.h"

using namespace ez;

EzTcpReply EZ_TCPEXCHANGE(const std::string& host, int port, const std::string& request,
                          int timeoutMs, std::size_t maxBytes) {
    EzTcpReply reply;
    if (host.empty() || port < 1 || port > 65535) {
        reply.outcome = EzTcpOutcome::ConnectFailed;
        reply.error = host.empty() ? "no host name" : "no such port";
        return reply;
    }

    QTcpSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may end up to 5 % early
    bool connected = false;
    bool over = false;

    const auto finish = [&](EzTcpOutcome outcome, const QString& error) {
        if (over)
            return;
        over = true;
        reply.outcome = outcome;
        reply.error = ss(error);
        timer.stop();
        loop.quit();
    };
    // Takes what has arrived, a piece of up to 1024 bytes at a time; the wait
    // for the next piece starts again.
    const auto readPieces = [&] {
        while (!over && socket.bytesAvailable() > 0) {
            const QByteArray piece = socket.read(1024);
            if (piece.isEmpty())
                break;
            const std::size_t room = maxBytes - reply.data.size();
            if (std::size_t(piece.size()) > room) {
                reply.data.append(piece.constData(), room);
                reply.truncated = true;
                finish(EzTcpOutcome::Done, {});
                return;
            }
            reply.data.append(piece.constData(), std::size_t(piece.size()));
        }
        if (!over)
            timer.start(timeoutMs);
    };

    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        connected = true;
        // A failed send shows as a failed or empty reply; it is not an error of its own.
        socket.write(request.data(), qint64(request.size()));
        timer.start(timeoutMs);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, readPieces);
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        readPieces();
        finish(EzTcpOutcome::Done, {});
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        if (!connected) {
            finish(EzTcpOutcome::ConnectFailed, socket.errorString());
        } else if (error == QAbstractSocket::RemoteHostClosedError) {
            readPieces();
            finish(EzTcpOutcome::Done, {});
        } else {
            finish(EzTcpOutcome::ReceiveFailed, socket.errorString());
        }
    });
    QObject::connect(&timer, &QTimer::timeout, [&] {
        finish(connected ? EzTcpOutcome::ReceiveFailed : EzTcpOutcome::ConnectFailed,
               connected ? QStringLiteral("No reply within the time-out")
                         : QStringLiteral("No connection within the time-out"));
    });

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    timer.start(timeoutMs);
    socket.connectToHost(qs(host), quint16(port));
    if (!over)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::restoreOverrideCursor();

    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    socket.abort();
    return reply;
}
