// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/PtyProcess.h"

#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wexly {

namespace {

// Strings kept alive for execve: built before the fork, so the child allocates nothing.
struct CStrings {
    std::vector<QByteArray> storage;
    // These point into the bytes of `storage`, so they are valid only while it lives unchanged.
    std::vector<char*> pointers;
    explicit CStrings(const QStringList& list, bool local)
    {
        storage.reserve(size_t(list.size()));
        for (const QString& s : list)
            storage.push_back(local ? QFile::encodeName(s) : s.toUtf8());
        for (QByteArray& s : storage)
            pointers.push_back(s.data());
        // execve finds the end of both lists by this null pointer.
        pointers.push_back(nullptr);
    }
};

// Gives a descriptor that becomes readable when the process ends, or −1 where the system has none;
// readMaster then looks for the end instead.
int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

PtyProcess::PtyProcess(QObject* parent) : QObject(parent) {}

PtyProcess::~PtyProcess() { stop(); }

bool PtyProcess::start(const QString& program, const QStringList& arguments, const QStringList& environment,
                       const QString& workingDirectory, int columns, int rows)
{
    // Both are tested because reap clears m_pid while it still reads the last output: a start from
    // an `output` slot at that moment is refused.
    if (m_pid > 0 || m_master >= 0)
        return false;
    const QByteArray path = QFile::encodeName(program);
    QStringList argv{program};
    argv += arguments;
    const CStrings args(argv, true);
    const CStrings env(environment, false);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    winsize size{};
    // The kernel's fields are 16 bits wide: 0 columns become 1, and 70000 become 65535 instead of
    // wrapping to 4464.
    size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, 0xffff));
    size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, 0xffff));

    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The child: only async-signal-safe calls from here on.
        ::close_range(3, ~0u, 0);
        ::signal(SIGPIPE, SIG_DFL);
        // The signal mask survives execve, so signals blocked in the app would stay blocked in the
        // program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A folder that cannot be entered does not prevent the start: the program then begins in
        // "/". An empty one keeps the app's own.
        if (!directory.isEmpty() && ::chdir(directory.constData()) != 0)
            ::chdir("/");
        ::execve(path.constData(), args.pointers.data(), env.pointers.data());
        ::_exit(127);
    }
    m_master = master;
    m_pid = pid;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyProcess::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Off until flushWrites leaves bytes behind: a terminal is nearly always writable, and the
    // notifier would keep waking the event loop.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyProcess::flushWrites);
    m_pidfd = openPidfd(pid);
    if (m_pidfd >= 0) {
        ::fcntl(m_pidfd, F_SETFD, FD_CLOEXEC);
        m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, [this] { reap(false); });
    }
    // True means that the fork succeeded. A program that cannot be executed shows up later as
    // `finished` with 127.
    return true;
}

void PtyProcess::readMaster()
{
    if (m_master < 0)
        return;
    // One read per activation: the notifier fires again while output remains, so a talkative
    // program does not hold up the event loop.
    m_buffer.resize(chunkBytes);
    const ssize_t n = ::read(m_master, m_buffer.data(), size_t(chunkBytes));
    if (n > 0) {
        emit output(QByteArray(m_buffer.constData(), qsizetype(n)));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // EIO: every holder of the terminal's other side has gone. Without a process descriptor
    // the end is looked for here.
    m_readNotifier->setEnabled(false);
    if (m_pidfd < 0)
        reap(true);
}

void PtyProcess::write(const QByteArray& bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    // Joined to what already waits, so the bytes keep their order.
    m_pending += bytes;
    flushWrites();
}

void PtyProcess::flushWrites()
{
    while (m_master >= 0 && !m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN keeps the rest for the write notifier; after any other error the waiting bytes
        // are dropped.
        if (n < 0 && errno != EAGAIN)
            m_pending.clear();
        break;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(m_master >= 0 && !m_pending.isEmpty());
}

void PtyProcess::resize(int columns, int rows)
{
    if (m_master < 0)
        return;
    // The kernel tells the terminal's foreground programs of a changed size with SIGWINCH.
    winsize size{};
    size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, 0xffff));
    size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, 0xffff));
    ::ioctl(m_master, TIOCSWINSZ, &size);
}

void PtyProcess::reap(bool wait)
{
    if (m_pid <= 0)
        return;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // Without `wait`, 0 means that the program still runs.
    if (got == 0)
        return;
    // Cleared before any signal is emitted, so slots see the program as ended and stop() cannot
    // signal a process id that the system may have given away again.
    m_pid = 0;
    if (m_exitNotifier) {
        m_exitNotifier->setEnabled(false);
        // reap may be running inside this notifier's own signal, so it is deleted later.
        m_exitNotifier->deleteLater();
        m_exitNotifier = nullptr;
    }
    if (m_pidfd >= 0) {
        ::close(m_pidfd);
        m_pidfd = -1;
    }
    // What the program wrote last is still in the terminal: read it before the end.
    while (m_master >= 0) {
        m_buffer.resize(chunkBytes);
        const ssize_t n = ::read(m_master, m_buffer.data(), size_t(chunkBytes));
        // The descriptor does not block: if a background process still holds the terminal, the
        // loop ends with EAGAIN instead of waiting for it.
        if (n <= 0)
            break;
        emit output(QByteArray(m_buffer.constData(), qsizetype(n)));
    }
    closeMaster();
    // Stays empty when a signal ended the program or waitpid failed.
    std::optional<int> code;
    if (got > 0 && WIFEXITED(status))
        code = WEXITSTATUS(status);
    // Emitted last, with the process and the terminal cleared, so a slot may call start again.
    emit finished(code);
}

void PtyProcess::closeMaster()
{
    // The notifiers go before the descriptor is closed, so the event loop never watches a closed
    // or reused number.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_pending.clear();
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PtyProcess::stop()
{
    closeMaster();
    if (m_pid <= 0)
        return;
    const pid_t pid = m_pid;
    m_pid = 0;
    delete m_exitNotifier;
    m_exitNotifier = nullptr;
    ::kill(pid, SIGTERM);
    // A short grace for the hang-up and SIGTERM, then SIGKILL: the view going away must not
    // wait on a program that ignores both.
    bool gone = false;
    // At most 20 rounds of about 10 ms, some 200 ms in all; with a process descriptor, poll
    // returns as soon as the program ends.
    for (int i = 0; i < 20 && !gone; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            gone = true;
            break;
        }
        if (m_pidfd >= 0) {
            pollfd fd{m_pidfd, POLLIN, 0};
            ::poll(&fd, 1, 10);
        } else {
            ::usleep(10'000);
        }
    }
    if (!gone) {
        ::kill(pid, SIGKILL);
        // SIGKILL cannot be ignored, so this wait has no limit; it repeats only when a signal
        // interrupts it.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_pidfd >= 0) {
        ::close(m_pidfd);
        m_pidfd = -1;
    }
}

} // namespace wexly
