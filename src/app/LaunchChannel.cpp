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

std::optional<sockaddr_un> addressOf(const QByteArray& encoded)
{
    sockaddr_un address{};
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

} // namespace

// The launch path's folder, held open: every name in it is reached through the descriptor, and a
// socket address, which holds only 108 bytes, through the folder's path while that fits, else
// through the descriptor's own short path, so a deep folder still has its channel.
class LaunchChannel::Place {
public:
    explicit Place(const QString& path) : m_path(path)
    {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
        m_name = QFile::encodeName(path.mid(slash + 1));
        if (m_name.isEmpty() || m_name == "." || m_name == "..")
            return;
        m_folder = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_folderPath = QFile::encodeName(folder);
        m_error = m_folder < 0 ? errno : 0;
    }
    ~Place()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    bool opened() const { return m_folder >= 0; }
    // Why the folder could not be opened.
    QString error() const
    {
        return m_name.isEmpty() || m_name == "." || m_name == ".." ? QStringLiteral("it names no file")
                                                                   : QString::fromLocal8Bit(std::strerror(m_error));
    }
    const QString& path() const { return m_path; }
    int folder() const { return m_folder; }
    const QByteArray& name() const { return m_name; }

    // A name in the folder, not followed.
    bool stat(const QByteArray& name, struct stat& info) const
    {
        return ::fstatat(m_folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // What a name in the folder holds: nothing, this user's socket, or anything else.
    enum class Holds { nothing, socket, other };
    Holds holds(const QByteArray& name, struct stat* info = nullptr) const
    {
        struct stat own {};
        struct stat& found = info ? *info : own;
        if (!stat(name, found))
            return errno == ENOENT ? Holds::nothing : Holds::other;
        return S_ISSOCK(found.st_mode) && found.st_uid == ::geteuid() ? Holds::socket : Holds::other;
    }
    bool unlink(const QByteArray& name) const { return ::unlinkat(m_folder, name.constData(), 0) == 0; }

    // The address of a name in the folder, as bind and connect take it.
    std::optional<sockaddr_un> address(const QByteArray& name) const
    {
        if (const auto direct = addressOf(m_folderPath + '/' + name))
            return direct;
        return addressOf("/proc/self/fd/" + QByteArray::number(m_folder) + '/' + name);
    }

private:
    QString m_path;
    QByteArray m_folderPath;
    QByteArray m_name;
    int m_folder = -1;
    int m_error = ENOENT;
};

namespace {

// Held while a start decides whether it is the first, so two starts never both listen. Taken
// without blocking, a try every little while, so a quit signal is heard and a lock held for
// ever (a process stopped while it held it) is given up on.
class FolderLock {
public:
    enum class State { held, failed, interrupted, gaveUp };

    FolderLock(const LaunchChannel::Place& place, int quitDescriptor)
    {
        const QString path = place.path() + QStringLiteral(".lock");
        m_fd = ::openat(place.folder(), (place.name() + ".lock").constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                        0600);
        if (m_fd < 0) {
            m_error = errno;
            m_state = State::failed;
            return;
        }
        QElapsedTimer waited;
        waited.start();
        bool told = false;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_error = errno;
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
    int error() const { return m_error; }

private:
    void release(State state)
    {
        ::close(m_fd);
        m_fd = -1;
        m_state = state;
    }
    int m_fd = -1;
    int m_error = 0;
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

using Holds = LaunchChannel::Place::Holds;

HandOver handOver(const LaunchChannel::Place& place, const LaunchRequest& request, int quitDescriptor)
{
    // Only this user's socket is connected to: never a link or anything planted there.
    switch (place.holds(place.name())) {
    case Holds::nothing: return HandOver::nobody;
    case Holds::other: return HandOver::other;
    case Holds::socket: break;
    }
    const std::optional<sockaddr_un> address = place.address(place.name());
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
    if (m_place->stat(m_place->name(), info) && quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode)
        m_place->unlink(m_place->name());
    m_place.reset();
    // Queued starts see the connection reset, held ones see it closed: each goes on.
    ::close(m_listener);
    m_listener = -1;
    for (QLocalSocket* peer : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
        peer->abort();
        delete peer;
    }
}

namespace {

QString reasonOf(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Without its channel a start cannot tell whether another process has its project open, so it
// opens nothing.
LaunchChannel::Outcome cannotMake(const QString& path, const QString& why)
{
    tell(QStringLiteral("cannot make the launch socket %1 (%2); without it this start cannot tell whether Wexly "
                        "already runs, so it ends and opens nothing")
             .arg(path, why));
    return LaunchChannel::Outcome::unavailable;
}

} // namespace

LaunchChannel::Outcome LaunchChannel::start(const LaunchRequest& request, const std::optional<QString>& path,
                                            int quitDescriptor)
{
    if (!path) {
        tell(QStringLiteral("cannot make the launch socket: no private folder for it ($XDG_RUNTIME_DIR, or the cache "
                            "folder, as a folder only this user may enter); without it this start cannot tell whether "
                            "Wexly already runs, so it ends and opens nothing"));
        return Outcome::unavailable;
    }
    auto place = std::make_unique<Place>(*path);
    if (!place->opened())
        return cannotMake(*path, QStringLiteral("its folder cannot be opened: ") + place->error());
    const QString somethingElse = QStringLiteral("something else is there; remove it once no Wexly runs");
    // A listener that came and went meanwhile sends this start round again; a few rounds at
    // most, each on an event (a socket made or closed).
    for (int round = 0; round < 8; ++round) {
        switch (handOver(*place, request, quitDescriptor)) {
        case HandOver::taken: return Outcome::handedOver;
        case HandOver::interrupted: return Outcome::interrupted;
        case HandOver::gaveUp: return Outcome::gaveUp;
        // Anything else at the path is left alone.
        case HandOver::other: return cannotMake(*path, somethingElse);
        case HandOver::nobody: break;
        }
        const FolderLock lock(*place, quitDescriptor);
        switch (lock.state()) {
        case FolderLock::State::held: break;
        case FolderLock::State::failed:
            return cannotMake(*path, QStringLiteral("its lock cannot be taken: ") + reasonOf(lock.error()));
        case FolderLock::State::interrupted: return Outcome::interrupted;
        case FolderLock::State::gaveUp: return Outcome::gaveUp;
        }
        // Judged again under the lock: a socket someone listens on now is handed to.
        const Place::Holds there = place->holds(place->name());
        if (there == Place::Holds::other)
            return cannotMake(*path, somethingElse);
        if (there == Place::Holds::socket) {
            const std::optional<sockaddr_un> address = place->address(place->name());
            if (!address)
                return cannotMake(*path, QStringLiteral("its name is too long for a socket"));
            Socket probe;
            probe.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (probe.fd < 0)
                return cannotMake(*path, reasonOf(errno));
            if (::connect(probe.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 ||
                errno == EAGAIN)
                continue;
            // Nobody listens: the socket of an application that died.
            if (errno != ECONNREFUSED)
                return cannotMake(*path, reasonOf(errno));
            if (!place->unlink(place->name()))
                return cannotMake(*path, QStringLiteral("the socket of a Wexly that ended cannot be removed: ") +
                                             reasonOf(errno));
        }
        QString why;
        return listen(place, why) ? Outcome::listening : cannotMake(*path, why);
    }
    return cannotMake(*path, QStringLiteral("other starts kept making and closing it"));
}

namespace {

// A socket bound and listening under a name drawn at random beside the launch path, ready to be
// linked into place: bind makes the name or fails, and the socket's mode is set before its file
// exists, so nothing of it passes through a name another process could foresee or have planted.
struct BoundSocket {
    const LaunchChannel::Place& place;
    int fd = -1;
    QByteArray name;
    struct stat info {};

    explicit BoundSocket(const LaunchChannel::Place& folder) : place(folder) {}
    ~BoundSocket()
    {
        if (!name.isEmpty())
            place.unlink(name);
        if (fd >= 0)
            ::close(fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    int release() { return std::exchange(fd, -1); }
};

// Nothing when no socket could be bound; `error` then says why, and is EADDRINUSE when only the
// drawn name was taken.
std::unique_ptr<BoundSocket> bindBeside(const LaunchChannel::Place& place, int& error)
{
    quint64 draw[2];
    QRandomGenerator::system()->fillRange(draw);
    const QByteArray temporary =
        place.name() + QStringLiteral(".%1%2").arg(draw[0], 16, 16, QLatin1Char('0')).arg(draw[1], 16, 16, QLatin1Char('0')).toLatin1();
    const std::optional<sockaddr_un> address = place.address(temporary);
    if (!address) {
        error = ENAMETOOLONG;
        return nullptr;
    }
    auto bound = std::make_unique<BoundSocket>(place);
    bound->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (bound->fd < 0 || ::fchmod(bound->fd, 0600) != 0) {
        error = errno;
        return nullptr;
    }
    const mode_t mask = ::umask(0177);
    const bool made = ::bind(bound->fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    error = made ? 0 : errno;
    ::umask(mask);
    if (!made)
        return nullptr;
    bound->name = temporary;
    // What the name holds now is the socket just bound, with one name only: a file someone put
    // there instead (a link to their own socket has two) is never linked into place.
    if (place.holds(bound->name, &bound->info) != LaunchChannel::Place::Holds::socket || bound->info.st_nlink != 1 ||
        (bound->info.st_mode & 0077) != 0 || ::listen(bound->fd, 64) != 0) {
        error = EADDRINUSE;
        return nullptr;
    }
    return bound;
}

} // namespace

bool LaunchChannel::listen(std::unique_ptr<Place>& place, QString& why)
{
    const QByteArray& name = place->name();
    if (!place->address(name)) {
        why = QStringLiteral("its name is too long for a socket");
        return false;
    }
    // A try that meets someone else's file in its folder is made again under a new name; the
    // folder lock keeps other starts of ours away meanwhile.
    why = QStringLiteral("its temporary names were all taken");
    for (int attempt = 0; attempt < 16; ++attempt) {
        int error = 0;
        const std::unique_ptr<BoundSocket> bound = bindBeside(*place, error);
        if (!bound) {
            // Only a taken name is worth another draw.
            if (error == EADDRINUSE)
                continue;
            why = QStringLiteral("no socket can be bound in its folder: ") + reasonOf(error);
            return false;
        }
        // Linked into place only while nothing has the name: a file or link planted there
        // meanwhile is never replaced.
        if (::linkat(place->folder(), bound->name.constData(), place->folder(), name.constData(), 0) != 0) {
            if (errno == EEXIST) {
                why = QStringLiteral("something else took its name meanwhile");
                return false;
            }
            continue;
        }
        struct stat info {};
        if (!place->stat(name, info) || info.st_dev != bound->info.st_dev || info.st_ino != bound->info.st_ino) {
            // The temporary name was swapped before the link: what this start linked there is
            // taken back (the folder lock keeps our other starts away) and it tries again.
            if (place->stat(name, info) && !S_ISDIR(info.st_mode))
                place->unlink(name);
            continue;
        }
        m_listener = bound->release();
        m_place = std::move(place);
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
