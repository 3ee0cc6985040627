// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourGesture.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Turns a tour beat into pointer motion, answering for a moment t where the pointer is and how
// strongly its marks show. make() does the checking that the other methods lean on: they take
// rects.first() and divide by scale without testing either. The clock runs through travel()
// seconds of gliding in from `from`, then duration() seconds of the gesture proper, then the sway
// of bob(). progress() maps t to 0 ... 1, and cursor() turns that into a place on the route, the
// sweep line or the row of items.
constexpr double estimatePoint = 0.85;
constexpr double estimateTrace = 1.75;
constexpr double estimateSweep = 1.75;
constexpr double estimateCountStep = 0.55;
constexpr double estimateCountLead = 0.45;
constexpr double estimateCountTail = 0.6;

Point cubic(Point p0, Point p1, Point p2, Point p3, double t)
{
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

} // namespace

std::optional<TourGesture> TourGesture::make(const TourBeat& beat, const QList<Rect>& rects, QList<Point> route,
                                             Point from, double scale, bool reduced)
{
    // Rectangles that are not finite are dropped one by one, so a count steps through what is
    // left, which can be fewer items than the beat has targets.
    QList<Rect> finite;
    for (const Rect& rect : rects) {
        if (rect.isFinite())
            finite.append(rect);
    }
    if (finite.isEmpty())
        return std::nullopt;
    TourGesture g;
    g.beat = beat;
    g.rects = finite;
    g.from = std::isfinite(from.x) && std::isfinite(from.y) ? from : anchor(finite.first());
    g.scale = std::isfinite(scale) ? std::max(scale, minimumScale) : 1;
    g.reduced = reduced;
    if (beat.gesture == TourBeat::Gesture::trace) {
        // With one rectangle and no usable route the path stays empty: start() and cursor() then
        // rest on the first anchor, and duration() gives the shortest trace, 0.6 s.
        if (route.size() >= 2)
            g.route = std::move(route);
        else if (finite.size() >= 2)
            g.route = curve(finite[0], finite[1]);
    }
    return g;
}

double TourGesture::duration() const
{
    if (reduced)
        return 0;
    switch (beat.gesture) {
    case TourBeat::Gesture::point: return 0;
    case TourBeat::Gesture::trace:
        // The route is measured in board units, so scale turns it into screen points first: 650
        // units take 1 s at scale 1, but 0.5 s at scale 0.5, which the clamp lifts to 0.6 s.
        return std::clamp(length(route) * scale / traceSpeed, traceShortest, traceLongest);
    case TourBeat::Gesture::count: return double(rects.size() - 1) * countStep + countLast;
    case TourBeat::Gesture::sweep:
        return std::clamp(rects.first().height() * scale / sweepSpeed, sweepShortest, sweepLongest);
    }
    return 0;
}

double TourGesture::progress(double t) const
{
    const double d = duration();
    if (d > 0)
        return std::clamp((t - travel()) / d, 0.0, 1.0);
    // A gesture without duration, such as a point, jumps from 0 to 1 when the lead-in ends.
    return t >= travel() ? 1 : 0;
}

Point TourGesture::start() const
{
    switch (beat.gesture) {
    case TourBeat::Gesture::trace: return route.isEmpty() ? anchor(rects.first()) : route.first();
    case TourBeat::Gesture::sweep: return sweepPoint(0);
    default: return anchor(rects.first());
    }
}

Point TourGesture::cursor(double t) const
{
    if (t < travel())
        return lerp(from, start(), ease(t / travel()));
    const double p = progress(t);
    switch (beat.gesture) {
    case TourBeat::Gesture::point: return start();
    case TourBeat::Gesture::trace: return along(route, p, start());
    case TourBeat::Gesture::sweep: return sweepPoint(p);
    case TourBeat::Gesture::count: {
        const double e = p * duration();
        // Item i is reached at i * 0.55 s, and the glide towards it begins 0.3 s earlier. At e =
        // 0.4 the second item is due at 0.55, so the glide is (0.4 - 0.25) / 0.3 = half done.
        // Under reduced motion e is 0 and the pointer stays on the first item.
        for (qsizetype i = 1; i < rects.size(); ++i) {
            const double arrive = countStep * double(i);
            if (e < arrive - countGlide)
                return anchor(rects[i - 1]);
            if (e < arrive)
                return lerp(anchor(rects[i - 1]), anchor(rects[i]), ease((e - (arrive - countGlide)) / countGlide));
        }
        return anchor(rects.last());
    }
    }
    return start();
}

Point TourGesture::sweepPoint(double p) const
{
    const Rect r = rects.first();
    // The stroke stops short of both ends by 10 screen points, or by a fifth of the height on low
    // items: at scale 1 a height of 100 is stroked from 10 to 90, a height of 30 from 6 to 24.
    const double m = std::min(0.2 * r.height(), 10 / scale);
    return {r.minX() + 0.82 * r.width(), r.minY() + m + p * (r.height() - 2 * m)};
}

QList<Point> TourGesture::routePoints(double p) const
{
    if (route.size() < 2)
        return route;
    // Whole segments are copied while they end before the target distance, then the next one is
    // cut. For (0,0), (100,0), (100,100) at p = 0.75 the target is 150, so the result ends at
    // (100,50).
    const double target = p * length(route);
    QList<Point> out{route.first()};
    double covered = 0;
    for (qsizetype i = 1; i < route.size(); ++i) {
        const double segment = route[i - 1].distance(route[i]);
        if (covered + segment < target) {
            out.append(route[i]);
            covered += segment;
            continue;
        }
        if (segment > 0)
            out.append(lerp(route[i - 1], route[i], (target - covered) / segment));
        break;
    }
    return out;
}

Point TourGesture::along(const QList<Point>& route, double p, Point fallback)
{
    if (route.isEmpty())
        return fallback;
    if (route.size() < 2)
        return route.first();
    const double target = p * length(route);
    double covered = 0;
    for (qsizetype i = 1; i < route.size(); ++i) {
        const double segment = route[i - 1].distance(route[i]);
        // Segments of no length are passed over because the division needs a positive one; a route
        // whose points all coincide ends at the last point below.
        if (segment > 0 && covered + segment >= target)
            return lerp(route[i - 1], route[i], std::clamp((target - covered) / segment, 0.0, 1.0));
        covered += segment;
    }
    return route.last();
}

double TourGesture::length(const QList<Point>& points)
{
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += points[i - 1].distance(points[i]);
    return total;
}

QList<Point> TourGesture::curve(const Rect& a, const Rect& b)
{
    const Point ca = a.center(), cb = b.center();
    Point p0, p3, p1, p2;
    // The longer centre distance picks the sides to join, with ties going to the horizontal case.
    // Both control points sit halfway between the ends, so the curve leaves and arrives at right
    // angles to those sides.
    if (std::abs(cb.x - ca.x) >= std::abs(cb.y - ca.y)) {
        const bool right = cb.x > ca.x;
        p0 = {right ? a.maxX() : a.minX(), a.midY()};
        p3 = {right ? b.minX() : b.maxX(), b.midY()};
        const double mid = (p0.x + p3.x) / 2;
        p1 = {mid, p0.y};
        p2 = {mid, p3.y};
    } else {
        const bool down = cb.y > ca.y;
        p0 = {a.midX(), down ? a.maxY() : a.minY()};
        p3 = {b.midX(), down ? b.minY() : b.maxY()};
        const double mid = (p0.y + p3.y) / 2;
        p1 = {p0.x, mid};
        p2 = {p3.x, mid};
    }
    QList<Point> points;
    points.reserve(routeSteps + 1);
    for (int i = 0; i <= routeSteps; ++i)
        points.append(cubic(p0, p1, p2, p3, double(i) / routeSteps));
    return points;
}

Point TourGesture::anchor(const Rect& rect)
{
    // The 12 point inset takes over from the 62 % on narrow items: width 100 gives 62, width 20
    // gives 8. The drop from the top stops growing at a height of 70.
    return {rect.minX() + std::min(0.62 * rect.width(), rect.width() - 12),
            rect.minY() + std::min(0.4 * rect.height(), 28.0)};
}

double TourGesture::estimate(const TourBeat& beat)
{
    switch (beat.gesture) {
    case TourBeat::Gesture::point: return estimatePoint;
    case TourBeat::Gesture::trace: return estimateTrace;
    case TourBeat::Gesture::count:
        // Three targets give 2 * 0.55 + 0.45 + 0.6 = 2.15 s. The lower bound of 0 keeps a beat
        // without targets from subtracting a step.
        return double(std::max<qsizetype>(beat.targets.size() - 1, 0)) * estimateCountStep + estimateCountLead +
               estimateCountTail;
    case TourBeat::Gesture::sweep: return estimateSweep;
    }
    return estimatePoint;
}

double TourGesture::reducedFade(double t) const
{
    return reduced ? std::clamp(t / reducedFadeIn, 0.0, 1.0) : 1.0;
}

double TourGesture::pointStrength(double t) const
{
    if (reduced)
        return reducedFade(t);
    if (t < travel())
        return 0;
    return std::clamp((t - travelSeconds) / pointFadeIn, 0.0, 1.0);
}

double TourGesture::previousAlpha(double since)
{
    return since <= 0 ? 1.0 : std::max(1 - since / previousFadeOut, 0.0);
}

double TourGesture::bob(double t) const
{
    if (reduced)
        return 0;
    // The sway starts from 0 when the gesture ends, swells over 0.6 s and shrinks in a straight
    // line to nothing at 4 s, so the pointer neither jumps at the start nor at the end.
    const double o = std::max(t - (duration() + travelSeconds), 0.0);
    return std::sin(2.1 * o) * std::min(o / 0.6, 1.0) * std::max(1 - 0.25 * o, 0.0);
}

double TourGesture::ease(double x)
{
    // The two halves mirror each other and meet at 0.5: x = 0.25 gives 0.0625 and x = 0.75 gives
    // 0.9375.
    x = std::clamp(x, 0.0, 1.0);
    if (x < 0.5)
        return 4 * x * x * x;
    const double u = 2 - 2 * x;
    return 1 - u * u * u / 2;
}

} // namespace wexly
