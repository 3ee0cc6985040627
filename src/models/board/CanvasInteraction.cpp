// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasInteraction.h"

#include "domain/presets/Preset.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelHost.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"
#include "services/platform/Clock.h"

#include "domain/content/EntityMetrics.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodQueryEvent>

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

// ---- what the canvas calls

// Seam(the canvas gestures): does nothing until the press machinery arrives.
void CanvasInteraction::mouseDown(Point, Point, int, bool, bool) {}

// Seam(the canvas gestures): does nothing until the drag machinery arrives.
void CanvasInteraction::mouseDragged(Point, Point, bool) {}

// Seam(the canvas gestures): only returns to rest until the gestures arrive.
void CanvasInteraction::mouseUp(Point, Point, bool)
{
    setPhase(Phase::idle);
    refreshCursor();
}

// Seam(the canvas gestures): does nothing until the hover machinery arrives.
void CanvasInteraction::hover(Point) {}

void CanvasInteraction::hoverEnded()
{
    setHoveredID(std::nullopt);
    setHoveredEdgeID(std::nullopt);
    updateEntityLights(std::nullopt);
}

bool CanvasInteraction::textHasFocus()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool CanvasInteraction::keyDown(const QString& characters)
{
    if (textHasFocus())
        return false;
    static const QHash<QString, CanvasTool> tools{
        {QStringLiteral("v"), CanvasTool::select}, {QStringLiteral("h"), CanvasTool::hand},
        {QStringLiteral("n"), CanvasTool::note},   {QStringLiteral("s"), CanvasTool::shape},
        {QStringLiteral("e"), CanvasTool::table},  {QStringLiteral("t"), CanvasTool::text},
        {QStringLiteral("f"), CanvasTool::frame},  {QStringLiteral("x"), CanvasTool::connect},
    };
    if (const auto found = tools.constFind(characters); found != tools.cend()) {
        setTool(found.value(), false);
        return true;
    }
    if (characters == QLatin1String("c") || characters == QLatin1String("C")) {
        setTool(m_tool == CanvasTool::comment ? CanvasTool::select : CanvasTool::comment, false);
        Pointer pointer;
        pointer.kind = m_tool == CanvasTool::comment ? Pointer::Kind::comment : Pointer::Kind::arrow;
        setPointer(pointer);
        return true;
    }
    if (characters == QLatin1String("d")) {
        openFilePicker();
        return true;
    }
    if (characters == QLatin1String("m")) {
        setModeChooserOpen(!m_modeChooserOpen);
        return true;
    }
    return false;
}

bool CanvasInteraction::enter()
{
    if (m_isEditing || m_editingID || m_board.selection().size() != 1)
        return false;
    QUuid id = m_board.selection().first();
    // A placed preset opens its first slot.
    if (const NodeState* state = m_board.state(id)) {
        if (const std::optional<QString> name = state->node().preset()) {
            if (const std::optional<Preset> preset = Preset::named(*name)) {
                for (const Preset::Slot& slot : preset->slots_()) {
                    if (const std::optional<QUuid> node = slotNode(m_board, slot.role, id)) {
                        id = *node;
                        break;
                    }
                }
            }
        }
    }
    beginEditing(id);
    return true;
}

// Seam(the structured modes' keys): false until the modes' Tab steps arrive.
bool CanvasInteraction::tab() { return false; }

bool CanvasInteraction::escape()
{
    // One level per press, innermost first.
    if (CommentState& comments = m_board.comments(); comments.commentDraft() || comments.openCommentID()) {
        comments.setCommentDraft(std::nullopt);
        comments.setOpenCommentID(std::nullopt);
    } else if (m_editingSlideText) {
        setEditingSlideText(std::nullopt);
    } else if (m_modeChooserOpen) {
        setModeChooserOpen(false);
    } else if (m_filePickerOpen) {
        setFilePickerOpen(false);
    } else if (m_editingID) {
        const QUuid id = *m_editingID;
        const NodeState* state = m_board.state(id);
        if (state && state->node().kind == NodeKind::table && state->editingCell()) {
            // The table stays selected with its cell marked.
            const TableMetrics::Cell cell = *state->editingCell();
            const std::optional<TableMetrics::CellRange> range = state->cellRange();
            endEditing();
            m_board.select(QList<QUuid>{id});
            if (NodeState* after = m_board.state(id)) {
                after->setEditingCell(cell);
                after->setCellRange(range);
            }
        } else {
            endEditing();
        }
    } else if (m_isEditing) {
        // An edit the canvas does not own (a database, an ask answer): nothing to close here.
    } else if (m_phase != Phase::idle) {
        setPhase(Phase::idle);
        setBrushRect(std::nullopt);
        setDrawing(std::nullopt);
        setDrawingSkeleton(std::nullopt);
        setDrawingSlide(std::nullopt);
        refreshCursor();
    } else if (m_tool != CanvasTool::select) {
        setTool(CanvasTool::select, false);
    } else if (m_board.selectedEdgeID()) {
        m_board.selectEdge(std::nullopt);
    } else {
        m_board.select(QList<QUuid>{});
    }
    return true;
}

// Seam(slide editing): false until the slide editing gestures select slide elements.
bool CanvasInteraction::deleteSlideElement() { return false; }

bool CanvasInteraction::pressStaysInEditor(Point boardPoint) const
{
    if (!m_editingID)
        return false;
    const NodeState* state = m_board.state(*m_editingID);
    if (!state)
        return false;
    switch (state->node().kind) {
    case NodeKind::note:
    case NodeKind::text:
    case NodeKind::shape:
        return state->displayFrame().standardized().contains(boardPoint);
    default:
        return false;
    }
}

void CanvasInteraction::refreshCursor()
{
    Pointer r;
    const auto kind = [&r](Pointer::Kind k) { r.kind = k; };
    switch (m_phase) {
    case Phase::translating:
    case Phase::panning:
        kind(Pointer::Kind::closedHand);
        break;
    case Phase::resizing:
        // The handle was chosen by the press, which set its pointer.
        r = m_pointer.kind == Pointer::Kind::resize ? m_pointer : Pointer{};
        break;
    case Phase::resizingColumn:
        r.kind = Pointer::Kind::resize;
        r.side = EdgeRoute::Side::right;
        break;
    case Phase::resizingRow:
        r.kind = Pointer::Kind::resize;
        r.side = EdgeRoute::Side::bottom;
        break;
    case Phase::connecting:
        kind(Pointer::Kind::crosshair);
        break;
    case Phase::drawing:
        kind(m_drawing && m_drawing->kind == NodeKind::text ? Pointer::Kind::text : Pointer::Kind::crosshair);
        break;
    default:
        if (m_spaceDown || m_tool == CanvasTool::hand) {
            kind(Pointer::Kind::openHand);
        } else {
            switch (m_tool) {
            case CanvasTool::text: kind(Pointer::Kind::text); break;
            case CanvasTool::comment:
                kind(m_board.comments().commentDraft() ? Pointer::Kind::arrow : Pointer::Kind::comment);
                break;
            case CanvasTool::note:
            case CanvasTool::shape:
            case CanvasTool::frame:
            case CanvasTool::connect:
            case CanvasTool::file:
            case CanvasTool::part:
            case CanvasTool::table: kind(Pointer::Kind::crosshair); break;
            default: kind(Pointer::Kind::arrow); break;
            }
        }
        break;
    }
    setPointer(r);
}

void CanvasInteraction::setTool(CanvasTool tool, bool locked)
{
    endEditing();
    setTool(tool);
    m_toolLocked = locked;
    if (tool != CanvasTool::select) {
        m_board.select(QList<QUuid>{});
        m_board.selectEdge(std::nullopt);
    }
    if (tool != CanvasTool::comment)
        m_board.comments().setCommentDraft(std::nullopt);
    setFilePickerOpen(tool == CanvasTool::file);
    if (tool != CanvasTool::mode)
        setPlacingSlide(std::nullopt);
    setModeChooserOpen(false);
    refreshCursor();
}

void CanvasInteraction::openFilePicker()
{
    if (m_tool != CanvasTool::file)
        setTool(CanvasTool::file, false);
    setFilePickerOpen(true);
}

bool CanvasInteraction::updateTreeHover(Point screen)
{
    BoardModelHost& host = m_board.host();
    const Point origin = m_board.canvasFrameInWindow().origin;
    const Point windowPoint{origin.x + screen.x, origin.y + screen.y};
    const std::optional<QString> folder = host.treeDropFolder(windowPoint);
    if (!folder) {
        m_board.setFileDropHover(std::nullopt);
        host.treeDropHighlight(std::nullopt);
        return false;
    }
    const Point shell{m_board.canvasOriginInShell().x + screen.x, m_board.canvasOriginInShell().y + screen.y};
    const bool armed = commandHeld || commandHeldForTesting;
    m_board.setFileDropHover(BoardModel::FileDropHover{shell, windowPoint, host.treeDropName(*folder), armed});
    host.treeDropHighlight(folder);
    return true;
}

} // namespace wexly
