// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/FileWatcher.h"

#include "domain/core/NativePath.h"
#include "services/platform/Clock.h"
#include "services/project/FileTree.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>

#include <algorithm>

#include <cerrno>
#include <utility>
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                               IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// ".git" and ".tessary" are followed (git changes and board files); other hidden names are not entered.
bool entered(const QString& name)
{
    return name == u".git" || name == u".tessary" || !FileTree::hidden().contains(name);
}
} // namespace

FileWatcher::FileWatcher(const QString& path, std::function<void(const QStringList&)> onChange)
    : FileWatcher(path, std::move(onChange), Clock::shared())
{
}

FileWatcher::FileWatcher(const QString& path, std::function<void(const QStringList&)> onChange, Clock& clock)
    : m_onChange(std::move(onChange))
{
    m_window = clock.makeTimer(latencyMs, Clock::TimerKind::singleShot, [this] { flushWindow(); });
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(m_fd), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    QString root = path;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    m_root = root;
    watchTree(root, false);
    watchParent();
}

// The root's parent is watched for as long as the watcher runs: the root's own deletion is
// told only once nothing holds the folder open (a shell or a server started in it may), and its
// making anew only there.
void FileWatcher::watchParent()
{
    if (m_fd < 0 || m_parentWatch >= 0)
        return;
    const qsizetype slash = m_root.lastIndexOf(u'/');
    if (slash < 0)
        return;
    const QString parent = slash == 0 ? QStringLiteral("/") : m_root.left(slash);
    m_parentWatch = ::inotify_add_watch(m_fd, NativePath::encode(parent).constData(),
                                        IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
    // Made again between the loss and this watch.
    if (!m_watches.contains(m_root))
        rootCame();
}

void FileWatcher::rootCame()
{
    struct stat info {};
    if (m_watches.contains(m_root) || ::stat(NativePath::encode(m_root).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    watchTree(m_root, true);
    report(m_root);
}

void FileWatcher::rootWent()
{
    // The watches stay with the old folder, which may still be held open: they are dropped, and
    // a folder made in its place is watched from scratch.
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
        ::inotify_rm_watch(m_fd, it.key());
    m_folders.clear();
    m_watches.clear();
    m_writing.clear();
    report(m_root);
}

void FileWatcher::rootEvent(const inotify_event& event)
{
    if (event.len == 0 || !(event.mask & IN_ISDIR))
        return;
    if (NativePath::decode(static_cast<const char*>(event.name)) != m_root.mid(m_root.lastIndexOf(u'/') + 1))
        return;
    if (event.mask & (IN_DELETE | IN_MOVED_FROM))
        rootWent();
    if (event.mask & (IN_CREATE | IN_MOVED_TO))
        rootCame();
}

FileWatcher::~FileWatcher()
{
    stop();
}

void FileWatcher::stop()
{
    m_notifier.reset();
    if (m_window)
        m_window->stop();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_parentWatch = -1;
    m_folders.clear();
    m_watches.clear();
    m_pending.clear();
    m_pendingSet.clear();
    m_moves.clear();
    m_writing.clear();
}

void FileWatcher::watchTree(const QString& folder, bool reportContents)
{
    if (m_fd < 0 || m_watches.contains(folder))
        return;
    const int wd = ::inotify_add_watch(m_fd, NativePath::encode(folder).constData(), watchMask);
    if (wd < 0)
        return;
    m_folders.insert(wd, folder);
    m_watches.insert(folder, wd);
    // Scanned after the watch is in place, so nothing made meanwhile is missed.
    DIR* dir = ::opendir(NativePath::encode(folder).constData());
    if (!dir)
        return;
    QStringList subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        // A file is named only when its folder's contents are reported: a tree of a million
        // files is then walked without a string per file.
        if (!reportContents && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = NativePath::decode(raw);
        const QString child = folder + u'/' + name;
        if (reportContents)
            report(child);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::lstat(NativePath::encode(child).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder && entered(name))
            subfolders.append(child);
    }
    ::closedir(dir);
    for (const QString& child : subfolders)
        watchTree(child, reportContents);
}

bool FileWatcher::beingWritten(const QString& path)
{
    if (m_fd < 0)
        return false;
    readEvents(false);
    return m_writing.contains(path);
}

bool FileWatcher::awaitClosed(const QString& path, int ms)
{
    QDeadlineTimer deadline(ms);
    while (beingWritten(path)) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd ready{m_fd, POLLIN, 0};
        (void)::poll(&ready, 1, int(std::min<qint64>(left, 100)));
    }
    return true;
}

void FileWatcher::readEvents(bool deliverNow)
{
    alignas(inotify_event) char buffer[64 * 1024];
    bool any = false;
    QHash<uint32_t, QString> movedFrom;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        any = true;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (const QString& folder : std::as_const(m_folders))
                    report(folder);
                continue;
            }
            if (event->wd == m_parentWatch && m_parentWatch >= 0) {
                any = true;
                rootEvent(*event);
                continue;
            }
            const QString folder = m_folders.value(event->wd);
            if (folder.isEmpty())
                continue;
            if (event->mask & IN_IGNORED) {
                m_folders.remove(event->wd);
                m_watches.remove(folder);
                if (folder == m_root) {
                    report(m_root);
                    rootCame();
                }
                continue;
            }
            if (event->len == 0) {
                report(folder);
                // The watches went with the tree; its place is watched for a folder made anew.
                if ((event->mask & IN_MOVE_SELF) && folder == m_root) {
                    rootWent();
                    rootCame();
                }
                continue;
            }
            const QString name = NativePath::decode(static_cast<const char*>(event->name));
            const QString path = folder + u'/' + name;
            report(path);
            if (!(event->mask & IN_ISDIR)) {
                // A file made or changed stays open for writing until its close is told; a
                // rename over it or its removal leaves no writer of the name.
                if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE))
                    m_writing.remove(path);
                else if (event->mask & (IN_MODIFY | IN_CREATE))
                    m_writing.insert(path);
            }
            if (event->mask & IN_MOVED_FROM)
                movedFrom.insert(event->cookie, path);
            else if ((event->mask & IN_MOVED_TO) && movedFrom.contains(event->cookie))
                m_moves.append({movedFrom.take(event->cookie), path});
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && entered(name))
                watchTree(path, true);
            if ((event->mask & IN_ISDIR) && (event->mask & IN_MOVED_FROM)) {
                // The moved folder's watches keep their old paths; drop them, the new place is rescanned.
                const QString prefix = path + u'/';
                m_writing.removeIf([&](const QString& file) { return file.startsWith(prefix); });
                for (auto it = m_folders.begin(); it != m_folders.end();) {
                    if (it.value() == path || it.value().startsWith(prefix)) {
                        ::inotify_rm_watch(m_fd, it.key());
                        m_watches.remove(it.value());
                        it = m_folders.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
    }
    if (any && !m_pending.isEmpty() && !m_window->isActive()) {
        // A rename waits out the window: a program that saves by renaming the file aside and
        // writing it anew has made it again by then, and that is no move.
        if (m_moves.isEmpty() && deliverNow)
            deliver();
        m_window->start();
    }
}

void FileWatcher::report(const QString& path)
{
    if (m_pendingSet.contains(path))
        return;
    m_pendingSet.insert(path);
    m_pending.append(path);
}

void FileWatcher::deliver()
{
    const QList<std::pair<QString, QString>> moves = std::move(m_moves);
    m_moves.clear();
    for (const auto& [from, to] : moves) {
        struct stat info {};
        if (m_onMove && ::lstat(NativePath::encode(from).constData(), &info) != 0)
            m_onMove(from, to);
    }
    const QStringList paths = std::move(m_pending);
    m_pending.clear();
    m_pendingSet.clear();
    if (!paths.isEmpty() && m_onChange)
        m_onChange(paths);
}

void FileWatcher::flushWindow()
{
    if (m_fd < 0 || m_pending.isEmpty())
        return;
    deliver();
    m_window->start();
}

} // namespace wexly
