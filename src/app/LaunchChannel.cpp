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
// How long a start waits for the running application's answer; its main thread may be busy
// for a while (a large board being read or written).
constexpr int answerTimeoutMs = 10000;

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

enum class HandOver {
    taken,    // the running application answered
    nobody,   // no connection, or closed without an answer: nobody takes requests there
    unanswered // connected, and no answer in time: something holds the socket, busy or stuck
};

HandOver handOver(const QString& path, const LaunchRequest& request)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return HandOver::nobody;
    socket.write(request.message());
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return HandOver::nobody;
    QByteArray answer;
    while (answer.size() < LaunchChannel::taken.size()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            return socket.state() == QLocalSocket::ConnectedState ? HandOver::unanswered : HandOver::nobody;
        answer += socket.read(LaunchChannel::taken.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == LaunchChannel::taken ? HandOver::taken : HandOver::nobody;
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

LaunchChannel::~LaunchChannel() { close(); }

void LaunchChannel::close()
{
    if (!m_server)
        return;
    // Removes the socket file; the peers' sockets, its children, go with it unanswered.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

LaunchChannel::Outcome LaunchChannel::start(const LaunchRequest& request, const std::optional<QString>& path)
{
    if (!path)
        return Outcome::unavailable;
    const FolderLock lock(*path + QStringLiteral(".lock"));
    if (!lock.held())
        return Outcome::unavailable;
    switch (handOver(*path, request)) {
    case HandOver::taken: return Outcome::handedOver;
    // Never replaced: a socket someone holds without answering may be a busy application's.
    case HandOver::unanswered: return Outcome::unavailable;
    case HandOver::nobody: break;
    }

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
        // One line read: the request is answered as taken before it is acted on, so the
        // start that sent it may end.
        const auto finish = [socket, peer, self] {
            if (peer->done)
                return;
            peer->done = true;
            peer->buffer.append(socket->readAll());
            const auto request = LaunchRequest::parse(peer->buffer);
            if (request && socket->state() == QLocalSocket::ConnectedState) {
                socket->write(taken.data(), taken.size());
                socket->flush();
            }
            socket->disconnectFromServer();
            socket->deleteLater();
            if (request && self && self->onRequest)
                self->onRequest(*request);
        };
        connect(socket, &QLocalSocket::readyRead, peer, [socket, peer, drop, finish] {
            if (peer->done)
                return;
            peer->buffer.append(socket->readAll());
            // A peer sending more than one request may hold is cut off and dropped.
            if (peer->buffer.size() > LaunchRequest::maxMessage)
                drop();
            else if (peer->buffer.contains('\n'))
                finish();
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
