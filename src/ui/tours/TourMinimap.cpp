// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourMinimap.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/board/TourPlayer.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/Appearance.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

QFont tourCursorFont() { return Theme::font(10.5, QFont::DemiBold); }

// The offsets start at the tip itself and run down and to the right, reaching 12 across and 17
// down, the cursor's width and height. Changing a point without those two constants would shift
// the arrow against its centre.
QPainterPath tourCursorArrow(QPointF tip)
{
    QPainterPath path;
    const QList<QPointF> points{{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9.5, 16}, {6.5, 10}, {12, 10}};
    path.moveTo(tip + points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(tip + points[i]);
    path.closeSubpath();
    return path;
}

QPointF tourCursorTip(QPointF center)
{
    // The view of 12 × 17 centred on `center`, moved by (6, 8).
    return {center.x() - TourCursor::width / 2 + 6, center.y() - TourCursor::height / 2 + 8};
}

} // namespace

QString TourCursor::tagText() { return QStringLiteral("Wexly AI"); }

// Measured in the font that paint draws with, then rounded up so the text never gets less than its
// natural width: 52.3 becomes 53, plus 12 is 65.
double TourCursor::tagWidth() { return std::ceil(QFontMetricsF(tourCursorFont()).horizontalAdvance(tagText())) + 12; }

QRectF TourCursor::bounds(QPointF center)
{
    const QPointF tip = tourCursorTip(center);
    // The tag starts 14 right of and below the tip and is 18 high, so this box also holds the 12
    // by 17 arrow. The margin leaves room for the shadow, with 2 more below because the shadow is
    // moved down by 2. It must grow with any change to the sizes in paint.
    return QRectF(tip, QSizeF(14 + tagWidth(), 14 + 18)).adjusted(-7, -7, 7, 9);
}

void TourCursor::paint(QPainter& painter, QPointF center, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF tip = tourCursorTip(center);
    const QPainterPath arrow = tourCursorArrow(tip);
    const QRectF tag(tip.x() + 14, tip.y() + 14, tagWidth(), 18);
    // Arrow and tag go into one path so that they cast a single shadow, painted before either is
    // filled. They don't overlap: the arrow ends 12 right of the tip and the tag begins at 14.
    QPainterPath whole = arrow;
    whole.addRoundedRect(tag, 5, 5);
    Shadow::paintPath(painter, whole, QColor(0, 0, 0, 64), 4, QPointF(0, 2));
    const QColor fill = Theme::resolve(Theme::aiFill(), dark);
    const QColor on = Theme::resolve(Theme::onAI(), dark);
    QPen pen(on, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawPath(arrow);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(tag, 5, 5);
    painter.setPen(on);
    painter.setFont(tourCursorFont());
    painter.drawText(tag, Qt::AlignCenter | Qt::TextDontClip, tagText());
    painter.restore();
}

// Fits the board's bounds, widened by the margin, into the given size with one scale for both axes
// and centres the result. If nothing can be fitted, the picture comes back empty with scale 0, and
// draw then shows just the card and its outline.
TourMinimap::Picture TourMinimap::picture(const Board& board, const CanvasViewport& viewport, const Rect& visibleScreen,
                                          const std::optional<Tour>& tour, qsizetype index, const TargetRect& targetRect,
                                          QSizeF size)
{
    Picture out;
    const std::optional<Rect> bounds = TourPlayer::boardBounds(board);
    if (!bounds)
        return out;
    const Rect r{bounds->minX() - margin, bounds->minY() - margin, bounds->width() + 2 * margin,
                 bounds->height() + 2 * margin};
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(r.width() > 0) || !(r.height() > 0))
        return out;
    // The smaller ratio makes both sides fit. Bounds of 720 by 380 grow to 800 by 460; in a size
    // of 152 by 92 the ratios are 0.19 and 0.2, so k is 0.19, ox is 0 and oy is (92 - 87.4) / 2 =
    // 2.3.
    const double k = std::min(size.width() / r.width(), size.height() / r.height());
    if (!std::isfinite(k) || k <= 0)
        return out;
    out.scale = k;
    const double ox = (size.width() - r.width() * k) / 2;
    const double oy = (size.height() - r.height() * k) / 2;
    const auto map = [&](const Rect& b) {
        return QRectF(ox + k * (b.minX() - r.minX()), oy + k * (b.minY() - r.minY()), k * b.width(), k * b.height());
    };
    for (const BoardNode& node : board.nodes)
        if (!node.parent)
            out.nodes.append(map(node.frame));
    if (tour) {
        for (qsizetype i = 0; i < tour->stops.size(); ++i) {
            const std::optional<Rect> target = targetRect(tour->stops[i]);
            if (!target)
                continue;
            // The mark counts dots, not stops, because stops without a target get no dot. With
            // three stops, the second lacking a target and index 2, current is 1. If the current
            // stop itself has no target, no dot is marked.
            if (i == index)
                out.current = out.dots.size();
            out.dots.append(map(*target).center());
        }
    }
    // Turns the visible screen area back into board coordinates: at offset 100 and scale 2, screen
    // x 300 is board x 100. A scale of 0 would divide by zero, so the area is then left out. The
    // result may reach past the minimap; draw clips it.
    if (viewport.scale > 0) {
        const Rect shown{(visibleScreen.minX() - viewport.offset.width) / viewport.scale,
                         (visibleScreen.minY() - viewport.offset.height) / viewport.scale,
                         visibleScreen.width() / viewport.scale, visibleScreen.height() / viewport.scale};
        out.visible = map(shown);
    }
    return out;
}

void TourMinimap::draw(QPainter& painter, const QRectF& frame, const Picture& picture, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(frame, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(Theme::card(), dark));
    painter.drawPath(card);
    // The clip is given in the frame's coordinates, so it comes before the translation that puts
    // the origin inside the padding, where the picture's coordinates begin.
    painter.setClipPath(card);
    painter.translate(frame.topLeft() + QPointF(padding, padding));
    QColor node = Theme::resolve(Theme::text3(), dark);
    // Multiplies the alpha the theme colour already has instead of replacing it; the route below
    // does the same.
    node.setAlphaF(node.alphaF() * 0.45f);
    painter.setBrush(node);
    for (const QRectF& r : picture.nodes)
        painter.drawRoundedRect(r, 1.5, 1.5);
    const QColor ai = Theme::resolve(Theme::ai(), dark);
    if (picture.dots.size() >= 2) {
        QColor route = ai;
        route.setAlphaF(route.alphaF() * 0.8f);
        QPen pen(route, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({2, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(picture.dots.constData(), int(picture.dots.size()));
    }
    painter.setPen(Qt::NoPen);
    const QColor other = Theme::resolve(Theme::text3(), dark);
    for (qsizetype i = 0; i < picture.dots.size(); ++i) {
        // An empty current equals no index, so every dot then gets the plain colour.
        painter.setBrush(picture.current == i ? ai : other);
        painter.drawEllipse(picture.dots[i], 2, 2);
    }
    if (picture.visible) {
        painter.setPen(QPen(ai, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(*picture.visible, 2, 2);
    }
    painter.restore();
    // The outline needs a fresh state without the clip and translation. It is inset by half its
    // width, with the radius reduced to match, so that the whole line falls inside the frame.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::resolve(Theme::cardLine(), dark), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.restore();
}

TourMinimap::TourMinimap(BoardModel& board, QWidget* parent) : QWidget(parent), m_board(&board)
{
    setObjectName(QStringLiteral("tour.minimap"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleHidden(this);
    resize(int(frameWidth), int(frameHeight));
    TourPlayer& p = board.tour();
    for (auto signal : {&TourPlayer::tourChanged, &TourPlayer::indexChanged})
        connect(&p, signal, this, [this] { update(); });
    // One loop can connect these because the signals share one type; a signal with other arguments
    // needs its own connect. The widget keeps no picture, so a repaint is enough to pick up a
    // change.
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::viewportChanged, &BoardModel::canvasSizeChanged,
                        &BoardModel::contentInsetsChanged, &BoardModel::statesChanged})
        connect(&board, signal, this, [this] { update(); });
}

TourMinimap::Picture TourMinimap::picture() const
{
    if (!m_board)
        return {};
    const TourPlayer& p = m_board->tour();
    // The lambda holds the player by reference, which is fine because the static picture calls it
    // before returning and doesn't keep it. The size leaves out the padding on both sides: 168 -
    // 16 by 108 - 16.
    return picture(m_board->board(), m_board->viewport(), m_board->visibleScreenRect(), p.tour(), p.index(),
                   [&p](const TourStop& stop) { return p.targetRect(stop); },
                   QSizeF(width() - 2 * padding, height() - 2 * padding));
}

void TourMinimap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(painter, QRectF(rect()), picture(), Appearance::isDark(this));
}

} // namespace wexly
