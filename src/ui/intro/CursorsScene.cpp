// SPDX-License-Identifier: GPL-3.0-or-later
// Three agents on one board at once: the in-app AI traces its panel, Claude Code and Codex put
// down notes, a connector and a table.
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/intro/Stage.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

// Paints one frame of several cursors working on a board at once. The objects and the cursors are
// not linked in code: they match only because their start times and positions agree with the key
// lists further down. Moving an object or changing its time therefore means editing its ripple and
// its cursor's keys as well. The cursors are painted last, over everything they put down.
void Stage::cursorsScene(bool withWexly)
{
    ground(300, introTint());
    {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(100, 50, 376, 122), 12, 12);
        m_painter.save();
        QPen pen(color(Theme::aiLine()), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        // Qt counts dash lengths in pen widths, so dividing by the 1.5 width gives dashes of 6 and
        // gaps of 5 in scene units.
        pen.setDashPattern({6 / 1.5, 5 / 1.5});
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        if (p(0.5, 0.9) > 0)
            m_painter.drawPath(trimmed(outline, p(0.5, 0.9)));
        m_painter.restore();
    }
    chip(UIText::l(QStringLiteral("MCP 接続中")), QPointF(20, 18), color(Theme::panel()), color(Theme::text2()), 1, 10.5,
         color(Theme::running()), color(Theme::line()));
    note(QRectF(120, 92, 116, 66), QStringLiteral("yellow"), pop(0.62, 0.42));
    note(QRectF(338, 64, 116, 66), QStringLiteral("pink"), pop(1.22, 0.42));
    // Starts on the yellow note's right edge, 120 + 116 = 236, and ends 2 short of the pink note
    // at 338.
    link(QPointF(236, 121), QPointF(336, 97), p(1.45, 0.6), color(Theme::ai()), false, true);
    note(QRectF(138, 196, 104, 60), QStringLiteral("green"), pop(2.55, 0.42));
    table(QRectF(318, 168, 196, 92), 4, 3, p(1.95, 0.8));
    const QColor ring = color(Theme::text());
    ripple(QPointF(178, 128), 0.58, ring);
    ripple(QPointF(196, 222), 2.52, ring);
    ripple(QPointF(396, 98), 1.17, ring);
    ripple(QPointF(330, 184), 1.92, ring);

    // For the first note the cursor arrives at 0.55, the ripple starts at 0.58 and the note at
    // 0.62. From 1.4 to 2.05 the cursor follows the connector from end to end.
    static const QList<Key> claude{{0, {40, 320}},    {0.55, {178, 128}}, {1.4, {236, 121}},
                                   {2.05, {336, 97}}, {2.5, {196, 222}},  {3.2, {226, 244}}};
    static const QList<Key> codex{
        {0.3, {640, 20}}, {1.15, {396, 98}}, {1.9, {330, 184}}, {2.75, {498, 248}}, {3.2, {520, 262}}};
    // The keys at 0.5 and 1.4 are opposite corners of the dashed outline, (100, 50) and (476,
    // 172), and match the start and end of its tracing.
    static const QList<Key> wexly{{0.2, {-30, 40}}, {0.5, {100, 50}}, {1.4, {476, 172}}, {2.2, {40, 150}}};
    cursor(track(codex), Actor::codex, p(0.3, 0.3));
    cursor(track(claude), Actor::claude, p(0, 0.3));
    if (withWexly)
        cursor(track(wexly), Actor::wexly, p(0.2, 0.3));
}

} // namespace wexly
