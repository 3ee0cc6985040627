// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/Snapping.h"

#include <QtCore/QHashFunctions>

#include <cmath>
#include <limits>

namespace wexly {

namespace {

using Axis = Snapping::Axis;
using Edge = Snapping::Edge;

// Snaps a moved, resized or single-point shape to nearby rectangles and describes the guide lines
// and equal-gap markers to draw. Each axis is solved on its own: pointSnap, and for moves also
// gapSnap, picks the smallest shift within the threshold. The shift is applied first and the
// adjusted rectangle then goes to guides, which reports only alignments that already hold within
// the tolerance. Nothing is kept between calls; each result follows from the arguments.
constexpr Axis bothAxes[] = {Axis::x, Axis::y};

// Strict comparison: values exactly one tolerance apart do not count as equal. It absorbs the
// rounding left after a shift has been applied.
bool near(double a, double b) { return std::abs(a - b) < Snapping::tolerance; }

// lo, hi and mid measure along the given axis, while crossLo and crossHi measure across it, so the
// searches below are written once for both directions.
double lo(const Rect& r, Axis a) { return a == Axis::x ? r.minX() : r.minY(); }
double hi(const Rect& r, Axis a) { return a == Axis::x ? r.maxX() : r.maxY(); }
double mid(const Rect& r, Axis a) { return a == Axis::x ? r.midX() : r.midY(); }
double crossLo(const Rect& r, Axis a) { return a == Axis::x ? r.minY() : r.minX(); }
double crossHi(const Rect& r, Axis a) { return a == Axis::x ? r.maxY() : r.maxX(); }

// One candidate answer of the equal-gap search: a shift and the two markers that show it.
struct GapOption {
    double delta;
    Snapping::Gap first;
    Snapping::Gap second;
};

// The neighbour with the largest hi among those passing `accept`, first on ties.
template <typename Accept>
const Rect* largestHi(const QList<Rect>& rects, Axis axis, Accept accept)
{
    const Rect* best = nullptr;
    for (const Rect& r : rects)
        if (accept(r) && (!best || hi(r, axis) > hi(*best, axis)))
            best = &r;
    return best;
}

// Mirror of largestHi, with the same tie rule. The pointer refers into rects, so it holds only
// while that list is unchanged, and it is null when nothing is accepted.
template <typename Accept>
const Rect* smallestLo(const QList<Rect>& rects, Axis axis, Accept accept)
{
    const Rect* best = nullptr;
    for (const Rect& r : rects)
        if (accept(r) && (!best || lo(r, axis) < lo(*best, axis)))
            best = &r;
    return best;
}

// Zero and negative zero compare equal, so both are hashed as 0.0 to keep equal values on equal
// hashes.
size_t hashDouble(double v, size_t seed) { return ::qHash(v == 0 ? 0.0 : v, seed); }

} // namespace

std::array<double, 3> Snapping::anchors(const Rect& r, Axis a) { return {lo(r, a), mid(r, a), hi(r, a)}; }
std::pair<double, double> Snapping::span(const Rect& r, Axis a) { return {lo(r, a), hi(r, a)}; }
std::pair<double, double> Snapping::cross(const Rect& r, Axis a) { return {crossLo(r, a), crossHi(r, a)}; }

// Strict on both sides, so rectangles that merely touch, such as 0 to 10 and 10 to 20, do not
// overlap.
bool Snapping::overlapsCross(const Rect& a, const Rect& b, Axis axis)
{
    return crossLo(a, axis) < crossHi(b, axis) && crossLo(b, axis) < crossHi(a, axis);
}

// The middle of the stretch both rectangles share: 0 to 10 and 4 to 20 share 4 to 10, giving 7. It
// is meaningful only when the two overlap across the axis.
double Snapping::crossMid(const Rect& a, const Rect& b, Axis axis)
{
    return (std::max(crossLo(a, axis), crossLo(b, axis)) + std::min(crossHi(a, axis), crossHi(b, axis))) / 2;
}

Rect Snapping::shifted(const Rect& r, Axis axis, double d)
{
    return axis == Axis::x ? r.offsetBy(d, 0) : r.offsetBy(0, d);
}

// Returns the signed shift that brings one of the values onto an anchor, or nothing if none is in
// reach. With value 100, anchors 97 and 102 and threshold 5, the shifts are -3 and 2, and 2 wins.
std::optional<double> Snapping::pointSnap(const QList<double>& values, Axis axis, const QList<Rect>& candidates,
                                          double threshold)
{
    std::optional<double> chosen;
    for (const Rect& c : candidates) {
        for (double anchor : anchors(c, axis)) {
            for (double value : values) {
                const double d = anchor - value;
                // The threshold itself still snaps. On equal distances the first one found stays,
                // so candidate order decides, then lo, mid, hi within a candidate.
                if (std::abs(d) <= threshold && (!chosen || std::abs(d) < std::abs(*chosen)))
                    chosen = d;
            }
        }
    }
    return chosen;
}

// Tries three placements: centred between two neighbours, continuing the spacing of the pair
// before, or continuing that of the pair after. Only rectangles overlapping across the axis count
// as neighbours.
std::optional<Snapping::GapSnap> Snapping::gapSnap(Axis axis, const Rect& rect, const QList<Rect>& candidates,
                                                   double threshold)
{
    const double rLo = lo(rect, axis), rHi = hi(rect, axis);
    // The neighbour may reach up to threshold past the near edge of rect, so a slightly
    // overlapping drag can still be pushed out to an even gap; it must still start before rect
    // does.
    const Rect* before = largestHi(candidates, axis, [&](const Rect& c) {
        return overlapsCross(c, rect, axis) && hi(c, axis) <= rLo + threshold && lo(c, axis) < rLo;
    });
    const Rect* after = smallestLo(candidates, axis, [&](const Rect& c) {
        return overlapsCross(c, rect, axis) && lo(c, axis) >= rHi - threshold && hi(c, axis) > rHi;
    });

    std::optional<GapOption> best;
    // A tie keeps the earlier option, so centring wins over continuing a row.
    auto consider = [&](GapOption option) {
        if (!best || std::abs(option.delta) < std::abs(best->delta))
            best = option;
    };

    if (before && after) {
        const double space = lo(*after, axis) - hi(*before, axis), size = rHi - rLo;
        // Requires room to spare, so that both gaps come out positive. With before ending at 100,
        // after starting at 200 and a size of 40, the target is 100 + 60 / 2 = 130, leaving 30 on
        // each side.
        if (size < space) {
            const double target = hi(*before, axis) + (space - size) / 2;
            const double delta = target - rLo;
            if (std::abs(delta) <= threshold) {
                const Rect moved = shifted(rect, axis, delta);
                consider({delta,
                          {axis, hi(*before, axis), target, crossMid(*before, moved, axis)},
                          {axis, target + size, lo(*after, axis), crossMid(*after, moved, axis)}});
            }
        }
    }
    if (before) {
        // The comparison is by value, so a duplicate of before is skipped as well. The row's
        // earlier member must overlap before, not rect.
        const Rect* prev = largestHi(candidates, axis, [&](const Rect& c) {
            return !(c == *before) && overlapsCross(c, *before, axis) && hi(c, axis) <= lo(*before, axis);
        });
        if (prev) {
            const double gap = lo(*before, axis) - hi(*prev, axis);
            // Repeats the existing gap after before. If prev ends at 50 and before spans 70 to
            // 100, the gap is 20 and rect should start at 120; from 117 the shift is 3.
            const double delta = hi(*before, axis) + gap - rLo;
            // Touching neighbours have a gap of zero and offer no spacing to repeat.
            if (gap > 0 && std::abs(delta) <= threshold) {
                const Rect moved = shifted(rect, axis, delta);
                consider({delta,
                          {axis, hi(*prev, axis), lo(*before, axis), crossMid(*prev, *before, axis)},
                          {axis, hi(*before, axis), hi(*before, axis) + gap, crossMid(*before, moved, axis)}});
            }
        }
    }
    if (after) {
        const Rect* next = smallestLo(candidates, axis, [&](const Rect& c) {
            return !(c == *after) && overlapsCross(c, *after, axis) && lo(c, axis) >= hi(*after, axis);
        });
        if (next) {
            const double gap = lo(*next, axis) - hi(*after, axis);
            // Same idea measured from the far edge: with after spanning 200 to 250 and next
            // starting at 280, the gap is 30, so rect should end at 170; from 173 the shift is -3.
            const double delta = lo(*after, axis) - gap - rHi;
            if (gap > 0 && std::abs(delta) <= threshold) {
                const Rect moved = shifted(rect, axis, delta);
                consider({delta,
                          {axis, lo(*after, axis) - gap, lo(*after, axis), crossMid(*after, moved, axis)},
                          {axis, hi(*after, axis), lo(*next, axis), crossMid(*after, *next, axis)}});
            }
        }
    }
    if (!best)
        return std::nullopt;
    return GapSnap{best->delta, {best->first, best->second}};
}

// Describes the rectangle as it stands and shifts nothing; the offset is left for the caller to
// set. An axis without a moving edge is checked at lo, mid and hi, one with a moving edge only at
// that edge.
Snapping::Result Snapping::guides(const Rect& rect, std::optional<Edge> movingX, std::optional<Edge> movingY,
                                  const QList<Rect>& candidates, bool includeGaps)
{
    Result result;
    QList<Gap> gaps;
    QList<const Rect*> matches;
    for (Axis axis : bothAxes) {
        const std::optional<Edge> edge = axis == Axis::x ? movingX : movingY;
        QList<double> values;
        if (!edge)
            values = {lo(rect, axis), mid(rect, axis), hi(rect, axis)};
        else
            values = {*edge == Edge::max ? hi(rect, axis) : lo(rect, axis)};

        // Values nearer than the tolerance share one line. A rectangle of zero width has equal lo,
        // mid and hi and would otherwise yield the same line three times.
        QList<double> taken;
        for (double v : values) {
            if (std::any_of(taken.cbegin(), taken.cend(), [&](double t) { return near(t, v); }))
                continue;
            taken.append(v);
            matches.clear();
            for (const Rect& c : candidates)
                if (near(lo(c, axis), v) || near(mid(c, axis), v) || near(hi(c, axis), v))
                    matches.append(&c);
            if (matches.isEmpty())
                continue;
            // Added only after the empty check, since rect always matches its own values and would
            // otherwise produce a line with no partner. From here it widens the line and adds its
            // own marks.
            matches.append(&rect);
            // The infinities let the first match set both ends of the line.
            Line line{axis, v, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), {}};
            for (const Rect* r : std::as_const(matches)) {
                line.from = std::min(line.from, crossLo(*r, axis));
                line.to = std::max(line.to, crossHi(*r, axis));
                // A rectangle with no size in either direction gets no centre mark; the edge
                // branch below already marks its position.
                if (near(mid(*r, axis), v) && (r->size.width != 0 || r->size.height != 0))
                    line.marks.append((crossLo(*r, axis) + crossHi(*r, axis)) / 2);
                if (near(lo(*r, axis), v) || near(hi(*r, axis), v)) {
                    line.marks.append(crossLo(*r, axis));
                    line.marks.append(crossHi(*r, axis));
                }
            }
            result.lines.append(std::move(line));
        }
        // Gap markers need the whole rectangle to be moving on this axis. Passing tolerance
        // instead of a snapping threshold keeps only gaps that are already equal, and the tiny
        // remaining delta is dropped.
        if (includeGaps && !edge) {
            if (const std::optional<GapSnap> snap = gapSnap(axis, rect, candidates, tolerance))
                gaps.append(snap->gaps);
        }
    }
    result.gaps = std::move(gaps);
    return result;
}

Snapping::Result Snapping::move(const Rect& rect, const QList<Rect>& candidates, double threshold)
{
    double shift[2] = {0, 0};
    for (Axis axis : bothAxes) {
        const auto a = anchors(rect, axis);
        const std::optional<double> line = pointSnap({a[0], a[1], a[2]}, axis, candidates, threshold);
        const std::optional<GapSnap> gap = gapSnap(axis, rect, candidates, threshold);
        double& s = shift[axis == Axis::x ? 0 : 1];
        // The smaller shift wins and alignment takes ties: a line shift of -3 loses to a gap shift
        // of 2, while 2 against -2 keeps the line.
        if (line && (!gap || std::abs(*line) <= std::abs(gap->delta)))
            s = *line;
        else if (gap)
            s = gap->delta;
    }
    // Guides are searched afresh at the final position, so alignments other than the one that
    // decided the shift show up too.
    Result result = guides(rect.offsetBy(shift[0], shift[1]), std::nullopt, std::nullopt, candidates, true);
    result.offset = {shift[0], shift[1]};
    return result;
}

std::pair<Rect, Snapping::Result> Snapping::resize(const Rect& rect, std::optional<Edge> movingX,
                                                   std::optional<Edge> movingY, const QList<Rect>& candidates,
                                                   double threshold)
{
    // Edges are those of the standardised rectangle, so work on that form.
    Rect r = rect.standardized();
    for (Axis axis : bothAxes) {
        const std::optional<Edge> edge = axis == Axis::x ? movingX : movingY;
        if (!edge)
            continue;
        const double e = *edge == Edge::max ? hi(r, axis) : lo(r, axis);
        const std::optional<double> d = pointSnap({e}, axis, candidates, threshold);
        if (!d)
            continue;
        double& origin = axis == Axis::x ? r.origin.x : r.origin.y;
        double& extent = axis == Axis::x ? r.size.width : r.size.height;
        // Only the dragged edge may move. For the max edge the extent changes alone; for the min
        // edge the origin and extent change by opposite amounts. With origin 10, width 50 and
        // shift -2 the result is 8 and 52, and the far edge stays at 60.
        if (*edge == Edge::max) {
            extent += *d;
        } else {
            origin += *d;
            extent -= *d;
        }
    }
    return {r, guides(r, movingX, movingY, candidates, false)};
}

std::pair<Point, Snapping::Result> Snapping::point(Point p, const QList<Rect>& candidates, double threshold)
{
    // An axis with nothing in reach keeps its coordinate, because the missing shift counts as 0.
    const Point snapped{p.x + pointSnap({p.x}, Axis::x, candidates, threshold).value_or(0),
                        p.y + pointSnap({p.y}, Axis::y, candidates, threshold).value_or(0)};
    // The point becomes a rectangle of zero size whose edges coincide, so naming one moving edge
    // per axis tests its coordinate just once.
    return {snapped, guides(Rect(snapped, Size{}), Edge::max, Edge::max, candidates, false)};
}

// Each value is hashed with the previous result as seed, so the order of the fields and marks
// counts.
size_t qHash(const Snapping::Line& line, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(line.axis));
    for (double v : {line.position, line.from, line.to})
        seed = hashDouble(v, seed);
    for (double v : line.marks)
        seed = hashDouble(v, seed);
    return seed;
}

size_t qHash(const Snapping::Gap& gap, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(gap.axis));
    for (double v : {gap.start, gap.end, gap.cross})
        seed = hashDouble(v, seed);
    return seed;
}

// Lines and gaps are folded in list order, so the same entries in another order will generally
// hash differently.
size_t qHash(const Snapping::Result& result, size_t seed) noexcept
{
    seed = qHash(result.offset, seed);
    for (const Snapping::Line& line : result.lines)
        seed = qHash(line, seed);
    for (const Snapping::Gap& gap : result.gaps)
        seed = qHash(gap, seed);
    return seed;
}

} // namespace wexly
