// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/DroppedItem.h"

#include "services/project/ProjectPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

// A folder of ours that nobody else can enter, not reached through a link at its last step.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    // `lstat` describes a link itself, which then fails the folder test. The mask 077 covers all
    // group and other bits: 0700 passes, while 0750 leaves 050 and fails.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool makePrivateFolder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // An existing folder is no failure here; the checks below decide whether it can be used.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // Must come before the `chmod`, which follows links: type and owner are settled first.
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(encoded.constData(), 0700) != 0)
        return false;
    // Looks again after the change of mode, so the answer rests on what is at the path now.
    return isPrivateFolder(path);
}

std::optional<QString> findTemporaryFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable reads as an empty string, which is not absolute, and leads to the cache
    // folder. The runtime folder is taken as found or passed over, whereas the cache folder is
    // created and narrowed to 0700 if need be. `cleanPath` drops a trailing slash, with which
    // `lstat` would look through a link.
    if (!QDir::isAbsolutePath(base) || !isPrivateFolder(QDir::cleanPath(base))) {
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (base.isEmpty() || !QDir().mkpath(base) || !makePrivateFolder(QDir::cleanPath(base)))
            return std::nullopt;
    }
    const QString folder = QDir::cleanPath(base) + QStringLiteral("/WexlyDrops");
    if (!makePrivateFolder(folder))
        return std::nullopt;
    return folder;
}

bool exists(const QString& path)
{
    struct stat info {};
    // `stat` follows links, so a dangling link counts as absent; a folder counts as existing.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

bool DroppedItem::isDatabaseRow() const
{
    return kind == Kind::text && text.startsWith(QStringLiteral("tsry-db:"));
}

std::optional<QString> DroppedItem::fileURL(const QString& root) const
{
    switch (kind) {
    case Kind::file:
    case Kind::received:
        // Returned as it stands, without looking whether the file is still there.
        return path;
    case Kind::web:
        return std::nullopt;
    case Kind::text:
        break;
    }
    // The limit counts encoded bytes, not characters: 400 kana take 1200 bytes and are refused.
    if (text.isEmpty() || text.toUtf8().size() > 1023 || text.contains(u'\n'))
        return std::nullopt;
    std::optional<QString> candidate;
    if (text.startsWith(u'/'))
        candidate = text;
    else
        candidate = ProjectPaths::contained(text, root);
    if (!candidate || !exists(*candidate))
        return std::nullopt;
    return candidate;
}

std::optional<QString> DroppedItem::temporaryFolder()
{
    // Looked up and checked on each use: the folder may have been removed or replaced since.
    return findTemporaryFolder();
}

QString DroppedItem::readableName(const QString& name)
{
    // Just the part after the last slash is used, so the name can't place the copy elsewhere:
    // "a/b.png" gives "b.png". A name ending in a slash leaves an empty part and becomes
    // "dropped".
    const QString last = name.section(u'/', -1);
    if (!last.startsWith(u'.') && !last.isEmpty())
        return last;
    // A leading dot starts no extension: ".profile" has none, ".notes.txt" has "txt".
    const QString rest = last.mid(1);
    const qsizetype dot = rest.lastIndexOf(u'.');
    // The dot needs text on both sides: ".tar.gz" gives "dropped.gz", while ".." and ".notes."
    // give "dropped".
    return dot > 0 && dot < rest.size() - 1 ? QStringLiteral("dropped.") + rest.mid(dot + 1) : QStringLiteral("dropped");
}

Expected<DroppedItem, QString> DroppedItem::keep(const QByteArray& bytes, const QString& name)
{
    const std::optional<QString> drops = temporaryFolder();
    if (!drops)
        return unexpected(QStringLiteral("no private drop folder"));
    // A folder per item lets two drops with the same file name coexist, and lets `discard` remove
    // one without touching the other.
    const QString folder = *drops + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return unexpected(QString::fromLocal8Bit(::strerror(errno)));
    const QString file = folder + u'/' + readableName(name);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    // `write` may take fewer bytes than offered, so the loop goes on from `done`, and an
    // interrupted call is repeated. Empty content skips the loop and is kept as an empty file.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    // Taken before `close`, which may overwrite `errno`.
    const QString failure = written ? QString() : QString::fromLocal8Bit(::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        // The whole folder goes, so that a failed write leaves no partial copy behind.
        QDir(folder).removeRecursively();
        return unexpected(failure);
    }
    return fromReceived(file);
}

void DroppedItem::discard(const QString& path)
{
    const std::optional<QString> drops = temporaryFolder();
    if (!drops)
        return;
    // Cleaned before the prefix test, so ".." steps can't slip through: "<drops>/A/../../x"
    // becomes a path beside the drop folder and is left alone.
    const QString clean = QDir::cleanPath(path);
    const QString prefix = *drops + u'/';
    const QString parent = QFileInfo(clean).path();
    // Only a folder below the drop folder, never the drop folder itself.
    if (!clean.startsWith(prefix) || !parent.startsWith(prefix))
        return;
    QDir(parent).removeRecursively();
}

} // namespace wexly
