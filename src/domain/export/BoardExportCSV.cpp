// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/export/BoardExport.h"

#include "domain/export/BoardExportText.h"

#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QHash>

namespace wexly::BoardExport {

namespace {

// Writes a board as comma-separated rows under a header, and wraps the board's file text for the
// JSON export. csv first gathers plain cell values, node by node in reading order, and quotes them
// in one closing pass, so the code that builds rows does no escaping. The id index is filled
// before the first row because frame names are looked up in it. For the author column an agent's
// name is tried first, and the human's is read when there is no agent.
QString displayName(const Author& author)
{
    if (const Author::Agent* agent = author.asAgent())
        return agent->name;
    return author.asHuman()->name;
}

// Quoted when it holds a comma, a double quote or a line break; nothing else is escaped.
QString cell(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on, or the outer pair would be doubled
    // too: 5" pipe becomes "5"" pipe".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}


} // namespace

QString csv(const Board& board)
{
    // The first node with each id, for the frame names.
    IdMap<const BoardNode*> byID;
    // The index points into board.nodes, which does not change during the call; sorted works on a
    // copy of the list.
    for (const BoardNode& node : board.nodes)
        if (!byID.contains(node.id))
            byID.insert(node.id, &node);
    const auto frameName = [&](const BoardNode& node) {
        const BoardNode* parent = node.parent ? byID.value(*node.parent) : nullptr;
        // The cell stays empty for a node without a parent, for a parent id not on the board, and
        // for a parent that is a preset frame.
        if (!parent || parent->preset())
            return QString();
        return parent->title();
    };

    QList<QStringList> rows{{localizedText("種類"), localizedText("文字"), localizedText("フレーム"),
                             localizedText("色"), localizedText("作った人")}};
    for (const BoardNode& node : sorted(board.nodes)) {
        // A card's text reaches its row through foldedCard, so rows for its parts would repeat it.
        if (node.isPresetPart())
            continue;
        const auto row = [&](const QString& kind, const QString& text, const QString& color) {
            rows.append({kind, text, frameName(node), color, displayName(node.author)});
        };
        switch (node.kind) {
        case NodeKind::note:
            if (!node.text().isEmpty())
                row(localizedText("付箋"), node.text(), node.color());
            break;
        case NodeKind::text:
            if (!node.text().isEmpty())
                row(localizedText("テキスト"), node.text(), QString());
            break;
        case NodeKind::shape:
            if (!node.text().isEmpty())
                row(localizedText("図形"), node.text(), QString());
            break;
        case NodeKind::frame:
            // A plain frame gets no row; its title appears in the frame column of its direct
            // children.
            if (node.preset() == u"card") {
                const JSONObject card = foldedCard(node, board);
                QStringList parts;
                // Title and subtitle share one cell, joined by a line feed that makes cell quote
                // it. A card with neither still gets a row, with empty text.
                for (const QString& part : {stringValue(card, u"title"), stringValue(card, u"subtitle")}) {
                    if (!part.isEmpty())
                        parts.append(part);
                }
                row(localizedText("カード"), parts.join(u'\n'), QString());
            }
            break;
        case NodeKind::table:
            for (const QStringList& cells : TableMetrics::cells(node.props)) {
                // A table line with no filled cell is dropped, but gaps within a line stay, so
                // "a", "" and "c" keep both separators.
                const bool any = std::any_of(cells.begin(), cells.end(), [](const QString& c) { return !c.isEmpty(); });
                if (any)
                    row(localizedText("表"), cells.join(QStringLiteral(" / ")), QString());
            }
            break;
        default:
            break;
        }
    }

    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& value : row)
            cells.append(cell(value));
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

Expected<QByteArray, EncodingError> json(const Board& board)
{
    // An empty result is the one failure reported here, and it becomes the error value.
    std::optional<QByteArray> data = boardFileText(board);
    if (!data)
        return unexpected(EncodingError{});
    return std::move(*data);
}

} // namespace wexly::BoardExport
