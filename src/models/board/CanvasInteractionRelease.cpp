// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/BoardText.h"
#include "domain/content/EntityMetrics.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelConnect.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelHost.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelSlideElements.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QDir>

#include <cmath>

namespace wexly {

namespace {

// Under this many screen points in both directions a drawn rectangle is a click.
constexpr double clickSize = 6;
constexpr double quickAddClick = 4;
// Height of one path row in board points, counted from the top edge of the node's display frame.
constexpr double pathRowHeight = 24;

Rect centredAt(Point at, Size size) { return {at.x - size.width / 2, at.y - size.height / 2, size.width, size.height}; }

// A text node at the frame, sized to its text or fixed, opened for typing.
void addText(BoardModel& model, const Rect& frame, bool autoWidth)
{
    // The text starts empty. With "auto" the width passed in is a starting size, with "fixed" it
    // is the width the user drew.
    const JSONObject props{{QStringLiteral("text"), QString()},
                           {QStringLiteral("sizing"), autoWidth ? QStringLiteral("auto") : QStringLiteral("fixed")}};
    addNode(model, NodeKind::text, props, frame, true);
}

} // namespace

// Ends the gesture held in m_phase: the branch for the phase turns its preview into a model
// change, then the shared tail resets snap, phase and cursor. The position within the view is not
// used, as the work here is in board points.
void CanvasInteraction::mouseUp(Point, Point boardPoint, bool shift)
{
    // The branches keep pointers into this copy, so they stay valid even when a call below changes
    // m_phase.
    const Phase phase = m_phase;
    if (const auto* pointing = phase.as<Phase::Pointing>()) {
        if (const auto* node = pointing->hit.as<Hit::Node>()) {
            // A plain click on one node of a larger selection narrows the selection to that node.
            // With shift held the group stays as it is.
            if (!shift && m_board.selection().size() >= 2 && m_board.isSelected(node->id))
                m_board.select(QList<QUuid>{node->id});
        }
        if (pendingPartEdit) {
            if (const NodeState* state = m_board.state(*pendingPartEdit)) {
                if (state->node().role() == QLatin1String("path")) {
                    // The fractional row under the pointer. At 50 points below the top edge it is
                    // 50 / 24 = 2.08, which picks index 2.
                    const double offset = (boardPoint.y - state->displayFrame().minY()) / pathRowHeight;
                    const QStringList paths = state->node().referencedPaths();
                    // The tests come before the cast, since converting a NaN or an out-of-range
                    // double to an integer is undefined. With three paths 2.9 picks the last one
                    // and 3.0 picks none.
                    if (std::isfinite(offset) && offset >= 0 && offset < double(paths.size())) {
                        // Only a path that stays inside the project is opened.
                        const QString& path = paths.at(qsizetype(offset));
                        if (ProjectPaths::contained(path, m_board.projectRoot()))
                            m_board.host().onOpenFile(path);
                    }
                } else {
                    beginEditing(*pendingPartEdit, std::nullopt, pendingPartCaret);
                }
            }
        }
    } else if (const auto* move = phase.as<Phase::Translating>()) {
        releaseMove(*move);
    } else if (const auto* resize = phase.as<Phase::Resizing>()) {
        // Without a preview frame there is nothing to commit, so the node and its history stay
        // untouched by this branch.
        if (NodeState* state = m_board.state(resize->id); state && state->previewFrame()) {
            // Copied out before the preview is cleared, as the value lives in the state. The
            // preview goes first so that it no longer covers the committed frame.
            const Rect frame = *state->previewFrame();
            state->setPreviewFrame(std::nullopt);
            setFrame(m_board, resize->id, frame);
        }
    } else if (const auto* column = phase.as<Phase::ResizingColumn>()) {
        if (NodeState* state = m_board.state(column->id); state && state->previewWidths()) {
            const QList<double> widths = *state->previewWidths();
            // Read while the preview frame still exists. It is handed on for a drag of the left
            // edge alone, where the table's origin moves along with its width.
            const std::optional<double> originX =
                state->previewFrame() ? std::optional(state->previewFrame()->minX()) : std::nullopt;
            state->setPreviewWidths(std::nullopt);
            state->setPreviewFrame(std::nullopt);
            setTableWidths(m_board, column->id, widths, column->leftEdge ? originX : std::nullopt);
        }
    } else if (const auto* row = phase.as<Phase::ResizingRow>()) {
        if (NodeState* state = m_board.state(row->id); state && state->previewHeights()) {
            const QList<double> heights = *state->previewHeights();
            // Both previews are cleared before the row is checked, so they vanish even when no
            // height is committed.
            state->setPreviewHeights(std::nullopt);
            state->setPreviewFrame(std::nullopt);
            // A row outside the previewed heights commits nothing.
            if (row->row >= 0 && row->row < heights.size())
                setTableRowHeight(m_board, row->id, row->row, heights.at(row->row));
        }
    } else if (const auto* connection = phase.as<Phase::Connecting>()) {
        // Set once a quick add has happened, which keeps the same release from also connecting to
        // a target under the pointer.
        bool added = false;
        if (m_connectingSide) {
            if (const NodeState* source = m_board.state(connection->from)) {
                // Without a recorded start the drag is measured from the port of the side it left.
                const Point start = m_connectingStart.value_or(portPoint(*m_connectingSide, source->displayFrame()));
                const double moved = std::hypot(connection->current.x - start.x, connection->current.y - start.y);
                // A release close to the start is a click on the port and adds a neighbour on that
                // side. At scale 0.5 a board distance of 7 is 3.5 screen points and counts as a
                // click; 9 is 4.5 and does not.
                if (moved * m_board.viewport().scale < quickAddClick) {
                    addNextNode(m_board, connection->from, *m_connectingSide, 48);
                    added = true;
                }
            }
        }
        // A drag that ends without a target adds no edge, but the cleanup below still runs.
        if (!added && connection->target) {
            const NodeState* from = m_board.state(connection->from);
            const NodeState* to = m_board.state(*connection->target);
            if (from && to && from->node().kind == NodeKind::entity && to->node().kind == NodeKind::entity) {
                // A row stays empty when the point lies on no column row, and the relation is then
                // made without a row at that end.
                std::optional<qint64> fromRow, toRow;
                // The source row comes from the recorded start alone. The port point used above as
                // a fallback says nothing about a row.
                if (m_connectingStart) {
                    if (const auto r = EntityMetrics::row(m_connectingStart->y, from->displayFrame(),
                                                          EntityMetrics::columns(from->node().props).size()))
                        fromRow = *r;
                }
                if (const auto r = EntityMetrics::row(connection->current.y, to->displayFrame(),
                                                      EntityMetrics::columns(to->node().props).size()))
                    toRow = *r;
                connectEntities(m_board, connection->from, fromRow, *connection->target, toRow);
            } else {
                // The qualified name picks the free function of the namespace, whatever `connect`
                // the class has in its own scope.
                wexly::connect(m_board, connection->from, *connection->target, m_connectingSide);
            }
        }
        // Cleared after the branch has read them, so the next connection does not start from this
        // side and point.
        setConnectingSide(std::nullopt);
        setConnectingStart(std::nullopt);
        finishTool(shift);
    } else if (const auto* drawing = phase.as<Phase::Drawing>()) {
        releaseDrawing(*drawing, shift);
    } else if (phase.as<Phase::Panning>()) {
        // The viewport has already followed the pointer; the release is the moment it is stored.
        m_board.persistViewport();
    } else if (phase.as<Phase::MovingSlideElement>() || phase.as<Phase::ResizingSlideElement>()) {
        // The finishing calls receive no point, so the release position is written into the drag
        // state before they run.
        if (m_slideElementDrag) {
            SlideElementDrag drag = *m_slideElementDrag;
            drag.current = boardPoint;
            setSlideElementDrag(drag);
        }
        if (const auto* resize = phase.as<Phase::ResizingSlideElement>())
            finishSlideElementResize(resize->width);
        else
            finishSlideElementDrag();
    }
    // Runs after whichever branch was taken, and also when none matched, so no gesture leaves its
    // phase behind.
    setSnap(std::nullopt);
    setPhase({});
    updateCursor(std::nullopt);
}

// Ends a node drag in one of two ways. Over an armed file tree the nodes return to their places
// and are saved to the folder; otherwise the offset is committed to the board by commitMove.
void CanvasInteraction::releaseMove(const Phase::Translating& move)
{
    const IdSet& ids = move.ids;
    if (const std::optional<BoardModel::FileDropHover> hover = m_board.fileDropHover(); hover && hover->armed) {
        BoardModelHost& host = m_board.host();
        // The folder is looked up before the hover ends. `hover` is a copy, so its point outlives
        // endTreeHover.
        const std::optional<QString> folder = host.treeDropFolder(hover->windowPoint);
        endTreeHover();
        clearDropTarget(ids);
        glideBack(ids);
        // Copied before the member is cleared, because the loop below still needs to map copies to
        // their originals.
        const IdMap<QUuid> origins = duplicateOrigins;
        duplicateOrigins.clear();
        if (folder) {
            QList<QUuid> save;
            // In an Alt-drag the moved ids are copies that are about to be withdrawn, so their
            // originals are saved instead. A moved id without a known origin is left out.
            for (const IdKey& id : ids) {
                if (origins.isEmpty())
                    save.append(id.id);
                else if (const auto found = origins.constFind(id); found != origins.cend())
                    save.append(*found);
            }
            if (!origins.isEmpty())
                m_board.withdrawLastActivity();
            host.treeDropSave(save, *folder);
        }
        return;
    }
    endTreeHover();
    // From here the copies stay on the board, so a later cancel must not withdraw them.
    duplicateOrigins.clear();
    // The results of the drag are taken into locals before clearDropTarget runs, so the commit
    // does not depend on what it resets.
    const Size delta = m_translateDelta;
    const std::optional<QUuid> dropTarget = m_dropTargetID;
    std::optional<IdMap<Rect>> plan = m_layoutPlan;
    std::optional<ModeDrop> drop = m_modeDrop;
    // A drop bound to a frame counts only while that frame is also the drop target. If the pointer
    // has left for another frame, or for none, the drop is discarded and the move goes on without
    // it.
    if (drop && drop->frame() && drop->frame() != dropTarget)
        drop.reset();
    clearDropTarget(ids);
    // The visual offset is removed at once, without the animation of glideBack. Left in place it
    // would be added to the committed position.
    for (const IdKey& id : ids) {
        if (NodeState* state = m_board.state(id)) {
            state->setDragOffset({});
            state->setIsLifted(false);
        }
    }
    // A layout plan is kept when there is no mode drop, or when the drop itself previews an
    // arrangement.
    if (drop && !drop->previewsArrangement())
        plan.reset();
    // Nodes removed while they moved (an agent's delete) drop out; the rest moves as one step.
    IdSet present;
    for (const IdKey& id : ids) {
        if (m_board.state(id))
            present.insert(id);
    }
    commitMove(m_board, present, delta, dropTarget, plan, drop);
}

// Creates what the tool has drawn. A click uses the start point and a default size, a drag uses
// the rectangle. The mode tool is checked first, so its slide or mode wins over the node kind.
void CanvasInteraction::releaseDrawing(const Phase::Drawing& drawing, bool shift)
{
    const Rect rect = CanvasInteraction::rect(drawing.start, drawing.current);
    const double scale = m_board.viewport().scale;
    // Both directions must be small: a drag of 100 by 3 screen points is still a drawn rectangle.
    // At scale 0.5 a board rectangle of 10 by 10 measures 5 by 5 and is a click.
    const bool click = rect.width() * scale < clickSize && rect.height() * scale < clickSize;
    const Point start = drawing.start;
    if (m_tool == CanvasTool::mode && m_placingSlide) {
        if (click)
            addSlide(m_board, *m_placingSlide, start);
        else
            placeSlide(m_board, *m_placingSlide, Slides::fitted(*m_placingSlide, rect), {rect.midX(), rect.midY()});
    } else if (m_tool == CanvasTool::mode && m_placingMode) {
        if (click)
            addMode(m_board, *m_placingMode, start);
        else
            addMode(m_board, *m_placingMode, rect);
    } else if (drawing.kind == NodeKind::table) {
        // A drawn table is raised to 144 by 60 with its top left corner kept, so 200 by 30 becomes
        // 200 by 60.
        if (click)
            addTable(m_board, start);
        else
            addTable(m_board, Rect{rect.minX(), rect.minY(), std::max(rect.width(), 144.0), std::max(rect.height(), 60.0)});
    } else if (drawing.kind == NodeKind::fileCard) {
        // One release places one card and takes its path off the queue. While paths remain the
        // early return skips finishTool, so three paths take three releases and only the last one
        // ends the tool.
        if (!m_placingPaths.isEmpty()) {
            QStringList paths = m_placingPaths;
            const QString path = paths.takeFirst();
            setPlacingPaths(paths);
            const Rect frame = click ? centredAt(start, ComponentRegistry::definition(NodeKind::fileCard).defaultSize)
                                     : Rect{rect.minX(), rect.minY(), std::max(rect.width(), 160.0),
                                            std::max(rect.height(), 90.0)};
            addNode(m_board, NodeKind::fileCard, JSONObject{{QStringLiteral("path"), path}}, frame, false);
            if (!m_placingPaths.isEmpty())
                return;
        }
        setPlacingPointer(std::nullopt);
    } else if (drawing.kind == NodeKind::text) {
        // One line of body text, rounded up to whole points. A drawn text node takes its width
        // from the drag but never its height.
        const double h = std::ceil(BoardText::naturalLineHeight(BoardText::nsFont(QStringLiteral("body"))));
        // The line is centred on the click: with a height of 20 a click at y 100 gives a frame
        // from 90 to 110.
        if (click)
            addText(m_board, Rect{start.x, start.y - h / 2, 8, h}, true);
        else
            addText(m_board, Rect{rect.minX(), rect.minY(), std::max(rect.width(), 24.0), h}, false);
    } else {
        const Rect frame = click ? centredAt(start, ComponentRegistry::definition(drawing.kind).defaultSize)
                                 : Rect{rect.minX(), rect.minY(), std::max(rect.width(), 40.0),
                                        std::max(rect.height(), 32.0)};
        // The last argument opens the new node for editing, which is left off for frames.
        addNode(m_board, drawing.kind, JSONObject{}, frame, drawing.kind != NodeKind::frame);
    }
    finishTool(shift);
}

// Resets the drag offset and lift inside one animation, so the nodes slide back. Their stored
// frames are not written, and ids without a state are skipped.
void CanvasInteraction::glideBack(const IdSet& ids)
{
    withAnimation(0.2, [&] {
        for (const IdKey& id : ids) {
            if (NodeState* state = m_board.state(id)) {
                state->setDragOffset({});
                state->setIsLifted(false);
            }
        }
    });
}

// Abandons the gesture: previews are dropped without the commits mouseUp would make, and the same
// tail resets the phase.
void CanvasInteraction::cancel()
{
    endTreeHover();
    const Phase phase = m_phase;
    if (const auto* move = phase.as<Phase::Translating>()) {
        clearDropTarget(move->ids);
        glideBack(move->ids);
        // Copies of an Alt-drag go again with their step, and the originals are selected.
        if (!duplicateOrigins.isEmpty()) {
            // Collected before the map is cleared, and without repeats, since several copies may
            // share an original. The selection is set after the withdrawal, when the copies are
            // gone.
            QList<QUuid> originals;
            for (const QUuid& origin : std::as_const(duplicateOrigins)) {
                if (!originals.contains(origin))
                    originals.append(origin);
            }
            duplicateOrigins.clear();
            m_board.withdrawLastActivity();
            m_board.select(originals);
        }
    } else if (const auto* resize = phase.as<Phase::Resizing>()) {
        // Without the preview the node shows its stored frame again.
        if (NodeState* state = m_board.state(resize->id))
            state->setPreviewFrame(std::nullopt);
    } else if (const auto* column = phase.as<Phase::ResizingColumn>()) {
        if (NodeState* state = m_board.state(column->id)) {
            state->setPreviewWidths(std::nullopt);
            state->setPreviewFrame(std::nullopt);
        }
    } else if (const auto* row = phase.as<Phase::ResizingRow>()) {
        if (NodeState* state = m_board.state(row->id)) {
            state->setPreviewHeights(std::nullopt);
            state->setPreviewFrame(std::nullopt);
        }
    } else if (phase.as<Phase::Connecting>()) {
        setConnectingSide(std::nullopt);
        setConnectingStart(std::nullopt);
    }
    // The slide element phases have no branch above, so their drag is dropped here, whatever the
    // phase was.
    setSlideElementDrag(std::nullopt);
    clearDropTarget({});
    setSnap(std::nullopt);
    setPhase({});
    updateCursor(std::nullopt);
}

} // namespace wexly
