// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/EdgeRoute.h"

#include "domain/board/BoardEdge.h"
#include "domain/board/EdgeStyle.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Two rectangles become a drawable route, which can then be sampled, measured and hashed. The
// builder route picks the sides, anchors both ends on them, and then fills in a straight line or
// hands over to orthogonal or curve. What the stored controls mean depends on elbow: point reads
// them as a cubic Bézier's control points, or as polyline corners when elbow is set. Sampling and
// distance go through point, so they follow either form without a branch of their own.
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point a) { return std::hypot(a.x, a.y); }

// The middle of a Z route when no bend is given: halfway when the end lies beyond the start
// side, else a short stub out of the start side.
double defaultBend(double s, double e, double outward)
{
    // With s = 100 and outward = 1, an end at 200 bends at 150, while an end at 50 lies behind the
    // side and gives the stub at 124.
    if ((e - s) * outward > 0)
        return (s + e) / 2;
    return s + 24 * outward;
}

EdgeRoute curve(Point s, EdgeSide sa, Point e, EdgeSide sb)
{
    EdgeRoute r;
    const double arm = EdgeRoute::bend(s, e);
    r.start = s;
    // Both controls move straight out from their sides, so the curve leaves and enters at right
    // angles to them.
    r.control1 = s + normal(sa) * arm;
    r.control2 = e + normal(sb) * arm;
    r.end = e;
    r.startSide = sa;
    r.endSide = sb;
    return r;
}

} // namespace

std::pair<EdgeRoute::Side, EdgeRoute::Side> EdgeRoute::sides(const Rect& a, const Rect& b)
{
    // Positive only when the rectangles are apart on that axis: x spans 0 to 100 and 150 to 250
    // give max(50, -250) = 50. An overlap gives a negative value.
    const double gx = std::max(b.minX() - a.maxX(), a.minX() - b.maxX());
    const double gy = std::max(b.minY() - a.maxY(), a.minY() - b.maxY());
    bool horizontal;
    if (gx > 0 || gy > 0) {
        horizontal = gx >= gy;
    } else {
        // Overlapping rectangles have no gap to compare, so the centre distances are weighed
        // against the combined size. Centres 30 apart over a combined width of 200 give 0.15, and
        // 20 apart over a combined height of 80 give 0.25, so the vertical pair wins. Sizes of 1
        // or less divide by 1, which keeps zero-sized rectangles from dividing by zero.
        const double w = a.width() + b.width(), h = a.height() + b.height();
        const double rx = std::abs(b.midX() - a.midX()) / (w <= 1 ? 1 : w);
        const double ry = std::abs(b.midY() - a.midY()) / (h <= 1 ? 1 : h);
        horizontal = rx >= ry;
    }
    if (horizontal)
        return b.midX() >= a.midX() ? std::pair{Side::right, Side::left} : std::pair{Side::left, Side::right};
    return b.midY() >= a.midY() ? std::pair{Side::bottom, Side::top} : std::pair{Side::top, Side::bottom};
}

std::pair<EdgeRoute::Side, EdgeRoute::Side> EdgeRoute::sides(const BoardEdge& edge, const Rect& a, const Rect& b)
{
    // A hierarchy edge still runs downward when the target's top overlaps the source's bottom by
    // up to one unit. Each stored side then replaces its own half alone, so the resulting pair
    // need not face each other.
    auto pair = edge.kind == EdgeKind::hierarchy && b.minY() >= a.maxY() - 1 ? std::pair{Side::bottom, Side::top}
                                                                              : sides(a, b);
    if (edge.fromSide)
        pair.first = *edge.fromSide;
    if (edge.toSide)
        pair.second = *edge.toSide;
    return pair;
}

Point EdgeRoute::anchor(Side side, const Rect& r, double gap, double offset)
{
    Point p;
    switch (side) {
    case Side::top: p = {r.midX() + offset, r.minY()}; break;
    case Side::right: p = {r.maxX(), r.midY() + offset}; break;
    case Side::bottom: p = {r.midX() + offset, r.maxY()}; break;
    case Side::left: p = {r.minX(), r.midY() + offset}; break;
    }
    return p + normal(side) * gap;
}

// A distance of 100 gives an arm of 45; the limits take over below about 27 and above about 311.
double EdgeRoute::bend(Point p, Point q) { return std::clamp(0.45 * p.distance(q), 12.0, 140.0); }

EdgeRoute EdgeRoute::orthogonal(Point s, Side sa, Point e, Side sb, std::optional<double> bend)
{
    EdgeRoute r;
    r.start = s;
    r.end = e;
    r.startSide = sa;
    r.endSide = sb;
    r.elbow = true;
    if (isVertical(sa) && isVertical(sb)) {
        // The bend is the absolute y of the middle segment, not a shift from the default; for two
        // horizontal sides it is likewise an x.
        const double y = bend ? *bend : defaultBend(s.y, e.y, normal(sa).y);
        r.control1 = {s.x, y};
        r.control2 = {e.x, y};
    } else if (!isVertical(sa) && !isVertical(sb)) {
        const double x = bend ? *bend : defaultBend(s.x, e.x, normal(sa).x);
        r.control1 = {x, s.y};
        r.control2 = {x, e.y};
    } else if (isVertical(sa)) {
        // One vertical and one horizontal side meet in a single corner. Both controls hold it,
        // leaving a segment of zero length that point and the angle methods have to step over, and
        // bend has no effect here.
        r.control1 = r.control2 = {s.x, e.y};
    } else {
        r.control1 = r.control2 = {e.x, s.y};
    }
    return r;
}

EdgeRoute EdgeRoute::route(const Rect& from, const Rect& to, EdgeRouteStyle style, std::optional<Side> fromSide,
                           std::optional<Side> toSide, double startGap, double endGap, double startOffset,
                           double endOffset, std::optional<double> bend)
{
    auto [sa, sb] = sides(from, to);
    if (fromSide)
        sa = *fromSide;
    if (toSide)
        sb = *toSide;
    const Point s = anchor(sa, from, startGap, startOffset), e = anchor(sb, to, endGap, endOffset);
    switch (style) {
    case EdgeRouteStyle::curve: break;
    case EdgeRouteStyle::straight: {
        EdgeRoute r;
        r.start = s;
        // Controls at the thirds make the cubic an even straight line, so point(0.25) lies exactly
        // a quarter of the way along.
        r.control1 = {s.x + (e.x - s.x) / 3, s.y + (e.y - s.y) / 3};
        r.control2 = {s.x + 2 * (e.x - s.x) / 3, s.y + 2 * (e.y - s.y) / 3};
        r.end = e;
        r.startSide = sa;
        r.endSide = sb;
        return r;
    }
    case EdgeRouteStyle::orthogonal: return orthogonal(s, sa, e, sb, bend);
    }
    return curve(s, sa, e, sb);
}

EdgeRoute EdgeRoute::between(const Rect& from, const Rect& to, double startGap, double endGap)
{
    return route(from, to, EdgeRouteStyle::curve, std::nullopt, std::nullopt, startGap, endGap, 0, 0, std::nullopt);
}

EdgeRoute EdgeRoute::toPoint(const Rect& from, Point p, double startGap)
{
    // The free point stands in as a rectangle of zero size, just to choose the side to leave from.
    // No side is set for the end, so endSide stays empty.
    const Side sa = sides(from, Rect(p, Size{})).first;
    EdgeRoute r;
    r.start = anchor(sa, from, startGap, 0);
    const double arm = bend(r.start, p);
    r.control1 = r.start + normal(sa) * arm;
    // The second control lies behind the point along the starting normal, so the curve arrives
    // heading the way it left, on a shorter arm.
    r.control2 = p - normal(sa) * (0.35 * arm);
    r.end = p;
    r.startSide = sa;
    return r;
}

std::optional<double> EdgeRoute::bendPosition(const Rect& a, const Rect& b, Side sa, Side sb)
{
    // Gaps and offsets count as zero here, so a stub is measured from the rectangle's own side.
    // Mixed sides yield nothing, since their route has no middle segment.
    const Point p = anchor(sa, a, 0, 0), q = anchor(sb, b, 0, 0);
    if (isVertical(sa) && isVertical(sb))
        return defaultBend(p.y, q.y, normal(sa).y);
    if (!isVertical(sa) && !isVertical(sb))
        return defaultBend(p.x, q.x, normal(sa).x);
    return std::nullopt;
}

QList<Point> EdgeRoute::elbowPoints() const
{
    QList<Point> points;
    points.reserve(waypoints.size() + 4);
    points.append(start);
    if (waypoints.isEmpty()) {
        points.append(control1);
        points.append(control2);
    } else {
        points.append(waypoints);
    }
    points.append(end);
    return points;
}

Point EdgeRoute::point(double t) const
{
    if (!elbow) {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return {a * start.x + b * control1.x + c * control2.x + d * end.x,
                a * start.y + b * control1.y + c * control2.y + d * end.y};
    }
    t = std::clamp(t, 0.0, 1.0);
    // Walked in place rather than through elbowPoints(): this runs for every sample of every
    // edge on each redraw.
    const qsizetype count = waypoints.isEmpty() ? 4 : waypoints.size() + 2;
    auto at = [&](qsizetype i) -> Point {
        if (i == 0)
            return start;
        if (i == count - 1)
            return end;
        if (waypoints.isEmpty())
            return i == 1 ? control1 : control2;
        return waypoints[i - 1];
    };
    double total = 0;
    for (qsizetype i = 1; i < count; ++i)
        total += at(i - 1).distance(at(i));
    // For segments of 30, 40 and 30, t = 0.5 leaves 50 to walk: the first takes 30, and the
    // remaining 20 end halfway along the second.
    double remaining = t * std::max(total, 0.001);
    for (qsizetype i = 1; i < count; ++i) {
        const Point a = at(i - 1), b = at(i);
        const double len = a.distance(b);
        // The last segment is taken even if rounding leaves more to walk than its length. The zero
        // check below avoids a division by zero when points coincide.
        if (len >= remaining || i == count - 1) {
            if (len == 0)
                return a;
            return a + (b - a) * (remaining / len);
        }
        remaining -= len;
    }
    return end;
}

QList<Point> EdgeRoute::sampled(int n) const
{
    // At least one step keeps the division valid; the result has n + 1 points, both ends included.
    n = std::max(n, 1);
    QList<Point> points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i)
        points.append(point(double(i) / n));
    return points;
}

double EdgeRoute::endAngle() const
{
    Point p;
    if (elbow) {
        const QList<Point> points = elbowPoints();
        // Kept as the fallback when no point is more than 0.5 from the end. Otherwise the nearest
        // such point going backwards gives the direction, since corners lying on the end would
        // give an arbitrary angle.
        p = control2;
        for (qsizetype i = points.size() - 2; i >= 0; --i) {
            if (points[i].distance(end) > 0.5) {
                p = points[i];
                break;
            }
        }
    } else {
        p = point(0.92);
    }
    return std::atan2(end.y - p.y, end.x - p.x);
}

double EdgeRoute::startAngle() const
{
    Point p;
    if (elbow) {
        const QList<Point> points = elbowPoints();
        p = control1;
        for (qsizetype i = 1; i < points.size(); ++i) {
            if (points[i].distance(start) > 0.5) {
                p = points[i];
                break;
            }
        }
    } else {
        p = point(0.08);
    }
    // Points from the route back towards its start, against the direction of travel: a route
    // leaving to the right gives pi, not 0.
    return std::atan2(start.y - p.y, start.x - p.x);
}

double EdgeRoute::distance(Point q) const
{
    constexpr int chords = distanceChords;
    double best = std::numeric_limits<double>::infinity();
    Point u = point(0);
    for (int i = 1; i <= chords; ++i) {
        const Point v = point(double(i) / chords);
        const Point d = v - u;
        const double len2 = dot(d, d);
        // Clamping keeps the nearest point on the chord: for a chord from (0, 0) to (10, 0) and q
        // = (13, 4), lambda drops from 1.3 to 1 and the distance is 5. A chord of zero length is
        // measured as a point.
        const double lambda = len2 == 0 ? 0 : std::clamp(dot(q - u, d) / len2, 0.0, 1.0);
        best = std::min(best, length(q - (u + d * lambda)));
        u = v;
    }
    return best;
}

size_t qHash(const EdgeRoute& r, size_t seed) noexcept
{
    seed = qHashMulti(seed, r.start, r.control1, r.control2, r.end, r.startSide, r.elbow);
    // An absent side hashes as 0, and the added 1 keeps it apart from a side whose value is 0.
    // Each field that equality compares goes into the seed, so a new field should be considered
    // here too.
    seed = qHashMulti(seed, r.endSide ? int(*r.endSide) + 1 : 0);
    for (const Point& p : r.waypoints)
        seed = qHash(p, seed);
    return seed;
}

} // namespace wexly
