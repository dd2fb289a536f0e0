#include "ui/ez_instance.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <memory>

#include "ui/ez_internal.h"

namespace {
// A request is one line of UTF-8; a path longer than this is not a path.
constexpr qint64 kLongestRequest = 64 * 1024;
constexpr char kTaken = '+';

std::unique_ptr<QLocalServer> server;

// Reads one request line from a new connection and answers that it was taken.
void ServeConnection(QLocalSocket* socket,
                     const std::function<void(const std::string&)>& onRequest) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, onRequest] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kLongestRequest) {
                socket->abort();
            }
            return;
        }
        const QByteArray line = socket->readLine(kLongestRequest).trimmed();
        socket->write(QByteArray(1, kTaken));
        socket->flush();
        socket->disconnectFromServer();
        onRequest(QString::fromUtf8(line).toStdString());
    });
}
}  // namespace

std::vector<std::string> EZ_PROGRAMARGUMENTS() {
    std::vector<std::string> words;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        words.push_back(arguments[i].toStdString());
    }
    return words;
}

bool EZ_HANDTORUNNING(const std::string& name, const std::string& request, int timeoutMs) {
    if (server != nullptr) {
        return false;  // this program is the running one
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray line = QString::fromStdString(request).toUtf8();
    line.replace('\n', ' ');
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // Taken only when the running program says so: a hung program does not
    // swallow the request.
    if (!socket.waitForReadyRead(timeoutMs)) {
        return false;
    }
    return socket.read(1) == QByteArray(1, kTaken);
}

bool EZ_LISTENFORSTARTS(const std::string& name,
                        std::function<void(const std::string& request)> onRequest) {
    // The old server goes first: closing it removes its socket file.
    server.reset();
    server = std::make_unique<QLocalServer>();
    // Only the user's own programs may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString serverName = QString::fromStdString(name);
    if (!server->listen(serverName)) {
        // Nobody answered there (checked before): a socket left by a crash.
        QLocalServer::removeServer(serverName);
        if (!server->listen(serverName)) {
            server.reset();
            return false;
        }
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [onRequest] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            ServeConnection(socket, onRequest);
        }
    });
    return true;
}

void EZ_STOPLISTENING() {
    server.reset();
}

void EZ_RAISEFORM(const std::string& form) {
    ez::Form* found = ez::findForm(form);
    if (found == nullptr || found->window == nullptr) {
        return;
    }
    QWidget* window = found->window;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
