// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLookup.h"
#include "domain/layout/BoardRelayout.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/BoardModelHost.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/BoardModelSlideElements.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// The drag distance, in screen points, a press must pass to become a move.
constexpr double dragThreshold = 3;
// Lower limit for a column in the column drag below, measured in board units like the stored
// widths.
constexpr double minColumnWidth = 72;

double rectArea(const Rect& r) { return r.width() * r.height(); }

// The kind's smallest size while resized by a handle.
Size minimumResize(NodeKind kind)
{
    // A shape may shrink to 4 by 4 whatever Board::minimumSize says. For the other kinds the
    // larger value wins on each side, so a kind with a minimum of 120 by 20 gives 120 by 32, or
    // 120 by 20 if it is text.
    const Size k = Board::minimumSize(kind);
    if (kind == NodeKind::shape)
        return {4, 4};
    if (kind == NodeKind::text)
        return {std::max(k.width, 40.0), std::max(k.height, 14.0)};
    return {std::max(k.width, 40.0), std::max(k.height, 32.0)};
}

double ceilSum(const QList<double>& values)
{
    // Only the total is rounded up, not each value: 10.4 and 10.4 give 21, not 22. An empty list
    // gives 0.
    double sum = 0;
    for (double v : values)
        sum += v;
    return std::ceil(sum);
}

} // namespace

// ---- the drag

void CanvasInteraction::mouseDragged(Point screen, Point boardPoint, bool shift)
{
    // Each branch handles one phase and returns, so a drag step acts on a single gesture. The
    // phase was chosen before this call; only the pointing branch turns into another one, through
    // beginMove.
    const double scale = m_board.viewport().scale;
    if (const auto* pointing = m_phase.as<Phase::Pointing>()) {
        if (!pointing->hit.as<Hit::Node>())
            return;
        // The distance is measured on the board and multiplied by the scale, so the threshold
        // feels the same at every zoom. At scale 0.5 a board distance of 5 counts as 2.5 and stays
        // a press, while 7 counts as 3.5 and starts the move.
        const double d = std::hypot(boardPoint.x - pointing->start.x, boardPoint.y - pointing->start.y);
        if (!(d * scale > dragThreshold))
            return;
        beginMove(screen, boardPoint, shift, *pointing);
        return;
    }
    if (const auto* move = m_phase.as<Phase::Translating>()) {
        // The offset is taken from the start of the press, not from the previous step, so the
        // steps add up no rounding error. With shift held, the smaller component is dropped and a
        // tie keeps the horizontal one.
        double dx = boardPoint.x - move->start.x, dy = boardPoint.y - move->start.y;
        if (shift) {
            if (std::abs(dy) <= std::abs(dx))
                dy = 0;
            else
                dx = 0;
        }
        const auto offsetAll = [&](Size offset) {
            for (const IdKey& id : move->ids) {
                if (NodeState* state = m_board.state(id))
                    state->setDragOffset(offset);
            }
        };
        // The offsets go in before the drop target is worked out, because updateDropTarget probes
        // with the primary item's displayFrame().
        offsetAll({dx, dy});
        lastDragScreen = screen;
        const IdSet ids = move->ids;
        const QUuid primary = move->primary;
        // Over a folder of the file tree the board is no longer the destination, so the drop
        // target, its previews and the snap guides are withdrawn while the items keep following
        // the pointer.
        if (updateTreeHover(screen)) {
            clearDropTarget(ids);
            setSnap(std::nullopt);
            setTranslateDelta({dx, dy});
            return;
        }
        updateDropTarget(primary, ids);
        bool arranged = false;
        // An arranged frame places its children itself, so snapping to neighbours would compete
        // with the layout preview. Snapping stays on over a free frame or the bare board.
        if (m_dropTargetID) {
            const NodeState* target = m_board.state(*m_dropTargetID);
            arranged = target && target->node().layout() != FrameLayout::free;
        }
        if (!snappingEnabled() || arranged) {
            setSnap(std::nullopt);
            setTranslateDelta({dx, dy});
            return;
        }
        // The bounds stored by beginMove are shifted by the raw offset, and the snap correction is
        // added on top. A raw dx of 97 with a correction of 3 moves every item by 100, which keeps
        // their spacing.
        const Snapping::Result result =
            Snapping::move(m_translateBounds.offsetBy(dx, dy), m_snapCandidates, snapThreshold());
        if (result.offset.width != 0 || result.offset.height != 0) {
            dx += result.offset.width;
            dy += result.offset.height;
            offsetAll({dx, dy});
        }
        setSnap(result);
        setTranslateDelta({dx, dy});
        return;
    }
    if (const auto* brush = m_phase.as<Phase::Brushing>()) {
        setPhase({Phase::Brushing{brush->start, screen}});
        const Rect r = rect(brush->start, screen);
        const CanvasViewport& v = m_board.viewport();
        // Undoes the viewport: subtract the offset, then divide by the scale. With offset 100 and
        // scale 2, screen x 300 is board x 100.
        const Rect board{(r.minX() - v.offset.width) / v.scale, (r.minY() - v.offset.height) / v.scale,
                         r.width() / v.scale, r.height() / v.scale};
        // The selection is rebuilt from the base at every step, so an item the brush leaves again
        // drops out, while items in the base stay selected and are not listed twice.
        QList<QUuid> selection = m_brushBase;
        for (const QUuid& id : brushHits(board)) {
            if (!m_brushBase.contains(id))
                selection.append(id);
        }
        if (selection != m_board.selection())
            m_board.select(selection);
        return;
    }
    if (const auto* resize = m_phase.as<Phase::Resizing>()) {
        const Handle h = resize->handle;
        const double dx = boardPoint.x - resize->start.x, dy = boardPoint.y - resize->start.y;
        const Rect& f = resize->startFrame;
        // The edges are handled separately, and only those the handle moves take the pointer's
        // offset. A corner handle moves two of them, a side handle one.
        double minX = f.minX(), minY = f.minY(), maxX = f.maxX(), maxY = f.maxY();
        if (h.movesLeft())
            minX += dx;
        if (h.movesRight())
            maxX += dx;
        if (h.movesTop())
            minY += dy;
        if (h.movesBottom())
            maxY += dy;
        NodeState* state = m_board.state(resize->id);
        const Size minimum = minimumResize(state ? state->node().kind : NodeKind::note);
        // The edge being dragged gives way, so the opposite one stays put. With a minimum of 4 and
        // the right edge at 200, dragging the left edge to 198 puts it back at 196. A drag past
        // the opposite edge makes the width negative and ends here too, so the box never flips.
        if (maxX - minX < minimum.width) {
            if (h.movesLeft())
                minX = maxX - minimum.width;
            else
                maxX = minX + minimum.width;
        }
        if (maxY - minY < minimum.height) {
            if (h.movesTop())
                minY = maxY - minimum.height;
            else
                maxY = minY + minimum.height;
        }
        Rect rect{minX, minY, maxX - minX, maxY - minY};
        // A slide keeps its proportions, and snapping a single edge would break them, so this case
        // clears the guides instead of snapping.
        if (const std::optional<SlideSize> slide = state ? slideSize(state->node()) : std::nullopt) {
            rect = Slides::keepingAspect(rect, f, aspect(*slide), h.movesLeft(), h.movesRight(), h.movesTop(),
                                         h.movesBottom());
            setSnap(std::nullopt);
        } else if (!snappingEnabled()) {
            setSnap(std::nullopt);
        } else {
            using Edge = Snapping::Edge;
            // Only the edge under the handle may snap on each axis. A handle that moves no edge on
            // an axis passes nullopt, so that axis has no moving edge to offer.
            const std::optional<Edge> movingX =
                h.movesLeft() ? std::optional(Edge::min) : h.movesRight() ? std::optional(Edge::max) : std::nullopt;
            const std::optional<Edge> movingY =
                h.movesTop() ? std::optional(Edge::min) : h.movesBottom() ? std::optional(Edge::max) : std::nullopt;
            const auto [snapped, result] = Snapping::resize(rect, movingX, movingY, m_snapCandidates, snapThreshold());
            // Snapping could pull the box below the minimum enforced above. The snap is then
            // dropped on both axes, and the clamped rectangle is used without guides.
            if (snapped.width() >= minimum.width && snapped.height() >= minimum.height) {
                setSnap(result);
                rect = snapped;
            } else {
                setSnap(std::nullopt);
            }
        }
        // Only the preview changes during the drag; the node's stored frame is left as it is.
        if (state)
            state->setPreviewFrame(rect);
        return;
    }
    if (const auto* column = m_phase.as<Phase::ResizingColumn>()) {
        NodeState* state = m_board.state(column->id);
        // The column index is checked against the widths taken at the start of the drag, since
        // that list is what gets indexed below.
        if (!state || column->column < 0 || column->column >= column->startWidths.size())
            return;
        // On a left edge, moving the pointer left must widen the column, so the sign is turned.
        double delta = boardPoint.x - column->start.x;
        if (column->leftEdge)
            delta = -delta;
        QList<double> widths = column->startWidths;
        const double before = widths.at(column->column);
        // The limit applies to the resulting width, not to the pointer: a column of 100 dragged in
        // by 60 stops at 72.
        widths[column->column] = std::max(before + delta, minColumnWidth);
        state->setPreviewWidths(widths);
        // Row heights are computed again from the new widths, so the preview frame changes in
        // height as well as in width.
        const QList<double> heights = TableMetrics::rowHeights(state->node().props, widths);
        const Rect& frame = state->node().frame;
        // For a left edge the frame shifts by the width actually gained, so its right side stays
        // in place. Growing from 100 to 130 moves x by -30; shrinking to the limit of 72 moves it
        // by +28, even if the pointer went further.
        const double x = column->leftEdge ? frame.minX() - (widths.at(column->column) - before) : frame.minX();
        state->setPreviewFrame(Rect{x, frame.minY(), ceilSum(widths), ceilSum(heights)});
        return;
    }
    if (const auto* row = m_phase.as<Phase::ResizingRow>()) {
        NodeState* state = m_board.state(row->id);
        if (!state || row->row < 0 || row->row >= row->startHeights.size())
            return;
        // The lower limit depends on the table's own properties through TableMetrics::line. If
        // that gives 20, no drag takes the row below 36.
        const double minimum = TableMetrics::line(state->node().props) + 16;
        QList<double> heights = row->startHeights;
        heights[row->row] = std::max(heights.at(row->row) + (boardPoint.y - row->start.y), minimum);
        state->setPreviewHeights(heights);
        const Rect& frame = state->node().frame;
        // Only the height follows from the rows; position comes from the stored frame and width
        // from what is displayed now.
        state->setPreviewFrame(Rect{frame.minX(), frame.minY(), state->displayFrame().width(), ceilSum(heights)});
        return;
    }
    if (const auto* cells = m_phase.as<Phase::SelectingCells>()) {
        const NodeState* state = m_board.state(cells->id);
        if (!state)
            return;
        const Rect r = state->displayFrame();
        // The pointer is pulled to at least 1 inside the table, so dragging beyond it still
        // reaches the cells along the border. The inner std::max keeps the upper bound from
        // falling below the lower one in a frame narrower than 2, which std::clamp does not allow.
        const Point inside{std::clamp(boardPoint.x, r.minX() + 1, std::max(r.minX() + 1, r.maxX() - 1)),
                           std::clamp(boardPoint.y, r.minY() + 1, std::max(r.minY() + 1, r.maxY() - 1))};
        if (const std::optional<TableMetrics::Cell> cell = tableCell(cells->id, inside))
            setTableRangeFocus(m_board, cells->id, *cell);
        return;
    }
    if (const auto* connection = m_phase.as<Phase::Connecting>()) {
        // The origin and the previous target are copied out first, because setPhase below replaces
        // the phase they are read from.
        const QUuid from = connection->from;
        const std::optional<QUuid> previous = connection->target;
        const std::optional<QUuid> target = connectTarget(boardPoint, from);
        // Feedback comes once on reaching a new target, not while staying on it and not on leaving
        // it.
        if (target && target != previous && snapFeedback)
            snapFeedback();
        setPhase({Phase::Connecting{from, boardPoint, target}});
        std::optional<EntityHover> entity;
        if (const NodeState* state = target ? m_board.state(*target) : nullptr;
            state && state->node().kind == NodeKind::entity) {
            entity = entityHit(boardPoint);
            // The hit test looks at the pointer alone and may find an entity other than the chosen
            // target. Such a hit is discarded, so the lights never point at a different node than
            // the connection does.
            if (entity && entity->id != *target)
                entity.reset();
        }
        // Called even without a hit, so that the lights of the last entity go out.
        updateEntityLights(entity);
        return;
    }
    if (const auto* drawing = m_phase.as<Phase::Drawing>()) {
        Point q = boardPoint;
        if (snappingEnabled()) {
            // The snapped point replaces the pointer both for the placing pointer and as the
            // drawing's current end; the start is carried over unchanged.
            const auto [snapped, result] = Snapping::point(boardPoint, m_snapCandidates, snapThreshold());
            q = snapped;
            setSnap(result);
        } else {
            setSnap(std::nullopt);
        }
        if (drawing->kind == NodeKind::fileCard)
            setPlacingPointer(q);
        setPhase({Phase::Drawing{drawing->kind, drawing->start, q}});
        return;
    }
    if (const auto* pan = m_phase.as<Phase::Panning>()) {
        // Panning works in screen points from the previous step, and the phase stores the new
        // point each time. Because the viewport is read afresh, whatever keepContentInReach leaves
        // in place is the base for the next step.
        CanvasViewport viewport = m_board.viewport();
        viewport.pan({screen.x - pan->last.x, screen.y - pan->last.y});
        m_board.setViewport(viewport);
        m_board.keepContentInReach();
        setPhase({Phase::Panning{screen}});
        return;
    }
    // Both slide element phases only update the pointer and the option key in a copy of the drag
    // state, then hand it to the setter. Without a drag state nothing happens.
    if (m_phase.as<Phase::MovingSlideElement>() || m_phase.as<Phase::ResizingSlideElement>()) {
        if (m_slideElementDrag) {
            SlideElementDrag drag = *m_slideElementDrag;
            drag.current = boardPoint;
            drag.option = m_optionDown;
            setSlideElementDrag(drag);
        }
    }
}

void CanvasInteraction::beginMove(Point screen, Point boardPoint, bool shift, const Phase::Pointing& pointing)
{
    // The pressed id and the start are copied at once: the argument refers into the current phase,
    // which setPhase replaces further down. The caller has already checked that the hit is a node.
    const QUuid pressed = pointing.hit.as<Hit::Node>()->id;
    const Point start = pointing.start;
    pendingPartEdit.reset();
    // Pressing an item of the selection moves the whole selection. Pressing any other item moves
    // that one alone and leaves the selection as it is here.
    QList<QUuid> moved = m_board.isSelected(pressed) ? m_board.selection() : QList<QUuid>{pressed};
    QUuid primary = pressed;
    duplicateOrigins.clear();
    if (m_optionDown) {
        // At most one duplication per press: the press is spent once the copies exist.
        const IdMap<QUuid> copies = duplicate(m_board, moved, Size{});
        setOptionDown(false);
        // Without a copy of the pressed item there is no primary to drag, so the gesture ends in
        // an empty phase.
        if (!copies.contains(pressed)) {
            setPhase({});
            return;
        }
        moved.clear();
        for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
            // The result of duplicate maps original to copy; this map is stored the other way
            // round, from copy to original. From here on the copies are dragged and selected, and
            // the originals stay where they are.
            duplicateOrigins.insert(it.value(), it.key());
            moved.append(it.value());
        }
        primary = copies.value(pressed);
        m_board.select(moved);
    }
    // A frame takes its contents along, so its descendants join the set. An item that is both
    // selected and inside a selected frame appears once and is not moved twice.
    IdSet ids(moved.cbegin(), moved.cend());
    const Board& board = m_board.board();
    for (const QUuid& id : moved) {
        if (const BoardNode* node = board.node(id); node && node->kind == NodeKind::frame) {
            for (const BoardNode& d : board.descendants(id))
                ids.insert(d.id);
        }
    }
    setPhase({Phase::Translating{ids, primary, start}});
    QList<QUuid> all;
    for (const IdKey& id : ids)
        all.append(id.id);
    // These are the bounds at the start of the move. mouseDragged shifts them by the full offset
    // at each step, so they must not be updated on the way.
    setTranslateBounds(board.bounds(all).value_or(Rect{}));
    setTranslateDelta({});
    // The moving items are excluded, otherwise they would snap to their own starting positions.
    prepareSnap(ids);
    withAnimation(0.12, [&] {
        for (const IdKey& id : ids) {
            if (NodeState* state = m_board.state(id))
                state->setIsLifted(true);
        }
    });
    // Lets modifiersChanged refresh the file tree hover during this move; endTreeHover switches it
    // off again.
    watchCommandKey();
    // Applies the movement that passed the threshold straight away. The phase is now Translating,
    // so this call takes that branch and does not come back here.
    mouseDragged(screen, boardPoint, shift);
}

// ---- snapping

void CanvasInteraction::prepareSnap(const IdSet& excluding)
{
    // Candidates are limited to stored frames that touch the visible part of the board, and items
    // being edited are left out.
    const Rect r = m_board.canvasBoardRect();
    QList<Rect> candidates;
    for (const QUuid& id : m_board.orderedIDs()) {
        if (excluding.contains(id))
            continue;
        const NodeState* state = m_board.state(id);
        if (!state || state->isEditing())
            continue;
        const Rect& frame = state->node().frame;
        // A frame that is not a number never attracts a snap.
        if (frame.isFinite() && frame.intersects(r))
            candidates.append(frame);
    }
    candidates.append(slideGuideRects(m_board, r, excluding));
    setSnapCandidates(candidates);
}

void CanvasInteraction::setSnap(const std::optional<Snapping::Result>& result)
{
    // A result without guides counts as no snap. Feedback therefore marks the step from none to
    // some, and switching from one guide to another stays silent.
    const std::optional<Snapping::Result> value = result && !result->isEmpty() ? result : std::nullopt;
    if (value == m_snap)
        return;
    if (value && !m_snap && snapFeedback)
        snapFeedback();
    m_snap = value;
    emit snapChanged();
}

// ---- drop targets

void CanvasInteraction::updateDropTarget(const QUuid& primary, const IdSet& dragged)
{
    const NodeState* primaryState = m_board.state(primary);
    if (!primaryState) {
        clearDropTarget({});
        return;
    }
    const Board& board = m_board.board();
    // A slide drag needs at least one slide, and every item whose parent is not dragged along must
    // be a slide. A slide with its two texts qualifies; the same slide together with a loose note
    // does not.
    bool anySlide = false, slideDrag = true;
    for (const IdKey& id : dragged) {
        const BoardNode* node = board.node(id);
        if (!node)
            continue;
        if (isSlide(*node))
            anySlide = true;
        else if (!node->parent || !dragged.contains(*node->parent))
            slideDrag = false;
    }
    slideDrag = slideDrag && anySlide;
    const Rect display = primaryState->displayFrame();
    const bool movesFrame = primaryState->node().kind == NodeKind::frame && !slideDrag;
    // A dragged frame is located by a point near its top left corner, so one at (100, 50) probes
    // at (124, 66). Everything else, slides included, uses its centre.
    const Point probe = movesFrame ? Point{display.minX() + 24, display.minY() + 16}
                                   : Point{display.midX(), display.midY()};
    const std::optional<QUuid> currentParent = primaryState->node().parent;

    // The frames in board order, found once per board version rather than at every step.
    if (m_dropFrames.first != std::pair(board.version, board.nodes.size())) {
        QList<qsizetype> frames;
        for (qsizetype n = 0; n < board.nodes.size(); ++n) {
            if (board.nodes.at(n).kind == NodeKind::frame)
                frames.append(n);
        }
        m_dropFrames = {std::pair(board.version, board.nodes.size()), frames};
        // Without flow or hierarchy edges no item is a tree member or in a loose flowchart.
        m_diagramEdges = std::any_of(board.edges.cbegin(), board.edges.cend(), [](const BoardEdge& e) {
            return e.kind == EdgeKind::flow || e.kind == EdgeKind::hierarchy;
        });
    }
    const BoardNode* target = nullptr;
    for (qsizetype n : std::as_const(m_dropFrames.second)) {
        // The cached list holds positions, not ids, so each one is checked against the present
        // size and kind before use.
        if (n >= board.nodes.size())
            continue;
        const BoardNode& node = board.nodes.at(n);
        if (node.kind != NodeKind::frame || dragged.contains(node.id))
            continue;
        // The present parent is tested by its stored frame, because the preview may have resized
        // it and its outline should not decide whether the item has left. Other frames are tested
        // as displayed.
        Rect test = node.frame;
        if (node.id != currentParent) {
            if (const NodeState* state = m_board.state(node.id))
                test = state->displayFrame();
        }
        // Decks take slide drags only, and slide drags go to decks only.
        if (!test.contains(probe) || isDeck(node) != slideDrag)
            continue;
        // The smallest frame under the probe wins, which picks the inner one of nested frames.
        // With equal areas the earlier one in board order stays.
        if (!target || rectArea(node.frame) < rectArea(target->frame))
            target = &node;
    }
    const std::optional<QUuid> targetID = target ? std::optional(target->id) : std::nullopt;
    if (targetID != m_dropTargetID) {
        if (m_dropTargetID) {
            if (NodeState* old = m_board.state(*m_dropTargetID))
                old->setIsDropTarget(false);
        }
        setDropTargetID(targetID);
        if (targetID) {
            if (NodeState* state = m_board.state(*targetID))
                state->setIsDropTarget(true);
        }
    }

    // Roots are the dragged items whose parent is not dragged. They are copies, so the properties
    // set on them below affect the preview and not the board. Sorting them gives several items a
    // stable reading order when they are inserted together.
    QList<BoardNode> roots;
    for (const IdKey& id : dragged) {
        const BoardNode* node = board.node(id);
        if (node && (!node->parent || !dragged.contains(*node->parent)))
            roots.append(*node);
    }
    std::stable_sort(roots.begin(), roots.end(), LayoutEngine::readingOrder);

    std::optional<qint64> index;
    // The index counts only the children that stay. preview filters and sorts the same way, so the
    // number means the same position there.
    if (target && target->layout() != FrameLayout::free) {
        QList<BoardNode> siblings;
        for (const BoardNode& child : board.children(target->id)) {
            if (!dragged.contains(child.id))
                siblings.append(child);
        }
        LayoutEngine::sortChildren(siblings, *target);
        index = insertionIndex(*target, siblings, probe);
    }

    // The target frame's own mode is asked first. The diagram search is a fallback, skipped when
    // the board has neither matching edges nor mode entries.
    std::optional<ModeDrop> drop;
    if (target)
        drop = wexly::modeDrop(m_board, *target, probe, dragged);
    if (!drop && (m_diagramEdges || !m_board.kindIndex().modes.isEmpty()))
        drop = diagramDrop(board, probe, dragged, m_board.viewport().scale);
    if (drop != m_modeDrop) {
        if (drop && snapFeedback)
            snapFeedback();
        setModeDrop(drop);
    }
    if (drop) {
        // A lane cell or time point is written into the copied roots so that the layout places
        // them there. The remaining kinds of drop are not insertions into the target's order, so
        // they clear the index and with it the insertion preview.
        if (const auto* lane = std::get_if<ModeDrop::Lane>(&drop->value)) {
            for (BoardNode& root : roots) {
                root.props.insert(QStringLiteral("lane"), JSONValue(lane->cell.lane));
                root.props.insert(QStringLiteral("step"), JSONValue(lane->cell.step));
            }
        } else if (const auto* point = std::get_if<ModeDrop::TimePoint>(&drop->value)) {
            for (BoardNode& root : roots)
                root.props.insert(QStringLiteral("when"), JSONValue(point->when));
        } else {
            index.reset();
        }
    }

    std::optional<QUuid> source;
    // The source is the arranged frame the primary item is leaving. It gets a preview too, with
    // the item taken out.
    if (currentParent && !dragged.contains(*currentParent)) {
        if (const BoardNode* parent = board.node(*currentParent); parent && parent->layout() != FrameLayout::free)
            source = parent->id;
    }
    const auto idText = [](const std::optional<QUuid>& id) {
        return id ? id->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("-");
    };
    QString dropText = QStringLiteral("-");
    if (drop) {
        if (const auto* lane = std::get_if<ModeDrop::Lane>(&drop->value))
            dropText = QStringLiteral("lane:%1:%2:%3").arg(idText(lane->frame), lane->cell.lane, lane->cell.step);
        else if (const auto* point = std::get_if<ModeDrop::TimePoint>(&drop->value))
            dropText = QStringLiteral("point:%1:%2").arg(idText(point->frame), point->when);
        else if (const auto* parent = std::get_if<ModeDrop::TreeParent>(&drop->value))
            dropText = QStringLiteral("tree:%1").arg(idText(parent->parent));
        else if (const auto* insert = std::get_if<ModeDrop::FlowInsert>(&drop->value))
            dropText = QStringLiteral("flow:%1").arg(idText(insert->edge));
    }
    // The texts may hold "#"; their lengths keep the key one to one.
    const QString key = QStringList{idText(targetID), QString::number(index.value_or(-1)), idText(source),
                                    QString::number(dropText.size()) + QLatin1Char(':') + dropText}
                            .join(QLatin1Char('#'));
    // The key names everything that shapes the previews. While it stays the same, the layouts
    // already shown remain and no arranging is done. A free target without a source or special
    // drop ends in "#-1#-#1:-".
    if (key == m_previewKey)
        return;
    setPreviewKey(key);

    IdSet touched;
    setLayoutPlan(std::nullopt);
    setInsertionLine(std::nullopt);
    // If source and target are the same frame, the preview below covers both removal and
    // insertion, and running this one as well would be wasted.
    if (source && source != targetID) {
        if (const BoardNode* frame = board.node(*source)) {
            preview(*frame, dragged, {}, std::nullopt);
            touched.insert(*source);
        }
    }
    if (target && target->layout() != FrameLayout::free && index) {
        const BoardNode frame = *target;
        const IdMap<Rect> plan = preview(frame, dragged, roots, index);
        setLayoutPlan(plan);
        touched.insert(frame.id);
        // The line marks where the first root in reading order would land.
        if (!roots.isEmpty() && plan.contains(roots.first().id))
            setInsertionLine(plan.value(roots.first().id));
    }
    // Frames previewed at the previous step but not at this one go back to rest. The old set must
    // be read before it is replaced below.
    for (const IdKey& frame : m_previewedFrames) {
        if (!touched.contains(frame))
            resetPreview(frame, dragged);
    }
    setPreviewedFrames(touched);
}

void CanvasInteraction::clearDropTarget(const IdSet& dragged)
{
    // Takes back everything updateDropTarget shows. The items in dragged keep their offsets, so a
    // caller in mid-move passes the moving ids.
    setModeDrop(std::nullopt);
    if (m_dropTargetID) {
        if (NodeState* state = m_board.state(*m_dropTargetID))
            state->setIsDropTarget(false);
        setDropTargetID(std::nullopt);
    }
    setInsertionLine(std::nullopt);
    for (const IdKey& frame : m_previewedFrames)
        resetPreview(frame, dragged);
    setPreviewedFrames({});
    // Without a key, the next updateDropTarget cannot mistake its result for one already shown,
    // and builds the previews again.
    setPreviewKey(std::nullopt);
    setLayoutPlan(std::nullopt);
}

IdMap<Rect> CanvasInteraction::preview(const BoardNode& frame, const IdSet& excluding, const QList<BoardNode>& insert,
                                       std::optional<qint64> at)
{
    // Arranges the frame as if the excluded items had left and the given ones had been inserted,
    // then shows the result through offsets and a preview frame. The board itself is not changed.
    const Board& board = m_board.board();
    QList<BoardNode> children;
    for (const BoardNode& child : board.children(frame.id)) {
        if (!excluding.contains(child.id))
            children.append(child);
    }
    LayoutEngine::sortChildren(children, frame);
    if (at) {
        // An index beyond the end appends: 5 with three children left becomes 3. The inserted
        // items follow one another in the given order.
        const qsizetype position = std::clamp<qint64>(*at, 0, children.size());
        for (qsizetype i = 0; i < insert.size(); ++i)
            children.insert(position + i, insert.at(i));
    }
    const FrameLayout layout = frame.layout();
    // Tree and graph layouts receive the board's edges themselves. Other layouts get links derived
    // by layoutLinks, or none if the board has no edges.
    const bool linked = layout == FrameLayout::tree || layout == FrameLayout::graph;
    const LayoutEngine::Links links =
        linked || board.edges.isEmpty() ? LayoutEngine::Links{} : layoutLinks(board, frame.id, children, nullptr);
    const LayoutEngine::Result result =
        LayoutEngine::arrange(frame, children, linked ? board.edges : QList<BoardEdge>{}, links, false);
    for (const BoardNode& child : children) {
        // Inserted items are part of the arrangement but follow the pointer, so their offsets are
        // left alone. Their planned places are still in the returned map.
        if (excluding.contains(child.id))
            continue;
        NodeState* state = m_board.state(child.id);
        const auto found = result.children.constFind(child.id);
        if (!state || found == result.children.cend())
            continue;
        // The offset is the distance from the stored place to the planned one: a child stored at x
        // 40 and planned at 160 is shown shifted by 120.
        state->setDragOffset({found->minX() - child.frame.minX(), found->minY() - child.frame.minY()});
    }
    if (NodeState* state = m_board.state(frame.id))
        state->setPreviewFrame(result.frame == frame.frame ? std::nullopt : std::optional(result.frame));
    return result.children;
}

void CanvasInteraction::resetPreview(const QUuid& frame, const IdSet& excluding)
{
    // Only offsets that are not zero are cleared, which spares untouched children a needless
    // update.
    for (const BoardNode& child : m_board.board().children(frame)) {
        if (excluding.contains(child.id))
            continue;
        if (NodeState* state = m_board.state(child.id); state && state->dragOffset() != Size{})
            state->setDragOffset({});
    }
    if (NodeState* state = m_board.state(frame))
        state->setPreviewFrame(std::nullopt);
}

qint64 CanvasInteraction::insertionIndex(const BoardNode& frame, const QList<BoardNode>& siblings, Point point)
{
    // Returns the position of the first sibling the point lies before, or the end if there is
    // none. Siblings must already be in layout order, and their stored frames are used, so shifts
    // shown by the preview do not move the index back and forth.
    const FrameLayout layout = frame.layout();
    if (layout == FrameLayout::free)
        return 0;
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        const Rect& f = siblings.at(i).frame;
        bool matches = false;
        switch (layout) {
        // In a row with centres at 50, 150 and 250, a point at x 160 passes the first two and
        // gives index 2.
        case FrameLayout::row: matches = point.x < f.midX(); break;
        // Wrapped items are compared line by line: a point above the item comes before it, and one
        // level with it is decided by the horizontal centre.
        case FrameLayout::flow: matches = point.y < f.minY() || (point.y <= f.maxY() && point.x < f.midX()); break;
        default:
            // Height decides first, but within 24 of the centre line items count as side by side.
            // With the centre at y 100, a point at y 110 still comes before the item if it is left
            // of its middle.
            matches = point.y < f.midY() || (std::abs(point.y - f.midY()) < 24 && point.x < f.midX());
            break;
        }
        if (matches)
            return i;
    }
    return siblings.size();
}

std::optional<QUuid> CanvasInteraction::draggingSourceFrameID() const
{
    const auto* move = m_phase.as<Phase::Translating>();
    if (!move)
        return std::nullopt;
    // Gives the parent the primary item is being pulled out of. There is none if that parent moves
    // along or is still the drop target.
    const NodeState* state = m_board.state(move->primary);
    if (!state || !state->node().parent)
        return std::nullopt;
    const QUuid parent = *state->node().parent;
    if (move->ids.contains(parent) || parent == m_dropTargetID)
        return std::nullopt;
    return parent;
}

// ---- the file tree

bool CanvasInteraction::updateTreeHover(Point screen)
{
    BoardModelHost& host = m_board.host();
    // Returns true only while the pointer is over a folder, which tells mouseDragged to leave the
    // board's drop targets alone. Without a canvas anchor the host is not asked.
    const std::optional<QString> folder = m_board.canvasAnchor() ? host.treeDropFolder(windowPoint(screen))
                                                                 : std::nullopt;
    if (!folder) {
        if (m_board.fileDropHover()) {
            m_board.setFileDropHover(std::nullopt);
            host.treeDropHighlight(std::nullopt);
        }
        return false;
    }
    const Point shell{m_board.canvasOriginInShell().x + screen.x, m_board.canvasOriginInShell().y + screen.y};
    // The hover is reported over any folder, but the folder is highlighted only while the command
    // key is held.
    const bool armed = commandHeldForTesting || commandHeld;
    m_board.setFileDropHover(BoardModel::FileDropHover{shell, windowPoint(screen), host.treeDropName(*folder), armed});
    host.treeDropHighlight(armed ? folder : std::nullopt);
    return true;
}

void CanvasInteraction::endTreeHover()
{
    // Stops watching the key and forgets the last point, so a later key change cannot bring the
    // hover back after the move.
    m_watchingCommand = false;
    lastDragScreen.reset();
    if (m_board.fileDropHover())
        m_board.setFileDropHover(std::nullopt);
    m_board.host().treeDropHighlight(std::nullopt);
}

void CanvasInteraction::watchCommandKey() { m_watchingCommand = true; }

void CanvasInteraction::modifiersChanged(bool command)
{
    commandHeld = command;
    // Pressing or releasing the key sends no drag step, so the hover is worked out again at the
    // last known point.
    if (m_watchingCommand && m_phase.as<Phase::Translating>() && lastDragScreen)
        updateTreeHover(*lastDragScreen);
}

} // namespace wexly
