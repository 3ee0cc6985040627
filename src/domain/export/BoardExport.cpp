// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/export/BoardExport.h"

#include "domain/export/BoardExportText.h"

#include "domain/board/Board.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/core/TextTrimming.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/Preset.h"

#include <QtCore/QHash>

#include <algorithm>

namespace wexly {

namespace {

// Supplies the steps the exporters share: narrowing a board to a selection, ordering and naming
// nodes, and cutting texts into lines. The functions work on what they are given and keep no state
// between calls; scope builds a new board and leaves its argument alone. Names build on each
// other: spokenName uses name, which reads a card through foldedCard and passes its result through
// flattened. The format conversions receive nothing but this array, so its entries have to stand
// in the order of the Format enumerators.
const char* const formatNames[] = {"png", "pdf", "markdown", "csv", "json"};

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // The range covers LF, VT, FF and CR; the single values are the next-line, line-separator and
    // paragraph-separator characters.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString toString(BoardExport::Format format) { return enumName(format, formatNames); }

bool fromString(QStringView text, BoardExport::Format& out) { return enumFromName(text, out, formatNames); }

namespace BoardExport {

QString kindWord(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::note:
        return localizedText("付箋");
    case NodeKind::text:
        return localizedText("テキスト");
    case NodeKind::frame:
        // A card has a word of its own, every other preset shares one, and a frame without a
        // preset falls through to the plain word below.
        if (const auto preset = node.preset())
            return *preset == u"card" ? localizedText("カード") : localizedText("部品");
        return localizedText("フレーム");
    case NodeKind::fileCard:
        return localizedText("ファイル");
    case NodeKind::question:
        return localizedText("問い");
    case NodeKind::shape:
        return localizedText("図形");
    case NodeKind::table:
        return localizedText("表");
    case NodeKind::entity:
        return localizedText("テーブル");
    case NodeKind::action:
        return localizedText("ボタン");
    default:
        return localizedText("要素");
    }
}

QString EncodingError::message() const { return localizedText("書き出せない数がボードにあります"); }

bool isImage(Format format) { return format == Format::png || format == Format::pdf; }

Board scope(const Board& board, const std::optional<IdSet>& selection)
{
    // An empty selection means the whole board, not an empty export.
    if (!selection || selection->isEmpty())
        return board;
    // Everything nested under the selection: one walk down a child index, which gives the
    // same set as joining children to the set until nothing more joins.
    IdMap<QList<QUuid>> childIDs;
    for (const BoardNode& node : board.nodes) {
        if (node.parent)
            childIDs[*node.parent].append(node.id);
    }
    IdSet kept = *selection;
    QList<QUuid> work(selection->begin(), selection->end());
    while (!work.isEmpty()) {
        const QUuid id = work.takeLast();
        for (const QUuid& child : childIDs.value(id)) {
            if (!kept.contains(child)) {
                // Marking a child before queuing it lets each id join once, so a parent loop such
                // as A in B and B in A still ends.
                kept.insert(child);
                work.append(child);
            }
        }
    }

    // Copying the whole board first carries over everything besides nodes and edges; those two
    // lists are then refilled in their old order.
    Board result = board;
    result.nodes.clear();
    for (const BoardNode& node : board.nodes) {
        if (!kept.contains(node.id))
            continue;
        BoardNode copy = node;
        // A kept node whose parent stays behind becomes a top-level node. With the old parent id,
        // markdown would not reach it, since it starts from nodes without a parent.
        if (copy.parent && !kept.contains(*copy.parent))
            copy.parent.reset();
        result.nodes.append(std::move(copy));
    }
    result.edges.clear();
    for (const BoardEdge& edge : board.edges) {
        if (kept.contains(edge.from) && kept.contains(edge.to))
            result.edges.append(edge);
    }
    return result;
}

QList<BoardNode> sorted(QList<BoardNode> nodes)
{
    // Nodes that compare equal keep their board order, so repeated exports of one board agree.
    std::stable_sort(nodes.begin(), nodes.end(), LayoutEngine::readingOrder);
    return nodes;
}

QString flattened(QStringView text)
{
    QString result = text.toString();
    result.replace(u'\n', u' ');
    return trimmedBlanks(result);
}

QString stringValue(const JSONObject& props, QStringView key)
{
    const JSONValue* value = props.find(key);
    // A missing key and a value that is not a string both give an empty string, so callers test
    // for emptiness alone.
    return value && value->isString() ? value->string() : QString();
}

JSONObject foldedCard(const BoardNode& frame, const Board& board) { return Preset::card().fold(frame, board); }

QString name(const BoardNode& node, const Board& board)
{
    if (node.kind == NodeKind::fileCard)
        return u'`' + node.path() + u'`';
    if (node.kind == NodeKind::frame && node.preset() == u"card") {
        const JSONObject card = foldedCard(node, board);
        const JSONValue* title = card.find(u"title");
        return flattened(title && title->isString() ? title->string() : QString());
    }
    // Text wins over the title. Leading breaks are skipped, so "\nPlan\nLater" gives "Plan". The
    // pieces are views into this string, which therefore has to outlive them.
    const QString text = node.text().isEmpty() ? node.title() : node.text();
    const QList<QStringView> pieces = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : flattened(pieces.first());
}

QString spokenName(const BoardNode& node, const Board& board)
{
    const QString kind = kindWord(node);
    const QString shortName = name(node, board);
    if (shortName.isEmpty())
        return kind;
    // The two-argument form fills both places in one pass, so a "%1" or "%2" inside a node's name
    // stays as written.
    return localizedText("%1、%2").arg(kind, shortName);
}

QStringList lines(const std::optional<JSONValue>& value)
{
    QStringList result;
    if (!value)
        return result;
    if (value->isArray()) {
        // Array strings are kept as stored, spaces included, while the pieces of a single string
        // below are trimmed; elements that are not strings are passed over.
        for (const JSONValue& element : value->array()) {
            if (element.isString() && !element.string().isEmpty())
                result.append(element.string());
        }
    } else if (value->isString()) {
        for (const QStringView piece : QStringView(value->string()).split(u'\n', Qt::SkipEmptyParts)) {
            const QString trimmed = trimmedBlanks(piece);
            if (!trimmed.isEmpty())
                result.append(trimmed);
        }
    }
    return result;
}

QStringList splitLines(QStringView text)
{
    QStringList result;
    qsizetype start = 0;
    // The loop runs one step past the end so that the last line is closed without a trailing
    // break. For "a\r\nb", i = 1 adds "a", i = 2 finds start equal to i and adds nothing, and i =
    // 4 adds "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start)
            result.append(text.mid(start, i - start).toString());
        // A CR LF pair is one break; the pieces between its two halves would be empty anyway.
        start = i + 1;
    }
    return result;
}

} // namespace BoardExport

} // namespace wexly
