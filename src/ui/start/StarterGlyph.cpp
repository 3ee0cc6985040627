// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/StarterGlyph.h"

#include "domain/content/NodeStyle.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <optional>

namespace wexly {

namespace StarterGlyph {

// Draws seven small board sketches in a 40 × 28 design space and fits them into a target
// rectangle. paint() takes scale and offset from fit(), resolves one set of colours for the
// appearance, moves the painter into design space and hands over to one draw function per form.
// Those functions share the box, line and stroke helpers, so their coordinates and pen widths are
// design units and grow with the target. StarterGlyphView runs all of this again at each paint
// event, keeping no cached drawing.
QPainterPath rounded(const QRectF& r, double radius)
{
    return NodeStyleRendering::roundedRect(r, NodeStyle::Radius(radius));
}

namespace {

struct Inks {
    QColor ink;
    QColor faint;
    QColor yellow;
    QColor blue;
    QColor aiTint;
};

// Ink and AI tint follow the appearance, while yellow and blue are the same in light and dark. The
// alpha is multiplied, not replaced, so a theme colour that is already translucent keeps its own
// share.
Inks inks(bool dark)
{
    Inks out;
    out.ink = Theme::resolve(Theme::text2(), dark);
    out.faint = out.ink;
    out.faint.setAlphaF(out.faint.alphaF() * 0.35f);
    out.yellow = QColor::fromRgbF(0.88f, 0.84f, 0.58f, 1);
    out.blue = QColor::fromRgbF(0.71f, 0.78f, 0.89f, 1);
    out.aiTint = Theme::resolve(Theme::aiFill(), dark);
    out.aiTint.setAlphaF(out.aiTint.alphaF() * 0.8f);
    return out;
}

void stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width, bool dashed = false)
{
    QPen pen(color, width);
    // Qt measures dashes in pen widths; dividing by the width keeps dash and gap at 2 design units
    // whatever the pen.
    if (dashed)
        pen.setDashPattern({2 / width, 2 / width});
    p.setPen(pen);
    // drawPath also fills with the current brush, which would close and fill open paths such as
    // arrow heads and branches.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void box(QPainter& p, const Inks& k, const QRectF& r, const std::optional<QColor>& fill, double radius)
{
    const QPainterPath path = rounded(r, radius);
    if (fill)
        p.fillPath(path, *fill);
    // Stroked after the fill, since the inner half of the outline lies over the filled area.
    stroke(p, path, k.ink, 1);
}

void line(QPainter& p, const Inks& k, QPointF a, QPointF b, const std::optional<QColor>& color, bool arrow)
{
    const QColor c = color.value_or(k.ink);
    QPainterPath path(a);
    path.lineTo(b);
    stroke(p, path, c, 1);
    if (!arrow)
        return;
    // The barbs start 3.5 units from b, turned 0.6 radians to either side of the line. For a line
    // pointing right, theta is 0 and they start about 2.9 units left of b and 2 units above and
    // below it.
    const double theta = std::atan2(b.y() - a.y(), b.x() - a.x());
    QPainterPath barbs(QPointF(b.x() - 3.5 * std::cos(theta - 0.6), b.y() - 3.5 * std::sin(theta - 0.6)));
    barbs.lineTo(b);
    barbs.lineTo(QPointF(b.x() - 3.5 * std::cos(theta + 0.6), b.y() - 3.5 * std::sin(theta + 0.6)));
    stroke(p, barbs, c, 1);
}

void drawMap(QPainter& p, const Inks& k)
{
    stroke(p, rounded({1, 3, 16.8, 22}, 3), k.faint, 1, true);
    stroke(p, rounded({22.2, 3, 16.8, 22}, 3), k.faint, 1, true);
    box(p, k, {4, 7, 10.8, 6}, k.yellow, 2);
    box(p, k, {4, 16, 10.8, 6}, k.yellow, 2);
    box(p, k, {25.2, 11, 10.8, 7}, k.aiTint, 2);
    line(p, k, {14.8, 19}, {25.2, 14.5}, std::nullopt, true);
}

void drawFlow(QPainter& p, const Inks& k)
{
    for (int step = 0; step < 3; ++step) {
        // Boxes of 9.6 at a pitch of 15.2 start at 0, 15.2 and 30.4, so the last ends exactly at
        // 40. The arrows keep 1 unit clear of the boxes on both sides.
        const double x = 15.2 * step;
        box(p, k, {x, 10, 9.6, 8}, step == 2 ? std::optional<QColor>(k.aiTint) : std::nullopt, step == 0 ? 4 : 2);
        if (step < 2)
            line(p, k, {x + 10.6, 14}, {x + 14.2, 14}, std::nullopt, true);
    }
}

void drawTree(QPainter& p, const Inks& k)
{
    box(p, k, {14, 1, 12, 7}, k.aiTint, 2);
    for (int leaf = 0; leaf < 3; ++leaf) {
        // Left edge of a leaf: its centre at 18, 50 or 82 percent of the width, less half of the
        // 10 unit box, which gives 2.2, 15 and 27.8.
        const double c = (0.18 + 0.32 * leaf) * 40 - 5;
        QPainterPath branch(QPointF(20, 8));
        branch.lineTo(20, 13);
        branch.lineTo(c + 5, 13);
        branch.lineTo(c + 5, 19);
        stroke(p, branch, k.ink, 1);
        box(p, k, {c, 19, 10, 7}, k.yellow, 2);
    }
}

void drawLanes(QPainter& p, const Inks& k)
{
    const double third = 38.0 / 3;
    stroke(p, rounded({1, 1, 38, 26}, 2), k.ink, 1);
    for (int c = 1; c <= 2; ++c)
        line(p, k, {1 + c * third, 1}, {1 + c * third, 27}, k.faint, false);
    line(p, k, {1, 14}, {39, 14}, k.faint, false);
    box(p, k, {4, 4, third - 6, 7}, k.yellow, 1);
    box(p, k, {1 + third + 3, 17, third - 6, 7}, k.blue, 1);
    box(p, k, {1 + 2 * third + 3, 4, third - 6, 7}, k.aiTint, 1);
}

void drawTimeline(QPainter& p, const Inks& k)
{
    line(p, k, {1, 17}, {39, 17}, std::nullopt, true);
    for (int tick = 0; tick < 4; ++tick) {
        const double x = tick * 28.0 / 3;
        line(p, k, {x + 4, 15}, {x + 4, 19}, std::nullopt, false);
        if (tick % 2 == 0)
            box(p, k, {x, 5, 9, 7}, tick == 0 ? k.yellow : k.aiTint, 1);
    }
}

void drawNotes(QPainter& p, const Inks& k)
{
    const QColor fills[] = {k.yellow, k.blue, k.yellow, k.aiTint};
    for (int j = 0; j < 4; ++j) {
        p.save();
        // j / 2 is the row and j % 2 the column; j = 3 lands at (27.4, 19.32). The note is centred
        // on the origin, so moving first and rotating second tilts it about its own middle.
        p.translate(3 * (j / 2) + 14.4 * (j % 2) + 10, 12.32 * (j / 2) + 7);
        p.rotate(j % 2 == 1 ? 4 : -5);
        const QPainterPath note = rounded({-6, -5, 12, 10}, 1);
        p.fillPath(note, fills[j]);
        stroke(p, note, k.ink, 0.8);
        p.restore();
    }
}

void drawDeck(QPainter& p, const Inks& k)
{
    stroke(p, rounded({11.2, 1, 27.2, 17.36}, 2), k.faint, 1);
    box(p, k, {2, 8.4, 27.2, 17.92}, std::nullopt, 2);
    QPainterPath play(QPointF(12.6, 13.36));
    play.lineTo(19.6, 17.36);
    play.lineTo(12.6, 21.36);
    play.closeSubpath();
    p.fillPath(play, k.aiTint);
}

} // namespace

Fit fit(double width, double height)
{
    // The smaller ratio wins and the spare room is halved: 80 × 80 gives scale 2, dx 0 and dy 12.
    const double s = std::min(width / 40, height / 28);
    // Testing s alone is not enough: with a NaN height, std::min returns width / 40, which can be
    // finite.
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(s) || s <= 0)
        return {};
    return {s, (width - 40 * s) / 2, (height - 28 * s) / 2};
}

void paint(QPainter& painter, const QRectF& target, StarterForm form, bool dark)
{
    const Fit f = fit(target.width(), target.height());
    // fit() sees only the size, so the position is checked here, before the painter is touched.
    if (f.scale <= 0 || !std::isfinite(target.x()) || !std::isfinite(target.y()))
        return;
    const Inks k = inks(dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved before scaling, because the offsets are in target units, not design units.
    painter.translate(target.x() + f.dx, target.y() + f.dy);
    painter.scale(f.scale, f.scale);
    switch (form) {
    case StarterForm::map: drawMap(painter, k); break;
    case StarterForm::flow: drawFlow(painter, k); break;
    case StarterForm::tree: drawTree(painter, k); break;
    case StarterForm::lanes: drawLanes(painter, k); break;
    case StarterForm::timeline: drawTimeline(painter, k); break;
    case StarterForm::notes: drawNotes(painter, k); break;
    case StarterForm::deck: drawDeck(painter, k); break;
    }
    painter.restore();
}

} // namespace StarterGlyph

StarterGlyphView::StarterGlyphView(StarterForm form, QWidget* parent) : QWidget(parent), m_form(form)
{
    // Mouse events pass through to the widget behind the drawing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleHidden(this);
}

void StarterGlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StarterGlyph::paint(painter, QRectF(rect()), m_form, Appearance::isDark(this));
}

} // namespace wexly
