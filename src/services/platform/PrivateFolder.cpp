// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::PrivateFolder {

namespace {

int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    const int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    return result == 0 || errno == ENOENT ? 0 : -1;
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

    const QString own = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/wexly-") + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // A folder someone else made, or a link put there, is never used.
    if (!isPrivate(own))
        return std::nullopt;
    return own;
}

bool removeTree(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded.constData()) == 0;
    // FTW_PHYS: links are visited as links; FTW_MOUNT: never crosses into another file system.
    return ::nftw(encoded.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

} // namespace wexly::PrivateFolder
