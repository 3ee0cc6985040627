// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourGestureLayer.h"

#include "domain/tours/TourGesture.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/board/TourPlayer.h"
#include "services/platform/Clock.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/tours/TourKeys.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Draws the marks of a tour gesture over the canvas and decides when frames are needed to move
// them. Signals from the player lead to follow, which starts or drops the frame timer; board
// changes and timer ticks call changed, and paint then works everything out anew from the elapsed
// time and the viewport. No drawing state is carried from one frame to the next. The layer also
// creates and drops the key filter as the player asks for it.
constexpr double outlineGrowth = 6;
constexpr double outlineRadius = 10;
constexpr double mainStroke = 3;
constexpr double pi = 3.14159265358979323846;

// Only the corner goes through toScreen; the size is multiplied by the one scale both axes share.
// At scale 2 a 100 × 50 rect becomes 200 × 100.
QRectF screenRect(const CanvasViewport& v, const Rect& r)
{
    const Point o = v.toScreen({r.minX(), r.minY()});
    return {o.x, o.y, r.width() * v.scale, r.height() * v.scale};
}

QPointF screenPoint(const CanvasViewport& v, Point p)
{
    const Point s = v.toScreen(p);
    return {s.x, s.y};
}

// Multiplies the alpha the colour already has: alpha 0.5 at opacity 0.5 gives 0.25. The clamp
// keeps computed opacities within the range setAlphaF accepts.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

// No points give an empty path, and a single point gives a path with no segment.
QPainterPath polyline(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

} // namespace

TourGestureLayer::TourGestureLayer(const CanvasContext& context) : CanvasLayer(context)
{
    TourPlayer& player = context.board.tour();
    // Each of these can start, end or replace a motion, so the timer is reconsidered and not just
    // the picture redrawn.
    for (auto signal : {&TourPlayer::gestureChanged, &TourPlayer::previousGestureChanged, &TourPlayer::gestureSettledChanged,
                        &TourPlayer::hoverSentenceChanged, &TourPlayer::indexChanged})
        connect(&player, signal, this, [this] { follow(); });
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::statesChanged})
        connect(&context.board, signal, this, [this] { changed(); });
    // These change what part of the board can be seen, which concerns the player and not the
    // drawing, so they are passed on to it.
    for (auto signal : {&BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged})
        connect(&context.board, signal, this, [this] { m_context.board.tour().visibleAreaChanged(); });
    // Can be run at any time: it creates the filter only if there is none and drops it once the
    // player no longer wants it. It is also called once by hand below, because the player may have
    // asked for the keys before this layer was there to hear the signal.
    const auto keys = [this] {
        if (m_context.board.tour().keysInstalled() && !m_keys)
            m_keys = std::make_unique<TourKeys>(m_context.board.tour(), m_context.view);
        else if (!m_context.board.tour().keysInstalled())
            m_keys.reset();
    };
    connect(&player, &TourPlayer::keysInstalledChanged, this, keys);
    keys();
    follow();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full types.
TourGestureLayer::~TourGestureLayer() = default;

// Frames run while a gesture moves; a settled or absent gesture stops them.
void TourGestureLayer::follow()
{
    const TourPlayer& player = m_context.board.tour();
    const bool moving = player.gesture() && !player.gestureSettled();
    // follow runs on several signals, so a timer that is already running is kept and not
    // restarted.
    if (moving && !m_frames) {
        m_frames = Clock::shared().makeTimer(frameMs, Clock::TimerKind::repeating, [this] { changed(); });
        m_frames->start();
    } else if (!moving) {
        m_frames.reset();
    }
    // Also needed after the timer is gone: this last call shows the settled mark or clears an
    // absent one.
    changed();
}

// Seconds since the current gesture began. The previous gesture's fade is timed from the same
// start, so both run on one clock.
double TourGestureLayer::elapsed() const
{
    return Clock::shared().now().secondsSince2001 - m_context.board.tour().gestureStart().secondsSince2001;
}

std::optional<Point> TourGestureLayer::pointerPosition() const
{
    const std::optional<TourGesture>& gesture = m_context.board.tour().gesture();
    if (!gesture)
        return std::nullopt;
    const double t = elapsed();
    const Point p = m_context.board.viewport().toScreen(gesture->cursor(t));
    // The bob is added after the conversion to screen points, so its size does not grow or shrink
    // with the zoom.
    return Point{p.x, p.y + gesture->bob(t)};
}

void TourGestureLayer::paint(QPainter& painter)
{
    const TourPlayer& player = m_context.board.tour();
    const BoardModel& board = m_context.board;
    const CanvasViewport& v = board.viewport();
    const QColor ai = Theme::resolve(Theme::aiFill(), Appearance::isDark(&m_context.view));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = elapsed();

    if (const std::optional<qsizetype> hover = player.hoverSentence()) {
        if (const std::optional<TourStop> stop = player.current()) {
            QPen pen(faded(ai, 0.9), 1.5, Qt::CustomDashLine, Qt::FlatCap);
            // Qt counts dash lengths in pen widths, so dividing by the width of 1.5 gives dashes
            // of 5 points and gaps of 4.
            pen.setDashPattern({5 / 1.5, 4 / 1.5});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            for (const TourBeat& beat : stop->beatsOf(*hover)) {
                for (const QUuid& id : beat.targets) {
                    // A target that is not on the board has no state and is passed over.
                    if (const NodeState* state = board.state(id)) {
                        const QRectF r = screenRect(v, state->displayFrame())
                                             .adjusted(-outlineGrowth, -outlineGrowth, outlineGrowth, outlineGrowth);
                        painter.drawRoundedRect(r, outlineRadius, outlineRadius);
                    }
                }
            }
        }
    }
    if (const std::optional<TourGesture>& previous = player.previousGesture()) {
        const double alpha = TourGesture::previousAlpha(t);
        // A time ten seconds beyond its total makes it draw as a gesture that has ended, while
        // alpha, taken from the current elapsed time, does the fading.
        if (alpha > 0)
            drawGesture(painter, *previous, previous->total() + 10, alpha);
    }
    if (const std::optional<TourGesture>& gesture = player.gesture())
        drawGesture(painter, *gesture, t, 1);
    painter.restore();
}

// Draws one gesture as it stands t seconds after its start, with alpha multiplied into each
// colour. Trace, count and sweep show nothing until travelSeconds have passed, unless motion is
// reduced. Point and sweep read the first rect, so rects must not be empty for them.
void TourGestureLayer::drawGesture(QPainter& painter, const TourGesture& g, double t, double alpha) const
{
    const CanvasViewport& v = m_context.board.viewport();
    const bool dark = Appearance::isDark(&m_context.view);
    const QColor ai = Theme::resolve(Theme::aiFill(), dark);
    const double p = g.progress(t);
    const double h = g.reducedFade(t);
    const double travel = TourGesture::travelSeconds;
    switch (g.beat.gesture) {
    case TourBeat::Gesture::point: {
        const double k = g.pointStrength(t);
        if (k <= 0)
            return;
        const QRectF r = screenRect(v, g.rects.first()).adjusted(-outlineGrowth, -outlineGrowth, outlineGrowth, outlineGrowth);
        // Strength scales fill and outline together: at k = 0.5 and full alpha they have opacities
        // 0.035 and 0.45.
        painter.setBrush(faded(ai, 0.07 * k * alpha));
        painter.setPen(QPen(faded(ai, 0.9 * k * alpha), 2));
        painter.drawRoundedRect(r, outlineRadius, outlineRadius);
        return;
    }
    case TourBeat::Gesture::trace: {
        if (g.route.size() < 2 || (!g.reduced && t < travel))
            return;
        QList<QPointF> whole;
        for (const Point& q : g.route)
            whole.append(screenPoint(v, q));
        QPen dotted(faded(ai, 0.22 * alpha), 2, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
        // With a pen 2 wide this is a dash of 2 and a gap of 6; the round caps add 1 at each end,
        // leaving marks 4 long with 4 between them.
        dotted.setDashPattern({1, 3});
        painter.setBrush(Qt::NoBrush);
        painter.setPen(dotted);
        painter.drawPath(polyline(whole));
        QList<QPointF> covered;
        // Reduced motion covers the whole route at once and leaves any change over time to h, the
        // opacity.
        for (const Point& q : g.routePoints(g.reduced ? 1 : p))
            covered.append(screenPoint(v, q));
        painter.setPen(QPen(faded(ai, h * alpha), mainStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(polyline(covered));
        // The end dot waits until the stroke has reached the last point.
        if (p >= 1 || g.reduced) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(faded(ai, h * alpha));
            painter.drawEllipse(whole.last(), 4.5, 4.5);
        }
        return;
    }
    case TourBeat::Gesture::count: {
        // The huge value puts each badge far past its start, so with reduced motion all of them
        // show at once.
        const double e = g.reduced ? 1e9 : t - travel;
        if (e < 0)
            return;
        const QColor on = Theme::resolve(Theme::onAI(), dark);
        for (qsizetype i = 0; i < g.rects.size(); ++i) {
            // Badge i starts i steps after the first. Later ones start later still, so the first
            // negative value ends the loop.
            const double local = e - TourGesture::countStep * double(i);
            if (local < 0)
                break;
            const QRectF r = screenRect(v, g.rects[i]);
            if (!g.reduced && local < TourGesture::countStep) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(faded(ai, 0.8 * (1 - local / TourGesture::countStep) * alpha), 2));
                // Over one step the ring grows from 6 to 26 while its opacity falls from 0.8 to 0;
                // halfway it has radius 16 and opacity 0.4.
                const double radius = 6 + 20 * local / TourGesture::countStep;
                painter.drawEllipse(screenPoint(v, TourGesture::anchor(g.rects[i])), radius, radius);
            }
            const double appear = g.reduced ? 1 : std::min(local / 0.18, 1.0);
            // The badge overshoots and settles: at 0.15 s it is 0.6 + 0.333 + 0.12, about 1.05; at
            // 0.18 s about 1.11; from 0.3 s the sine term is gone and it stays at 1.
            const double pop = g.reduced ? 1 : 0.6 + 0.4 * appear + 0.12 * std::sin(pi * std::min(local / 0.3, 1.0));
            const QPointF centre(r.left() - 2, r.top() - 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(faded(ai, appear * alpha));
            painter.drawEllipse(centre, 10 * pop, 10 * pop);
            QFont font = Theme::font(11 * pop, QFont::Bold);
            font.setStyleHint(QFont::Monospace);
            painter.setFont(font);
            painter.setPen(faded(on, appear * alpha));
            painter.drawText(QRectF(centre.x() - 12 * pop, centre.y() - 10 * pop, 24 * pop, 20 * pop), Qt::AlignCenter,
                             QString::number(i + 1));
        }
        return;
    }
    case TourBeat::Gesture::sweep: {
        if (!g.reduced && t < travel)
            return;
        const QRectF r = screenRect(v, g.rects.first());
        painter.setPen(Qt::NoPen);
        if (g.reduced) {
            painter.setBrush(faded(ai, 0.1 * h * alpha));
            painter.drawRoundedRect(r.adjusted(-4, -4, 4, 4), 8, 8);
            return;
        }
        const double end = travel + g.duration();
        // Full strength until the sweep ends, then gone within 0.4 s: 0.2 s after the end f is
        // 0.5.
        const double f = t <= end ? 1 : 1 - (t - end) / 0.4;
        if (f <= 0)
            return;
        const double y = screenPoint(v, g.sweepPoint(p)).y();
        // The band is 28 high around y but is cut at the rect's edges. For a rect from 100 to 200,
        // y = 190 gives top 176 and height 24.
        const double top = std::max(r.top(), y - 14);
        painter.setBrush(faded(ai, 0.16 * f * alpha));
        painter.drawRoundedRect(QRectF(r.left() - 4, top, r.width() + 8, std::min(r.bottom() - top, 28.0)), 6, 6);
        painter.setBrush(faded(ai, 0.7 * f * alpha));
        // The bar at the left edge reaches from the top down to y, showing how much has been
        // swept.
        painter.drawRect(QRectF(r.left() - 4, r.top(), 2.5, std::max(y - r.top(), 0.0)));
        return;
    }
    }
}

} // namespace wexly
