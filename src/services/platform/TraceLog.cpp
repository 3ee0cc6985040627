// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/TraceLog.h"

#include "services/platform/Clock.h"
#include "services/platform/PrivateFolder.h"
#include "services/project/SafeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::TraceLog {

std::optional<QString> logPath()
{
    const std::optional<QString> folder = PrivateFolder::path();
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

QString urlText(const QUrl& url)
{
    return url.scheme() + QStringLiteral("://") + url.host();
}

QString entryLine(const QString& message)
{
    const qsizetype end = message.endsWith(u'\n') ? message.size() - 1 : message.size();
    QString line;
    line.reserve(message.size() + 1);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = message.at(i);
        const char16_t u = c.unicode();
        // A step's argument or a peer's text may carry line breaks or a NUL; the entry stays
        // one line that a reader of the log can split on line feeds.
        if (u == u'\n')
            line += QStringLiteral("\\n");
        else if (u == u'\r')
            line += QStringLiteral("\\r");
        else if ((u < 0x20 && u != u'\t') || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            line += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line + u'\n';
}

bool appendEntry(const QString& path, const QString& message)
{
    const QDateTime now = Clock::shared().now().toDateTime().toLocalTime();
    const QByteArray entry = (now.time().toString(QStringLiteral("HH:mm:ss")) + u' ' + entryLine(message)).toUtf8();
    // The log's own folder is opened without following a link too, and the file relative to it.
    const QFileInfo file(QDir::cleanPath(path));
    const QFileInfo folderInfo(file.path());
    if (SafeFile::holdsNul(path) || !SafeFile::isPlainName(file.fileName()) || !SafeFile::isPlainName(folderInfo.fileName()))
        return false;
    const auto folder = SafeFile::openFolder(folderInfo.path(), {folderInfo.fileName()});
    if (!folder)
        return false;
    const int fd = ::openat(folder->get(), QFile::encodeName(file.fileName()).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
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

std::optional<QString> freshDevFolder(const QString& name)
{
    const std::optional<QString> folder = PrivateFolder::path();
    if (!folder || name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return std::nullopt;
    const QString path = *folder + u'/' + name;
    PrivateFolder::removeTree(path);
    return path;
}

} // namespace wexly::TraceLog
