// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameGuidesLayer.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Paints the guides of the band frames on the canvas: separators, axis ticks and header labels.
// Each paint takes the frames from shownFrames(), asks LayoutEngine for the grid of each one, and
// hands it to drawTimeline() or drawSwimlane(). Both work in board units and go through a shared
// Pass, which turns points into screen coordinates and drops lines outside the view. Nothing drawn
// is kept between paints except the board index, which is rebuilt when the board changes. The
// constructor wires the signals that ask for a new paint.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Whether a screen coordinate is worth drawing at: finite and not absurdly far off.
bool drawable(double value)
{
    return std::isfinite(value) && std::abs(value) < 1e7;
}

// What one paint shares with both drawing functions. It holds the painter by reference, so it must
// not outlive the paint() call that builds it.
struct Pass {
    QPainter& painter;
    CanvasViewport viewport;
    double scale = 1;
    QRectF clip;
    QPen solid;
    QPen dashed;
    QPen tick;
    QColor text;

    // Board to screen: scale first, then add the viewport's offset. With scale 0.5 and offset 20,
    // board x 100 lands at 70.
    QPointF at(double x, double y) const { return {x * scale + viewport.offset.width, y * scale + viewport.offset.height}; }

    void line(QPointF a, QPointF b, const QPen& pen) const
    {
        // One coordinate out of range drops the whole line; it is not shortened to the part that
        // could be drawn.
        if (!drawable(a.x()) || !drawable(a.y()) || !drawable(b.x()) || !drawable(b.y()))
            return;
        // Grown by one pixel on each side because a horizontal or vertical line has a box of zero
        // height or width, and QRectF::intersects() is false for an empty rectangle.
        const QRectF box = QRectF(a, b).normalized().adjusted(-1, -1, 1, 1);
        if (!box.intersects(clip))
            return;
        painter.setPen(pen);
        painter.drawLine(a, b);
    }
};

QString shown(const QString& name)
{
    return name.left(FrameGuidesLayer::labelLimit);
}

// The axis runs 10 board units before the grid, with one tick and label at the start of each step;
// dashed lines carry the later steps across the lanes.
void drawTimeline(const Pass& pass, const LayoutEngine::LanesGrid& grid, Point origin, Point end)
{
    const double s = pass.scale;
    // In board units, because at() scales it again: at scale 0.5 it is 8 units, which is 4 pixels
    // on screen.
    const double t = FrameGuidesLayer::tickHalfLength(s);
    const QFont font = Theme::font(FrameGuidesLayer::timelineFontSize(s), QFont::Medium, Theme::FontDesign::monospaced);
    const QFontMetricsF metrics(font);
    pass.painter.setFont(font);
    // The gap between axis and label shrinks with the zoom, but stops at 0.6: at scale 0.25 a
    // vertical axis keeps 8 * 0.6 = 4.8 pixels.
    const double lift = std::max(s, 0.6);
    if (grid.vertical) {
        const double axis = origin.x - 10;
        pass.line(pass.at(axis, origin.y), pass.at(axis, end.y), pass.solid);
        for (qsizetype i = 0; i < grid.steps.size(); ++i) {
            const LayoutEngine::LanesGrid::Band& band = grid.steps[i];
            const double c = band.start;
            const QPointF mid = pass.at(axis, c);
            if (mid.y() < pass.clip.top() - 200 || mid.y() > pass.clip.bottom() + 200)
                continue;
            pass.line(pass.at(axis - t, c), pass.at(axis + t, c), pass.tick);
            // A step without a name shows its position counted from 1.
            const QString label = band.name.isEmpty() ? QString::number(i + 1) : shown(band.name);
            const double right = mid.x() - 8 * lift;
            const double width = metrics.horizontalAdvance(label);
            if (drawable(right) && right > pass.clip.left() - 1 && right - width < pass.clip.right() + 1) {
                pass.painter.setPen(pass.text);
                // drawText() at a point takes the baseline, so half of ascent minus descent moves
                // it down to centre the text on the tick. With ascent 10 and descent 2 the
                // baseline lies 4 pixels below.
                pass.painter.drawText(QPointF(right - width, mid.y() + (metrics.ascent() - metrics.descent()) / 2), label);
            }
            if (i > 0)
                pass.line(pass.at(origin.x, c), pass.at(end.x, c), pass.dashed);
        }
    } else {
        const double axis = origin.y - 10;
        pass.line(pass.at(origin.x, axis), pass.at(end.x, axis), pass.solid);
        for (qsizetype i = 0; i < grid.steps.size(); ++i) {
            const LayoutEngine::LanesGrid::Band& band = grid.steps[i];
            const double c = band.start;
            const QPointF mid = pass.at(c, axis);
            // Steps are skipped here on the right side only: a label runs rightwards from its
            // tick, so a step that starts left of the view can still reach into it.
            if (mid.x() > pass.clip.right() + 1)
                continue;
            pass.line(pass.at(c, axis - t), pass.at(c, axis + t), pass.tick);
            const QString label = band.name.isEmpty() ? QString::number(i + 1) : shown(band.name);
            const double bottom = mid.y() - 12 * lift;
            if (drawable(bottom) && mid.x() + metrics.horizontalAdvance(label) > pass.clip.left() - 1) {
                pass.painter.setPen(pass.text);
                // Raised by the descent, so that the lowest strokes of the label end at bottom and
                // not below it.
                pass.painter.drawText(QPointF(mid.x(), bottom - metrics.descent()), label);
            }
            if (i > 0)
                pass.line(pass.at(c, origin.y), pass.at(c, end.y), pass.dashed);
        }
    }
}

// Lanes and steps are first turned into columns and rows, so that one pair of loops serves both
// orientations.
void drawSwimlane(const Pass& pass, const BoardNode& frame, const LayoutEngine::LanesGrid& grid, const Rect& inner,
                  Point origin, Point end)
{
    const double s = pass.scale;
    const LayoutEngine::BandHeaders headers = LayoutEngine::bandHeaders(frame);
    const QList<LayoutEngine::LanesGrid::Band>& columns = grid.vertical ? grid.lanes : grid.steps;
    const QList<LayoutEngine::LanesGrid::Band>& rows = grid.vertical ? grid.steps : grid.lanes;
    const double columnHeader = grid.vertical ? headers.lane : headers.step;
    const double rowHeader = grid.vertical ? headers.step : headers.lane;
    // The pens follow the meaning and not the direction: lanes are parted by solid lines and steps
    // by dashed ones, whichever way the frame runs.
    const QPen& columnPen = grid.vertical ? pass.solid : pass.dashed;
    const QPen& rowPen = grid.vertical ? pass.dashed : pass.solid;
    const QFont font = Theme::font(FrameGuidesLayer::swimlaneFontSize(s), QFont::Medium);
    const QFontMetricsF metrics(font);
    pass.painter.setFont(font);

    for (qsizetype i = 0; i < columns.size(); ++i) {
        const LayoutEngine::LanesGrid::Band& band = columns[i];
        const double c = band.start;
        const QPointF anchor = pass.at(c + 8, inner.minY() + columnHeader / 2);
        if (anchor.x() > pass.clip.right() + 10)
            continue;
        if (!band.name.isEmpty() && drawable(anchor.x()) && drawable(anchor.y())) {
            const QString label = shown(band.name);
            if (anchor.x() + metrics.horizontalAdvance(label) > pass.clip.left() - 1) {
                const double y = anchor.y() - 4 * s;
                pass.painter.setPen(pass.text);
                pass.painter.drawText(QPointF(anchor.x(), y + (metrics.ascent() - metrics.descent()) / 2), label);
            }
        }
        // Starts at the inner top edge, so the separator also divides the header strip. The first
        // column has no neighbour before it and gets none.
        if (i > 0)
            pass.line(pass.at(c, inner.minY()), pass.at(c, end.y), columnPen);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LayoutEngine::LanesGrid::Band& band = rows[i];
        const double c = band.start;
        const QPointF top = pass.at(inner.minX(), c + 8);
        if (top.y() > pass.clip.bottom() + 10)
            continue;
        // A row label is at most 200 pixels high, so one that begins further than that above the
        // view cannot reach into it.
        if (!band.name.isEmpty() && drawable(top.x()) && drawable(top.y()) && top.y() + 200 > pass.clip.top()) {
            // The header's width less 16 units, but at least 10 pixels: a header of 96 at scale
            // 0.5 gives 40, and one of 20 at scale 1 gives 10 instead of 4.
            const double width = std::max((rowHeader - 16) * s, 10.0);
            const QString label = shown(band.name);
            const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
            const double height = std::min(metrics.boundingRect(QRectF(0, 0, width, 200), flags, label).height(), 200.0);
            if (std::isfinite(width)) {
                pass.painter.setPen(pass.text);
                pass.painter.drawText(QRectF(top.x(), top.y(), width, height), flags, label);
            }
        }
        if (i > 0)
            pass.line(pass.at(inner.minX(), c), pass.at(end.x, c), rowPen);
    }
    // The two solid lines that part the headers from the grid come last and so lie over the
    // separators.
    pass.line(pass.at(inner.minX(), origin.y), pass.at(end.x, origin.y), pass.solid);
    pass.line(pass.at(origin.x, inner.minY()), pass.at(origin.x, end.y), pass.solid);
}

} // namespace

FrameGuidesLayer::FrameGuidesLayer(const CanvasContext& context)
    : CanvasLayer(context),
      m_watch(*this, {&NodeState::nodeChanged, &NodeState::dragOffsetChanged, &NodeState::previewFrameChanged},
              [this](const QUuid&) { changed(); })
{
    BoardModel& board = m_context.board;
    // The set of band frames can change with the board or its states, so the watch is set anew
    // before the repaint is asked for.
    const auto rewatch = [this] {
        m_watch.watch(m_context.board, m_context.board.bandIDs());
        changed();
    };
    connect(&board, &BoardModel::boardChanged, this, rewatch);
    connect(&board, &BoardModel::statesChanged, this, rewatch);
    connect(&board, &BoardModel::viewportChanged, this, [this] { changed(); });
    connect(&board, &BoardModel::canvasSizeChanged, this, [this] { changed(); });
    // The signals above report later changes only; the frames already on the board are watched
    // from here.
    m_watch.watch(board, board.bandIDs());
}

FrameGuidesLayer::~FrameGuidesLayer() = default;

// The floor of 9 takes over below a scale of about 0.82: at 0.5 the result is 9 and not 5.5.
double FrameGuidesLayer::swimlaneFontSize(double scale) { return std::max(11 * scale, 9.0); }

double FrameGuidesLayer::timelineFontSize(double scale) { return std::max(10.5 * scale, 9.0); }

// Dividing by the scale keeps the tick 4 pixels long on screen at either side. From 0.01 down the
// length stays at 400 units, the value 4 / scale has there, so it cannot grow without bound.
double FrameGuidesLayer::tickHalfLength(double scale) { return scale <= 0.01 ? 400 : 4 / scale; }

// Gives the cached index while board id, version and node count all match, and builds a new one
// otherwise. The reference holds until the next rebuild.
const Board::Index& FrameGuidesLayer::index()
{
    const Board& board = m_context.board.board();
    if (!m_index || m_index->board != board.id || m_index->version != board.version ||
        m_index->count != board.nodes.size())
        m_index = IndexCache{board.id, board.version, board.nodes.size(), board.makeIndex()};
    return m_index->index;
}

QList<BoardNode> FrameGuidesLayer::shownFrames()
{
    QList<BoardNode> kept;
    BoardModel& board = m_context.board;
    const double s = board.viewport().scale;
    // Without an interaction or a usable scale there is no meaningful view rectangle, so no frame
    // counts as shown.
    if (!board.interaction() || !std::isfinite(s) || s <= 0)
        return kept;
    // A negative inset grows the rectangle, here by 40 board units on each side, so a frame just
    // past the edge still gets its guides.
    const Rect visible = board.canvasBoardRect().insetBy(-40, -40);
    if (!visible.isFinite())
        return kept;
    for (const QUuid& id : board.bandIDs()) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const Rect display = state->displayFrame();
        if (!display.isFinite() || !display.intersects(visible))
            continue;
        BoardNode copy = state->node();
        // Only the copy is moved. paint() then lays the grid out from where the frame is displayed
        // now, while the stored node stays as it is.
        copy.frame = display;
        kept.append(std::move(copy));
    }
    return kept;
}

void FrameGuidesLayer::paint(QPainter& painter)
{
    const QList<BoardNode> frames = shownFrames();
    if (frames.isEmpty())
        return;
    BoardModel& board = m_context.board;
    const BoardCanvasView& view = m_context.view;
    const QColor line = faded(Theme::resolve(Theme::ink(), &view), 0.14);
    const QColor text = Theme::resolve(Theme::text2(), &view);
    QPen solid(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    solid.setMiterLimit(10);
    // A cosmetic pen keeps its width of 1 under any transform of the painter.
    solid.setCosmetic(true);
    QPen dashed = solid;
    dashed.setDashPattern({3, 4}); // in pen widths, and the pen is 1 wide
    dashed.setDashOffset(0);
    QPen tick = solid;
    tick.setColor(text);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Pass pass{painter, board.viewport(), board.viewport().scale, QRectF(view.rect()), solid, dashed, tick, text};
    // Fetched after the early return, so a view without band frames never builds an index.
    const Board::Index& lookup = index();
    for (const BoardNode& frame : frames) {
        const QList<BoardNode> children = board.board().children(frame.id, lookup);
        const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(frame, children);
        const double padding = frame.layoutPadding();
        const Rect inner = frame.frame.insetBy(padding, padding);
        const Point origin = LayoutEngine::bandOrigin(frame);
        const Point end{origin.x + grid.contentSize.width, origin.y + grid.contentSize.height};
        // Every mode other than timeline is drawn as a swimlane, so a mode newly listed by
        // bandIDs() lands there unless it gets a branch.
        if (mode(frame) == BoardMode::timeline)
            drawTimeline(pass, grid, origin, end);
        else
            drawSwimlane(pass, frame, grid, inner, origin, end);
    }
}

} // namespace wexly
