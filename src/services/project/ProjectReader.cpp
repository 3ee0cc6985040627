// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectReader.h"

#include "services/project/AIExclusion.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectReaderText.h"
#include "services/project/ProjectWalk.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ProjectReader {

namespace {

// Lists a project's files, reads their text under the exclusion rules and cuts numbered excerpts
// from loaded text. listFiles() walks the tree and marks the items that are links; files() drops
// that mark. readAdmitted() takes a listed item, has admittedLocation() test it first, then opens
// and reads it, so it needs the same root and exclusions as the listing. Nothing is kept between
// calls, and a refused or failed read comes back as an empty optional.
QString extensionOf(const QString& name)
{
    // ".gitignore" has its only dot at 0 and so no extension; "a.tar.GZ" gives "gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

// start - 1 + count, held within the range of qint64; start is at least 1.
qint64 lastOfSpan(qint64 start, qint64 count)
{
    const qint64 before = start - 1;
    // Written as a subtraction because before + count itself could overflow. Start 3 with count 5
    // gives 7.
    if (count > 0 && before > std::numeric_limits<qint64>::max() - count)
        return std::numeric_limits<qint64>::max();
    return before + count;
}

} // namespace

size_t qHash(const Symbol& symbol, size_t seed) noexcept
{
    // Hashes the fields that operator== compares, so equal symbols share a hash.
    return qHashMulti(seed, symbol.name, symbol.kind, symbol.line);
}

std::optional<QString> readText(const QString& path, qint64 sizeLimit)
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(path, sizeLimit);
    // The limit is exclusive: with 100, a file of 99 bytes passes and one of 100 is refused.
    // Invalid UTF-8 is refused because fromUtf8 would silently put replacement characters in its
    // place.
    if (!bytes || bytes->size() >= sizeLimit || !simdjson::validate_utf8(bytes->constData(), size_t(bytes->size())))
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QString> readAdmitted(const ListedFile& file, const QString& root, const QStringList& excluded,
                                    qint64 sizeLimit)
{
    if (!admittedLocation(file, root, excluded))
        return std::nullopt;
    const auto opened = AIExclusion::openAllowed(file.entry.path, root, excluded);
    if (!opened || opened->info.st_size >= sizeLimit)
        return std::nullopt;
    // The extra byte lets the read that finds the end run without growing the buffer: for 100
    // bytes, the first read can fill 100 of 101 and the next returns 0. The reported size is only
    // a first guess, as the file may change meanwhile.
    QByteArray bytes(qsizetype(std::max<qint64>(opened->info.st_size, 0)) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() >= sizeLimit)
                return std::nullopt;
            // Growth is capped at sizeLimit, so a full buffer of that size means the file is too
            // large.
            bytes.resize(qsizetype(std::min<qint64>(sizeLimit, qint64(bytes.size()) * 2 + 4096)));
        }
        const ssize_t got = ::read(opened->fd.get(), bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        used += got;
    }
    bytes.truncate(used);
    if (bytes.size() >= sizeLimit || !simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

QList<FileEntry> files(const QString& root, const QStringList& excluded, qint64 limit)
{
    QList<FileEntry> entries;
    for (ListedFile& file : listFiles(root, excluded, limit))
        entries.append(std::move(file.entry));
    return entries;
}

std::optional<QString> admittedLocation(const ListedFile& file, const QString& root, const QStringList& excluded)
{
    // A link's target may lie anywhere, so links go through allowedURL; for other items the
    // relative path from the walk is tested as text alone.
    if (file.throughLink)
        return AIExclusion::allowedURL(file.entry.path, root, excluded);
    const QString& path = file.entry.path;
    if (path.startsWith(u'~') || AIExclusion::isExcluded(path, AIExclusion::builtIn())
        || AIExclusion::isExcluded(path, excluded))
        return std::nullopt;
    return ProjectWalk::joined(root, path);
}

QList<ListedFile> listFiles(const QString& root, const QStringList& excluded, qint64 limit)
{
    QList<ListedFile> result;
    if (limit <= 0)
        return result;
    const QString rootPath = FileTree::canonicalPath(root);
    const QString prefix = rootPath == u"/" ? rootPath : rootPath + u'/';
    const QSet<QString>& hidden = FileTree::hidden();
    // The address alone can't tell folders apart, since a string at the same address may later
    // hold another path; the copy in folderPathSeen settles it.
    const QString* folderSeen = nullptr;
    QString folderPathSeen;
    QString folderRelative;
    ProjectWalk::walk(root, rootPath, [&](const ProjectWalk::Item& item) {
        if (result.size() >= limit)
            return ProjectWalk::Step::stop;
        if (hidden.contains(item.fileName))
            return ProjectWalk::Step::skip;
        QString path;
        if (item.kind == ProjectWalk::Kind::link) {
            // A link is listed under its target's place in the project, so the exclusion test
            // below sees that path. With root /p, a link to /p/src/a.cpp becomes "src/a.cpp".
            const QString canonical = FileTree::canonicalPath(item.path());
            path = canonical.startsWith(prefix) ? canonical.mid(prefix.size()) : item.fileName;
        } else {
            // Items of one folder come together: its relative path is made once.
            if (item.folderPath != folderSeen || *item.folderPath != folderPathSeen) {
                folderSeen = item.folderPath;
                folderPathSeen = *item.folderPath;
                // With root /p, folder /p/src gives "src/" and /p itself gives an empty string.
                folderRelative = folderPathSeen.size() > rootPath.size() ? folderPathSeen.mid(prefix.size()) + u'/' : QString();
            }
            path = folderRelative + item.fileName;
        }
        if (AIExclusion::isExcluded(path, excluded))
            return ProjectWalk::Step::skip;
        if (item.kind == ProjectWalk::Kind::folder)
            return ProjectWalk::Step::go;
        struct stat info {};
        // A link is judged by its target: a link to a folder is neither listed nor entered.
        const int flags = item.kind == ProjectWalk::Kind::link ? 0 : AT_SYMLINK_NOFOLLOW;
        const bool known = ::fstatat(item.folder, item.name, &info, flags) == 0;
        if (known && S_ISDIR(info.st_mode))
            return ProjectWalk::Step::skip;
        // If fstatat fails the item is still listed, with size 0.
        result.append(ListedFile{FileEntry{path, extensionOf(item.fileName), known ? qint64(info.st_size) : 0},
                                 item.kind == ProjectWalk::Kind::link});
        return ProjectWalk::Step::skip;
    });
    return result;
}

Excerpt read(const QString& text, std::optional<qint64> from, std::optional<qint64> to, qint64 maxLines)
{
    const qint64 total = qint64(text.count(u'\n')) + 1;
    // Held within 1 to total, so each indexOf in the skip loop below finds a line break.
    const qint64 start = std::clamp<qint64>(from.value_or(1), 1, total);
    const qint64 last = lastOfSpan(start, maxLines);
    // With 12 lines, from 9, to 20 and maxLines 3, last is 11 and so is end; width is then 2 and
    // the number 9 gets one space before it. A "to" before the start counts as the start.
    const qint64 end = to ? std::min({last, total, std::max(*to, start)}) : std::min(last, total);
    // With maxLines 0, end falls to start - 1, yet the start line is still shown.
    const qint64 shownLast = std::max(end, start);
    const qsizetype width = QString::number(end).size();

    // Find the start line, then write each line up to the last shown.
    qsizetype at = 0;
    for (qint64 line = 1; line < start; ++line)
        at = text.indexOf(u'\n', at) + 1;
    QString body;
    for (qint64 line = start; line <= shownLast; ++line) {
        qsizetype lineEnd = text.indexOf(u'\n', at);
        const bool broken = lineEnd >= 0;
        if (!broken)
            lineEnd = text.size();
        qsizetype contentEnd = lineEnd;
        if (broken && contentEnd > at && text[contentEnd - 1] == u'\r')
            --contentEnd;
        if (line > start)
            body += u'\n';
        body += QString::number(line).rightJustified(width, u' ');
        body += u'\u2502';
        body += QStringView(text).mid(at, contentEnd - at);
        at = lineEnd + 1;
    }
    return Excerpt{body, total, start, shownLast};
}

} // namespace wexly::ProjectReader
