// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelRestructure.h"

#include "domain/board/RenderOrder.h"
#include "domain/core/Uuid.h"
#include "domain/diagrams/DiagramDrops.h"
#include "domain/diagrams/DiagramQueries.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <QtCore/QSet>

namespace wexly {

namespace {

using C = BoardCommand;

// Frame ids among `ids`, with everything nested under them.
IdSet nestedUnderFrames(const Board& board, const QList<QUuid>& ids)
{
    // A selected frame is in this set only if it lies inside another selected frame. Ids that are
    // not frames add nothing.
    IdSet nested;
    for (const QUuid& id : ids) {
        const BoardNode* node = board.node(id);
        if (node && node->kind == NodeKind::frame)
            for (const BoardNode& inner : board.descendants(id))
                nested.insert(inner.id);
    }
    return nested;
}

// A frame carrying a preset or role prop does not count as plain, so unwrapping passes over it.
bool isPlainFrame(const BoardNode& node)
{
    return node.kind == NodeKind::frame && !node.stringProp(u"preset") && !node.stringProp(u"role");
}

} // namespace

void groupSelection(BoardModel& model)
{
    const Board& board = model.board();
    // Nodes inside a selected frame travel with it and must keep it as their parent. With frame F
    // holding A, and F, A and B selected, only F and B become members.
    const IdSet nested = nestedUnderFrames(board, model.selection());
    QList<QUuid> members;
    for (const QUuid& id : model.selection())
        if (!nested.contains(id))
            members.append(id);
    const std::optional<Rect> bounds = board.bounds(members);
    if (!bounds || members.isEmpty())
        return;

    const Date now = Clock::shared().now();
    BoardNode frame;
    frame.id = newUuid();
    frame.kind = NodeKind::frame;
    // Leaves 20 units of margin on every side: bounds at (100, 100) sized 200 by 50 give a frame
    // at (80, 80) sized 240 by 90.
    frame.frame = Rect(bounds->origin.x - 20, bounds->origin.y - 20, bounds->size.width + 40,
                       bounds->size.height + 40);
    frame.props = JSONObject{{QStringLiteral("title"), nextFrameTitle(model)}, {QStringLiteral("layout"), "free"}};
    frame.author = model.humanAuthor();
    frame.createdAt = now;
    frame.updatedAt = now;
    // The new frame's parent must not be something it is about to contain, or the two would hold
    // each other. Members and everything nested in them are therefore ruled out as parents.
    IdSet excluding;
    for (const QUuid& id : members)
        excluding.insert(id);
    for (const QUuid& id : nested)
        excluding.insert(id);
    frame.parent = containingFreeFrame(board, frame.frame, excluding);

    // The frame is created first so that the updates after it can name it as parent, all in one
    // step.
    QList<BoardCommand> commands{C::create(frame)};
    for (const QUuid& id : members)
        commands.append(C::update(id, std::nullopt, std::nullopt, std::optional<QUuid>(frame.id)));
    // A refused grouping leaves nothing to select or title.
    if (model.act(commands, QStringLiteral("フレームで囲う")))
        return;
    model.select(QList<QUuid>{frame.id});
    model.interaction()->beginEditing(frame.id);
}

void unwrapSelection(BoardModel& model)
{
    QList<QUuid> frames;
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = model.board().node(id);
        if (node && isPlainFrame(*node))
            frames.append(id);
    }
    if (frames.isEmpty())
        return;
    // The ids are already collected, so the selection can be emptied before the frames in it
    // disappear.
    model.clearSelection();

    const Board& board = model.board();
    const IdSet unwrapping(frames.cbegin(), frames.cend());
    QList<BoardCommand> commands;
    QList<QUuid> moved;
    for (const QUuid& id : frames) {
        const BoardNode* frame = board.node(id);
        if (!frame)
            continue;
        // Children go to the nearest outer frame that stays. If A holds B and B holds a note,
        // unwrapping both gives the note A's own parent, or none at the top level. The depth limit
        // ends the walk even if parents form a loop.
        std::optional<QUuid> parent = frame->parent;
        for (int depth = 0; parent && unwrapping.contains(*parent) && depth <= Board::maximumDepth; ++depth) {
            const BoardNode* outer = board.node(*parent);
            parent = outer ? outer->parent : std::nullopt;
        }
        for (const BoardNode& child : board.children(id)) {
            // This child is a frame being removed in the same step, and its own children are
            // handled on its own turn.
            if (unwrapping.contains(child.id))
                continue;
            commands.append(C::update(child.id, std::nullopt, std::nullopt, parent));
            moved.append(child.id);
        }
    }
    // Deletion comes after the moves, because deleting a frame takes what is nested in it; by now
    // the children have another parent.
    commands.append(C::delete_(frames));
    // Built before act, while the frame is still on the board to supply its name.
    const QString summary = frames.size() == 1
                                ? UIText::l(QStringLiteral("「%@」の枠を外す"), {board.displayName(frames.first())})
                                : UIText::l(QStringLiteral("%lld 個の枠を外す"), {qint64(frames.size())});
    (void)model.act(commands, summary);
    model.select(moved);
}

void connectSelection(BoardModel& model)
{
    const QList<QUuid>& selection = model.selection();
    if (selection.size() < 2)
        return;
    // Pairs are directed, so an existing edge from B to A does not stop a new one from A to B.
    QSet<std::pair<IdKey, IdKey>> existing;
    for (const BoardEdge& edge : model.board().edges)
        existing.insert({edge.from, edge.to});
    QList<BoardCommand> commands;
    // Edges follow the order of the selection: A, B, C gives A to B and B to C, but no edge from C
    // back to A.
    for (qsizetype i = 0; i + 1 < selection.size(); ++i) {
        if (existing.contains({selection[i], selection[i + 1]}))
            continue;
        BoardEdge edge;
        edge.id = newUuid();
        edge.from = selection[i];
        edge.to = selection[i + 1];
        edge.kind = EdgeKind::flow;
        edge.author = model.humanAuthor();
        commands.append(C::connect(edge));
    }
    if (!commands.isEmpty())
        (void)model.act(commands, QStringLiteral("つなぐ"));
}

IdMap<QUuid> duplicate(BoardModel& model, const QList<QUuid>& ids, Size offset)
{
    const Board& board = model.board();
    IdSet expanded(ids.cbegin(), ids.cend());
    for (const QUuid& id : nestedUnderFrames(board, ids))
        expanded.insert(id);
    QList<BoardNode> nodes;
    // Walking the render order, not the order of the ids, creates the copies in the same stacking
    // order as the originals.
    for (const qsizetype p : renderOrderPositions(board))
        if (expanded.contains(board.nodes.at(p).id))
            nodes.append(board.nodes.at(p));
    if (nodes.isEmpty())
        return {};

    // Every new id is fixed before any node is copied, so parents, charts and edges can refer to
    // copies that come later in the list.
    IdMap<QUuid> map;
    for (const BoardNode& node : nodes)
        map.insert(node.id, newUuid());
    const Date now = Clock::shared().now();
    const Author& person = model.humanAuthor();
    IdMap<QUuid> databaseCopies;
    QList<BoardCommand> commands;
    for (BoardNode copy : nodes) {
        // A database is copied once however many nodes show it: two duplicated tables on one
        // database share one new database. Its create command precedes the node that names it. An
        // id with no database on the board is left as it is.
        if (const std::optional<QUuid> database = copy.databaseID(); database && board.database(*database)) {
            if (!databaseCopies.contains(*database)) {
                BoardDatabase db = *board.database(*database);
                db.id = newUuid();
                db.author = person;
                db.editedBy.reset();
                databaseCopies.insert(*database, db.id);
                commands.append(C::createDatabase(std::move(db)));
            }
            copy.props.insert(QStringLiteral("database_id"),
                              uuidString(databaseCopies.value(*database)));
        }
        const QUuid old = copy.id;
        copy.id = map.value(old);
        // A chart names its table by id in its props. It follows the copied table when that is
        // duplicated too; copied alone, it keeps reading the original table.
        if (copy.kind == NodeKind::chart)
            if (const std::optional<QString> table = copy.stringProp(u"table")) {
                const QUuid tableID = QUuid::fromString(*table);
                if (!tableID.isNull() && map.contains(tableID))
                    copy.props.insert(QStringLiteral("table"),
                                      uuidString(map.value(tableID)));
            }
        copy.frame.origin.x += offset.width;
        copy.frame.origin.y += offset.height;
        // A parent outside the copied set is kept, so a note duplicated alone inside a frame stays
        // in that frame.
        if (copy.parent && map.contains(*copy.parent))
            copy.parent = map.value(*copy.parent);
        copy.author = person;
        copy.createdAt = now;
        commands.append(C::create(std::move(copy)));
    }
    for (const BoardEdge& edge : board.edges) {
        // An edge is copied only when both ends are, so copies gain no links to nodes outside the
        // set.
        if (!map.contains(edge.from) || !map.contains(edge.to))
            continue;
        BoardEdge copy = edge;
        copy.id = newUuid();
        copy.from = map.value(edge.from);
        copy.to = map.value(edge.to);
        copy.author = person;
        commands.append(C::connect(std::move(copy)));
    }
    if (model.act(commands, QStringLiteral("複製")))
        return {};
    return map;
}

void duplicateSelection(BoardModel& model)
{
    const IdMap<QUuid> map = duplicate(model, model.selection(), Size{24, 24});
    if (map.isEmpty())
        return;
    IdSet copies;
    for (const QUuid& id : map)
        copies.insert(id);
    // The map has no useful order, so the copies are selected in the model's own node order.
    QList<QUuid> selected;
    for (const QUuid& id : model.orderedIDs())
        if (copies.contains(id))
            selected.append(id);
    model.select(selected);
}

void togglePinSelection(BoardModel& model)
{
    QList<QUuid> ids;
    bool allPinned = true;
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = model.board().node(id);
        if (!node)
            continue;
        ids.append(id);
        allPinned = allPinned && node->pinned;
    }
    if (ids.isEmpty())
        return;
    // A mixed selection is pinned as a whole: with two of three pinned, the first call pins all
    // three and the next unpins them.
    const bool pin = !allPinned;
    (void)model.act({C::pin(ids, pin)}, pin ? QStringLiteral("固定") : QStringLiteral("固定を解く"), true);
}

QList<QUuid> expandedForDeletion(const BoardModel& model, const QList<QUuid>& ids)
{
    const Board& board = model.board();
    QList<QUuid> out;
    IdSet met;
    for (const QUuid& id : ids) {
        // An id already met was either listed before or nested in an earlier frame, whose
        // descendants covered its contents as well.
        if (met.contains(id))
            continue;
        met.insert(id);
        out.append(id);
        const BoardNode* node = board.node(id);
        if (!node || node->kind != NodeKind::frame)
            continue;
        for (const BoardNode& inner : board.descendants(id)) {
            if (met.contains(inner.id))
                continue;
            met.insert(inner.id);
            out.append(inner.id);
        }
    }
    return out;
}

QString deletionSummary(const BoardModel& model, const QList<QUuid>& deleted, const QList<QUuid>& gone)
{
    const Board& board = model.board();
    const IdSet selected(deleted.cbegin(), deleted.cend());
    // Counts what disappears without having been selected, leaving out the parts of presets.
    // Deleting a frame that holds three plain notes reports three; if one of those notes was
    // selected too, it reports two.
    qsizetype contents = 0;
    for (const QUuid& id : gone) {
        if (selected.contains(id))
            continue;
        const BoardNode* node = board.node(id);
        if (node && !node->isPresetPart() && !presetFrame(model, node->id))
            ++contents;
    }
    // A selected node whose parent is also selected is not counted separately, so a frame selected
    // with its notes still reads as one item and is called by its name.
    QList<QUuid> top;
    for (const QUuid& id : deleted) {
        const BoardNode* node = board.node(id);
        if (!node || !node->parent || !selected.contains(*node->parent))
            top.append(id);
    }
    const BoardNode* only = top.size() == 1 ? board.node(top.first()) : nullptr;
    if (only && only->kind == NodeKind::frame)
        return contents > 0 ? UIText::l(QStringLiteral("「%@」と中身 %lld 件を消す"), {board.displayName(only->id), qint64(contents)})
                            : UIText::l(QStringLiteral("「%@」を消す"), {board.displayName(only->id)});
    return contents > 0 ? UIText::l(QStringLiteral("%lld 件と中身 %lld 件を消す"), {qint64(top.size()), qint64(contents)})
                        : UIText::l(QStringLiteral("%lld 件を消す"), {qint64(top.size())});
}

void deleteSelection(BoardModel& model)
{
    // A copy is needed, since clearing the selection below would otherwise empty the list that the
    // deletion works from.
    const QList<QUuid> selection = model.selection();
    if (selection.isEmpty())
        return;
    model.clearSelection();
    const QList<QUuid> gone = expandedForDeletion(model, selection);
    QList<BoardCommand> commands{C::delete_(selection)};
    const PlanContext context{model.humanAuthor(), Clock::shared().now(), {}};
    // The repairs go into the same step as the deletion, so one undo brings back both. They are
    // planned from the board as it stands before anything is removed.
    commands.append(modeDeletionRepairs(model.board(), context, gone));
    (void)model.act(commands, deletionSummary(model, selection, gone));
}

void deleteSelectedEdge(BoardModel& model)
{
    const std::optional<QUuid> id = model.selectedEdgeID();
    if (!id)
        return;
    bool found = false;
    // The selected id can outlast its edge, so the edge is looked up before a step is recorded for
    // it.
    for (const BoardEdge& edge : model.board().edges)
        found = found || edge.id == *id;
    if (!found)
        return;
    model.selectEdge(std::nullopt);
    (void)model.act({C::disconnect({*id})}, QStringLiteral("つながりを外す"));
}

void arrangeSelection(BoardModel& model, BoardArrangement arrangement, bool animated)
{
    // The preview is dropped first, so it goes away even when there is no plan to apply.
    model.setArrangementPreview({});
    const std::optional<BoardArrangement::Plan> plan = arrangement.plan(model.board(), model.selection(), 24);
    if (!plan || plan->commands.isEmpty())
        return;
    (void)model.act(plan->growingParents(model.board(), model.humanAuthor()), arrangement.label(), animated);
}

} // namespace wexly
