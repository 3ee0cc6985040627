// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/CanvasInteraction.h"

#include "board/BoardModel.h"
#include "board/BoardModelPlacement.h"
#include "board/NodeState.h"

#include "content/EntityMetrics.h"

#include <QtCore/QSet>

namespace wexly {

CanvasInteraction::CanvasInteraction(BoardModel& board) : m_board(board) {}

CanvasInteraction::~CanvasInteraction() = default;

void CanvasInteraction::setEditingID(const std::optional<QUuid>& value)
{
    if (m_editingID == value)
        return;
    m_editingID = value;
    emit editingIDChanged();
}

void CanvasInteraction::setPhase(Phase value)
{
    if (m_phase == value)
        return;
    m_phase = value;
    emit phaseChanged();
}

void CanvasInteraction::setTool(CanvasTool value)
{
    if (m_tool == value)
        return;
    m_tool = value;
    emit toolChanged();
}

void CanvasInteraction::setPointer(const CanvasInteraction::Pointer& value)
{
    if (m_pointer == value)
        return;
    m_pointer = value;
    emit pointerChanged();
}

void CanvasInteraction::setSpaceDown(bool value)
{
    if (m_spaceDown == value)
        return;
    m_spaceDown = value;
    emit spaceDownChanged();
}

void CanvasInteraction::setHoveredID(const std::optional<QUuid>& value)
{
    if (m_hoveredID == value)
        return;
    m_hoveredID = value;
    emit hoveredIDChanged();
}

void CanvasInteraction::setIsEditing(bool value)
{
    if (m_isEditing == value)
        return;
    m_isEditing = value;
    emit isEditingChanged();
}

void CanvasInteraction::setModeChooserOpen(bool value)
{
    if (m_modeChooserOpen == value)
        return;
    m_modeChooserOpen = value;
    emit modeChooserOpenChanged();
}

void CanvasInteraction::setFilePickerOpen(bool value)
{
    if (m_filePickerOpen == value)
        return;
    m_filePickerOpen = value;
    emit filePickerOpenChanged();
}

void CanvasInteraction::setEditingSlideText(const std::optional<CanvasInteraction::SlideTextEdit>& value)
{
    if (m_editingSlideText == value)
        return;
    m_editingSlideText = value;
    emit editingSlideTextChanged();
}

void CanvasInteraction::setBrushRect(const std::optional<Rect>& value)
{
    if (m_brushRect == value)
        return;
    m_brushRect = value;
    emit brushRectChanged();
}

void CanvasInteraction::setDrawing(const std::optional<CanvasInteraction::Drawing>& value)
{
    if (m_drawing == value)
        return;
    m_drawing = value;
    emit drawingChanged();
}

void CanvasInteraction::setDrawingSkeleton(const std::optional<CanvasInteraction::DrawingSkeleton>& value)
{
    if (m_drawingSkeleton == value)
        return;
    m_drawingSkeleton = value;
    emit drawingSkeletonChanged();
}

void CanvasInteraction::setDrawingSlide(const std::optional<Rect>& value)
{
    if (m_drawingSlide == value)
        return;
    m_drawingSlide = value;
    emit drawingSlideChanged();
}

void CanvasInteraction::setPlacingSlide(const std::optional<SlideSize>& value)
{
    if (m_placingSlide == value)
        return;
    m_placingSlide = value;
    emit placingSlideChanged();
}

void CanvasInteraction::setHoveredEdgeID(const std::optional<QUuid>& value)
{
    if (m_hoveredEdgeID == value)
        return;
    m_hoveredEdgeID = value;
    emit hoveredEdgeIDChanged();
}

void CanvasInteraction::updateEntityLights(const std::optional<EntityHover>& hover)
{
    if (hover != m_entityHover) {
        if (m_entityHover) {
            if (NodeState* previous = m_board.state(m_entityHover->id)) {
                previous->setHoverRow(std::nullopt);
                previous->setHoverKey(false);
            }
        }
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
            if (*hover->row >= 0 && *hover->row < columns.size()) {
                const QString& name = columns.at(*hover->row).name;
                for (const BoardEdge& edge : board.edges) {
                    if ((edge.from == hover->id && edge.fromColumn == name) || (edge.to == hover->id && edge.toColumn == name))
                        lit.insert(edge.id);
                }
            }
        }
    }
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
    if (lit == m_litEdges)
        return;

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
        if (NodeState* state = m_board.state(id))
            state->setLitColumns(columns.value(id));
    }
    m_litEdges = lit;
    emit litEdgesChanged();
}

void CanvasInteraction::beginEditing(const QUuid& id, const std::optional<TableMetrics::Cell>& cell,
                                     const std::optional<Point>& caret)
{
    NodeState* state = m_board.state(id);
    if (!state)
        return;
    switch (state->node().kind) {
    case NodeKind::note:
    case NodeKind::text:
    case NodeKind::frame:
    case NodeKind::shape:
    case NodeKind::table:
    case NodeKind::entity:
        break;
    case NodeKind::question:
        if (!state->node().text().isEmpty())
            return;
        break;
    default:
        return;
    }
    endEditing();
    setEditingID(id);
    state->setCaretPoint(caret);
    state->setDraft(std::nullopt);
    if (state->node().kind == NodeKind::table)
        state->setEditingCell(cell.value_or(TableMetrics::Cell{0, 0}));
    state->setIsEditing(true);
}

void CanvasInteraction::endEditing()
{
    if (!m_editingID)
        return;
    const QUuid id = *m_editingID;
    // The commit reads the previewed frame, so it goes first; it may remove the node.
    commitDraft(m_board, id, true);
    if (NodeState* state = m_board.state(id)) {
        state->setIsEditing(false);
        state->setEditingCell(std::nullopt);
        state->setEditingRow(std::nullopt);
        state->setInsertingRow(false);
        state->setEditingType(false);
        state->setPreviewFrame(std::nullopt);
    }
    setEditingID(std::nullopt);
}

} // namespace wexly
