// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLink.h"

#include "domain/board/Board.h"
#include "domain/board/ComponentNames.h"
#include "domain/core/Uuid.h"

#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

namespace wexly {

namespace {

// Makes and reads text links to a node on a board, and makes short names for nodes. uri() builds
// the link, mention() puts a prefix before it, and parse() turns either form back into the two
// ids. displayName() takes the first of title, text and path that is not empty, trims and shortens
// it, and names() strings several such names together.
const QLatin1StringView linkPrefix("wexly://board/");
const QLatin1StringView mentionPrefix("@wexly:");

// Spaces of every width and tabs, not line breaks.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView trimBlanks(QStringView text)
{
    // The result is a view into the given text and must not outlive it. Text of blanks alone gives
    // an empty view.
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The first line with anything on it (line feeds separate lines; a CR LF pair is one
// character and no separator), or the whole text when there is none.
QString firstLine(const QString& text)
{
    // Two leading line feeds before "ab" are skipped one at a time and "ab" is returned. In "a",
    // CR LF, "b", LF, "c" the pair does not end the line, so the result runs from "a" to "b".
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // A line feed right after a carriage return belongs to that pair.
        while (end > 0 && text[end - 1] == u'\r')
            end = text.indexOf(u'\n', end + 1);
        if (end < 0)
            end = text.size();
        if (end > start)
            return text.sliced(start, end - start);
        start = end + 1;
    }
    return text;
}

QString lastPathComponent(const QString& path)
{
    QStringView p(path);
    // Trailing slashes go but the last character stays: "/a/b/" gives "b" and "/" stays "/".
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0 || p.size() == 1)
        return p.toString();
    return p.sliced(slash + 1).toString();
}

// At most 16 user-perceived characters; longer texts keep 15 and gain "…".
QString shortened(QStringView label)
{
    // Counts grapheme boundaries, not QChars, so the cut never splits a surrogate pair or a letter
    // from its combining marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label.constData(), label.size());
    qsizetype count = 0;
    qsizetype cut15 = -1;
    while (finder.toNextBoundary() >= 0) {
        ++count;
        if (count == 15)
            cut15 = finder.position();
        // Only the 17th character proves the text too long: 16 are returned whole, 17 become 15
        // and the ellipsis.
        if (count > 16)
            return label.first(cut15).toString() + QStringLiteral("…");
    }
    return label.toString();
}

} // namespace

namespace BoardLink {

QString uri(const QUuid& board, const QUuid& node)
{
    return linkPrefix + uuidString(board) + QStringLiteral("/node/") + uuidString(node);
}

QString mention(const QString& link) { return mentionPrefix + link; }

QString mentions(const QUuid& board, const QList<QUuid>& nodes)
{
    QStringList all;
    all.reserve(nodes.size());
    for (const QUuid& node : nodes)
        all.append(mention(uri(board, node)));
    return all.join(u' ');
}

std::optional<std::pair<QUuid, QUuid>> parse(QStringView text)
{
    QStringView rest = text.trimmed();
    if (rest.startsWith(mentionPrefix))
        rest = rest.sliced(mentionPrefix.size());
    if (!rest.startsWith(linkPrefix))
        return std::nullopt;
    // Empty parts are skipped, so a slash at the end does no harm. Text from mentions() for two
    // nodes splits into more than three pieces and is refused.
    const QList<QStringView> pieces = rest.sliced(linkPrefix.size()).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != 3 || pieces[1] != QLatin1StringView("node"))
        return std::nullopt;
    const std::optional<QUuid> board = uuidFromString(pieces[0]);
    const std::optional<QUuid> node = uuidFromString(pieces[2]);
    if (!board || !node)
        return std::nullopt;
    // The board's id comes first, then the node's.
    return std::pair{*board, *node};
}

} // namespace BoardLink

QString Board::displayName(const QUuid& id) const
{
    const BoardNode* n = node(id);
    if (!n)
        return QStringLiteral("要素");
    QString label = n->title();
    // The kind's name, the last resort, is returned as it is; the others are trimmed first, so
    // blanks at the ends do not use up the 16 characters.
    if (label.isEmpty()) {
        const QString text = n->text();
        if (!text.isEmpty())
            label = firstLine(text);
        else if (const QString path = n->path(); !path.isEmpty())
            label = lastPathComponent(path);
        else
            return ComponentRegistry::name(n->kind);
    }
    return shortened(trimBlanks(label));
}

QString Board::names(const QList<QUuid>& ids, int limit, const QString& unit) const
{
    // A negative limit counts as 0. With 5 ids and a limit of 2, two names are followed by "ほか 3"
    // and the unit; with no ids the result is empty.
    const qsizetype shown = std::min<qsizetype>(std::max(limit, 0), ids.size());
    QString result;
    for (qsizetype i = 0; i < shown; ++i)
        result += QStringLiteral("「") + displayName(ids[i]) + QStringLiteral("」");
    if (shown < ids.size())
        result += QStringLiteral("ほか ") + QString::number(ids.size() - shown) + u' ' + unit;
    return result;
}

} // namespace wexly
