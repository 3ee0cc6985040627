// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pulls a moved, resized or placed rectangle or point onto nearby alignment lines and equal
// spacings, and says which guides to draw. Pure functions over rectangles in board units;
// each call is linear in the number of candidates.

#include "domain/core/Geometry.h"

#include <QtCore/QList>

#include <array>
#include <optional>
#include <utility>

namespace wexly {

struct Snapping {
    enum class Axis { x, y };
    enum class Edge { min, max };

    // An alignment guide: for axis x a vertical line at x = position.
    struct Line {
        Axis axis = Axis::x;
        double position = 0;
        double from = 0; // extent along the cross axis
        double to = 0;
        QList<double> marks; // cross-axis positions of small cross marks

        friend bool operator==(const Line&, const Line&) = default;
    };

    // One equal-spacing marker.
    struct Gap {
        Axis axis = Axis::x;
        double start = 0;
        double end = 0;
        double cross = 0;

        friend bool operator==(const Gap&, const Gap&) = default;
    };

    struct Result {
        Size offset; // width: shift along x, height: shift along y
        QList<Line> lines;
        QList<Gap> gaps;

        // The offset does not count: a result that shows nothing is empty.
        bool isEmpty() const { return lines.isEmpty() && gaps.isEmpty(); }
        friend bool operator==(const Result&, const Result&) = default;
    };

    struct GapSnap {
        double delta = 0;
        QList<Gap> gaps;

        friend bool operator==(const GapSnap&, const GapSnap&) = default;
    };

    // Two coordinates closer than this coincide when guides are built.
    static constexpr double tolerance = 0.5;

    static Result move(const Rect& rect, const QList<Rect>& candidates, double threshold);
    static std::pair<Rect, Result> resize(const Rect& rect, std::optional<Edge> movingX, std::optional<Edge> movingY,
                                          const QList<Rect>& candidates, double threshold);
    static std::pair<Point, Result> point(Point p, const QList<Rect>& candidates, double threshold);
    static Result guides(const Rect& rect, std::optional<Edge> movingX, std::optional<Edge> movingY,
                         const QList<Rect>& candidates, bool includeGaps);
    static std::optional<GapSnap> gapSnap(Axis axis, const Rect& rect, const QList<Rect>& candidates,
                                          double threshold);
    static std::optional<double> pointSnap(const QList<double>& values, Axis axis, const QList<Rect>& candidates,
                                           double threshold);

    static std::array<double, 3> anchors(const Rect& rect, Axis axis);
    static std::pair<double, double> span(const Rect& rect, Axis axis);
    static std::pair<double, double> cross(const Rect& rect, Axis axis);
    static bool overlapsCross(const Rect& a, const Rect& b, Axis axis);
    static double crossMid(const Rect& a, const Rect& b, Axis axis);
    static Rect shifted(const Rect& rect, Axis axis, double distance);
};

size_t qHash(const Snapping::Line& line, size_t seed = 0) noexcept;
size_t qHash(const Snapping::Gap& gap, size_t seed = 0) noexcept;
size_t qHash(const Snapping::Result& result, size_t seed = 0) noexcept;

} // namespace wexly
