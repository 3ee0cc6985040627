// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/content/EntityMetrics.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/geometry/Snapping.h"
#include "domain/presets/Preset.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDatabases.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelComments.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/SlideElementSource.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/TourPlayer.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"

#include <cmath>

namespace wexly {

namespace {

// The slide's layout width in slide units, whatever its width on the board.
constexpr double slideUnits = 960;
// Measured in board units from the entity's left edge: a press 25 units in hits the key slot, one
// 26 units in does not.
constexpr double keySlotWidth = 26;

// A press on the canvas pauses a tour that plays on its own.
void tourTouched(BoardModel& board) { board.tour().touched(); }

} // namespace

// Holding Command suspends snapping for as long as it is down.
bool CanvasInteraction::snappingEnabled() const { return !commandHeld; }

// Eight screen points turned into board units, so snapping feels the same at each zoom: 4 units at
// scale 2, 16 at scale 0.5.
double CanvasInteraction::snapThreshold() const { return 8 / std::max(m_board.viewport().scale, 0.01); }

// Starts the gesture for a press. Open comments come first, then the file picker, panning, the
// placing and drawing tools, and last whatever lies under the pointer. Panning and brushing keep
// the screen point, the other gestures the board point p.
void CanvasInteraction::mouseDown(Point screen, Point p, int clickCount, bool shift, bool option)
{
    tourTouched(m_board);
    setOptionDown(option);
    // A card part left over from an earlier press must not open on the release of this one.
    pendingPartEdit.reset();
    if (!m_board.originDismissed())
        m_board.dismissOrigin();
    CommentState& comments = m_board.comments();
    // With a comment open or in draft, the press only closes it; it neither selects nor draws.
    if (comments.commentDraft() || comments.openCommentID()) {
        comments.setCommentDraft(std::nullopt);
        comments.setOpenCommentID(std::nullopt);
        return;
    }
    if (m_filePickerOpen) {
        closeFilePicker();
        return;
    }
    // Space pans with any tool, so this comes before the tool switch. The screen point is kept
    // because board coordinates shift under the pointer as the view moves.
    if (m_spaceDown || m_tool == CanvasTool::hand) {
        setPhase({Phase::Panning{screen}});
        updateCursor(std::nullopt);
        return;
    }
    const auto snapped = [&](Point at) {
        return snappingEnabled() ? Snapping::point(at, m_snapCandidates, snapThreshold()).first : at;
    };
    // prepareSnap comes first, since snapped() reads the snap candidates. The drawing starts with
    // both corners at the same point and so has no size yet.
    const auto draw = [&](NodeKind kind) {
        prepareSnap({});
        const Point q = snapped(p);
        setPhase({Phase::Drawing{kind, q, q}});
    };
    switch (m_tool) {
    case CanvasTool::comment:
        endEditing();
        beginComment(m_board, p);
        return;
    case CanvasTool::part: {
        endEditing();
        const Point q = snapped(p);
        // A question is taken before a preset; with neither armed the press only ends editing.
        if (m_placingQuestion) {
            addQuestion(m_board, q, *m_placingQuestion);
            finishTool(false);
        } else if (m_placingPreset) {
            addPreset(m_board, *m_placingPreset, q);
            finishTool(false);
        }
        return;
    }
    case CanvasTool::table:
        endEditing();
        draw(NodeKind::table);
        return;
    case CanvasTool::database:
        endEditing();
        // Placed at the raw point, without snapping or a drag to size it.
        addDatabase(m_board, p);
        finishTool(false);
        return;
    case CanvasTool::file:
        endEditing();
        // Without paths there is nothing to draw, so the press opens the picker and the tool waits
        // for a choice.
        if (m_placingPaths.isEmpty()) {
            openFilePicker();
            return;
        }
        draw(NodeKind::fileCard);
        return;
    case CanvasTool::note: endEditing(); draw(NodeKind::note); return;
    case CanvasTool::shape: endEditing(); draw(NodeKind::shape); return;
    case CanvasTool::text: endEditing(); draw(NodeKind::text); return;
    case CanvasTool::frame: endEditing(); draw(NodeKind::frame); return;
    case CanvasTool::mode:
        endEditing();
        // Modes and slides are both drawn as frames; with neither chosen yet, the press opens the
        // chooser instead.
        if (!m_placingMode && !m_placingSlide) {
            setModeChooserOpen(true);
            return;
        }
        draw(NodeKind::frame);
        return;
    // Select and connect go on to the hit test below; the hand has already returned with the
    // panning phase.
    case CanvasTool::hand:
    case CanvasTool::select:
    case CanvasTool::connect: break;
    }

    const Hit hit = hitTest(p);
    // A selected slide element survives only a press on its own slide; a press anywhere else drops
    // it.
    if (m_slideElement) {
        const auto* node = hit.as<Hit::Node>();
        if (!node || node->id != m_slideElement->slideID)
            setSlideElement(std::nullopt);
    }
    // From a port the connection leaves on that side and remembers where it began; from a node's
    // body there is no fixed side.
    const auto startConnection = [&](const QUuid& from, std::optional<EdgeRoute::Side> side) {
        endEditing();
        setConnectingSide(side);
        if (side)
            setConnectingStart(p);
        setPhase({Phase::Connecting{from, p, std::nullopt}});
    };
    // With the connect tool only nodes, frame labels and ports begin a connection. Other hits,
    // such as empty canvas, leave the phase alone.
    if (m_tool == CanvasTool::connect) {
        if (const auto* n = hit.as<Hit::Node>())
            startConnection(n->id, std::nullopt);
        else if (const auto* l = hit.as<Hit::FrameLabel>())
            startConnection(l->id, std::nullopt);
        else if (const auto* port = hit.as<Hit::Port>())
            startConnection(port->id, port->side);
        updateCursor(std::nullopt);
        return;
    }

    if (hit.as<Hit::None>()) {
        endEditing();
        // Shift keeps the selected nodes as the base that the brush adds to; a plain press clears
        // them and starts from an empty base.
        if (shift) {
            m_board.selectEdge(std::nullopt);
            setBrushBase(m_board.selection());
        } else {
            m_board.select(QList<QUuid>{});
            m_board.selectEdge(std::nullopt);
            setBrushBase({});
        }
        setPhase({Phase::Brushing{screen, screen}});
        updateCursor(std::nullopt);
    } else if (const auto* edge = hit.as<Hit::Edge>()) {
        endEditing();
        m_board.selectEdge(edge->id);
        // The first click selects the edge, the second opens its label for editing.
        if (clickCount >= 2)
            setEditingEdgeLabel(edge->id);
        setPhase({});
        updateCursor(std::nullopt);
    } else if (const auto* port = hit.as<Hit::Port>()) {
        startConnection(port->id, port->side);
        updateCursor(std::nullopt);
    } else if (const auto* handle = hit.as<Hit::ResizeHandle>()) {
        endEditing();
        prepareSnap(IdSet{handle->id});
        const NodeState* state = m_board.state(handle->id);
        // The frame at the time of the press is kept in the phase, so the drag can be measured
        // from it. A node without a state starts from an empty rectangle.
        setPhase({Phase::Resizing{handle->id, handle->handle, state ? state->node().frame : Rect{}, p}});
        updateCursor(std::nullopt);
    } else if (const auto* column = hit.as<Hit::TableColumn>()) {
        if (const NodeState* state = m_board.state(column->id)) {
            qint64 c = column->column;
            bool leftEdge = false;
            if (state->editingCell()) {
                // If the selected range starts just right of the grabbed border, the drag resizes
                // the range's first column by its left edge. With the border of column 1 hit and a
                // range starting at column 2, c becomes 2 and leftEdge true.
                if (const auto range = tableRange(m_board, column->id); range && range->left() == column->column + 1) {
                    c = column->column + 1;
                    leftEdge = true;
                }
            }
            setPhase({Phase::ResizingColumn{
                column->id, c, TableMetrics::columnWidths(state->node().props, state->displayFrame().width()), p,
                leftEdge}});
        }
        updateCursor(std::nullopt);
    } else if (const auto* row = hit.as<Hit::TableRow>()) {
        if (const NodeState* state = m_board.state(row->id)) {
            // Row heights depend on how wide the columns are, so the widths are worked out first.
            const QList<double> widths = TableMetrics::columnWidths(state->node().props, state->displayFrame().width());
            setPhase({Phase::ResizingRow{row->id, row->row, TableMetrics::rowHeights(state->node().props, widths), p}});
        }
        updateCursor(std::nullopt);
    } else if (const auto* label = hit.as<Hit::FrameLabel>()) {
        // A double-click on the label edits the frame's title and starts no gesture.
        if (clickCount >= 2) {
            m_board.select(QList<QUuid>{label->id});
            beginEditing(label->id);
            setPhase({});
            return;
        }
        endEditing();
        // A label already in the selection leaves it unchanged, so several selected nodes stay
        // together for the gesture that follows.
        if (shift)
            m_board.select(label->id, true);
        else if (!m_board.selection().contains(label->id))
            m_board.select(QList<QUuid>{label->id});
        // The label press is passed on as a hit on its node, so the pointing phase treats both
        // alike.
        setPhase({Phase::Pointing{Hit::node(label->id), p}});
        updateCursor(std::nullopt);
    } else if (const auto* node = hit.as<Hit::Node>()) {
        pressNode(screen, p, clickCount, shift, hit, node->id);
    }
}

// Handles a press on a node as a list of numbered cases, where the first one that fits returns.
// Cases 1 to 3 require the node to be the sole selection already, so a first press usually just
// selects it in case 8 and the next one reaches its contents.
void CanvasInteraction::pressNode(Point screen, Point p, int clickCount, bool shift, const Hit& hit, const QUuid& id)
{
    const bool single = clickCount == 1 && !shift;
    const QList<QUuid>& selection = m_board.selection();
    const bool sole = selection.size() == 1 && selection.first() == id;
    NodeState* state = m_board.state(id);
    const Board& board = m_board.board();

    // 1. The key slot and rows of a selected entity.
    if (single && sole && state && state->node().kind == NodeKind::entity) {
        const Rect frame = state->displayFrame();
        const std::optional<qsizetype> found =
            EntityMetrics::row(p.y, frame, EntityMetrics::columns(state->node().props).size());
        const std::optional<qint64> row = found ? std::optional<qint64>(*found) : std::nullopt;
        const bool inserting = m_editingID == id && state->insertingRow();
        // While a row is being inserted, a press on the key slot does not cycle a key but is
        // treated as a press on the row.
        if (row && p.x - frame.minX() < keySlotWidth && !inserting) {
            cycleEntityKey(m_board, id, *row);
            setPhase({});
            return;
        }
        if (m_editingID == id) {
            // A press on the very row being inserted keeps that insertion going; any other press
            // moves editing to the row found, or to no row at all.
            if (!(state->insertingRow() && state->editingRow() == row))
                beginEntityEditing(m_board, id, row, false);
            setPhase({});
            return;
        }
    }

    // 2. The cells of a selected table.
    if (clickCount == 1 && m_editingID != id && sole && state && state->node().kind == NodeKind::table) {
        // A press that finds no cell falls through to the later cases, where the table is handled
        // like any other node.
        if (const std::optional<TableMetrics::Cell> cell = tableCell(id, p)) {
            endEditing();
            // The state is fetched again because endEditing has run since the first lookup.
            if (NodeState* table = m_board.state(id)) {
                // Shift extends from the current cell, so without one it acts like a plain press.
                if (!shift || !table->editingCell()) {
                    table->setCellRange(std::nullopt);
                    TableMetrics::Cell top = *cell;
                    // Pressing inside merged cells selects the cell the merge starts at: with a
                    // merge from row 1, column 1, a press on row 2, column 2 sets row 1, column 1.
                    if (const auto merge = TableMetrics::merge(cell->row, cell->column, table->node().props))
                        top = {merge->row, merge->column};
                    table->setEditingCell(top);
                } else {
                    setTableRangeFocus(m_board, id, *cell);
                }
                // From now on decideKey sends arrows, Return and typed text to this table's cells.
                installCellKeys(id);
                setPhase({Phase::SelectingCells{id}});
            }
            return;
        }
    }

    // 3. The elements of a selected slide.
    const BoardNode* stored = board.node(id);
    if (single && m_editingID != id && sole && stored && slideHTML(*stored)) {
        const Rect frame = stored->frame;
        // Board units per slide unit: on a frame 480 wide k is 0.5, so a block at x 100 starts 50
        // units from the frame's left edge.
        const double k = frame.width() / slideUnits;
        // The selected element is tested before the others, so it keeps the press even where
        // another element overlaps it.
        if (m_slideElement && m_slideElement->slideID == id) {
            if (const std::optional<SlideBlock> box = slideElements().block(m_slideElement->path, id)) {
                const Rect r{frame.minX() + k * box->rect.minX(), frame.minY() + k * box->rect.minY(),
                             k * box->rect.width(), k * box->rect.height()};
                const double t = 7 / std::max(m_board.viewport().scale, 0.01);
                // Only the right edge resizes, within seven screen points to either side. It is
                // tested before contains(), which would otherwise take the inner half of that
                // strip as a move.
                if (std::abs(p.x - r.maxX()) <= t && r.minY() - t <= p.y && p.y <= r.maxY() + t) {
                    endEditing();
                    setSlideElementDrag(SlideElementDrag{p, p, true, false});
                    // The starting width stays in slide units, not multiplied by k.
                    setPhase({Phase::ResizingSlideElement{p, box->rect.width()}});
                    return;
                }
                if (r.contains(p)) {
                    endEditing();
                    setSlideElementDrag(SlideElementDrag{p, p, false, false});
                    setPhase({Phase::MovingSlideElement{p}});
                    return;
                }
            }
        }
        // An element that was not selected is selected and can be moved with the same press.
        if (const std::optional<SlideBlock> box = slideElements().block(p, id)) {
            endEditing();
            setSlideElement(SlideElementSelection{id, box->path});
            setSlideElementDrag(SlideElementDrag{p, p, false, false});
            setPhase({Phase::MovingSlideElement{p}});
            return;
        }
    }

    // 4. Presses inside the node being edited.
    if (m_editingID == id) {
        if (stored && stored->kind == NodeKind::table) {
            const Rect frame = stored->frame;
            if (const auto cell = TableMetrics::cell({p.x - frame.minX(), p.y - frame.minY()}, stored->props,
                                                     frame.width())) {
                // Shift extends the range. A press on the cell already being edited, with no
                // range, is left alone so that it does not restart the edit; any other cell
                // becomes the current one.
                if (shift)
                    extendTableRange(m_board, id, *cell);
                else if (!(state && state->editingCell() == *cell && !state->cellRange()))
                    tableMove(m_board, id, *cell);
            }
        }
        // Returns for each kind of node, so a press inside an open editor changes neither the
        // selection nor the phase.
        return;
    }

    // 5. A text part of a preset card: the release opens it unless the press drags.
    if (const std::optional<QUuid> card = presetFrame(m_board, id);
        card && stored && stored->kind == NodeKind::text && !shift) {
        // The whole card is selected and becomes the target of a drag, while the part and the
        // caret position are kept for the release.
        endEditing();
        m_board.select(QList<QUuid>{*card});
        pendingPartEdit = id;
        pendingPartCaret = windowPoint(screen);
        setPhase({Phase::Pointing{Hit::node(*card), p}});
        updateCursor(std::nullopt);
        return;
    }

    // 6. A double-click on a preset card opens its first slot.
    if (state && clickCount >= 2) {
        // If the preset is unknown, has no slots or the first slot has no node, the press goes on
        // to the cases below.
        if (const std::optional<QString> name = state->node().preset()) {
            if (const std::optional<Preset> preset = Preset::named(*name)) {
                const QList<Preset::Slot> presetSlots = preset->slots_();
                if (!presetSlots.isEmpty()) {
                    if (const std::optional<QUuid> slot = slotNode(m_board, presetSlots.first().role, id)) {
                        m_board.select(QList<QUuid>{id});
                        beginEditing(*slot);
                        setPhase({});
                        return;
                    }
                }
            }
        }
    }

    // 7. The speaker notes below a slide.
    if (stored && stored->kind == NodeKind::frame && !shift && isSlide(*stored) && showsNotes(board, id)) {
        const Rect frame = stored->frame;
        // The band starts 12 below the slide and is then grown by 4 on each side. With the slide
        // ending at y 500 and a notesBand of 100, it runs from 512 to 600 and accepts presses from
        // 508 to 604.
        const Rect notes = Rect{frame.minX(), frame.maxY() + 12, frame.width(), Slides::notesBand(*stored) - 12}
                               .insetBy(-4, -4);
        if (notes.contains(p) && !frame.contains(p)) {
            m_board.select(QList<QUuid>{id});
            setEditingNotesID(id);
            setPhase({});
            return;
        }
    }

    // 8. A single press.
    if (clickCount < 2) {
        // The live state gives the kind first, then the stored node; with neither, the press is
        // treated as one on a note.
        const NodeKind kind = state ? state->node().kind : (stored ? stored->kind : NodeKind::note);
        bool allInside = false;
        // The selection must not be empty, because all_of holds for an empty range and would make
        // any frame count as containing it.
        if (kind == NodeKind::frame && !selection.isEmpty()) {
            IdSet inside;
            for (const BoardNode& d : board.descendants(id))
                inside.insert(d.id);
            allInside = std::all_of(selection.cbegin(), selection.cend(),
                                    [&](const QUuid& s) { return inside.contains(s); });
        }
        endEditing();
        // When everything selected lies inside this frame, a press on its background clears the
        // selection and starts a brush, so the frame does not move along with its contents.
        if (kind == NodeKind::frame && !shift && allInside) {
            m_board.select(QList<QUuid>{});
            m_board.selectEdge(std::nullopt);
            setBrushBase({});
            setPhase({Phase::Brushing{screen, screen}});
        } else if (kind == NodeKind::frame && shift) {
            // Shift on a frame brushes inside it and adds to what is already selected.
            setBrushBase(m_board.selection());
            setPhase({Phase::Brushing{screen, screen}});
        } else if (shift) {
            m_board.select(id, true);
            setPhase({Phase::Pointing{hit, p}});
        } else {
            // A node that is already selected keeps the whole selection, so a drag can move
            // several nodes; only an unselected one replaces it.
            if (!m_board.selection().contains(id))
                m_board.select(QList<QUuid>{id});
            setPhase({Phase::Pointing{hit, p}});
        }
        updateCursor(std::nullopt);
        return;
    }

    // 9. A double-click, by kind.
    const NodeKind kind = state ? state->node().kind : NodeKind::note;
    if (kind == NodeKind::frame) {
        // The width is a divisor below, so a frame of zero width must not get in here.
        if (stored && slideHTML(*stored) && stored->frame.width() > 0) {
            const Rect frame = stored->frame;
            m_board.select(QList<QUuid>{id});
            // Both axes are scaled by the width, as the slide's layout has one scale: on a frame
            // 480 wide, a press 120 right and 60 down becomes (240, 120).
            setEditingSlideText(SlideTextEdit{id, {(p.x - frame.minX()) * slideUnits / frame.width(),
                                                   (p.y - frame.minY()) * slideUnits / frame.width()}});
        } else if (stored && mode(*stored)) {
            // In a mode frame a double-click on a header edits it; anywhere else it adds something
            // at that point.
            if (std::optional<HeaderHit> header = headerHit(board, *stored, p)) {
                m_board.select(QList<QUuid>{id});
                setEditingHeader(header);
            } else {
                addByDoubleClick(m_board, id, p);
            }
        } else {
            m_board.select(QList<QUuid>{id});
        }
    } else if (kind == NodeKind::entity && stored) {
        const Rect frame = stored->frame;
        const std::optional<qsizetype> found =
            EntityMetrics::row(p.y, frame, EntityMetrics::columns(stored->props).size());
        const std::optional<qint64> row = found ? std::optional<qint64>(*found) : std::nullopt;
        beginEntityEditing(m_board, id, row, false);
        // Past 65 % of the width the type is edited instead of the name: on an entity 200 wide,
        // more than 130 units from the left. The flag is set once beginEntityEditing has opened
        // the row.
        if (row && p.x > frame.midX() + 0.15 * frame.width()) {
            if (NodeState* entity = m_board.state(id))
                entity->setEditingType(true);
        }
    } else if (kind == NodeKind::table && stored) {
        const Rect frame = stored->frame;
        m_board.select(QList<QUuid>{id});
        // The cell is looked up from the point relative to the frame, and the window point places
        // the caret where the click fell.
        beginEditing(id, TableMetrics::cell({p.x - frame.minX(), p.y - frame.minY()}, stored->props, frame.width()),
                     windowPoint(screen));
    } else {
        m_board.select(QList<QUuid>{id});
        beginEditing(id, std::nullopt, windowPoint(screen));
    }
    // A double-click has done its work on the press, so the phase is reset and no drag follows.
    setPhase({});
}

} // namespace wexly
