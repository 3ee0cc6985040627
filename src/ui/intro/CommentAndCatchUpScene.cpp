// SPDX-License-Identifier: GPL-3.0-or-later
// Left, a comment: a pin on a note and, on a dashed thread, the AI's answer. Right, a catch-up:
// the picture dims around a focus ring gliding between boxes while a voice bar plays.
#include "services/localization/UIText.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/intro/Stage.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

// Paints one frame of a two-part scene: a comment thread on the left, a tour of three boxes on the
// right. The order of painting is the layering: the boxes come first, the dimming goes over them,
// and the glow, the ring and the voice bar follow so that they stay undimmed. The focus rectangle
// and the fade z are worked out once near the top and shared by the later steps, which keeps the
// moving parts together. The method itself keeps nothing between frames.
void Stage::commentAndCatchUpScene()
{
    ground(300, introTint());
    const QRectF n(36, 62, 112, 66);
    const QPointF pin(n.right() - 4, n.top() + 4);
    const QRectF card(36, 150, 226, 92);
    const QRectF a(326, 66, 86, 30);
    const QRectF b(470, 66, 86, 30);
    const QRectF d(398, 134, 86, 30);
    const double m = p(1.2, 0.6);
    // As m goes from 0 to 1 the left edge slides from 326 to 470, from a to b. The 9 added on each
    // side makes the ring 104 by 48, so it travels from x 317 to x 461. Only x is interpolated, so
    // a and b must share their top and size.
    const QRectF focus = QRectF(a.left() + m * (b.left() - a.left()), a.top(), a.width(), a.height()).adjusted(-9, -9, 9, 9);
    const QRectF voice(334, 206, 222, 36);
    const double z = p(0.8, 0.4);

    chip(UIText::l(QStringLiteral("コメント")), QPointF(36, 20), color(Theme::ink(), 0.06), color(Theme::text2()), 1, 10.5);
    note(n, QStringLiteral("yellow"), 1);
    appear(QRectF(pin.x() - 10, pin.y() - 10, 20, 20), pop(0.3, 0.42), [&](QPainter& painter) {
        // The dot is 1 smaller on each side than the area given to appear, which leaves room for
        // the outer half of the 1.5 pen, 0.75.
        const QRectF dot(pin.x() - 9, pin.y() - 9, 18, 18);
        painter.setPen(QPen(color(Theme::panel()), 1.5));
        painter.setBrush(color(Theme::text()));
        painter.drawEllipse(dot);
    });
    // The thread runs from (150, 74) to (222, 146) and stops 4 above the card, whose top is at
    // 150.
    if (const double q = p(0.5, 0.35); q > 0)
        link(QPointF(pin.x() + 6, pin.y() + 8), QPointF(card.right() - 40, card.top() - 4), q, color(Theme::text3()), true,
             false);
    appear(card, pop(0.9, 0.42), [&](QPainter& painter) {
        QPainterPath shape;
        shape.addRoundedRect(card, 11, 11);
        painter.fillPath(shape, color(Theme::panel()));
        painter.fillPath(shape, color(Theme::aiBackground()));
        painter.setPen(QPen(color(Theme::aiLine()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        sparkle(QPointF(card.left() + 18, card.top() + 18), 12, color(Theme::ai()));
        bars(painter, QRectF(card.left() + 34, card.top() + 15, 176, 60), {1, 0.92, 0.78, 0.5},
             color(Theme::text2(), 0.6), 4.5, 13);
    });
    node(a, 1, false);
    node(b, 1, true);
    node(d, 1, false);
    link(QPointF(a.right(), a.center().y()), QPointF(b.left() - 2, b.center().y()), 1, color(Theme::text3()), false, true);
    link(QPointF(a.center().x(), a.bottom()), QPointF(d.left() - 2, d.center().y()), 1, color(Theme::text3()), false,
         true);

    {
        m_painter.save();
        QPainterPath dim;
        // With the odd-even rule the focus shape inside the rectangle counts as outside, so the
        // fill leaves a hole there. The default fill rule depends on winding direction and could
        // cover the focused box too.
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(QRectF(300, 0, 300, 300));
        dim.addRoundedRect(focus, 13, 13);
        m_painter.fillPath(dim, color(Theme::canvas(), 0.55 * z));
        m_painter.restore();
    }
    glow(focus.center(), 70, color(Theme::aiFill()), 0.16 * z);
    {
        m_painter.save();
        QPainterPath ring;
        ring.addRoundedRect(focus, 13, 13);
        m_painter.setPen(QPen(color(Theme::ai(), z), 2));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(ring);
        m_painter.restore();
    }
    chip(UIText::l(QStringLiteral("キャッチアップ")), QPointF(326, 20), color(Theme::ink(), 0.06), color(Theme::text2()), 1,
         10.5);

    m_painter.save();
    Shadow::paintRoundedRect(m_painter, voice, 18, color(Theme::shadowPanel()), 8, QPointF(0, 3));
    QPainterPath body;
    body.addRoundedRect(voice, 18, 18);
    m_painter.fillPath(body, color(Theme::panel()));
    m_painter.setPen(QPen(color(Theme::line()), 1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(body);
    m_painter.restore();
    sparkle(QPointF(voice.left() + 18, voice.center().y()), 10, color(Theme::ai()));
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color(Theme::ai()));
    for (int i = 0; i < 14; ++i) {
        // z scales the part above 4, so the bars start as equal stubs 4 high. At z = 1 they stay
        // between 7.75 and 19, inside the 36 high voice bar. The phase uses m_t directly, so the
        // wave goes on after the timed steps have ended; the 0.37 * i term gives neighbouring bars
        // different peaks.
        const double h = 4 + 15 * z * (0.25 + 0.75 * std::abs(std::sin(7 * m_t + 0.8 * i)) * (0.45 + 0.55 * std::abs(std::sin(0.37 * i))));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(voice.left() + 32 + 6 * i, voice.center().y() - h / 2, 3, h), 1.5, 1.5);
        m_painter.drawPath(bar);
    }
    QPainterPath track;
    track.addRoundedRect(QRectF(voice.left() + 124, voice.center().y() - 2, 84, 4), 2, 2);
    m_painter.fillPath(track, color(Theme::ink(), 0.1));
    QPainterPath played;
    // The played part grows from 16.8 to 58.8 of the track's 84, so the voice is still under way
    // in the final picture.
    played.addRoundedRect(QRectF(voice.left() + 124, voice.center().y() - 2, 84 * (0.2 + 0.5 * p(0.8, 2.2)), 4), 2, 2);
    m_painter.fillPath(played, color(Theme::ai()));
    m_painter.restore();
}

} // namespace wexly
