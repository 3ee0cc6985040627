// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/EdgeRoutePath.h"

#include "domain/geometry/EdgeRoute.h"

#include <QtCore/QList>
#include <QtCore/QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace wexly::EdgeRoutePath {

namespace {

// Turns an edge route into the painter path drawn for it, and cuts or tests such paths. path()
// builds the curve or the rounded elbow. trimmed() measures the route and shortens that path
// through cut(), which works by length. within() and reaches() work by area instead: lines are
// clipped against it, and cubics are halved until the box of their control points settles the
// answer. No state is kept between calls, so they need no order.
QPointF qt(Point p) { return {p.x, p.y}; }

using Cubic = std::array<QPointF, 4>;

QPointF cubicAt(const Cubic& c, double t)
{
    const double u = 1 - t;
    return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

// The part of a cubic between two parameters (de Casteljau, twice).
Cubic cubicPart(const Cubic& c, double t0, double t1)
{
    auto splitRight = [](const Cubic& k, double t) {
        const QPointF ab = k[0] + (k[1] - k[0]) * t, bc = k[1] + (k[2] - k[1]) * t, cd = k[2] + (k[3] - k[2]) * t;
        const QPointF abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
        const QPointF m = abc + (bcd - abc) * t;
        return Cubic{m, bcd, cd, k[3]};
    };
    auto splitLeft = [](const Cubic& k, double t) {
        const QPointF ab = k[0] + (k[1] - k[0]) * t, bc = k[1] + (k[2] - k[1]) * t, cd = k[2] + (k[3] - k[2]) * t;
        const QPointF abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
        const QPointF m = abc + (bcd - abc) * t;
        return Cubic{k[0], ab, abc, m};
    };
    Cubic right = t0 > 0 ? splitRight(c, t0) : c;
    if (t1 >= 1)
        return right;
    // After the first split the curve left runs from t0 to 1, so t1 is restated as a fraction of
    // that rest: for t0 = 0.25 and t1 = 0.75 it is 0.5 / 0.75, two thirds. A t0 of 1 leaves no
    // rest to divide by.
    const double t = t0 >= 1 ? 0 : (t1 - t0) / (1 - t0);
    return splitLeft(right, std::clamp(t, 0.0, 1.0));
}

// The number of chords a curve is measured by. It sizes the table in each Segment, and
// cubicLengths() and cubicParameter() must agree on it.
constexpr int cubicSteps = 32;

// Cumulative chord lengths of a cubic at cubicSteps + 1 parameters.
std::array<double, cubicSteps + 1> cubicLengths(const Cubic& c)
{
    std::array<double, cubicSteps + 1> out{};
    QPointF last = c[0];
    for (int i = 1; i <= cubicSteps; ++i) {
        const QPointF p = cubicAt(c, double(i) / cubicSteps);
        // Entry 0 stays 0 and the entries never fall, which the search in cubicParameter() relies
        // on. The last one is the whole length, as chords measure it.
        out[std::size_t(i)] = out[std::size_t(i - 1)] + QLineF(last, p).length();
        last = p;
    }
    return out;
}

// The parameter at a length along a cubic.
double cubicParameter(const std::array<double, cubicSteps + 1>& lengths, double at)
{
    if (at <= 0)
        return 0;
    for (int i = 1; i <= cubicSteps; ++i) {
        const double a = lengths[std::size_t(i - 1)], b = lengths[std::size_t(i)];
        if (at <= b) {
            // Linear between two table entries: with 10 at entry 8 and 14 at entry 9, a length of
            // 11 gives i = 9 and f = 0.25, so the parameter is 8.25 / 32.
            const double f = b > a ? (at - a) / (b - a) : 0;
            return (i - 1 + f) / cubicSteps;
        }
    }
    return 1;
}

// One drawn piece of a path with its measured length. The table is filled for curves only; a
// line's place is found from its length alone.
struct Segment {
    bool curve = false;
    Cubic points; // a line uses the first two
    double length = 0;
    std::array<double, cubicSteps + 1> lengths{};
};

QList<Segment> segments(const QPainterPath& path)
{
    QList<Segment> out;
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            current = e;
        } else if (e.isLineTo()) {
            Segment s;
            s.points = {current, QPointF(e), QPointF(e), QPointF(e)};
            s.length = QLineF(current, e).length();
            out.append(s);
            current = e;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // A painter path stores a cubic as three elements: the first control point, the
            // second, and the end. The check keeps the reads within the path, and the loop then
            // skips the two elements already used.
            Segment s;
            s.curve = true;
            s.points = {current, QPointF(e), QPointF(path.elementAt(i + 1)), QPointF(path.elementAt(i + 2))};
            s.lengths = cubicLengths(s.points);
            s.length = s.lengths.back();
            out.append(s);
            current = s.points[3];
            i += 2;
        }
    }
    return out;
}

// The box of a cubic's control points, which holds the curve.
QRectF hull(const Cubic& c)
{
    double x0 = c[0].x(), x1 = x0, y0 = c[0].y(), y1 = y0;
    for (const QPointF& p : c) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// Closed overlap, so that a flat box still meets.
bool meets(const QRectF& a, const QRectF& b)
{
    // Written out because QRectF::intersects answers false for a rectangle without width or
    // height, which is what hull() gives for a level or upright straight curve.
    return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() && a.bottom() >= b.top();
}

bool holds(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

// Builds the kept parts: a piece that starts where the last kept one ended goes on the same
// subpath, so its joins stay as they were.
class Keeper {
public:
    explicit Keeper(QPainterPath& out) : m_out(out) {}
    // Only notes the break. The moveTo waits for the next kept piece, so parts left out add no
    // empty subpaths.
    void gap() { m_open = false; }
    void startAt(QPointF p)
    {
        // Going on without a moveTo makes the stroke join two pieces; a new subpath would put a
        // cap on each side of the seam.
        if (!m_open || m_last != p)
            m_out.moveTo(p);
        m_open = true;
        m_last = p;
    }
    void lineTo(QPointF p)
    {
        m_out.lineTo(p);
        m_last = p;
    }
    void cubicTo(QPointF c1, QPointF c2, QPointF p)
    {
        m_out.cubicTo(c1, c2, p);
        m_last = p;
    }

private:
    QPainterPath& m_out;
    QPointF m_last;
    bool m_open = false;
};

// The part of a segment within a box (Liang-Barsky), as parameters; none when it misses.
std::optional<std::pair<double, double>> clipped(QPointF a, QPointF b, const QRectF& box)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // Takes one side of the box. A negative p means the line is entering across that side, which
    // can only raise t0; a positive p means it is leaving, which can only lower t1; at 0 it runs
    // parallel and is either inside that side or misses. From (0, 0) to (100, 0) with a box
    // spanning x 25 to 75 around it, the result is 0.25 and 0.75. A line that just touches the box
    // still counts.
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (edge(-dx, a.x() - box.left()) && edge(dx, box.right() - a.x()) && edge(-dy, a.y() - box.top()) &&
        edge(dy, box.bottom() - a.y()))
        return std::pair{t0, t1};
    return std::nullopt;
}

void keepLine(Keeper& keeper, QPointF a, QPointF b, const QRectF& area, double longest)
{
    const std::optional<std::pair<double, double>> part = clipped(a, b, area);
    if (!part) {
        keeper.gap();
        return;
    }
    // An end that was not clipped is passed on unchanged rather than computed again, so that the
    // keeper finds it equal to the last point and continues the subpath.
    const QPointF from = part->first > 0 ? a + (b - a) * part->first : a;
    const QPointF to = part->second < 1 ? a + (b - a) * part->second : b;
    keeper.startAt(from);
    const double length = QLineF(from, to).length();
    // A length of 200 with a longest of 64 gives 4 pieces of 50. The cap of 4096 bounds the work
    // and keeps the conversion to int in range; beyond it the pieces are longer than asked. A
    // longest of 0 or less cuts nothing.
    const int pieces = longest > 0 && length > longest ? int(std::min(std::ceil(length / longest), 4096.0)) : 1;
    for (int i = 1; i < pieces; ++i)
        keeper.lineTo(from + (to - from) * (double(i) / pieces));
    keeper.lineTo(to);
    if (part->second < 1)
        keeper.gap();
}

// Halves a cubic until each half lies within the area or misses it; pieces too small to
// matter are kept as they are.
void keepCubic(Keeper& keeper, const Cubic& c, const QRectF& area, int depth)
{
    const QRectF box = hull(c);
    if (!meets(box, area)) {
        keeper.gap();
        return;
    }
    // A piece kept here is kept whole, so the result may reach a little outside the area but never
    // lacks a part inside it. The depth limit ends the recursion for huge curves whose pieces stay
    // large.
    if (depth >= 16 || holds(area, box) || std::max(box.width(), box.height()) < 1) {
        keeper.startAt(c[0]);
        keeper.cubicTo(c[1], c[2], c[3]);
        return;
    }
    const QPointF ab = (c[0] + c[1]) / 2, bc = (c[1] + c[2]) / 2, cd = (c[2] + c[3]) / 2;
    const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, m = (abc + bcd) / 2;
    // The first half must go first: it ends at m, exactly where the second starts, so the keeper
    // runs the two together.
    keepCubic(keeper, Cubic{c[0], ab, abc, m}, area, depth + 1);
    keepCubic(keeper, Cubic{m, bcd, cd, c[3]}, area, depth + 1);
}

// Whether a cubic may come within the area: halved until a half's hull misses it, lies in
// it, or is too small to tell apart.
bool cubicReaches(const Cubic& c, const QRectF& area, int depth)
{
    const QRectF box = hull(c);
    if (!meets(box, area))
        return false;
    // Undecided pieces count as reaching. The answer is false only when the boxes of all the
    // pieces miss the area.
    if (depth >= 16 || holds(area, box) || std::max(box.width(), box.height()) < 1)
        return true;
    const QPointF ab = (c[0] + c[1]) / 2, bc = (c[1] + c[2]) / 2, cd = (c[2] + c[3]) / 2;
    const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, m = (abc + bcd) / 2;
    return cubicReaches(Cubic{c[0], ab, abc, m}, area, depth + 1) ||
           cubicReaches(Cubic{m, bcd, cd, c[3]}, area, depth + 1);
}

} // namespace

bool reaches(const EdgeRoute& route, const QRectF& area)
{
    if (!area.isValid())
        return false;
    if (!route.elbow)
        return cubicReaches(Cubic{qt(route.start), qt(route.control1), qt(route.control2), qt(route.end)}, area, 0);
    // The elbow is tested on the path as drawn, so its rounded corners count and not the sharp
    // ones they replace.
    const QPainterPath elbow = path(route);
    QPointF current;
    for (int i = 0; i < elbow.elementCount(); ++i) {
        const QPainterPath::Element e = elbow.elementAt(i);
        if (e.isMoveTo()) {
            current = e;
        } else if (e.isLineTo()) {
            if (clipped(current, e, area))
                return true;
            current = e;
        } else if (e.isCurveTo() && i + 2 < elbow.elementCount()) {
            const Cubic c{current, QPointF(e), QPointF(elbow.elementAt(i + 1)), QPointF(elbow.elementAt(i + 2))};
            if (cubicReaches(c, area, 0))
                return true;
            current = c[3];
            i += 2;
        }
    }
    return false;
}

QPainterPath path(const EdgeRoute& route)
{
    QPainterPath out(qt(route.start));
    if (!route.elbow) {
        out.cubicTo(qt(route.control1), qt(route.control2), qt(route.end));
        return out;
    }
    const QList<Point> points = route.elbowPoints();
    // Only inner corners are visited; the first and last points are the route's ends. With two
    // points or fewer the result is one straight line.
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        const QPointF prev = qt(points[i - 1]), corner = qt(points[i]), next = qt(points[i + 1]);
        const double a = QLineF(prev, corner).length(), b = QLineF(corner, next).length();
        // Half of each neighbouring segment at most, so that right-angled corners at both ends of
        // a short segment share it: segments of 12 and 40 give a radius of 6.
        const double radius = std::min({10.0, a / 2, b / 2});
        // This also catches points that coincide, before the divisions by a and b below.
        if (!(radius > 0.5)) {
            out.lineTo(corner);
            continue;
        }
        // A tangent arc of that radius between the two segments; a straight or folded-back
        // corner has none.
        const QPointF u = (corner - prev) / a, v = (next - corner) / b;
        // Rounding can push the product of two unit vectors just past 1 or -1, where acos gives
        // NaN.
        const double turn = std::acos(std::clamp(u.x() * v.x() + u.y() * v.y(), -1.0, 1.0));
        if (turn < 1e-3 || turn > 3.14159265358979323846 - 1e-3) {
            out.lineTo(corner);
            continue;
        }
        // Distance of the tangent points from the corner: r / tan(interior angle / 2).
        const double reach = radius * std::tan(turn / 2);
        const QPointF in = corner - u * reach;
        const QPointF outPoint = corner + v * reach;
        out.lineTo(in);
        // Control arm of a circular arc of turn θ: 4/3 tan(θ/4) of the radius.
        const double arm = 4.0 / 3.0 * std::tan(turn / 4) * radius;
        out.cubicTo(in + u * arm, outPoint - v * arm, outPoint);
    }
    out.lineTo(qt(route.end));
    return out;
}

// The source is taken as one unbroken line, as path() makes it: only the first kept piece gets a
// moveTo, and the others are drawn on from it.
QPainterPath cut(const QPainterPath& source, double from, double to)
{
    from = std::clamp(from, 0.0, 1.0);
    // The lower bound is the clamped start, so fractions in the wrong order give an empty stretch
    // at `from`, not a reversed one.
    to = std::clamp(to, from, 1.0);
    const QList<Segment> parts = segments(source);
    double total = 0;
    for (const Segment& s : parts)
        total += s.length;
    if (parts.isEmpty() || !(total > 0))
        return source;
    const double lo = from * total, hi = to * total;
    QPainterPath out;
    bool started = false;
    double at = 0;
    for (const Segment& s : parts) {
        const double a = at, b = at + s.length;
        at = b;
        if (b < lo || a > hi || s.length <= 0)
            continue;
        // From here lengths count from the segment's own start. For segments of 100 and 50 cut
        // from 0.2 to 0.8, lo is 30 and hi 120: the first keeps 30 to 100, the second 0 to 20.
        const double l0 = std::max(lo - a, 0.0), l1 = std::min(hi - a, s.length);
        if (s.curve) {
            const double t0 = cubicParameter(s.lengths, l0), t1 = cubicParameter(s.lengths, l1);
            const Cubic part = cubicPart(s.points, t0, t1);
            if (!started) {
                out.moveTo(part[0]);
                started = true;
            }
            out.cubicTo(part[1], part[2], part[3]);
        } else {
            const QPointF p = s.points[0] + (s.points[1] - s.points[0]) * (l0 / s.length);
            const QPointF q = s.points[0] + (s.points[1] - s.points[0]) * (l1 / s.length);
            if (!started) {
                out.moveTo(p);
                started = true;
            }
            out.lineTo(q);
        }
    }
    return out;
}

QPainterPath within(const QPainterPath& source, const QRectF& area, double longest)
{
    QPainterPath out;
    if (!area.isValid())
        return out;
    // The shortcut holds only when no pieces are asked for, since a long line inside the area
    // still has to be divided.
    if (!(longest > 0) && holds(area, source.controlPointRect()))
        return source;
    Keeper keeper(out);
    QPointF current;
    for (int i = 0; i < source.elementCount(); ++i) {
        const QPainterPath::Element e = source.elementAt(i);
        if (e.isMoveTo()) {
            // A subpath of the source stays separate, even where it starts at the point the last
            // one ended.
            keeper.gap();
            current = e;
        } else if (e.isLineTo()) {
            keepLine(keeper, current, e, area, longest);
            current = e;
        } else if (e.isCurveTo() && i + 2 < source.elementCount()) {
            const Cubic c{current, QPointF(e), QPointF(source.elementAt(i + 1)), QPointF(source.elementAt(i + 2))};
            keepCubic(keeper, c, area, 0);
            current = c[3];
            i += 2;
        }
    }
    return out;
}

QPainterPath trimmed(const EdgeRoute& route, double start, double end)
{
    const QList<Point> samples = route.sampled(24);
    double length = 0;
    for (qsizetype i = 1; i < samples.size(); ++i)
        length += samples[i - 1].distance(samples[i]);
    const QPainterPath whole = path(route);
    // With a length of 100, trims of 10 and 30 pass and cut() keeps 0.1 to 0.7; trims of 30 and 20
    // return the whole path. A route without length returns here too, before the divisions below.
    if (!(start + end > 0) || !(2 * (start + end) < length))
        return whole;
    return cut(whole, start / length, 1 - end / length);
}

} // namespace wexly::EdgeRoutePath
