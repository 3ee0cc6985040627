// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/AgentCursorsLayer.h"

#include "models/board/BoardModel.h"
#include "services/platform/Clock.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/MarksSupport.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/Appearance.h"
#include "ui/design/Motion.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A 16 ms period gives about 60 ticks a second while the timer runs.
constexpr int frameMs = 16;
constexpr double handWidth = 80;
constexpr double handHeight = 28;
// boardPoint() and animating() both go by this spring's settling time, so the timer keeps running
// until the moment a position is pinned to its target.
const Spring moveSpring{0.55, 0.85, 0};
const Curve comeAndGo = Curve::easeOut(0.3);

QFont nameFont()
{
    return Theme::font(10.5, QFont::DemiBold);
}

// The cut to 512 characters comes first, so a huge name costs little to measure. Eliding uses the
// font that paintItem() draws with; another font would make the width limit wrong.
QString shownName(const QString& name)
{
    return QFontMetricsF(nameFont()).elidedText(name.left(512), Qt::ElideRight, AgentCursorsLayer::nameMaxWidth);
}

// The tip lies at (0, 0), so translating the painter to the cursor's point puts the tip exactly
// there, and scaling about the origin leaves it in place.
QPainterPath pointerGlyph()
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(13, 8);
    path.lineTo(7, 9.5);
    path.lineTo(4, 15);
    path.closeSubpath();
    return path;
}

// A rounded rectangle with its own radius at the top left corner.
QPainterPath nameTag(const QRectF& r, double topLeft, double others)
{
    QPainterPath path;
    // The outline starts just right of the top left corner and runs clockwise. At each corner the
    // square corner itself is the control point of the curve.
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - others, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + others);
    path.lineTo(r.right(), r.bottom() - others);
    path.quadTo(r.right(), r.bottom(), r.right() - others, r.bottom());
    path.lineTo(r.left() + others, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - others);
    path.lineTo(r.left(), r.top() + topLeft);
    path.quadTo(r.left(), r.top(), r.left() + topLeft, r.top());
    path.closeSubpath();
    return path;
}

} // namespace

AgentCursorsLayer::AgentCursorsLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    connect(&board.presence(), &AgentPresence::agentCursorsChanged, this, [this] { cursorsChanged(); });
    // Moves of the view need no change to m_tracked: its points are board points, and items()
    // converts them to the canvas anew on each call.
    const auto repaint = [this] { changed(); };
    connect(&board, &BoardModel::viewportChanged, this, repaint);
    connect(&board, &BoardModel::canvasSizeChanged, this, repaint);
    connect(&board, &BoardModel::contentInsetsChanged, this, repaint);
    m_frames = Clock::shared().makeTimer(frameMs, Clock::TimerKind::repeating, [this] { tick(); });
    // Cursors present when the layer is made show at once.
    const qint64 now = Clock::shared().monotonicMs();
    const QHash<QString, AgentPresence::AgentCursor>& cursors = board.presence().agentCursors();
    // Both start times are put ten seconds back, so that the move and the fade count as long
    // finished; leftMs is -1, meaning present.
    for (auto it = cursors.cbegin(); it != cursors.cend(); ++it)
        m_tracked.insert(it.key(), Tracked{it.value(), it->point, now - 10000, now - 10000, -1});
}

AgentCursorsLayer::~AgentCursorsLayer() = default;

Point AgentCursorsLayer::boardPoint(const Tracked& tracked, qint64 now) const
{
    // The spring gives the share of the way covered: from 100 to 200 with a value of 0.5 is 150.
    // Once the settling time is reached the share is exactly 1, so the cursor rests on its target
    // and not merely near it.
    const double t = moveSpring.value(double(now - tracked.movedMs) / 1000.0);
    const double k = double(now - tracked.movedMs) / 1000.0 >= moveSpring.settlingTime() ? 1.0 : t;
    const Point& to = tracked.cursor.point;
    return {tracked.from.x + (to.x - tracked.from.x) * k, tracked.from.y + (to.y - tracked.from.y) * k};
}

// Tells tick() whether frames are still needed. A leaving cursor counts whatever its age, because
// the timer has to keep running until tick() erases it.
bool AgentCursorsLayer::animating(qint64 now) const
{
    const double settle = moveSpring.settlingTime();
    const double fade = comeAndGo.duration();
    for (const Tracked& tracked : m_tracked) {
        if (double(now - tracked.movedMs) / 1000.0 < settle || double(now - tracked.shownMs) / 1000.0 < fade ||
            tracked.leftMs >= 0)
            return true;
    }
    return false;
}

// Brings m_tracked into line with the presence's cursors: new ones are added, known ones get a new
// target, and missing ones are marked as leaving but stay in the table so that they can fade.
void AgentCursorsLayer::cursorsChanged()
{
    const qint64 now = Clock::shared().monotonicMs();
    const QHash<QString, AgentPresence::AgentCursor>& cursors = m_context.board.presence().agentCursors();
    for (auto it = cursors.cbegin(); it != cursors.cend(); ++it) {
        auto tracked = m_tracked.find(it.key());
        if (tracked == m_tracked.end()) {
            m_tracked.insert(it.key(), Tracked{it.value(), it->point, now, now, -1});
            continue;
        }
        if (tracked->leftMs >= 0) {
            // Back before it faded: it comes again from where it was.
            tracked->leftMs = -1;
            tracked->shownMs = now;
        }
        // The order matters: boardPoint() reads the old start, time and target, so it has to run
        // before they are overwritten. A cursor going from 0 to 100 that is drawn at 40 when the
        // target becomes 200 then goes from 40 to 200 without a jump.
        if (!(tracked->cursor.point == it->point)) {
            tracked->from = boardPoint(*tracked, now);
            tracked->movedMs = now;
        }
        tracked->cursor = it.value();
    }
    for (auto tracked = m_tracked.begin(); tracked != m_tracked.end(); ++tracked) {
        // The time is set once, when the absence is first noticed. Without the check on leftMs, a
        // later signal about another agent would restart the fade.
        if (!cursors.contains(tracked.key()) && tracked->leftMs < 0)
            tracked->leftMs = now;
    }
    // The timer starts even if nothing moved; the next tick() stops it when there is nothing to
    // animate.
    if (!m_frames->isActive())
        m_frames->start();
    changed();
}

void AgentCursorsLayer::tick()
{
    const qint64 now = Clock::shared().monotonicMs();
    const double fade = comeAndGo.duration();
    // Faded cursors are erased before animating() is asked, since they would otherwise keep the
    // timer alive. erase() returns the next entry, so the iterator advances by hand only when
    // nothing was removed.
    for (auto tracked = m_tracked.begin(); tracked != m_tracked.end();) {
        if (tracked->leftMs >= 0 && double(now - tracked->leftMs) / 1000.0 >= fade)
            tracked = m_tracked.erase(tracked);
        else
            ++tracked;
    }
    if (!animating(now))
        m_frames->stop();
    // Runs after the stop as well, so the settled state still gets its last repaint.
    changed();
}

// Depends on its arguments alone. The point is kept as given even for a chip; only the centre is
// moved to the edge.
AgentCursorsLayer::Item AgentCursorsLayer::place(const QString& key, const Author& author, QPointF point,
                                                 const QRectF& visible)
{
    Item item{key, author, true, point, {}, 0, 1};
    const Rect inset(visible.left() + 10, visible.top() + 10, visible.width() - 20, visible.height() - 20);
    // Minimum edges count as inside, maximum edges do not.
    if (inset.size.width > 0 && inset.size.height > 0 && inset.contains(Point{point.x(), point.y()})) {
        item.centre = point + QPointF(handWidth / 2, handHeight / 2);
        return item;
    }
    item.onScreen = false;
    // With a visible area of 800 by 600 at the origin, the chip's centre stays within 60 to 740
    // across and 40 to 560 down. A cursor at (900, 300) gets its chip at (740, 300).
    const double left = visible.left() + 60;
    const double right = visible.right() - 60;
    const double top = visible.top() + 40;
    const double bottom = visible.bottom() - 40;
    // An area too narrow for the inset keeps the chip on its middle line.
    const double x = left <= right ? std::clamp(point.x(), left, right) : visible.center().x();
    const double y = top <= bottom ? std::clamp(point.y(), top, bottom) : visible.center().y();
    item.centre = {x, y};
    // Since y grows downwards, a cursor straight above the chip gives minus a quarter turn, and
    // one straight to the right gives 0.
    item.angle = std::atan2(point.y() - y, point.x() - x);
    return item;
}

QList<AgentCursorsLayer::Item> AgentCursorsLayer::items() const
{
    const qint64 now = Clock::shared().monotonicMs();
    const BoardModel& board = m_context.board;
    const Rect v = board.visibleScreenRect();
    const QRectF visible(v.origin.x, v.origin.y, v.size.width, v.size.height);
    QStringList keys = m_tracked.keys();
    // A hash has no fixed order; sorting by key keeps overlapping cursors from swapping places
    // between frames. Later keys are painted on top.
    std::sort(keys.begin(), keys.end());
    QList<Item> out;
    const double fade = comeAndGo.duration();
    for (const QString& key : std::as_const(keys)) {
        const Tracked& tracked = m_tracked[key];
        const Point at = board.viewport().toScreen(boardPoint(tracked, now));
        // A point that is not finite has no place on the canvas or its edge, so the cursor is
        // passed over for this call but stays tracked.
        if (!std::isfinite(at.x) || !std::isfinite(at.y))
            continue;
        Item item = place(key, tracked.cursor.author, {at.x, at.y}, visible);
        const double since = double(now - tracked.shownMs) / 1000.0;
        item.presence = since >= fade ? 1 : comeAndGo.progress(since);
        // The fades multiply, so a cursor that leaves while still appearing goes on from its
        // current strength: 0.6 present and half faded out gives 0.3.
        if (tracked.leftMs >= 0)
            item.presence *= 1 - comeAndGo.progress(double(now - tracked.leftMs) / 1000.0);
        if (item.presence > 0)
            out.append(item);
    }
    return out;
}

void AgentCursorsLayer::paintItem(QPainter& painter, const Item& item, bool dark)
{
    const QColor colour = AgentIdentity::color(item.author).resolved(dark);
    const QColor shadow = Theme::resolve(Theme::shadowSmall(), dark);
    const QString name = shownName(item.author.displayName());
    const QFont font = nameFont();
    // Rounded up so that the tag and the chip are not a fraction of a pixel too narrow for the
    // name.
    const double nameWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(name));
    painter.save();
    // Multiplies the opacity the painter already has, so fading the whole layer would still work.
    painter.setOpacity(painter.opacity() * std::clamp(item.presence, 0.0, 1.0));
    if (item.onScreen) {
        // Undoes the offset that place() added: the centre less (40, 14) is the cursor's point.
        const QPointF tip = item.centre - QPointF(handWidth / 2, handHeight / 2);
        painter.translate(tip);
        // The hand grows from 0.7 about its top left corner as it appears.
        const double scale = 0.7 + 0.3 * std::clamp(item.presence, 0.0, 1.0);
        painter.scale(scale, scale);
        // Coordinates are relative to the tip. The 14 added to the name's width is 7 of padding on
        // each side, taken off again for the text.
        const QRectF tag(12, 13, nameWidth + 14, 19);
        Shadow::paintRoundedRect(painter, tag, 9, shadow, 3, {0, 1});
        painter.setPen(QPen(Theme::resolve(Theme::canvas(), dark), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(colour);
        painter.drawPath(pointerGlyph());
        painter.setPen(Qt::NoPen);
        painter.drawPath(nameTag(tag, 2, 9));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(tag.adjusted(7, 0, -7, 0), Qt::AlignCenter, name);
    } else {
        const double arrow = 9;
        // From left to right: 8 of padding, the arrow, a gap of 4, the name, 8 of padding. A name
        // 60 wide gives a chip of 89.
        const double width = 8 + arrow + 4 + nameWidth + 8;
        const QRectF chip(item.centre.x() - width / 2, item.centre.y() - 11, width, 22);
        Shadow::paintRoundedRect(painter, chip, 11, shadow, 3, {0, 1});
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(chip, 11, 11);
        // The inner save confines the shift and rotation to the arrow, so the name stays level.
        painter.save();
        painter.translate(chip.left() + 8 + arrow / 2, chip.center().y());
        painter.rotate(item.angle * 180 / M_PI);
        painter.setBrush(Qt::black);
        painter.drawPath(Marks::arrowPath(arrow, 0.1));
        painter.restore();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(chip.left() + 8 + arrow + 4, chip.top(), nameWidth + 1, 22),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    painter.restore();
}

void AgentCursorsLayer::paint(QPainter& painter)
{
    if (m_tracked.isEmpty())
        return;
    const bool dark = Appearance::isDark(&m_context.view);
    // The hand reaches right and down from its tip, so a tip up to 80 left of the widget or 28
    // above it can still show part of the hand. Chips skip this test, as their point lies outside
    // the visible area.
    const QRectF stage = QRectF(m_context.view.rect()).adjusted(-handWidth, -handHeight, 0, 0);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Item& item : items()) {
        if (!item.onScreen || stage.contains(item.point))
            paintItem(painter, item, dark);
    }
}

} // namespace wexly
