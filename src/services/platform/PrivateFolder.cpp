// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/PrivateFolder.h"

#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::PrivateFolder {

namespace {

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

bool isPrivate(const QString& folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivate(QDir::cleanPath(runtime)))
        return QDir::cleanPath(runtime);

    // Not the shared temporary folder, where anyone can take the name first: the user's own
    // cache folder, which nobody else may write into.
    const QString cache = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    if (!QDir::isAbsolutePath(cache) || !SafeFile::makeFolders(cache, 0700))
        return std::nullopt;
    const int parent = ::open(QFile::encodeName(cache).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return std::nullopt;
    struct stat info {};
    const bool guarded = ::fstat(parent, &info) == 0 && (info.st_uid == ::geteuid() || info.st_uid == 0) &&
                         (info.st_mode & 022) == 0;
    const QByteArray name = "wexly-" + QByteArray::number(::geteuid());
    bool ours = false;
    if (guarded && (::mkdirat(parent, name.constData(), 0700) == 0 || errno == EEXIST)) {
        const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            // Ours, made loose by hand or by an old umask: closed again.
            ours = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
                   ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
            ::close(fd);
        }
    }
    ::close(parent);
    if (!ours)
        return std::nullopt;
    return cache + u'/' + QFile::decodeName(name);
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
    // Each step is opened relative to its parent without following links, so a link swapped
    // in during the removal is removed itself, never walked into.
    const bool removed = removeAt(fd, QFile::encodeName(clean.mid(slash + 1)), 0);
    ::close(fd);
    return removed;
}

} // namespace wexly::PrivateFolder
