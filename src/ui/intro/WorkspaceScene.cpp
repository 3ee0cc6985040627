// SPDX-License-Identifier: GPL-3.0-or-later
// A miniature of the project window: sidebar, board with its switch, AI panel, the terminal
// sliding up and five labels popping in in the order the slide's text names the places.
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/intro/Stage.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

namespace {

// The fill goes through fillPath, which takes its colour as an argument and leaves the painter's
// pen and brush alone, so the shape gets no outline and a caller's settings survive the call.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

// Paints from back to front: window, panels and dots first, then the board's items, the switch and
// the terminal, and the labels last so that they lie on top. Only the terminal and the labels
// depend on the time; the rest looks the same in every frame.
void Stage::workspaceScene()
{
    ground(300, introTint());
    // The other rectangles derive from this one, so moving or resizing it carries the scene along.
    // With a 28 high title strip, the sidebar spans x 36 to 136, the right panel 414 to 544, and
    // the board takes the 278 between them.
    const QRectF w(36, 22, 508, 262);
    const QRectF s(w.left(), w.top() + 28, 100, w.height() - 28);
    const QRectF r(w.right() - 130, w.top() + 28, 130, w.height() - 28);
    const QRectF b(s.right(), s.top(), r.left() - s.right(), s.height());
    // Centred over the board, not over the window: 5 above, 18 high and 5 below fill the 28 of the
    // title strip.
    const QRectF g(b.center().x() - 54, w.top() + 5, 108, 18);
    const QRectF n(b.left() + 26, b.top() + 26, 74, 46);
    const QRectF a(b.left() + 140, b.top() + 36, 84, 28);
    const double k = p(1.5, 0.5);
    // The strip's bottom stays on the board's bottom edge while its height grows, so it seems to
    // slide up: 31 high at k = 0.5, 62 at k = 1.
    const double h = 62 * k;
    const QRectF terminal(b.left(), b.bottom() - h, b.width(), h);

    window(w);
    m_painter.save();
    m_painter.fillRect(QRectF(s.right(), s.top(), 0.8, s.height()), color(Theme::line()));
    fillRounded(m_painter, QRectF(s.left() + 8, s.top() + 18, 84, 16), 5, color(Theme::ink(), 0.07));
    bars(m_painter, QRectF(s.left() + 14, s.top() + 24, 60, 6), {0.8}, color(Theme::text2(), 0.6), 4.5, 0);
    bars(m_painter, QRectF(s.left() + 14, s.top() + 60, 66, 90), {0.5, 0.9, 0.75, 0.85, 0.6, 0.7},
         color(Theme::text3(), 0.45), 4.5, 13);
    m_painter.fillRect(QRectF(r.left(), r.top(), 0.8, r.height()), color(Theme::line()));
    fillRounded(m_painter, QRectF(r.left() + 46, r.top() + 14, 74, 22), 7, color(Theme::userBubble()));
    m_painter.restore();
    sparkle(QPointF(r.left() + 16, r.top() + 52), 9, color(Theme::ai()));
    m_painter.save();
    bars(m_painter, QRectF(r.left() + 12, r.top() + 64, 108, 60), {1, 0.85, 0.95, 0.55}, color(Theme::text3(), 0.5),
         4.5, 10);
    fillRounded(m_painter, QRectF(r.left() + 10, r.bottom() - 34, 110, 24), 8, color(Theme::ink(), 0.05));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color(Theme::dot()));
    // The rows stop 66 above the board's bottom, which keeps them clear of the terminal at its
    // full 62. Here y runs from 60 to 204, and the risen terminal starts at 222.
    for (double x = b.left() + 10; x < b.right(); x += 16)
        for (double y = b.top() + 10; y < b.bottom() - 66; y += 16)
            m_painter.drawEllipse(QRectF(x - 0.8, y - 0.8, 1.6, 1.6));
    m_painter.restore();

    note(n, QStringLiteral("yellow"), 1);
    node(a, 1, false);
    link(QPointF(n.right(), n.center().y()), QPointF(a.left() - 2, a.center().y()), 1, color(Theme::text3()), false,
         true);
    m_painter.save();
    fillRounded(m_painter, g, 9, color(Theme::ink(), 0.06));
    // The highlight covers the left half of the 108 wide switch. The two captions are centred in
    // their halves, at 28 from the left and 27 from the right.
    fillRounded(m_painter, QRectF(g.left() + 2, g.top() + 2, 52, 14), 7, color(Theme::ink(), 0.12));
    m_painter.restore();
    text(UIText::l(QStringLiteral("ボード")), QPointF(g.left() + 28, g.center().y()), 8.5, QFont::DemiBold,
         color(Theme::text()), QPointF(0.5, 0.5), Theme::FontDesign::standard);
    text(UIText::l(QStringLiteral("エディタ")), QPointF(g.right() - 27, g.center().y()), 8.5, QFont::Normal,
         color(Theme::text2()), QPointF(0.5, 0.5), Theme::FontDesign::standard);

    // At k = 0 the strip has no height, but its 0.8 top line would still show along the board's
    // bottom edge.
    if (k > 0) {
        m_painter.save();
        m_painter.fillRect(terminal, color(Theme::ink(), 0.06));
        m_painter.fillRect(QRectF(terminal.left(), terminal.top(), terminal.width(), 0.8), color(Theme::line()));
        m_painter.restore();
    }
    // The prompt sits 18 below the strip's top, so it waits until the strip is more than 37 high
    // and has room for it.
    if (k > 0.6) {
        text(QStringLiteral("›"), QPointF(terminal.left() + 12, terminal.top() + 18), 12, QFont::Bold,
             color(Theme::running()), QPointF(0, 0.5), Theme::FontDesign::monospaced);
        bars(m_painter, QRectF(terminal.left() + 24, terminal.top() + 16, 160, 30), {0.8, 0.55},
             color(Theme::text3(), 0.55), 4, 11);
    }

    const QColor fill = color(Theme::aiFill());
    const QColor ink = color(Theme::onAI());
    // The rising start times, 0.3, 0.8, 1.2, 1.9 and 2.4, give the labels their order; a changed
    // time must stay between its neighbours. The terminal's label starts after the terminal's own
    // 1.5.
    chip(UIText::l(QStringLiteral("ボード")), QPointF(n.left() - 4, n.bottom() + 8), fill, ink, pop(0.3, 0.42), 10.5);
    chip(UIText::l(QStringLiteral("エディタ")), QPointF(g.right() + 6, g.top() - 1), fill, ink, pop(0.8, 0.42), 10.5);
    chip(QStringLiteral("Wexly AI"), QPointF(r.left() + 30, r.top() + 132), fill, ink, pop(1.2, 0.42), 10.5);
    chip(UIText::l(QStringLiteral("ターミナル")) + UIText::shownKeys(QStringLiteral("  ⌘J")), QPointF(b.left() + 150, b.bottom() - 40), fill,
         ink, pop(1.9, 0.42), 10.5);
    // This label alone passes the two optional colours, a dot and an outline, and uses the panel's
    // colours instead of the accent fill.
    chip(QStringLiteral(".tessary"), QPointF(s.left() + 10, s.bottom() - 34), color(Theme::panel()),
         color(Theme::text2()), pop(2.4, 0.42), 10, color(Theme::ai()), color(Theme::line()));
}

} // namespace wexly
