// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchChannel.h"

#include "services/platform/Clock.h"
#include "services/platform/PrivateFolder.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int peerTimeoutMs = 2000;

// Held while a start decides whether it is the first, so two starts never both listen.
class FolderLock {
public:
    explicit FolderLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool handOver(const QString& path, const LaunchRequest& request)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(request.message());
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

} // namespace

std::optional<QString> LaunchChannel::socketPath()
{
    const auto folder = PrivateFolder::path();
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/wexly-launch");
}

LaunchChannel::LaunchChannel(QObject* parent) : QObject(parent) {}

LaunchChannel::~LaunchChannel()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

LaunchChannel::Outcome LaunchChannel::start(const LaunchRequest& request, const std::optional<QString>& path)
{
    if (!path)
        return Outcome::unavailable;
    const FolderLock lock(*path + QStringLiteral(".lock"));
    if (!lock.held())
        return Outcome::unavailable;
    if (handOver(*path, request))
        return Outcome::handedOver;

    // Nobody answers: whatever lies at the path is stale. Only a socket is removed; anything
    // else there is left alone and this start runs without the channel.
    struct stat info {};
    const QByteArray encoded = QFile::encodeName(*path);
    if (::lstat(encoded.constData(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid() || ::unlink(encoded.constData()) != 0)
            return Outcome::unavailable;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(*path)) {
        delete m_server;
        m_server = nullptr;
        return Outcome::unavailable;
    }
    connect(m_server, &QLocalServer::newConnection, this, &LaunchChannel::accept);
    return Outcome::listening;
}

void LaunchChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // What one peer sent so far; lives and dies with its socket.
        struct Peer : QObject {
            using QObject::QObject;
            QByteArray buffer;
            bool done = false;
            std::unique_ptr<Timer> timeout;
        };
        auto* peer = new Peer(socket);
        const QPointer<LaunchChannel> self(this);
        const auto drop = [socket, peer] {
            peer->done = true;
            socket->abort();
            socket->deleteLater();
        };
        const auto finish = [socket, peer, self] {
            if (peer->done)
                return;
            peer->done = true;
            peer->buffer.append(socket->readAll());
            const auto request = LaunchRequest::parse(peer->buffer);
            socket->deleteLater();
            if (request && self && self->onRequest)
                self->onRequest(*request);
        };
        connect(socket, &QLocalSocket::readyRead, peer, [socket, peer, drop] {
            if (peer->done)
                return;
            peer->buffer.append(socket->readAll());
            // A peer sending more than one request may hold is cut off and dropped.
            if (peer->buffer.size() > LaunchRequest::maxMessage)
                drop();
        });
        connect(socket, &QLocalSocket::disconnected, peer, finish);
        // A peer that never finishes is dropped.
        peer->timeout = Clock::shared().startSingleShot(peerTimeoutMs, [peer, drop] {
            if (!peer->done)
                drop();
        });
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
    }
}

} // namespace wexly
