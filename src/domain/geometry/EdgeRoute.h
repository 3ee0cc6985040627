// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawn path of one edge: where it leaves its source, where it enters its target, and
// the curve or right-angled polyline between. Pure functions of rectangles, points and
// sides; the constants are in the units of whatever space the caller passes.

#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>

#include <optional>
#include <utility>

namespace wexly {

struct BoardEdge;
enum class EdgeRouteStyle;

struct EdgeRoute {
    using Side = EdgeSide;

    Point start;
    Point control1; // curve control point, or the first corner of an elbow route
    Point control2;
    Point end;
    Side startSide = Side::top;
    std::optional<Side> endSide; // absent when the route ends at a free point
    bool elbow = false;
    QList<Point> waypoints; // interior corners of an elbow route, replacing the controls

    friend bool operator==(const EdgeRoute&, const EdgeRoute&) = default;

    // Sides facing each other across the gap between two rectangles.
    static std::pair<Side, Side> sides(const Rect& from, const Rect& to);
    // The same for an edge: hierarchy edges run downward when they can, and stored sides win.
    static std::pair<Side, Side> sides(const BoardEdge& edge, const Rect& from, const Rect& to);
    // A point on the side of a rectangle, moved out by gap and along the side by offset.
    static Point anchor(Side side, const Rect& rect, double gap, double offset);
    // Arm length of curve control points between two points.
    static double bend(Point p, Point q);
    static EdgeRoute orthogonal(Point from, Side fromSide, Point to, Side toSide, std::optional<double> bend);
    static EdgeRoute route(const Rect& from, const Rect& to, EdgeRouteStyle style, std::optional<Side> fromSide,
                           std::optional<Side> toSide, double startGap, double endGap, double startOffset,
                           double endOffset, std::optional<double> bend);
    static EdgeRoute between(const Rect& from, const Rect& to, double startGap, double endGap);
    static EdgeRoute toPoint(const Rect& from, Point to, double startGap);
    // The default middle-segment position of a Z-shaped route between two rectangles.
    static std::optional<double> bendPosition(const Rect& from, const Rect& to, Side sa, Side sb);

    Point point(double t) const;
    Point midpoint() const { return point(0.5); }
    QList<Point> sampled(int n) const;
    QList<Point> elbowPoints() const;
    double startAngle() const;
    double endAngle() const;
    // The distance to the polyline through distanceChords + 1 samples of the route.
    double distance(Point q) const;
    static constexpr int distanceChords = 24;
};

size_t qHash(const EdgeRoute& route, size_t seed = 0) noexcept;

} // namespace wexly
