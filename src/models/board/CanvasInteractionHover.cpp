// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/EntityMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"

#include <QtCore/QSet>

namespace wexly {

namespace {

// How far, in screen points, the previously hovered node keeps the hover.
constexpr double plusReach = 26;
// Used when plusSides() gives nothing for the node; otherwise plusReach applies. Both are divided
// by the viewport scale, so at scale 0.5 this reach covers 20 board units.
constexpr double plainReach = 10;

} // namespace

// Refreshes the hover targets from one pointer position, where nullopt means that the pointer is
// over nothing. The slide element, comment, table, lane and time targets follow the pointer in
// every phase, while the node, port, edge, entity lights and cursor change only when no gesture
// runs.
void CanvasInteraction::hover(std::optional<Point> p)
{
    // A NaN or infinite coordinate counts as no pointer, so the hit tests below get finite numbers
    // only.
    if (p && (!std::isfinite(p->x) || !std::isfinite(p->y)))
        p.reset();
    setSlideElementHover(p ? slideElementHit(*p) : std::nullopt);
    if (m_tool == CanvasTool::file && !m_placingPaths.isEmpty())
        setPlacingPointer(p);
    // While a comment is being drafted no target is offered, even with the comment tool in hand.
    setCommentHoverTarget(m_tool == CanvasTool::comment && !m_board.comments().commentDraft() && p
                              ? commentTarget(m_board, *p)
                              : std::nullopt);
    setTableHover(p ? tableHit(*p) : std::nullopt);
    setLaneHover(p ? laneHit(*p) : std::nullopt);
    setTimeHover(p ? timeHit(*p) : std::nullopt);
    // During a gesture the hovered node, port and edge stay as they were when it began.
    if (!m_phase.isIdle())
        return;

    // With other tools the hit stays none, so node, port and edge hover are cleared further down.
    const bool pointing = m_tool == CanvasTool::select || m_tool == CanvasTool::connect;
    Hit hit = Hit::none();
    std::optional<QUuid> node, edge;
    std::optional<EdgeRoute::Side> port;
    if (p && pointing) {
        hit = hitTest(*p);
        if (const auto* n = hit.as<Hit::Node>())
            node = n->id;
        else if (const auto* l = hit.as<Hit::FrameLabel>())
            node = l->id;
        else if (const auto* h = hit.as<Hit::ResizeHandle>())
            node = h->id;
        else if (const auto* c = hit.as<Hit::TableColumn>())
            node = c->id;
        else if (const auto* r = hit.as<Hit::TableRow>())
            node = r->id;
        else if (const auto* q = hit.as<Hit::Port>()) {
            // A port also counts as hovering its node, so the node does not lose its hover when
            // the pointer moves onto one of its ports.
            node = q->id;
            port = q->side;
        } else if (const auto* e = hit.as<Hit::Edge>())
            edge = e->id;
    }

    // The previous node keeps the hover a little beyond its edge, and over its own frames.
    if (m_hoveredID && m_hoveredID != node && !port && p && pointing) {
        const QUuid previous = *m_hoveredID;
        if (const NodeState* state = m_board.state(previous); state && !state->isEditing()) {
            // The floor of 0.01 keeps the division finite. At scale 2 a node with plus sides
            // reaches 26 / 2 = 13 board units past its edge.
            const double scale = std::max(m_board.viewport().scale, 0.01);
            const double reach = (plusSides(previous).isEmpty() ? plainReach : plusReach) / scale;
            // A negative inset grows the frame by the reach on each side.
            if (state->displayFrame().insetBy(-reach, -reach).contains(*p)) {
                // Over empty canvas or an edge the previous node keeps the hover. If another node
                // was hit, it does so only when that node is one of its ancestors, which the walk
                // up the parents finds out.
                bool keep = !node;
                if (node) {
                    // The visited set ends the walk if the parent links form a loop.
                    IdSet seen{previous};
                    for (std::optional<QUuid> up = state->node().parent; up && !seen.contains(*up);) {
                        if (*up == *node) {
                            keep = true;
                            break;
                        }
                        seen.insert(*up);
                        const BoardNode* ancestor = m_board.board().node(*up);
                        up = ancestor ? ancestor->parent : std::nullopt;
                    }
                }
                if (keep) {
                    node = previous;
                    // The hit is replaced too, so that the cursor chosen at the end agrees with
                    // the node that kept the hover.
                    hit = Hit::node(previous);
                }
            }
        }
    }

    // The old node's flag is cleared while m_hoveredID still names it, then the new one is set. A
    // node without a state is skipped.
    if (node != m_hoveredID) {
        if (m_hoveredID) {
            if (NodeState* state = m_board.state(*m_hoveredID))
                state->setIsHovered(false);
        }
        setHoveredID(node);
        if (node) {
            if (NodeState* state = m_board.state(*node))
                state->setIsHovered(true);
        }
    }
    setModeReach(p ? modeReachHit(*p) : std::nullopt);
    setHoveredPort(port);
    setHoveredEdgeID(edge);
    // Runs after setHoveredEdgeID because it reads m_hoveredEdgeID to decide which relationships
    // are lit.
    updateEntityLights(p ? entityHit(*p) : std::nullopt);

    // Over the key slot of an entity that is the sole selection, the cursor becomes a link, since
    // a press there cycles the key in pressNode. While a row is being inserted that press does not
    // cycle, so the usual cursor is kept.
    if (m_entityHover && m_entityHover->keySlot && m_board.selection() == QList<QUuid>{m_entityHover->id} &&
        hit.as<Hit::Node>()) {
        const NodeState* state = m_board.state(m_entityHover->id);
        const bool inserting = m_editingID == m_entityHover->id && state && state->insertingRow();
        if (!inserting) {
            setPointer(Pointer::of(Pointer::Kind::link));
            return;
        }
    }
    updateCursor(hit);
}

// The placing pointer is cleared here because hover() touches it only with the file tool and paths
// waiting.
void CanvasInteraction::hoverEnded()
{
    setPlacingPointer(std::nullopt);
    hover(std::nullopt);
}

// Works in two stages: first it moves the row and key highlight to the new entity, then it works
// out which relationship edges and columns are lit. The second stage runs even for an unchanged
// hover, since the hovered or selected edge may have changed.
void CanvasInteraction::updateEntityLights(const std::optional<EntityHover>& hover)
{
    if (hover != m_entityHover) {
        if (m_entityHover) {
            if (NodeState* previous = m_board.state(m_entityHover->id)) {
                previous->setHoverRow(std::nullopt);
                previous->setHoverKey(false);
            }
        }
        // The old entity's highlight is removed before this assignment, while its id is still
        // held.
        m_entityHover = hover;
        emit entityHoverChanged();
        if (hover) {
            if (NodeState* state = m_board.state(hover->id)) {
                state->setHoverRow(hover->row);
                state->setHoverKey(hover->keySlot);
            }
        }
    }

    const Board& board = m_board.board();
    IdSet lit;
    if (hover && hover->row) {
        if (NodeState* state = m_board.state(hover->id)) {
            const QList<EntityColumn> columns = EntityMetrics::columns(state->node().props);
            // A row outside the current columns lights nothing; with three columns, rows 0 to 2
            // pass.
            if (*hover->row >= 0 && *hover->row < columns.size()) {
                const QString& name = columns.at(*hover->row).name;
                for (const BoardEdge& edge : board.edges) {
                    // Either end may match, by node and column name together. An end with no
                    // column never equals a name.
                    if ((edge.from == hover->id && edge.fromColumn == name) || (edge.to == hover->id && edge.toColumn == name))
                        lit.insert(edge.id);
                }
            }
        }
    }
    // The hovered and the selected edge are lit as well, but only if they are relationships.
    for (const std::optional<QUuid>& id : {m_hoveredEdgeID, m_board.selectedEdgeID()}) {
        if (!id)
            continue;
        for (const BoardEdge& edge : board.edges) {
            if (edge.id == *id) {
                if (edge.isRelationship())
                    lit.insert(edge.id);
                break;
            }
        }
    }
    // With the same set of edges, neither the node states nor the signal's listeners are touched.
    if (lit == m_litEdges)
        return;

    // Gathers the lit column names per node. Nodes at the ends of formerly lit edges join the
    // affected set too, so their old highlight can be taken away.
    IdMap<QSet<QString>> columns;
    IdSet affected;
    for (const BoardEdge& edge : board.edges) {
        if (m_litEdges.contains(edge.id)) {
            affected.insert(edge.from);
            affected.insert(edge.to);
        }
        if (lit.contains(edge.id)) {
            if (edge.fromColumn)
                columns[edge.from].insert(*edge.fromColumn);
            if (edge.toColumn)
                columns[edge.to].insert(*edge.toColumn);
        }
    }
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        affected.insert(it.key());
    for (const IdKey& id : affected) {
        // For a node with no lit column left, value() gives an empty set, which replaces the old
        // highlight.
        if (NodeState* state = m_board.state(id))
            state->setLitColumns(columns.value(id));
    }
    m_litEdges = lit;
    emit litEdgesChanged();
}

} // namespace wexly
