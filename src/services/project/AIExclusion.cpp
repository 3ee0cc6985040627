// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/AIExclusion.h"

#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "domain/slides/BoardSlides.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QSet>
#include <QtCore/QStringConverter>

namespace wexly::AIExclusion {

namespace {
constexpr qint64 maximumIgnoreBytes = 1024 * 1024;

bool isLineBreak(char32_t c)
{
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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return {};
    QStringList lines;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const QString line = trimmedHorizontally(QStringView(text).mid(start, end - start));
        if (!line.isEmpty() && !line.startsWith(u'#') && !line.startsWith(u'!'))
            lines.append(line);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i].unicode())) {
            take(i);
            start = i + 1;
        }
    }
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
    const std::optional<QString> real = ProjectPaths::resolved(*location);
    const std::optional<QString> realRoot = ProjectPaths::resolved(root);
    if (!real || !realRoot)
        return std::nullopt;
    const QString relative = *real == *realRoot ? QString() : real->mid(realRoot->size() + (*realRoot == u"/" ? 0 : 1));
    if (isExcluded(relative, all))
        return std::nullopt;
    return location;
}

bool canRender(const Board& board, const QString& root, const QStringList& patterns)
{
    for (const BoardNode& node : board.nodes) {
        QStringList paths;
        if (node.kind == NodeKind::image || node.kind == NodeKind::fileCard)
            paths.append(node.path());
        if (const std::optional<SlideImage> image = slideImage(node))
            paths.append(image->path);
        for (const QString& path : paths) {
            if (!allowedURL(path, root, patterns))
                return false;
        }
    }
    return true;
}

} // namespace wexly::AIExclusion
