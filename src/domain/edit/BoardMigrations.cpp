// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/BoardMigrations.h"

#include "domain/board/Activity.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardLookup.h"
#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/edit/EditLookups.h"
#include "domain/edit/EditSession.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/edit/PresetRetirement.h"
#include "domain/layout/BoardRelayout.h"
#include "domain/presets/Preset.h"
#include "domain/table/TableSizing.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

constexpr double tolerance = 0.5;
const QString cardPreset = QStringLiteral("card");

JSONValue propOr(const BoardNode& node, QStringView key, JSONValue fallback)
{
    const JSONValue* value = node.props.find(key);
    return value ? *value : fallback;
}

// The card preset's part values of a box: its content as stored.
JSONObject boxValues(const BoardNode& box)
{
    // In ascending key order, so that the members make the object as they are.
    return JSONObject::fromMembers({{QStringLiteral("items"), propOr(box, u"items", JSONValue())},
                                    {QStringLiteral("path"), propOr(box, u"path", JSONValue())},
                                    {QStringLiteral("subtitle"), propOr(box, u"subtitle", JSONValue())},
                                    {QStringLiteral("title"), propOr(box, u"title", JSONValue(QString()))}});
}

// The card frame props with the box's width as both bounds, member by member.
JSONObject withWidth(const JSONObject& cardProps, double width)
{
    QList<JSONObject::Member> members = cardProps.members();
    for (JSONObject::Member& member : members) {
        if (member.first == u"minWidth" || member.first == u"maxWidth")
            member.second = width;
    }
    return JSONObject::fromMembers(std::move(members));
}

JSONObject cardFrameProps(const Preset::FrameStyle& style, double width)
{
    JSONObject props;
    props.insert(QStringLiteral("preset"), cardPreset);
    props.insert(QStringLiteral("layout"), toString(style.layout));
    props.insert(QStringLiteral("gap"), style.gap);
    props.insert(QStringLiteral("padding"), style.padding);
    props.insert(QStringLiteral("align"), toString(style.align));
    props.insert(QStringLiteral("sizing"), toString(FrameSizing::hug));
    props.insert(QStringLiteral("minWidth"), width);
    props.insert(QStringLiteral("maxWidth"), width);
    if (!style.surface)
        props.insert(QStringLiteral("surface"), false);
    return props;
}

// Every frame that holds one of the given ones, with those, ordered so that each comes after
// all the frames it holds: each is laid out once, after everything inside it has its size.
// Parent links may loop; a loop is laid out in the order its walk met it.
QList<QUuid> innermostFirst(const Board& board, const Board::Index& index, const QList<QUuid>& frames)
{
    IdMap<int> depth; // up from the outermost frame reached
    QList<QUuid> order;
    // Walks are short: searched in place until one grows long enough to want a table.
    constexpr qsizetype shortWalk = 16;
    for (const QUuid& start : frames) {
        QList<QUuid> chain; // the frames met, innermost first
        // Every node met: a loop may run through nodes that are no frames, and it ends the
        // walk where it closes (the frames on it are then all on the chain already).
        QList<QUuid> walked;
        IdSet walkedSet;
        const auto met = [&](const QUuid& id) {
            if (walked.size() <= shortWalk)
                return walked.contains(id);
            if (walkedSet.isEmpty())
                walkedSet = IdSet(walked.cbegin(), walked.cend());
            return walkedSet.contains(id);
        };
        std::optional<QUuid> at = start;
        int above = 0;
        while (at && !met(*at)) {
            if (const auto known = depth.constFind(*at); known != depth.cend()) {
                above = *known + 1;
                break;
            }
            const auto position = index.position.constFind(*at);
            if (position == index.position.cend())
                break;
            const BoardNode& node = board.nodes[*position];
            walked.append(*at);
            if (!walkedSet.isEmpty())
                walkedSet.insert(*at);
            if (node.kind == NodeKind::frame)
                chain.append(*at);
            at = node.parent;
        }
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            depth.insert(chain[i], above++);
            order.append(chain[i]);
        }
    }
    // Each frame's depth read once, not twice per comparison.
    QList<std::pair<int, QUuid>> ranked;
    ranked.reserve(order.size());
    for (const QUuid& frame : std::as_const(order))
        ranked.append({depth.value(frame), frame});
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < ranked.size(); ++i)
        order[i] = ranked[i].second;
    return order;
}

// The box at a position becomes a card frame; its parts are added to `parts`. `cardProps` are
// the card frame props of any width, built once for all the boxes.
void replaceBox(Board& board, qsizetype at, const Preset& card, const JSONObject& cardProps, QList<BoardNode>& parts)
{
    const Preset::FrameStyle& style = card.frame;
    const BoardNode& box = board.nodes.at(at);
    const double width = box.frame.width();
    const JSONObject values = boxValues(box);
    const Size size = Preset::estimatedSize(card, values, width);

    BoardNode frame;
    frame.id = box.id;
    frame.kind = NodeKind::frame;
    frame.frame = Rect(box.frame.origin, size);
    frame.parent = box.parent;
    frame.props = withWidth(cardProps, width);
    frame.author = box.author;
    frame.editedBy = box.editedBy;
    frame.pinned = box.pinned;
    frame.createdAt = box.createdAt;
    frame.updatedAt = Date::now();

    Point cursor{box.frame.origin.x + style.padding, box.frame.origin.y + style.padding};
    parts += Preset::expandParts(card.parts, values, cursor,
                                 {box.id, size.width - 2 * style.padding, style.layout != FrameLayout::row, box.author});
    board.nodes[at] = std::move(frame); // the last use of `box`, which this overwrites
}

} // namespace

bool migrateLegacyBoxes(Board& board)
{
    QList<qsizetype> boxes;
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        if (board.nodes.at(i).kind == NodeKind::box)
            boxes.append(i);
    }
    if (boxes.isEmpty())
        return false;
    // Without the card preset a box cannot be rebuilt; it stays rather than losing content.
    const std::optional<Preset> card = Preset::named(cardPreset);
    if (!card)
        return false;
    // Every box first, then one index for the layouts: the cards and the frames around them,
    // innermost first.
    QList<QUuid> cards;
    QList<BoardNode> parts; // appended once, in box order, after all the boxes
    const JSONObject cardProps = cardFrameProps(card->frame, 0);
    for (const qsizetype at : std::as_const(boxes)) {
        replaceBox(board, at, *card, cardProps, parts);
        cards.append(board.nodes.at(at).id);
    }
    board.nodes.append(parts);
    Board::Index index = board.makeIndex();
    for (const QUuid& frame : innermostFirst(board, index, cards))
        relayout(board, frame, index, false, false);
    // Layouts move and resize nodes but keep their places and parents: the next repair batch
    // starts from this index.
    edit::keepNodeIndex(board, std::move(index));
    return true;
}

bool refreshPresetStyles(Board& board)
{
    // Most boards hold no preset frame; they need no lookup of the whole board.
    if (std::none_of(board.nodes.cbegin(), board.nodes.cend(),
                     [](const BoardNode& node) { return node.kind == NodeKind::frame && node.hasPreset(); }))
        return false;
    QList<BoardCommand> commands;
    // The index the box migration keeps answers children as a lookup of the whole board does.
    const Board::Index* kept = edit::keptNodeIndex(board);
    std::optional<BoardLookup> lookup;
    if (!kept)
        lookup.emplace(board);
    for (const BoardNode& node : std::as_const(board.nodes)) {
        if (node.kind != NodeKind::frame || !node.hasPreset())
            continue;
        const std::optional<QString> name = node.preset();
        if (const std::optional<Preset> preset = name ? Preset::named(*name) : std::nullopt)
            commands.append(kept ? preset->styleCommands(node, board, *kept) : preset->styleCommands(node, *lookup));
    }
    if (commands.isEmpty())
        return false;
    return applyRepairBatch(board, commands, QStringLiteral("部品の余白を揃える"));
}

QList<BoardCommand> refitCommands(const Board& board)
{
    QList<BoardCommand> commands;
    for (const BoardNode& node : board.nodes) {
        // Only these kinds are refitted; the others' texts need not be read.
        if (node.kind != NodeKind::table && node.kind != NodeKind::shape && node.kind != NodeKind::note)
            continue;
        const QString text = node.kind == NodeKind::table ? QString() : node.text();
        if (text.isEmpty() && node.kind != NodeKind::table)
            continue;
        const Rect& frame = node.frame;
        switch (node.kind) {
        case NodeKind::table: {
            // The width needs only the column widths; the rows are measured when it fits.
            QList<double> columns = TableMetrics::columnWidths(node.props);
            if (std::abs(TableMetrics::measuredWidth(columns) - frame.width()) > tolerance) {
                const QList<double> scaled = TableMetrics::scaledWidths(frame.width(), std::move(columns));
                // Sized exactly: thousands of tables keep these lists.
                JSONArray widths;
                widths.reserve(scaled.size());
                for (double width : scaled)
                    widths.append(width);
                JSONObject change;
                change.insert(QStringLiteral("widths"), std::move(widths));
                commands.append(BoardCommand::update(node.id, change));
            } else if (std::abs(TableMetrics::size(node.props).height - frame.height()) > tolerance) {
                // An empty change still has the edit path measure the table again.
                commands.append(BoardCommand::update(node.id, JSONObject()));
            }
            break;
        }
        case NodeKind::shape: {
            const double fitted =
                ShapeMetrics::fittedHeight(text, node.shapeStyle(), frame.width(), frame.height(), node.props);
            if (fitted > frame.height() + tolerance)
                commands.append(BoardCommand::update(node.id, std::nullopt, Rect(frame.origin, {frame.size.width, fitted})));
            break;
        }
        case NodeKind::note: {
            // A note never grows past its cap, so one already that tall needs no measuring.
            const double cap = std::max(8 * BoardText::pointSize(node.props, BoardText::Material::note), 320.0);
            if (frame.height() + tolerance >= cap)
                break;
            const double fitted = NoteMetrics::fitted(text, {frame.width(), frame.height()}, 96, node.props).height;
            if (fitted > frame.height() + tolerance)
                commands.append(BoardCommand::update(node.id, std::nullopt, Rect(frame.origin, {frame.size.width, fitted})));
            break;
        }
        default:
            break;
        }
    }
    return commands;
}

bool refitTextContainers(Board& board)
{
    const QList<BoardCommand> commands = refitCommands(board);
    if (commands.isEmpty())
        return false;
    return applyRepairBatch(board, commands, QStringLiteral("文字に合わせて大きさを揃える"));
}

namespace {

// Writes each saved mark back to the node with its id (ids unique), touching only the nodes
// whose mark the batch changed.
void giveMarksBack(Board& board, const QList<std::pair<QUuid, std::optional<Author>>>& saved)
{
    if (saved.isEmpty())
        return;
    IdTable<qsizetype> found;
    const Board::Index* index = edit::keptNodeIndex(board);
    if (!index) {
        IdSet wanted;
        for (const auto& entry : saved)
            wanted.insert(entry.first);
        for (qsizetype i = 0; i < board.nodes.size() && found.size() < wanted.size(); ++i) {
            if (wanted.contains(board.nodes.at(i).id) && !found.contains(board.nodes.at(i).id))
                found.insert(board.nodes.at(i).id, i);
        }
    }
    const IdTable<qsizetype>& positions = index ? index->position : found;
    const edit::KeptNodesLetGo letGo(board);
    for (const auto& [id, mark] : saved) {
        const auto at = positions.constFind(id);
        if (at != positions.cend() && board.nodes.at(*at).editedBy != mark)
            board.nodes[*at].editedBy = mark;
    }
}

} // namespace

bool applyRepairBatch(Board& board, const QList<BoardCommand>& commands, const QString& /*summary*/)
{
    // A batch of updates adds and removes no node and marks only the nodes it names: on a
    // board whose ids the kept index shows unique, only those marks are saved and given back.
    const bool onlyUpdates = std::all_of(commands.cbegin(), commands.cend(), [](const BoardCommand& command) {
        return std::holds_alternative<BoardCommand::Update>(command.value);
    });
    if (const Board::Index* index = onlyUpdates ? edit::keptNodeIndex(board) : nullptr) {
        // The edit path marks only agents' nodes whose props an update names.
        QList<std::pair<QUuid, std::optional<Author>>> saved;
        for (const BoardCommand& command : commands) {
            const auto& update = std::get<BoardCommand::Update>(command.value);
            if (!update.props)
                continue;
            if (const auto at = index->position.constFind(update.id);
                at != index->position.cend() && board.nodes.at(*at).author.isAgent())
                saved.append({update.id, board.nodes.at(*at).editedBy});
        }
        if (!edit::applyUnrecorded(board, commands, Author::human(QStringLiteral("アプリ"))))
            return false;
        giveMarksBack(board, saved);
        return true;
    }
    QList<QUuid> ids;
    QList<std::optional<Author>> marks;
    ids.reserve(board.nodes.size());
    marks.reserve(board.nodes.size());
    for (const BoardNode& node : std::as_const(board.nodes)) {
        ids.append(node.id);
        marks.append(node.editedBy);
    }
    if (!edit::applyUnrecorded(board, commands, Author::human(QStringLiteral("アプリ"))))
        return false;
    // Repairs seldom add, remove or reorder nodes: with the same ids in the same places,
    // each node takes back the mark of its place.
    bool samePlaces = ids.size() == board.nodes.size();
    for (qsizetype i = 0; samePlaces && i < ids.size(); ++i)
        samePlaces = board.nodes.at(i).id == ids[i];
    if (samePlaces) {
        // Only the marks the batch changed are written.
        const edit::KeptNodesLetGo letGo(board);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (board.nodes.at(i).editedBy != marks[i])
                board.nodes[i].editedBy = marks[i];
        }
        return true;
    }
    // Otherwise per id in list order, so a file whose nodes share an id gets each mark back.
    IdMap<QList<std::optional<Author>>> byID;
    for (qsizetype i = 0; i < ids.size(); ++i)
        byID[ids[i]].append(marks[i]);
    IdMap<qsizetype> used;
    for (BoardNode& node : board.nodes) {
        const auto found = byID.constFind(node.id);
        if (found == byID.constEnd())
            continue;
        const qsizetype n = used[node.id]++;
        node.editedBy = found->value(std::min(n, found->size() - 1));
    }
    return true;
}

LoadRepairs repairAfterReading(Board& board)
{
    LoadRepairs result;
    result.changed |= migrateLegacyBoxes(board);
    result.changed |= refreshPresetStyles(board);
    result.changed |= refitTextContainers(board);
    Board before = board;
    before.editMemo = {}; // the kept edit index stays the board's alone, so the next batch reuses it
    if (freezeArrangedFrames(board)) {
        result.changed = true;
        result.beforeFreeCanvas = std::move(before);
    }
    board.editMemo = {};
    return result;
}

QString freeCanvasVersionName() { return QStringLiteral("自由な面にする前"); }

} // namespace wexly
