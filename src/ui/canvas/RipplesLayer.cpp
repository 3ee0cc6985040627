// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/RipplesLayer.h"

#include "models/board/AgentPresence.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "services/platform/Clock.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/Appearance.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Animates the rings by pairing each live ripple with the monotonic time at which this layer first
// showed it. ripplesChanged() rebuilds that table, m_running, and starts the frame timer; tick()
// asks for repaints and stops the timer once every ring has spread; paint() derives each ring's
// look from the elapsed time. Node rectangles are read again at each paint, so rings follow moves
// and zooming. At 16 ms a frame the timer runs at about 60 frames a second.
constexpr int frameMs = 16;

} // namespace

RipplesLayer::RipplesLayer(const CanvasContext& context) : CanvasLayer(context), m_watch(this, [this] { changed(); })
{
    BoardModel& board = m_context.board;
    connect(&board.presence(), &AgentPresence::ripplesChanged, this, [this] { ripplesChanged(); });
    connect(&board, &BoardModel::statesChanged, this, [this] { ripplesChanged(); });
    const auto repaint = [this] { changed(); };
    connect(&board, &BoardModel::viewportChanged, this, repaint);
    m_frames = Clock::shared().makeTimer(frameMs, Clock::TimerKind::repeating, [this] { tick(); });
    // Picks up ripples that are already live. It must come after the timer is made, since it may
    // start it.
    ripplesChanged();
}

RipplesLayer::~RipplesLayer() = default;

// Builds a new table instead of editing the old one, so entries whose ripple or node state has
// gone drop out by themselves.
void RipplesLayer::ripplesChanged()
{
    const BoardModel& board = m_context.board;
    const IdMap<Date>& ripples = board.presence().ripples();
    const qint64 now = Clock::shared().monotonicMs();
    IdMap<Running> running;
    QList<QUuid> watched;
    for (auto it = ripples.cbegin(); it != ripples.cend(); ++it) {
        // A ripple can arrive before its node has a state. It is skipped here and gets its start
        // time when statesChanged runs this again, so the ring still plays from the beginning.
        if (!board.state(it.key()))
            continue;
        const auto kept = m_running.constFind(it.key());
        // The same start keeps its running ring; a new start begins again.
        if (kept != m_running.cend() && kept->start == it.value())
            running.insert(it.key(), *kept);
        else
            running.insert(it.key(), Running{it.value(), now});
        watched.append(it.key());
    }
    m_running = std::move(running);
    m_watch.watch(board, watched);
    if (!m_running.isEmpty() && !m_frames->isActive())
        m_frames->start();
    changed();
}

// One unfinished ring is enough to keep the timer going, so the loop ends at the first. The
// repaint after stopping clears the last ring's final frame. Finished entries stay in m_running,
// which keeps the same ripple from playing twice.
void RipplesLayer::tick()
{
    const qint64 now = Clock::shared().monotonicMs();
    const IdMap<double>& delays = m_context.board.presence().rippleDelays;
    bool moving = false;
    for (auto it = m_running.cbegin(); it != m_running.cend() && !moving; ++it) {
        const double delay = delays.value(it.key(), 0);
        moving = spread(double(now - it->shownMs) / 1000.0, delay) < 1;
    }
    if (!moving)
        m_frames->stop();
    changed();
}

ThemeColor RipplesLayer::color(const Author& author)
{
    return author.isAgent() ? AgentIdentity::color(author) : Theme::selection();
}

QList<RipplesLayer::Ring> RipplesLayer::rings(const BoardModel& board)
{
    QList<Ring> out;
    const AgentPresence& presence = board.presence();
    const IdMap<Date>& ripples = presence.ripples();
    for (auto it = ripples.cbegin(); it != ripples.cend(); ++it) {
        const NodeState* state = board.state(it.key());
        if (!state)
            continue;
        const std::optional<QRectF> rect = Marks::screenRect(board.viewport(), state->displayFrame());
        if (!rect)
            continue;
        // A missing, negative or non-finite delay counts as none.
        double delay = presence.rippleDelays.value(it.key(), 0);
        if (!std::isfinite(delay) || delay < 0)
            delay = 0;
        out.append({it.key(), *rect, color(state->node().author), delay, it.value()});
    }
    return out;
}

// Time inside the delay counts as 0 on the curve: 0.5 s elapsed with a delay of 0.2 s is 0.3 s
// into the 0.7 s spread.
double RipplesLayer::spread(double elapsed, double delay)
{
    // Reporting a ring as fully spread ends it; a NaN passed on could not be compared sensibly in
    // tick().
    if (!std::isfinite(elapsed) || !std::isfinite(delay))
        return 1;
    static const Curve curve = Curve::easeOut(duration);
    return std::clamp(curve.progress(std::max(elapsed - std::max(delay, 0.0), 0.0)), 0.0, 1.0);
}

// Each value moves linearly with the spread: distance from 2 to 13, line width from 2 to 0.5,
// opacity from 0.85 to 0. At 0.5 the ring is 7.5 points out, 1.25 wide and 0.425 opaque.
RipplesLayer::Look RipplesLayer::look(const QRectF& rect, double spread)
{
    const double outside = 2 + (13 - 2) * spread;
    return {rect.adjusted(-outside, -outside, outside, outside), 2 + (0.5 - 2) * spread, 0.85 * (1 - spread)};
}

void RipplesLayer::paint(QPainter& painter)
{
    if (m_running.isEmpty())
        return;
    const bool dark = Appearance::isDark(&m_context.view);
    const QRectF stage = QRectF(m_context.view.rect());
    const qint64 now = Clock::shared().monotonicMs();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const Ring& ring : rings(m_context.board)) {
        // rings() reads the live presence, which may hold a ripple not yet in m_running; without a
        // start time it has no spread to draw.
        const auto running = m_running.constFind(ring.id);
        if (running == m_running.cend())
            continue;
        const Look shown = look(ring.rect, spread(double(now - running->shownMs) / 1000.0, ring.delay));
        // The margin of 2 more than covers half of the widest stroke, so a ring just off the stage
        // is not cut too early.
        if (shown.opacity <= 0 || !shown.box.adjusted(-2, -2, 2, 2).intersects(stage))
            continue;
        QColor colour = ring.color.resolved(dark);
        colour.setAlphaF(float(colour.alphaF() * shown.opacity));
        QPen pen(colour, shown.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawRoundedRect(Marks::bounded(shown.box, stage), 8, 8);
    }
}

} // namespace wexly
