// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/SelectionOverlay.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

using Side = EdgeRoute::Side;

// The arrow gap at the end of a flow edge, in screen points.
constexpr double flowEndGap = 3;

// Scales the colour's existing alpha instead of replacing it: 0.8 with 0.5 gives 0.4.
QColor alpha(QColor color, double a)
{
    color.setAlphaF(float(color.alphaF() * a));
    return color;
}

QRectF toQt(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

// The amounts apply to each side, so growing a 100-point width by 1.5 gives 103.
QRectF grown(const QRectF& r, double dx, double dy) { return r.adjusted(-dx, -dy, dx, dy); }

QPen pen(const QColor& color, double width, QList<qreal> dashes = {})
{
    QPen p(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (!dashes.isEmpty()) {
        // Qt counts dashes in pen widths.
        for (qreal& d : dashes)
            d /= width;
        p.setDashPattern(dashes);
    }
    return p;
}

// Clears the brush as well as setting the pen, because earlier steps may have left a fill that
// would cover the node.
void strokeRounded(QPainter& painter, const QRectF& r, double radius, const QPen& p)
{
    painter.setPen(p);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r, radius, radius);
}

QPointF sideMiddle(const QRectF& r, Side side)
{
    switch (side) {
    case Side::top: return {r.center().x(), r.top()};
    case Side::right: return {r.right(), r.center().y()};
    case Side::bottom: return {r.center().x(), r.bottom()};
    case Side::left: return {r.left(), r.center().y()};
    }
    // Reached only by a value outside the four sides.
    return r.center();
}

// Moves a coordinate to the middle of its whole unit, so a 1-point line fills one pixel column at
// a scale of 1 instead of blurring over two: 12.3 and 12.9 both give 12.5.
double crisp(double v) { return std::floor(v) + 0.5; }

} // namespace

// The marks are worked out anew at each paint, so the constructor's task is to request a repaint
// for every change they depend on. A mark that reads a new property needs that property's signal
// added here.
SelectionOverlay::SelectionOverlay(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    const auto repaint = [this] { changed(); };
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::selectionChanged, &BoardModel::boardChanged,
                        &BoardModel::statesChanged})
        connect(&board, signal, this, repaint);
    // Without an interaction paintMarks() draws nothing, so there is nothing more to listen to.
    if (CanvasInteraction* interaction = board.interaction()) {
        for (auto signal :
             {&CanvasInteraction::hoveredIDChanged, &CanvasInteraction::hoveredPortChanged,
              &CanvasInteraction::phaseChanged, &CanvasInteraction::toolChanged, &CanvasInteraction::editingHeaderChanged,
              &CanvasInteraction::insertionLineChanged, &CanvasInteraction::snapChanged,
              &CanvasInteraction::connectingChanged, &CanvasInteraction::dropTargetIDChanged,
              &CanvasInteraction::translateDeltaChanged, &CanvasInteraction::entityHoverChanged,
              &CanvasInteraction::editingIDChanged})
            connect(interaction, signal, this, repaint);
    }
    // A resize previews the selected node's frame without a change of phase.
    const auto follow = [this, &board, repaint] {
        // The old object is the context of the previous node connections, so destroying it drops
        // them all. Without this, each selection change would add another set and nodes no longer
        // selected would still cause repaints.
        m_watched = std::make_unique<QObject>();
        for (const QUuid& id : board.selection()) {
            // A selected id may have no state yet; the statesChanged connection below runs this
            // again when the states change.
            if (NodeState* state = board.state(id)) {
                connect(state, &NodeState::previewFrameChanged, m_watched.get(), repaint);
                connect(state, &NodeState::nodeChanged, m_watched.get(), repaint);
            }
        }
    };
    connect(&board, &BoardModel::selectionChanged, this, follow);
    connect(&board, &BoardModel::statesChanged, this, follow);
    // Covers nodes that were selected before the overlay was made.
    follow();
}

SelectionOverlay::~SelectionOverlay() = default;

// Resolves the theme for the current appearance first, so paintMarks() works from plain colours
// and needs no view.
void SelectionOverlay::paint(QPainter& painter)
{
    const bool dark = Appearance::isDark(&m_context.view);
    paintMarks(painter, m_context.board,
               {Theme::resolve(Theme::ink(), dark), Theme::resolve(Theme::canvas(), dark),
                Theme::resolve(Theme::card(), dark)});
}

// Draws back to front in the numbered order, so a later mark covers an earlier one where they
// meet. Sizes and gaps are in screen points and stay the same at every zoom; only positions go
// through the viewport. The early return comes before save(), which keeps save() and restore()
// paired.
void SelectionOverlay::paintMarks(QPainter& painter, const BoardModel& board, const Colors& c)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const CanvasViewport viewport = board.viewport();
    const auto screen = [&](const Rect& r) { return toQt(interaction->screenRect(r)); };
    const auto screenPoint = [&](Point p) {
        const Point s = viewport.toScreen(p);
        return QPointF(s.x, s.y);
    };
    // Hover, group bounds, ports and plus buttons need an idle interaction and vanish during a
    // gesture; the selection outlines stay.
    const bool idle = interaction->isIdle();
    const QList<QUuid>& selection = board.selection();

    // 1. The frame the dragged nodes leave.
    if (const std::optional<QUuid> source = interaction->draggingSourceFrameID()) {
        if (const NodeState* state = board.state(*source))
            strokeRounded(painter, screen(state->displayFrame()), 6, pen(alpha(c.ink, 0.25), 1, {2, 4}));
    }
    // 2. The hover outline.
    if (const std::optional<QUuid> hovered = interaction->hoveredID(); hovered && idle && !selection.contains(*hovered)) {
        // Selected nodes are left out by the condition above because step 3 gives them their own
        // stronger outline.
        if (const NodeState* state = board.state(*hovered))
            strokeRounded(painter, grown(screen(state->displayFrame()), 1, 1), 5, pen(alpha(c.ink, 0.35), 1));
    }
    // 3. Selection outlines.
    for (const QUuid& id : selection) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const BoardNode& node = state->node();
        // A question shown as a comment gets no outline here, yet it still counts towards the
        // selection size in step 4.
        if (node.kind == NodeKind::question && node.stringProp(u"display") == QLatin1String("comment"))
            continue;
        const QRectF r = screen(state->displayFrame());
        // While its text is edited, a text node gets a half-strength, thinner outline instead of
        // the full selection outline.
        if (node.kind == NodeKind::text && state->isEditing())
            strokeRounded(painter, grown(r, 3, 2), 3, pen(alpha(c.ink, 0.5), 1));
        else
            strokeRounded(painter, grown(r, 1.5, 1.5), 5, pen(c.ink, 1.5));
    }
    // 4. The bounds of a multiple selection.
    if (selection.size() > 1 && idle) {
        // A finite check keeps unusable numbers from the painter. The 6-point margin sets the
        // dashed frame clear of the outlines from step 3, which lie 1.5 points out.
        if (const std::optional<Rect> bounds = board.selectionBounds(); bounds && bounds->isFinite()) {
            painter.setPen(pen(alpha(c.ink, 0.4), 1, {3, 3}));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(grown(screen(*bounds), 6, 6));
        }
    }
    // 5. Resize handles.
    if (const std::optional<QUuid> resizable = interaction->resizableSelection();
        resizable && (idle || interaction->phase().as<Phase::Resizing>())) {
        if (const NodeState* state = board.state(*resizable)) {
            // Grown by the same 1.5 points as the selection outline, so the handles sit centred on
            // its line. Change both together.
            const QRectF R = grown(screen(state->displayFrame()), 1.5, 1.5);
            painter.setPen(pen(c.ink, 1.5));
            painter.setBrush(c.canvas);
            // A node with a preset gets two upright handles at the middle of its left and right
            // edges, 6 × 16; with edges at 100 and 300 they span 97 to 103 and 297 to 303. Other
            // nodes get an 8 × 8 square on each corner.
            if (state->node().hasPreset()) {
                for (double x : {R.left(), R.right()})
                    painter.drawRoundedRect(QRectF(x - 3, R.center().y() - 8, 6, 16), 3, 3);
            } else {
                for (const QPointF& corner : {R.topLeft(), R.topRight(), R.bottomLeft(), R.bottomRight()})
                    painter.drawRect(QRectF(corner.x() - 4, corner.y() - 4, 8, 8));
            }
        }
    }
    // 6. Ports and quick-add buttons.
    const CanvasTool tool = interaction->tool();
    // Ports belong to the select and connect tools and stay hidden while a header is being edited.
    if ((tool == CanvasTool::select || tool == CanvasTool::connect) && idle && !interaction->editingHeader()) {
        QList<QUuid> candidates;
        const std::optional<QUuid> hovered = interaction->hoveredID();
        if (hovered)
            candidates.append(*hovered);
        // A single selected node joins the hovered one only if it has plus buttons to show. The
        // comparison keeps a node that is both from being drawn twice; with nothing hovered the
        // empty optional compares unequal, so the selected node still qualifies.
        if (selection.size() == 1 && selection.first() != hovered && !interaction->plusSides(selection.first()).isEmpty())
            candidates.append(selection.first());
        for (const QUuid& id : candidates) {
            const NodeState* state = board.state(id);
            if (!state || state->isEditing() || !interaction->showsPorts(*state))
                continue;
            const QList<Side> plusSides = interaction->plusSides(id);
            const bool isHovered = id == hovered;
            for (const CanvasInteraction::Port& p : interaction->ports(*state)) {
                const bool hasPlus = plusSides.contains(p.side);
                const bool active = interaction->hoveredPort() == p.side && (isHovered || hasPlus);
                // A plus button takes the place of the port on its side. Plain ports appear only
                // on the hovered node, so a node that is merely selected shows its plus buttons
                // alone.
                if (hasPlus)
                    plus(painter, screenPoint(interaction->plusPoint(p.side, state->displayFrame())), active, c);
                else if (isHovered)
                    port(painter, screenPoint(p.point), active, false, c);
            }
        }
    }
    // 7. The connection being drawn.
    if (const std::optional<CanvasInteraction::Connection> connection = interaction->connecting()) {
        // If the source node has no state, nothing of the connection is drawn.
        if (const NodeState* source = board.state(connection->from)) {
            // Source and target are converted to screen points before routing, so flowEndGap is
            // the same distance on screen at every zoom.
            const Rect S = interaction->screenRect(source->displayFrame());
            // A target id without a state is handled like no target, and the route then runs to
            // the pointer.
            const NodeState* target = connection->target ? board.state(*connection->target) : nullptr;
            EdgeRoute route;
            if (target) {
                const Rect T = interaction->screenRect(target->displayFrame());
                route = EdgeRoute::between(S, T, 0, flowEndGap);
                const QRectF t = toQt(T);
                strokeRounded(painter, grown(t, 3, 3), 6, pen(alpha(c.ink, 0.9), 1.5));
                // The three sides the route does not use get faint ports and the one it ends on an
                // active port, showing where the edge will attach. If the route has no end side,
                // the comparison holds for all four and each is faint.
                for (Side side : {Side::top, Side::right, Side::bottom, Side::left}) {
                    if (route.endSide != side)
                        port(painter, sideMiddle(t, side), false, true, c);
                }
                if (route.endSide)
                    port(painter, sideMiddle(t, *route.endSide), true, false, c);
            } else {
                // The pointer's position is stored in board coordinates and must be converted to
                // match the source rectangle.
                route = EdgeRoute::toPoint(S, viewport.toScreen(connection->point), 0);
            }
            painter.setPen(pen(c.canvas, 1.5));
            painter.setBrush(c.ink);
            painter.drawEllipse(QPointF(route.start.x, route.start.y), 5, 5);
        }
    }
    // 8. The insertion marker.
    if (const std::optional<Rect> line = interaction->insertionLine(); line && line->isFinite()) {
        painter.setBrush(alpha(c.ink, 0.06));
        painter.setPen(pen(alpha(c.ink, 0.8), 1.5, {5, 4}));
        painter.drawRoundedRect(screen(*line), 4, 4);
    }
    // 9. Snap guides.
    if (const std::optional<Snapping::Result> snap = interaction->snap())
        drawGuides(painter, *snap, viewport, alpha(c.ink, 0.9));
    painter.restore();
}

void SelectionOverlay::plus(QPainter& painter, QPointF at, bool active, const Colors& c)
{
    const double radius = active ? 10 : 9;
    painter.setBrush(active ? c.ink : c.card);
    painter.setPen(pen(active ? c.ink : alpha(c.ink, 0.55), 1.2));
    painter.drawEllipse(at, radius, radius);
    QPen cross(active ? c.canvas : alpha(c.ink, 0.85), 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(cross);
    painter.drawLine(QPointF(at.x() - 4.5, at.y()), QPointF(at.x() + 4.5, at.y()));
    painter.drawLine(QPointF(at.x(), at.y() - 4.5), QPointF(at.x(), at.y() + 4.5));
}

// The faint flag matters only for an inactive port; an active one is filled with ink and edged in
// the canvas colour, so it stands out against the outline beneath it.
void SelectionOverlay::port(QPainter& painter, QPointF at, bool active, bool faint, const Colors& c)
{
    const double radius = active ? 5 : 4;
    painter.setBrush(active ? c.ink : c.canvas);
    painter.setPen(pen(active ? c.canvas : alpha(c.ink, faint ? 0.45 : 0.9), 1.5));
    painter.drawEllipse(at, radius, radius);
}

// Positions and extents are board values mapped as offset + scale × value, while crosses and end
// ticks have fixed screen sizes. With offset 100 and scale 2, position 50 gives 200, which crisp()
// moves to 200.5.
void SelectionOverlay::drawGuides(QPainter& painter, const Snapping::Result& result, const CanvasViewport& v,
                                  const QColor& ink)
{
    using Axis = Snapping::Axis;
    const double ox = v.offset.width, oy = v.offset.height, s = v.scale;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(ink, 1));
    for (const Snapping::Line& line : result.lines) {
        QPainterPath path;
        // A line on the x axis has a fixed x and so runs vertically; its from, to and marks are y
        // values.
        if (line.axis == Axis::x) {
            const double x = crisp(ox + s * line.position);
            path.moveTo(x, oy + s * line.from);
            path.lineTo(x, oy + s * line.to);
            for (double m : line.marks) {
                const double y = oy + s * m;
                // Each mark is a 6-point cross made of two diagonals centred on the guide.
                path.moveTo(x - 3, y - 3);
                path.lineTo(x + 3, y + 3);
                path.moveTo(x - 3, y + 3);
                path.lineTo(x + 3, y - 3);
            }
        } else {
            const double y = crisp(oy + s * line.position);
            path.moveTo(ox + s * line.from, y);
            path.lineTo(ox + s * line.to, y);
            for (double m : line.marks) {
                const double x = ox + s * m;
                path.moveTo(x - 3, y - 3);
                path.lineTo(x + 3, y + 3);
                path.moveTo(x - 3, y + 3);
                path.lineTo(x + 3, y - 3);
            }
        }
        painter.drawPath(path);
    }
    for (const Snapping::Gap& gap : result.gaps) {
        QPainterPath path;
        // A gap's axis is the direction it is measured in, so an x gap runs horizontally at the
        // height given by cross, the reverse of the lines above. From 10 to 30 with scale 2 and
        // offset 0 it spans 20 to 60.
        if (gap.axis == Axis::x) {
            const double y = crisp(oy + s * gap.cross);
            const double a = ox + s * gap.start, b = ox + s * gap.end;
            path.moveTo(a, y);
            path.lineTo(b, y);
            // An 8-point tick closes each end of the gap, so its extent can be read even when it
            // is narrow.
            for (double x : {a, b}) {
                path.moveTo(x, y - 4);
                path.lineTo(x, y + 4);
            }
        } else {
            const double x = crisp(ox + s * gap.cross);
            const double a = oy + s * gap.start, b = oy + s * gap.end;
            path.moveTo(x, a);
            path.lineTo(x, b);
            for (double y : {a, b}) {
                path.moveTo(x - 4, y);
                path.lineTo(x + 4, y);
            }
        }
        painter.drawPath(path);
    }
}

} // namespace wexly
