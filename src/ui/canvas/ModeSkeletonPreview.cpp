// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/ModeSkeletonPreview.h"

#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Counts beyond this draw lines closer than a pixel apart; an agent's skeleton may say more.
constexpr int maxCount = 200;

// A solid or dashed segment; kind stays at its default, line, so paint() reads exactly the two
// points set here.
SketchMark line(QPointF a, QPointF b, bool dashed = false)
{
    SketchMark mark;
    mark.points = {a, b};
    mark.dashed = dashed;
    return mark;
}

// Only rect carries geometry here and points stays empty, which is why the kind passed in has to
// be box or ellipse; a path or line would make paint() read missing points.
SketchMark box(const QRectF& rect, SketchMark::Kind kind = SketchMark::Kind::box)
{
    SketchMark mark;
    mark.kind = kind;
    mark.rect = rect;
    return mark;
}

// Gives each step an equal slot along the direction, centres a shape in it and joins neighbours
// edge to edge. With right, W = 400, H = 100 and count 4, the slots are 100 wide and the shapes 62
// by 50, so the first spans x 19 to 81 and its connector runs from 81 to 119.
void flowchart(QList<SketchMark>& out, const ModeSkeleton& s, double W, double H)
{
    // At least two steps are drawn even for a count of 0 or 1, which also keeps the division below
    // away from zero.
    const int k = std::max(s.count, 2);
    const bool right = s.direction == ModeDirection::right;
    const double step = (right ? W : H) / k;
    // Along the direction the shape takes only part of its slot (0.62 here, 0.55 for heights), so
    // there is always room left for a connector.
    const double w = right ? std::min(step * 0.62, 160.0) : std::min(W * 0.5, 160.0);
    const double h = right ? std::min(H * 0.5, 70.0) : std::min(step * 0.55, 70.0);
    QRectF previous;
    for (int i = 0; i < k; ++i) {
        const QPointF centre = right ? QPointF(step * (i + 0.5), H * 0.5) : QPointF(W * 0.5, step * (i + 0.5));
        const QRectF rect(centre.x() - w / 2, centre.y() - h / 2, w, h);
        out.append(box(rect, i == 0 ? SketchMark::Kind::ellipse : SketchMark::Kind::box));
        if (i > 0) {
            out.append(right ? line(QPointF(previous.right(), previous.center().y()), QPointF(rect.left(), rect.center().y()))
                             : line(QPointF(previous.center().x(), previous.bottom()), QPointF(rect.center().x(), rect.top())));
        }
        // The next round starts its connector from this shape, so this must come after the line
        // has been appended.
        previous = rect;
    }
}

// Lanes run along the direction and counted steps cut across it: with right the rows are lanes and
// the columns steps, otherwise the two swap. Lane dividers are solid and step dividers dashed in
// both cases.
void swimlane(QList<SketchMark>& out, const ModeSkeleton& s, double W, double H)
{
    const bool right = s.direction == ModeDirection::right;
    const double y0 = std::min(H * 0.2, 30.0);
    out.append(line(QPointF(0, y0), QPointF(W, y0)));
    const int rows = right ? s.lanes : s.count;
    // Starting at 1 draws only the dividers between rows, as the header line already closes the
    // top. Three rows with H = 200 give y0 = 30 and lines at about 86.7 and 143.3; with 0 or 1
    // rows the loop never runs, so nothing is divided by zero.
    for (int i = 1; i < rows; ++i) {
        const double y = y0 + (H - y0) * i / rows;
        out.append(line(QPointF(0, y), QPointF(W, y), !right));
    }
    const int columns = right ? s.count : s.lanes;
    const double x0 = std::min(W * 0.3, 120.0);
    for (int i = 1; i < columns; ++i) {
        const double x = x0 + (W - x0) * i / columns;
        out.append(line(QPointF(x, 0), QPointF(x, H), right));
    }
}

// Puts the root against one edge and the children against the opposite one, each child centred in
// an equal share of the cross axis. A count of 0 leaves the root alone.
void tree(QList<SketchMark>& out, const ModeSkeleton& s, double W, double H)
{
    const int n = s.count;
    const bool right = s.direction == ModeDirection::right;
    double w = 0, h = 0;
    QRectF root;
    if (right) {
        w = std::min(W * 0.35, 120.0);
        // Children share 0.8 of the height, so neighbours keep a gap of at least a fifth of their
        // slot: H = 300 with 10 children gives 24 high boxes in slots of 30. The root has the same
        // size, and the test for n < 2 avoids dividing by zero.
        h = n < 2 ? std::min(H * 0.8, 50.0) : std::min(H * 0.8 / n, 50.0);
        root = QRectF(8, H * 0.5 - h / 2, w, h);
    } else {
        w = std::min(W * 0.8 / std::max(n, 1), 120.0);
        h = std::min(H * 0.3, 50.0);
        root = QRectF(W * 0.5 - w / 2, 8, w, h);
    }
    out.append(box(root));
    for (int i = 0; i < n; ++i) {
        // The middle of child i's slot as a fraction of the axis: four children sit at 0.125,
        // 0.375, 0.625 and 0.875.
        const double f = (i + 0.5) / n;
        const QRectF child = right ? QRectF(W - w - 8, H * f - h / 2, w, h) : QRectF(W * f - w / 2, H - h - 8, w, h);
        out.append(box(child));
        out.append(right ? line(QPointF(root.right(), root.center().y()), QPointF(child.left(), child.center().y()))
                         : line(QPointF(root.center().x(), root.bottom()), QPointF(child.center().x(), child.top())));
    }
}

// One axis line with a short tick at the start of each period, not at its middle. The 4 added to
// each position moves the first tick in from the edge: W = 400 with 4 periods puts ticks at 4,
// 104, 204 and 304.
void timeline(QList<SketchMark>& out, const ModeSkeleton& s, double W, double H)
{
    const int n = s.count;
    if (s.direction == ModeDirection::right) {
        const double y = std::min(H * 0.3, 24.0);
        out.append(line(QPointF(0, y), QPointF(W, y)));
        for (int i = 0; i < n; ++i) {
            const double x = W * i / n + 4;
            out.append(line(QPointF(x, y - 5), QPointF(x, y + 5)));
        }
    } else {
        const double x = std::min(W * 0.3, 90.0);
        out.append(line(QPointF(x, 0), QPointF(x, H)));
        for (int i = 0; i < n; ++i) {
            const double y = H * i / n + 4;
            out.append(line(QPointF(x - 5, y), QPointF(x + 5, y)));
        }
    }
}

// Always two tables and one relation, whatever the skeleton's counts are. For 400 by 200 the
// tables are 150 by 110 at y = 45 and span x 8 to 158 and 242 to 392.
void entities(QList<SketchMark>& out, double W, double H)
{
    const double w = std::min(W * 0.38, 150.0);
    const double h = std::min(H * 0.8, 110.0);
    const double t = H * 0.5 - h / 2;
    const QRectF left(8, t, w, h);
    const QRectF right(W - 8 - w, t, w, h);
    for (const QRectF& table : {left, right}) {
        out.append(box(table));
        out.append(line(QPointF(table.left(), t + 22), QPointF(table.right(), t + 22)));
    }
    // The relation bends halfway between the tables and drops 18 on the way, leaving and arriving
    // below the header lines at t + 22.
    const double middle = (left.right() + right.left()) / 2;
    SketchMark relation;
    relation.kind = SketchMark::Kind::path;
    relation.points = {QPointF(left.right(), t + 34), QPointF(middle, t + 34), QPointF(middle, t + 52),
                       QPointF(right.left(), t + 52)};
    out.append(relation);
}

QPen sketchPen(const QColor& color, bool dashed)
{
    // Qt measures dash patterns in pen widths, so at width 1 the dashes are 3 long with gaps of 4.
    // Flat caps keep those lengths, as other caps would extend each dash into its gaps.
    QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (dashed)
        pen.setDashPattern({3, 4});
    return pen;
}

} // namespace

ModeSkeletonPreview::ModeSkeletonPreview(const ModeSkeleton& skeleton, QWidget* parent)
    : QWidget(parent), m_skeleton(skeleton)
{
    // Mouse events pass to what lies beneath, so the preview doesn't interrupt the drag that is
    // drawing the rectangle.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ModeSkeletonPreview::setSkeleton(const ModeSkeleton& skeleton)
{
    // An unchanged skeleton schedules no repaint, so this can be called on every pointer move.
    if (skeleton == m_skeleton)
        return;
    m_skeleton = skeleton;
    update();
}

QList<SketchMark> ModeSkeletonPreview::marks(const ModeSkeleton& skeleton, QSizeF size)
{
    QList<SketchMark> out;
    const double W = size.width();
    const double H = size.height();
    // NaN, infinite or empty sizes give no marks, so the layout functions can count on positive
    // finite sides.
    if (!std::isfinite(W) || !std::isfinite(H) || W <= 0 || H <= 0)
        return out;
    // The limits go on a copy, so the caller's skeleton keeps its own counts. Negative counts
    // become 0, which the layout functions handle.
    ModeSkeleton s = skeleton;
    s.count = std::clamp(s.count, 0, maxCount);
    s.lanes = std::clamp(s.lanes, 0, maxCount);
    switch (s.mode) {
    case BoardMode::flowchart: flowchart(out, s, W, H); break;
    case BoardMode::swimlane: swimlane(out, s, W, H); break;
    case BoardMode::tree: tree(out, s, W, H); break;
    case BoardMode::timeline: timeline(out, s, W, H); break;
    case BoardMode::er: entities(out, W, H); break;
    }
    return out;
}

void ModeSkeletonPreview::paint(QPainter& painter, const QRectF& box, const ModeSkeleton& skeleton,
                                const QColor& selection)
{
    QColor color = selection;
    // Scales the alpha the colour already has: an opaque selection colour ends at 0.45, a half
    // transparent one at about 0.225.
    color.setAlphaF(float(color.alphaF() * 0.45));
    painter.save();
    // Marks are laid out from (0, 0), so the origin moves to the box's corner; the save and
    // restore around it keep that from reaching the caller.
    painter.translate(box.topLeft());
    painter.setBrush(Qt::NoBrush);
    for (const SketchMark& mark : marks(skeleton, box.size())) {
        painter.setPen(sketchPen(color, mark.dashed));
        switch (mark.kind) {
        case SketchMark::Kind::line: painter.drawLine(mark.points[0], mark.points[1]); break;
        case SketchMark::Kind::box: painter.drawRoundedRect(mark.rect, 6, 6); break;
        case SketchMark::Kind::ellipse: painter.drawEllipse(mark.rect); break;
        case SketchMark::Kind::path: {
            QPainterPath path(mark.points.first());
            for (qsizetype i = 1; i < mark.points.size(); ++i)
                path.lineTo(mark.points[i]);
            painter.drawPath(path);
            break;
        }
        }
    }
    painter.restore();
}

void ModeSkeletonPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Antialiasing is set here and not in paint(), so other callers of paint() draw with whatever
    // hints their painter has.
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()), m_skeleton, Theme::resolve(Theme::selection(), this));
}

} // namespace wexly
