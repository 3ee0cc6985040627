// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/AIExclusion.h"

#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "domain/slides/BoardSlides.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QStringConverter>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace wexly::AIExclusion {

namespace {
// Gathers the patterns that hide project files from an agent and applies them to paths, opened
// files and boards. allowedURL() judges a path as written and again after links are resolved;
// openAllowed() starts with that check, then repeats the judgement on the file it really holds
// open. canRender() puts a board's pictures and file cards through allowedURL(). Nothing is cached
// between calls, so a changed ignore file counts once patterns() is called again.
constexpr qint64 maximumIgnoreBytes = 1024 * 1024;

bool isLineBreak(char32_t c)
{
    // A CR LF pair counts as two breaks; the empty line between them is dropped by the caller.
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line[start]))
        ++start;
    while (end > start && isHorizontalSpace(line[end - 1]))
        --end;
    return line.mid(start, end - start).toString();
}
} // namespace

QStringList gitignore(const QString& root)
{
    const std::optional<QString> path = ProjectPaths::contained(QStringLiteral(".gitignore"), root);
    if (!path)
        return {};
    const std::optional<QByteArray> bytes = SafeFile::readRegular(*path, maximumIgnoreBytes);
    if (!bytes)
        return {};
    // Stateless makes a sequence cut off at the end of the file an error instead of holding it
    // back for a next call. One decoding error discards the ignore file's lines altogether.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return {};
    QStringList lines;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const QString line = trimmedHorizontally(QStringView(text).mid(start, end - start));
        // Runs after trimming, so an indented "#" or "!" line is dropped too.
        if (!line.isEmpty() && !line.startsWith(u'#') && !line.startsWith(u'!'))
            lines.append(line);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i].unicode())) {
            take(i);
            start = i + 1;
        }
    }
    // Takes a last line that has no break; after a final break the rest is empty and adds nothing.
    take(text.size());
    return lines;
}

QStringList patterns(const QString& root, const ProjectManifest& manifest)
{
    QStringList result;
    QSet<QString> seen;
    auto append = [&](const QStringList& list) {
        for (const QString& pattern : list) {
            if (!seen.contains(pattern)) {
                seen.insert(pattern);
                result.append(pattern);
            }
        }
    };
    append(builtIn());
    append(manifest.excludedPatterns);
    append(gitignore(root));
    return result;
}

std::optional<QString> allowedURL(const QString& path, const QString& root, const QStringList& patterns)
{
    const std::optional<QString> location = ProjectPaths::contained(path, root);
    if (!location)
        return std::nullopt;
    const QStringList all = builtIn() + patterns;
    if (isExcluded(path, all))
        return std::nullopt;
    // A link with a harmless name may lead to a hidden file, so the resolved place is judged as
    // well. If either path cannot be resolved, the answer is no.
    const std::optional<QString> real = ProjectPaths::resolved(*location);
    const std::optional<QString> realRoot = ProjectPaths::resolved(root);
    if (!real || !realRoot)
        return std::nullopt;
    // Root "/p" and file "/p/a/b" drop 2 + 1 characters and leave "a/b". The root "/" is itself
    // the separator, so only 1 is dropped there.
    const QString relative = *real == *realRoot ? QString() : real->mid(realRoot->size() + (*realRoot == u"/" ? 0 : 1));
    if (isExcluded(relative, all))
        return std::nullopt;
    return location;
}

Expected<OpenedFile, OpenRefusal> openAllowed(const QString& path, const QString& root, const QStringList& patterns)
{
    using Kind = OpenRefusal::Kind;
    std::optional<QString> location = allowedURL(path, root, patterns);
    if (!location)
        return unexpected(OpenRefusal{Kind::outside, 0});
    const std::optional<QStringList> pieces = SafeFile::components(path);
    if (!pieces)
        return unexpected(OpenRefusal{Kind::outside, 0});
    // No pieces means the path names the root folder itself, hence EISDIR.
    if (pieces->isEmpty())
        return unexpected(OpenRefusal{Kind::notRegular, EISDIR});
    const auto folder = SafeFile::openFolder(root, {});
    if (!folder)
        return unexpected(OpenRefusal{Kind::failed, folder.error().code});
    const std::optional<QString> realRoot = SafeFile::openedPath(folder->get());
    if (!realRoot)
        return unexpected(OpenRefusal{Kind::failed, 0});
    const QByteArray relative = QFile::encodeName(pieces->join(u'/'));
    // O_PATH opens nothing for reading: a device or FIFO out there is never touched.
    const SafeFile::Descriptor found(::openat(folder->get(), relative.constData(), O_PATH | O_CLOEXEC));
    if (!found.valid()) {
        // Saved first, because fstatat below may overwrite errno.
        const int code = errno;
        struct stat own {};
        // openat follows links, so ENOENT can also mean a link whose target is gone. Looking at
        // the name without following it tells the two apart: a dangling link is reported as
        // failed, not missing.
        const bool something = ::fstatat(folder->get(), relative.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0;
        return unexpected(OpenRefusal{code == ENOENT && !something ? Kind::missing : Kind::failed, code});
    }
    // The path is asked of the descriptor, so what is judged is the file held open, whatever its
    // name leads to by now.
    const std::optional<QString> real = SafeFile::openedPath(found.get());
    if (!real || !SafeFile::liesIn(*real, *realRoot))
        return unexpected(OpenRefusal{Kind::outside, 0});
    const QString inside = *real == *realRoot ? QString() : real->mid(realRoot->size() + (*realRoot == u"/" ? 0 : 1));
    if (isExcluded(inside, builtIn() + patterns))
        return unexpected(OpenRefusal{Kind::outside, 0});
    OpenedFile opened;
    if (::fstat(found.get(), &opened.info) != 0)
        return unexpected(OpenRefusal{Kind::failed, errno});
    if (!S_ISREG(opened.info.st_mode))
        return unexpected(OpenRefusal{Kind::notRegular, 0});
    // Reopened through the descriptor itself, never through a name: the same file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(found.get());
    opened.fd = SafeFile::Descriptor(::open(self.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    // Device and inode must match those of the first descriptor. That one stays open until the
    // return, so its inode number cannot pass to another file meanwhile.
    if (!opened.fd.valid() || ::fstat(opened.fd.get(), &now) != 0 || now.st_dev != opened.info.st_dev ||
        now.st_ino != opened.info.st_ino)
        return unexpected(OpenRefusal{Kind::failed, errno});
    opened.location = std::move(*location);
    return opened;
}

bool canRender(const Board& board, const QString& root, const QStringList& patterns)
{
    for (const BoardNode& node : board.nodes) {
        QStringList paths;
        if (node.kind == NodeKind::image || node.kind == NodeKind::fileCard)
            paths.append(node.path());
        // Asked for nodes of any kind, since a slide image is found apart from the two kinds
        // above; a node may thus give two paths.
        if (const std::optional<SlideImage> image = slideImage(node))
            paths.append(image->path);
        for (const QString& path : paths) {
            // One refused path settles it for the whole board; a board without such paths passes.
            if (!allowedURL(path, root, patterns))
                return false;
        }
    }
    return true;
}

} // namespace wexly::AIExclusion
