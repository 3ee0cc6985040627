// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DefinitionLinks.h"

#include "models/project/EditorCommandText.h"
#include "services/localization/UIText.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <limits>

namespace wexly::DefinitionLinks {

namespace {

// Turns a language server's definition locations into display records, one per location and in the
// same order. links takes the pointed word from the text once, then fills each record's path,
// 1-based position, label and preview. A target in the pointing document is previewed from the
// text passed in, any other through previewLine.
bool isIdentifier(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The value is held below the int maximum before 1 is added, so the sum can't overflow; a negative
// value gives 1, as 0 does.
int oneBased(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max() - 1) + 1);
}

} // namespace

QString wordBefore(const QString& text, qsizetype end)
{
    end = std::clamp<qsizetype>(end, 0, text.size());
    qsizetype start = end;
    // For "foo.bar" with end 7 the walk stops behind the dot at 4 and gives "bar"; with end 4 the
    // word is empty.
    while (start > 0 && isIdentifier(text[start - 1]))
        --start;
    return text.mid(start, end - start);
}

std::optional<QString> previewLine(const std::optional<QString>& path, qint64 line)
{
    if (!path)
        return std::nullopt;
    const std::optional<QString> text = EditorCommandText::readUTF8(*path);
    if (!text)
        return std::nullopt;
    const QList<QStringView> lines = TextPositions::lineContents(*text);
    if (line < 0 || line >= lines.size())
        return std::nullopt;
    return lines[line].trimmed().toString();
}

QList<DefinitionLink> links(const QList<LSPLocation>& locations, const QString& documentPath, const QString& text,
                            qsizetype rangeEnd)
{
    QList<DefinitionLink> out;
    out.reserve(locations.size());
    const QString word = wordBefore(text, rangeEnd);
    const TextPositions positions(text);
    for (const LSPLocation& location : locations) {
        DefinitionLink link;
        link.targetFile = EditorCommandText::fileURIPath(location.uri);
        // A path without a leading slash counts as no target: the record stays in the list with
        // its position, but without preview and documentation.
        if (link.targetFile && !link.targetFile->startsWith(u'/'))
            link.targetFile.reset();
        link.line = oneBased(location.range.start.line);
        link.column = oneBased(location.range.start.character);
        const QString name = link.targetFile ? QFileInfo(*link.targetFile).fileName() : QString();
        if (link.targetFile && *link.targetFile == documentPath) {
            // A line past the end shows the last line here, while previewLine gives nothing for
            // one.
            const qint64 line = std::clamp<qint64>(location.range.start.line, 0, positions.lineCount() - 1);
            const TextRange content = positions.contentRange(line);
            link.preview = text.mid(content.location, content.length).trimmed();
        } else {
            link.preview = previewLine(link.targetFile, location.range.start.line).value_or(QString());
        }
        link.label = !word.isEmpty() ? word : link.targetFile ? name : UIText::l(QStringLiteral("定義"));
        if (link.targetFile)
            link.documentation = name + u':' + QString::number(link.line);
        out.append(link);
    }
    return out;
}

} // namespace wexly::DefinitionLinks
