// SPDX-License-Identifier: GPL-3.0-or-later
// What the person has selected: nodes in selection order, or one edge; the gestures that
// change it and the questions the menus and the context bar ask about it.
#include "models/board/BoardModel.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/BoardText.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/tools/BoardArrangement.h"

#include <cmath>

namespace wexly {

namespace {

// A frame that is neither a preset nor a part of one: a plain container.
bool isPlainFrame(const BoardNode& node) { return node.kind == NodeKind::frame && !node.preset() && !node.role(); }

} // namespace

// Selects nodes and counts them as looked at in the review. The selecting gestures end in the
// overload with the seen flag, which keeps m_selection, the selected flag of each NodeState and
// the selected edge in step. Order matters throughout: m_selection keeps the order of selecting,
// and selectNeighbor starts from its first node. The questions further down only read that list
// and look the nodes up by id.
void BoardModel::select(const QList<QUuid>& ids) { select(ids, true); }

// Leaves the review alone, so agent changes among these nodes stay listed.
void BoardModel::selectShown(const QList<QUuid>& ids) { select(ids, false); }

// Works on the difference between old and new selection, so a node that stays selected gets no
// flag change.
void BoardModel::select(const QList<QUuid>& ids, bool seen)
{
    const IdSet before(m_selection.cbegin(), m_selection.cend());
    const IdSet after(ids.cbegin(), ids.cend());
    // Keeps an id repeated in the old selection from being handled twice.
    IdSet done;
    for (const QUuid& id : std::as_const(m_selection)) {
        if (after.contains(id) || done.contains(id))
            continue;
        done.insert(id);
        NodeState* s = state(id);
        if (!s)
            continue;
        s->setIsSelected(false);
        // Leaving a table ends its cell selection, unless its editor is open.
        if (s->node().kind == NodeKind::table && !s->isEditing()) {
            s->setEditingCell(std::nullopt);
            s->setCellRange(std::nullopt);
        }
    }
    // Ids without a NodeState drop out here; the order given is kept.
    QList<QUuid> kept;
    kept.reserve(ids.size());
    for (const QUuid& id : ids) {
        NodeState* s = state(id);
        if (!s)
            continue;
        kept.append(id);
        if (!before.contains(id))
            s->setIsSelected(true);
    }
    // An empty selection leaves a selected edge as it is.
    if (!kept.isEmpty())
        setSelectedEdgeID(std::nullopt);
    // Comes before the early return, so passing the same list again still marks nodes an agent has
    // changed since.
    if (seen)
        markReviewed(kept);
    // The comparison includes order: A, B and B, A differ, so a mere reordering is stored and
    // reported too.
    if (kept == m_selection)
        return;
    setSelection(kept);
    // Called last, when flags, edge and m_selection already agree.
    if (m_onSelectionChange)
        m_onSelectionChange(kept);
}

void BoardModel::select(const QUuid& id, bool extend)
{
    if (!extend) {
        if (m_selection.size() == 1 && m_selection.first() == id)
            return;
        select(QList<QUuid>{id});
        return;
    }
    // Extending toggles. From A, B, extending with A leaves B; extending with A again gives B, A,
    // so A has moved to the end.
    QList<QUuid> next = m_selection;
    if (next.contains(id))
        next.removeAll(id);
    else
        next.append(id);
    select(next);
}

void BoardModel::clearSelection() { select(QList<QUuid>()); }

bool BoardModel::isSelected(const QUuid& id) const { return m_selection.contains(id); }

// Takes top-level nodes only; whatever lies inside a frame is left out.
void BoardModel::selectAll()
{
    QList<QUuid> ids;
    for (const QUuid& id : std::as_const(m_orderedIDs)) {
        const NodeState* s = state(id);
        if (s && !s->node().parent)
            ids.append(id);
    }
    select(ids);
}

// Walks down from the top-level nodes. A node whose frame misses the rectangle ends its branch, so
// children reaching outside such a parent are not tested.
QList<QUuid> BoardModel::brushHits(const Rect& rect) const
{
    const BoardLookup lookup(m_board);
    IdSet hits;
    IdSet visited; // repeated ids could otherwise lead the walk round in a circle
    QList<const BoardNode*> open;
    for (const BoardNode& node : m_board.nodes) {
        if (!node.parent)
            open.append(&node);
    }
    // Depth first in board order; the order of visits does not change the hits.
    while (!open.isEmpty()) {
        const BoardNode* node = open.takeLast();
        // A frame that is not a number is never hit.
        if (!node->frame.isFinite() || !rect.intersects(node->frame))
            continue;
        // Everything but a plain frame is hit by a touch and is not opened.
        if (!isPlainFrame(*node)) {
            hits.insert(node->id);
            continue;
        }
        // A plain frame is hit only when wholly enclosed. A brush from 50 to 150 inside a frame
        // from 0 to 400 passes over the frame and tests its children; one around the frame takes
        // it alone, without its children.
        if (rect.contains(node->frame)) {
            hits.insert(node->id);
            continue;
        }
        if (visited.contains(node->id))
            continue;
        visited.insert(node->id);
        open.append(lookup.children(node->id));
    }
    // Put into the order of m_orderedIDs, since the set has none.
    QList<QUuid> result;
    for (const QUuid& id : m_orderedIDs) {
        if (hits.contains(id))
            result.append(id);
    }
    return result;
}

bool BoardModel::selectNeighbor(Point direction)
{
    const double dx = direction.x, dy = direction.y;
    // The first selected node is the starting point. If the board no longer has it, the canvas
    // centre serves, but the direction test below still applies.
    const BoardNode* anchor = m_selection.isEmpty() ? nullptr : m_board.node(m_selection.first());
    const Point origin = anchor ? anchor->frame.center() : canvasBoardRect().center();
    const IdSet selected(m_selection.cbegin(), m_selection.cend());

    std::optional<QUuid> best;
    double bestScore = 0;
    for (const BoardNode& node : std::as_const(m_board.nodes)) {
        if (node.role() || selected.contains(node.id))
            continue;
        const Point v = node.frame.center() - origin;
        double forward = dx * v.x + dy * v.y;
        // Written as a negation so that a comparison with a NaN also skips the node.
        if (!m_selection.isEmpty()) {
            if (!(forward > 1))
                continue;
        } else {
            // With nothing selected, plain distance replaces the forward part, so nodes on all
            // sides can be chosen.
            forward = std::hypot(v.x, v.y);
        }
        // Sideways distance weighs twice.
        const double score = 2 * std::abs(dy * v.x - dx * v.y) + forward;
        // Lowest score wins, and a tie keeps the node earlier in the board. Towards (1, 0), a node
        // at offset (100, 30) scores 2 × 30 + 100 = 160 and loses to one at (150, 0) with 150.
        if (!best || score < bestScore) {
            best = node.id;
            bestScore = score;
        }
    }
    if (!best)
        return false;
    const QUuid id = *best;
    select(QList<QUuid>{id});
    focus({id});
    return true;
}

void BoardModel::selectEdge(const std::optional<QUuid>& id)
{
    // Nodes give way only to an actual edge; passing none clears the edge and leaves the selected
    // nodes.
    if (id)
        select(QList<QUuid>());
    setSelectedEdgeID(id);
    if (id && m_review.edges.contains(*id)) {
        // Only the edge's own id is marked, without asking AIReview what else the selection shows.
        m_reviewSeen.insert(*id);
        refreshReview();
    }
    // The selected relationship is lit with its end columns.
    if (m_interaction)
        m_interaction->updateEntityLights(m_interaction->entityHover());
}

void BoardModel::nudge(double dx, double dy)
{
    const BoardLookup lookup(m_board);
    QList<QUuid> movable;
    for (const QUuid& id : std::as_const(m_selection)) {
        const BoardNode* node = lookup.node(id);
        if (!node)
            continue;
        // Nodes an automatic layout places stay where it puts them.
        const BoardNode* parent = lookup.parent(*node);
        if (!parent || parent->layout() == FrameLayout::free)
            movable.append(id);
    }
    if (movable.isEmpty())
        return;
    QList<BoardCommand> commands;
    // Each root moves by an update of its frame, and the commands for its contents follow with the
    // same offset. All of them go through one apply, as a single edit.
    for (const BoardNode& root : BoardArrangement::roots(m_board, movable)) {
        commands.append(BoardCommand::update(root.id, std::nullopt, root.frame.offsetBy(dx, dy)));
        commands.append(shiftingContents(m_board, root.id, dx, dy));
    }
    // A refused nudge shows nothing; the next key press tries again.
    (void)apply(commands, m_humanAuthor, QStringLiteral("動かす"));
}

// Uses the displayed frames, which can differ from the stored ones. The result is empty when no
// selected id has a state.
std::optional<Rect> BoardModel::selectionBounds() const
{
    std::optional<Rect> bounds;
    for (const QUuid& id : m_selection) {
        if (const NodeState* s = state(id)) {
            const Rect frame = s->displayFrame();
            bounds = bounds ? bounds->united(frame) : frame.standardized();
        }
    }
    return bounds;
}

QList<QUuid> BoardModel::selectedTextBearing() const
{
    QList<QUuid> ids;
    for (const QUuid& id : m_selection) {
        // Through the states' index, so a selection of every node stays linear.
        const NodeState* s = state(id);
        // Falls back to searching the board for an id that has no state.
        const BoardNode* node = s ? &s->node() : m_board.node(id);
        if (node && BoardText::material(node->kind))
            ids.append(id);
    }
    return ids;
}

bool BoardModel::selectionIsPinned() const
{
    if (m_selection.isEmpty())
        return false;
    // One unpinned or vanished node is enough for a no, and an empty selection is not pinned
    // either.
    for (const QUuid& id : m_selection) {
        const BoardNode* node = m_board.node(id);
        if (!node || !node->pinned)
            return false;
    }
    return true;
}

// Returns copies, so the caller can keep them while the board changes.
QList<BoardNode> BoardModel::selectedPlainTexts() const
{
    QList<BoardNode> nodes;
    for (const QUuid& id : m_selection) {
        const BoardNode* node = m_board.node(id);
        if (node && node->kind == NodeKind::text && !node->role())
            nodes.append(*node);
    }
    return nodes;
}

bool BoardModel::selectionHasStructuralFrame() const
{
    for (const QUuid& id : m_selection) {
        const BoardNode* node = m_board.node(id);
        if (node && isPlainFrame(*node))
            return true;
    }
    return false;
}

} // namespace wexly
