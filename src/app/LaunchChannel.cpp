// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchChannel.h"

#include "services/platform/Clock.h"
#include "services/platform/PrivateFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSocketNotifier>
#include <QtNetwork/QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wexly {

namespace {

constexpr int peerTimeoutMs = 2000;
// Between tries at a lock another process holds, or at a socket whose queue is full.
constexpr int retryMs = 50;

void tell(const QString& line)
{
    const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    std::fputs(QStringLiteral("%1: %2\n").arg(program.isEmpty() ? QStringLiteral("wexly") : program, line)
                   .toLocal8Bit()
                   .constData(),
               stderr);
    std::fflush(stderr);
}

// Sleeps up to `ms` or until a quit signal came; whether one came.
bool quitWithin(int quitDescriptor, int ms)
{
    pollfd quit{quitDescriptor, POLLIN, 0};
    const int ready = ::poll(&quit, 1, std::max(ms, 0));
    return ready > 0 && quitDescriptor >= 0;
}

std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// Held while a start decides whether it is the first, so two starts never both listen. Taken
// without blocking, a try every little while, so a quit signal is heard and a lock held for
// ever (a process stopped while it held it) is given up on.
class FolderLock {
public:
    enum class State { held, failed, interrupted, gaveUp };

    FolderLock(const QString& path, int quitDescriptor)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_state = State::failed;
            return;
        }
        QElapsedTimer waited;
        waited.start();
        bool told = false;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                release(State::failed);
                return;
            }
            if (!told && waited.elapsed() >= LaunchChannel::noticeMs) {
                told = true;
                tell(QStringLiteral("waiting for %1, which another process holds").arg(path));
            }
            if (waited.elapsed() >= LaunchChannel::lockWaitMs) {
                tell(QStringLiteral("gave up after %1 s: %2 is still held by another process; end it, or remove "
                                    "the file once no Wexly runs")
                         .arg(LaunchChannel::lockWaitMs / 1000)
                         .arg(path));
                release(State::gaveUp);
                return;
            }
            if (quitWithin(quitDescriptor, retryMs)) {
                release(State::interrupted);
                return;
            }
        }
        m_state = State::held;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State state() const { return m_state; }

private:
    void release(State state)
    {
        ::close(m_fd);
        m_fd = -1;
        m_state = state;
    }
    int m_fd = -1;
    State m_state = State::failed;
};

enum class HandOver {
    taken,       // the running application answered
    nobody,      // nothing listens there, or it closed without an answer
    other,       // something at the path that is not this user's socket
    interrupted, // a quit signal came
    gaveUp       // connected, and no answer in the longest wait
};

struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// What lies at the path: nothing, this user's socket, or something else.
enum class AtPath { nothing, socket, other };
AtPath atPath(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? AtPath::nothing : AtPath::other;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() ? AtPath::socket : AtPath::other;
}

HandOver handOver(const QString& path, const LaunchRequest& request, int quitDescriptor)
{
    // Only this user's socket is connected to: never a link or anything planted there.
    switch (atPath(path)) {
    case AtPath::nothing: return HandOver::nobody;
    case AtPath::other: return HandOver::other;
    case AtPath::socket: break;
    }
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return HandOver::other;
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    const auto tellOnce = [&](qint64 pid) {
        if (told || waited.elapsed() < LaunchChannel::noticeMs)
            return;
        told = true;
        tell(pid > 0 ? QStringLiteral("waiting for the running Wexly (process %1) to take this start's request; it is "
                                      "busy or still writing as it quits")
                           .arg(pid)
                     : QStringLiteral("waiting for the running Wexly to take this start's request"));
    };
    Socket socket;
    // A full queue of a listener that does not accept (a quitting or stopped application) is
    // tried again: it is still someone's.
    for (;;) {
        socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket.fd < 0)
            return HandOver::nobody;
        if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        const int code = errno;
        ::close(socket.fd);
        socket.fd = -1;
        if (code != EAGAIN && code != EINTR)
            return HandOver::nobody;
        tellOnce(0);
        if (waited.elapsed() >= LaunchChannel::answerWaitMs)
            return HandOver::gaveUp;
        if (quitWithin(quitDescriptor, retryMs))
            return HandOver::interrupted;
    }
    qint64 pid = 0;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        pid = peer.pid;
    const QByteArray message = request.message();
    // One short line into an empty buffer.
    if (::send(socket.fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) != message.size())
        return HandOver::nobody;
    QByteArray answer;
    for (;;) {
        const qint64 left = LaunchChannel::answerWaitMs - waited.elapsed();
        if (left <= 0) {
            tell(QStringLiteral("gave up after %1 s: the running Wexly (process %2) has not taken the request; "
                                "nothing was opened")
                     .arg(LaunchChannel::answerWaitMs / 1000)
                     .arg(pid));
            return HandOver::gaveUp;
        }
        const qint64 untilNotice = told ? left : std::max<qint64>(LaunchChannel::noticeMs - waited.elapsed(), 0);
        pollfd fds[2] = {{socket.fd, POLLIN, 0}, {quitDescriptor, POLLIN, 0}};
        const int ready = ::poll(fds, 2, int(std::min(left, untilNotice)));
        if (ready < 0 && errno != EINTR)
            return HandOver::nobody;
        if (ready > 0 && quitDescriptor >= 0 && (fds[1].revents & POLLIN))
            return HandOver::interrupted;
        if (ready > 0 && fds[0].revents) {
            char buffer[16];
            const ssize_t got = ::recv(socket.fd, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // Closed without an answer: the application quit (its last writes are down once it
            // lets go) or it died.
            if (got <= 0)
                return HandOver::nobody;
            answer.append(buffer, got);
            if (answer.size() >= LaunchChannel::taken.size())
                return answer.startsWith(LaunchChannel::taken) ? HandOver::taken : HandOver::nobody;
            continue;
        }
        tellOnce(pid);
    }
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

void LaunchChannel::hold()
{
    m_holding = true;
    // Later starts queue unanswered until close(): none of them goes on while this process
    // still writes.
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void LaunchChannel::close()
{
    if (m_listener < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    // The name first, and only while it is still this channel's socket: a start that finds it
    // gone listens itself, and its socket must not be the one removed.
    struct stat info {};
    const QByteArray encoded = QFile::encodeName(m_path);
    if (::lstat(encoded.constData(), &info) == 0 && quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode)
        ::unlink(encoded.constData());
    // Queued starts see the connection reset, held ones see it closed: each goes on.
    ::close(m_listener);
    m_listener = -1;
    for (QLocalSocket* peer : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
        peer->abort();
        delete peer;
    }
}

LaunchChannel::Outcome LaunchChannel::start(const LaunchRequest& request, const std::optional<QString>& path,
                                            int quitDescriptor)
{
    if (!path)
        return Outcome::unavailable;
    // A listener that came and went meanwhile sends this start round again; a few rounds at
    // most, each on an event (a socket made or closed).
    for (int round = 0; round < 8; ++round) {
        switch (handOver(*path, request, quitDescriptor)) {
        case HandOver::taken: return Outcome::handedOver;
        case HandOver::interrupted: return Outcome::interrupted;
        case HandOver::gaveUp: return Outcome::gaveUp;
        // Anything else at the path is left alone and this start runs without the channel.
        case HandOver::other: return Outcome::unavailable;
        case HandOver::nobody: break;
        }
        const FolderLock lock(*path + QStringLiteral(".lock"), quitDescriptor);
        switch (lock.state()) {
        case FolderLock::State::held: break;
        case FolderLock::State::failed: return Outcome::unavailable;
        case FolderLock::State::interrupted: return Outcome::interrupted;
        case FolderLock::State::gaveUp: return Outcome::gaveUp;
        }
        // Judged again under the lock: a socket someone listens on now is handed to.
        const QByteArray encoded = QFile::encodeName(*path);
        const AtPath there = atPath(*path);
        if (there == AtPath::other)
            return Outcome::unavailable;
        if (there == AtPath::socket) {
            const std::optional<sockaddr_un> address = addressOf(*path);
            Socket probe;
            probe.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (!address || probe.fd < 0)
                return Outcome::unavailable;
            if (::connect(probe.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 ||
                errno == EAGAIN)
                continue;
            // Nobody listens: the socket of an application that died.
            if (errno != ECONNREFUSED || ::unlink(encoded.constData()) != 0)
                return Outcome::unavailable;
        }
        return listen(*path) ? Outcome::listening : Outcome::unavailable;
    }
    return Outcome::unavailable;
}

namespace {

// A socket bound and listening under a name drawn at random beside the launch path, ready to be
// linked into place: bind makes the name or fails, and the socket's mode is set before its file
// exists, so nothing of it passes through a name another process could foresee or have planted.
struct BoundSocket {
    int fd = -1;
    QByteArray name;
    struct stat info {};

    ~BoundSocket()
    {
        if (!name.isEmpty())
            ::unlink(name.constData());
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

std::unique_ptr<BoundSocket> bindBeside(const QString& path)
{
    quint64 draw[2];
    QRandomGenerator::system()->fillRange(draw);
    const QString temporary = path + QStringLiteral(".%1%2").arg(draw[0], 16, 16, QLatin1Char('0')).arg(draw[1], 16, 16, QLatin1Char('0'));
    const std::optional<sockaddr_un> address = addressOf(temporary);
    auto bound = std::make_unique<BoundSocket>();
    bound->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (!address || bound->fd < 0 || ::fchmod(bound->fd, 0600) != 0)
        return nullptr;
    const mode_t mask = ::umask(0177);
    const bool made = ::bind(bound->fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(mask);
    if (!made)
        return nullptr;
    bound->name = QFile::encodeName(temporary);
    // What the name holds now is the socket just bound, with one name only: a file someone put
    // there instead (a link to their own socket has two) is never linked into place.
    if (::lstat(bound->name.constData(), &bound->info) != 0 || !S_ISSOCK(bound->info.st_mode) ||
        bound->info.st_uid != ::geteuid() || bound->info.st_nlink != 1 || (bound->info.st_mode & 0077) != 0 ||
        ::listen(bound->fd, 64) != 0)
        return nullptr;
    return bound;
}

} // namespace

bool LaunchChannel::listen(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (!addressOf(path))
        return false;
    // A try that meets someone else's file in its folder is made again under a new name; the
    // folder lock keeps other starts of ours away meanwhile.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::unique_ptr<BoundSocket> bound = bindBeside(path);
        if (!bound)
            continue;
        // Linked into place only while nothing has the name: a file or link planted there
        // meanwhile is never replaced.
        if (::link(bound->name.constData(), encoded.constData()) != 0) {
            if (errno == EEXIST)
                return false;
            continue;
        }
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0 || info.st_dev != bound->info.st_dev ||
            info.st_ino != bound->info.st_ino) {
            // The temporary name was swapped before the link: what this start linked there is
            // taken back (the folder lock keeps our other starts away) and it tries again.
            if (::lstat(encoded.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
                ::unlink(encoded.constData());
            continue;
        }
        m_listener = bound->release();
        m_path = path;
        m_device = quint64(info.st_dev);
        m_inode = quint64(info.st_ino);
        m_holding = false;
        m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LaunchChannel::accept);
        return true;
    }
    return false;
}

void LaunchChannel::accept()
{
    for (;;) {
        if (m_holding || m_listener < 0)
            return;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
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
        // One line read: the request is answered as taken, then acted on, and only while its
        // start is still there to hear it. A start that gave up, or one that comes while this
        // application quits, is not acted on: it has not ended, or goes on itself.
        const auto finish = [socket, peer, self, drop, fd] {
            if (peer->done || !self || self->m_holding)
                return;
            const auto request = LaunchRequest::parse(peer->buffer);
            if (!request)
                return drop();
            pollfd there{fd, POLLRDHUP, 0};
            if (::poll(&there, 1, 0) != 0 || socket->state() != QLocalSocket::ConnectedState)
                return drop();
            if (::send(fd, taken.data(), size_t(taken.size()), MSG_NOSIGNAL) != taken.size())
                return drop();
            peer->done = true;
            socket->disconnectFromServer();
            socket->deleteLater();
            if (self->onRequest)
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
        connect(socket, &QLocalSocket::disconnected, peer, [peer, drop] {
            if (!peer->done)
                drop();
        });
        // A peer that never finishes its line is dropped; one held while this process quits
        // waits for close().
        peer->timeout = Clock::shared().startSingleShot(peerTimeoutMs, [peer, drop, self] {
            if (!peer->done && !(self && self->m_holding))
                drop();
        });
    }
}

} // namespace wexly
