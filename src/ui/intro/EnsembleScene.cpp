// SPDX-License-Identifier: GPL-3.0-or-later
// The four actors on one board: a note, boxes with arrows, a box moved, a traced frame, a
// slide and a table; at the end a glow rises and the picture eases back.
#include "ui/design/Theme.h"
#include "ui/intro/Stage.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

// Paints one frame of the closing scene, where four cursors build a board together. Everything
// after the ground is drawn inside one scaled painter state, so objects, ripples and cursors
// shrink as a single picture while the ground still fills the whole area. As in the cursors scene,
// actions and cursors meet only through matching times and coordinates, so they have to be changed
// together.
void Stage::ensembleScene()
{
    ground(450, introTint());
    m_painter.save();
    const double s = 1 - 0.05 * p(3.6, 0.8);
    // Scaling between the two translations keeps (300, 150) fixed. At the final scale of 0.95 the
    // point (0, 0) lands on (15, 7.5); without the translations the picture would shrink towards
    // the top-left corner.
    m_painter.translate(300, 150);
    m_painter.scale(s, s);
    m_painter.translate(-300, -150);

    glow(QPointF(300, 120), 260, color(Theme::aiFill()), 0.1 * p(3.4, 0.8));
    if (const double f = p(1.0, 0.9); f > 0) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(66, 28, 484, 222), 12, 12);
        m_painter.save();
        QPen pen(color(Theme::aiLine()), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        pen.setDashPattern({6 / 1.5, 5 / 1.5});
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(trimmed(frame, f));
        m_painter.restore();
    }
    slide(QRectF(80, 186, 104, 58), pop(2.35, 0.42), true);
    const QRectF n(86, 70, 128, 74);
    note(n, QStringLiteral("yellow"), pop(0.56, 0.42));
    // A band of light crosses the note once. At both ends of its run it lies wholly outside the
    // note, so skipping q = 0 and q = 1 loses nothing visible.
    if (const double q = p(1.35, 0.6); q > 0 && q < 1) {
        m_painter.save();
        QPainterPath clip;
        clip.addRoundedRect(n, 5, 5);
        // Keeps the band within the note's rounded corners; the restore below removes the clip
        // again.
        m_painter.setClipPath(clip, Qt::IntersectClip);
        // The centre runs from 46 to 254 and the band reaches 30 to either side. It therefore
        // starts with its right edge at 76, before the note's left edge at 86, and ends with its
        // left edge at 224, past the right edge at 214.
        const double x = n.left() - 40 + q * (n.width() + 80);
        QLinearGradient band(QPointF(x - 30, 0), QPointF(x + 30, 0));
        band.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0));
        band.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55f));
        band.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        m_painter.fillRect(QRectF(x - 30, n.top(), 60, n.height()), band);
        m_painter.restore();
    }
    const QColor ai = color(Theme::ai());
    // The top of the box that gets moved, from 132 down to 186. The arrow to it ends at yC + 20,
    // the middle of its height of 40, so it stays attached during the move.
    const double yC = 132 + 54 * p(2.7, 0.6);
    link(QPointF(214, 105), QPointF(280, 106), p(1.85, 0.4), ai, false, true);
    node(QRectF(282, 86, 100, 40), pop(2.05, 0.42), true);
    link(QPointF(382, 106), QPointF(430, 64), p(2.2, 0.35), ai, false, true);
    link(QPointF(382, 106), QPointF(430, yC + 20), p(2.2, 0.35), ai, false, true);
    node(QRectF(432, 44, 100, 40), pop(2.35, 0.42), false);
    node(QRectF(432, yC, 100, 40), pop(2.45, 0.42), false);
    table(QRectF(236, 182, 156, 76), 4, 3, p(3.3, 0.6));
    const QColor ring = color(Theme::text());
    ripple(QPointF(150, 104), 0.52, ring);
    ripple(QPointF(300, 196), 3.27, ring);

    // Between 2.6 and 3.3 this cursor goes down by 54, as far as the box does, and is 18 below the
    // box's top at both ends of the move.
    static const QList<Key> you{{0.0, {70, 470}},   {0.5, {150, 104}}, {1.2, {120, 190}},
                                {2.6, {478, 150}},  {3.3, {478, 204}}, {3.9, {506, 234}}};
    static const QList<Key> claude{
        {0.8, {640, 30}}, {1.35, {168, 122}}, {1.95, {318, 112}}, {2.45, {470, 70}}, {3.1, {250, 34}}};
    static const QList<Key> codex{{2.7, {640, 330}}, {3.25, {300, 196}}, {3.9, {384, 262}}};
    static const QList<Key> wexly{{0.85, {-40, 260}}, {1.45, {70, 32}}, {2.3, {160, 226}}, {3.0, {170, 256}}};
    cursor(track(wexly), Actor::wexly, p(0.85, 0.3));
    cursor(track(codex), Actor::codex, p(2.7, 0.3));
    cursor(track(claude), Actor::claude, p(0.8, 0.3));
    cursor(track(you), Actor::you, p(0, 0.3));
    m_painter.restore();
}

} // namespace wexly
