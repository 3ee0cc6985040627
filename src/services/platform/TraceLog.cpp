// SPDX-License-Identifier: GPL-3.0-or-later
#include "TraceLog.h"

#include "platform/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::TraceLog {

namespace {

bool isOwnPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

// Deep trees are not followed further: the removal then reports failure instead of
// running out of descriptors or stack.
constexpr int maximumDepth = 128;

bool removeAt(int parentFd, const QByteArray& name, int depth)
{
    struct stat info {};
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT;
    if (depth > maximumDepth)
        return false;
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != "..")
            names.append(child);
    }
    bool removed = true;
    for (const QByteArray& child : names)
        removed = removeAt(::dirfd(dir), child, depth + 1) && removed;
    ::closedir(dir);
    return (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) && removed;
}

} // namespace

std::optional<QString> privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isOwnPrivateFolder(QFile::encodeName(QDir::cleanPath(runtime))))
        return QDir::cleanPath(runtime);
    const QString folder = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/wexly-%1").arg(::geteuid());
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // A folder under the shared temporary folder may have been put there by someone else.
    if (!isOwnPrivateFolder(encoded))
        return std::nullopt;
    return folder;
}

std::optional<QString> logPath()
{
    const std::optional<QString> folder = privateFolder();
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/tsry-dev.log");
}

QSet<QString> categories(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--trace"));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QStringList pieces = arguments[at + 1].split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

namespace {
QSet<QString>& tracedSet()
{
    static QSet<QString> set = categories(QCoreApplication::arguments());
    return set;
}
} // namespace

const QSet<QString>& traced()
{
    return tracedSet();
}

void setTracedForTesting(const QSet<QString>& categories)
{
    tracedSet() = categories;
}

bool isTraced(QStringView category)
{
    const QSet<QString>& set = traced();
    return !set.isEmpty() && set.contains(category.toString());
}

bool appendEntry(const QString& path, const QString& message)
{
    const QDateTime now = Clock::shared().now().toDateTime().toLocalTime();
    const QByteArray entry = (now.time().toString(QStringLiteral("HH:mm:ss")) + u' ' + message).toUtf8();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          0600);
    if (fd < 0)
        return false;
    // Only a regular file of ours takes entries: never a FIFO or a device put in its place.
    struct stat info {};
    bool written = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    if (written) {
        // One write per entry, so entries of concurrent writers never interleave.
        ssize_t n;
        do
            n = ::write(fd, entry.constData(), size_t(entry.size()));
        while (n < 0 && errno == EINTR);
        written = n == entry.size();
    }
    ::close(fd);
    return written;
}

void log(const QString& message)
{
    if (const std::optional<QString> path = logPath())
        appendEntry(*path, message);
}

bool removeTree(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    if (slash < 0 || slash == clean.size() - 1)
        return false;
    const QString parent = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool removed = removeAt(fd, QFile::encodeName(clean.mid(slash + 1)), 0);
    ::close(fd);
    return removed;
}

std::optional<QString> freshDevFolder(const QString& name)
{
    const std::optional<QString> folder = privateFolder();
    if (!folder || name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return std::nullopt;
    const QString path = *folder + u'/' + name;
    removeTree(path);
    return path;
}

} // namespace wexly::TraceLog
