// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One pointer gesture of a beat: the shapes it works on (board coordinates), its timing and
// where the pointer is at any moment. An immutable value; time enters only as the seconds
// since the gesture started.

#include "domain/core/Geometry.h"
#include "domain/tours/Tour.h"

#include <QtCore/QList>

#include <optional>

namespace wexly {

struct TourGesture {
    // The lead-in while the pointer glides from `from` to the gesture's start.
    static constexpr double travelSeconds = 0.45;
    // A trace runs at 650 screen points a second, within 0.6 ... 1.3 s.
    static constexpr double traceSpeed = 650;
    static constexpr double traceShortest = 0.6;
    static constexpr double traceLongest = 1.3;
    // A count rests on each item and glides to the next in 0.3 s, one item every 0.55 s.
    static constexpr double countStep = 0.55;
    static constexpr double countGlide = 0.3;
    static constexpr double countLast = 0.35;
    // A sweep strokes the first item at 320 screen points a second, within 0.7 ... 1.4 s.
    static constexpr double sweepSpeed = 320;
    static constexpr double sweepShortest = 0.7;
    static constexpr double sweepLongest = 1.4;
    // Curves and edge routes are sampled at this many steps (one more point).
    static constexpr int routeSteps = 48;
    static constexpr double minimumScale = 0.05;
    static constexpr double pointFadeIn = 0.25;
    static constexpr double reducedFadeIn = 0.2;
    static constexpr double previousFadeOut = 0.35;

    TourBeat beat;
    QList<Rect> rects;  // never empty
    QList<Point> route; // a trace's path; empty for the other kinds
    Point from;
    double scale = 1;
    bool reduced = false;

    // Nothing without a rectangle; a trace without a route of its own gets the curve between
    // its first two rectangles. The scale is kept at 0.05 at least.
    static std::optional<TourGesture> make(const TourBeat& beat, const QList<Rect>& rects, QList<Point> route,
                                           Point from, double scale, bool reduced);

    double travel() const { return reduced ? 0 : travelSeconds; }
    double duration() const;
    double total() const { return travel() + duration(); }
    // How far the gesture proper has come at t, 0 ... 1.
    double progress(double t) const;
    // The pointer at t, in board coordinates.
    Point cursor(double t) const;
    Point start() const;
    Point sweepPoint(double p) const;
    // The part of the route covered at p.
    QList<Point> routePoints(double p) const;

    static Point along(const QList<Point>& route, double p, Point fallback);
    static double length(const QList<Point>& points);
    // 49 points of a cubic from the side of `a` facing `b` to the side of `b` facing `a`.
    static QList<Point> curve(const Rect& a, const Rect& b);
    // Where the pointer rests on an item: a little right of the centre line, near the top.
    static Point anchor(const Rect& rect);
    // Expected seconds of a beat's gesture, judged from the beat alone.
    static double estimate(const TourBeat& beat);
    // How strongly the marks show at t. A point is hidden through the lead-in and fades in
    // over 0.25 s; under reduced motion everything fades in over 0.2 s.
    double pointStrength(double t) const;
    double reducedFade(double t) const;
    // The previous gesture's marks fade out over 0.35 s after the current one started.
    static double previousAlpha(double sinceCurrentStarted);
    // The pointer's settling sway after the gesture ended, at most 1 point.
    double bob(double t) const;

    // Ease-in-out cubic over x clamped to 0 ... 1.
    static double ease(double x);
    static Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }
};

} // namespace wexly
