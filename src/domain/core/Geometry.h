// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Board geometry in points. A rectangle may hold a negative size; its edges are those of
// its standardised form, and `contains` excludes the far edges (unlike QRectF).

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cmath>
#include <optional>

namespace wexly {

// Plain value types for points, sizes and rectangles, with the arithmetic, tests and hashes built
// on them. A rectangle keeps its size as given, sign included; the tests and combinations read its
// edges through minX, maxX, minY and maxY, so a negative size needs no special case there.
// Equality and hashing both go through the standardised form, and the two must stay in step for
// hashed containers to work.
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
    double distance(Point other) const { return std::hypot(other.x - x, other.y - y); }
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    // Needs no min or max: origin 10 with width -4 gives 8, the middle of 6 to 10.
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }

    Rect standardized() const { return {minX(), minY(), width(), height()}; }
    // One zero dimension is enough; a negative size is not empty.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    bool isFinite() const
    {
        return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) &&
               std::isfinite(size.height);
    }

    // The near edges are inside, the far edges are not.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Shared edges count as inside here, so a non-empty rectangle contains itself although its far
    // corner, as a point, lies outside. An empty rectangle neither contains nor is contained.
    bool contains(const Rect& r) const
    {
        return !r.isEmpty() && !isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
               r.maxY() <= maxY();
    }
    // Rectangles that only touch do not intersect.
    bool intersects(const Rect& r) const { return intersection(r).has_value(); }
    std::optional<Rect> intersection(const Rect& r) const
    {
        const double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
        const double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
        // The emptiness test is needed besides the overlap test: a zero-width side makes x1 equal
        // x0, but the result must not depend on which side is empty.
        if (isEmpty() || r.isEmpty() || x1 <= x0 || y1 <= y0)
            return std::nullopt;
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect united(const Rect& r) const
    {
        // Empty rectangles are not skipped: one at the origin still stretches the union to reach
        // (0, 0).
        const double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
    }
    Rect insetBy(double dx, double dy) const
    {
        // Standardised first so that a positive inset shrinks whatever the size's sign. An inset
        // beyond half the width turns the size negative: 0 to 10 inset by 6 gives origin 6 and
        // width -2, whose edges are 4 and 6.
        const Rect s = standardized();
        return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
    }
    // Keeps the sign of the size, unlike insetBy.
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

    // Equal when the standardised forms are equal.
    friend bool operator==(const Rect& a, const Rect& b)
    {
        const Rect sa = a.standardized(), sb = b.standardized();
        return sa.origin == sb.origin && sa.size == sb.size;
    }
};

inline size_t qHash(const Point& p, size_t seed = 0) noexcept
{
    // -0.0 equals 0.0 but has other bits, so both are hashed as 0.0 to keep equal points on equal
    // hashes.
    return qHashMulti(seed, p.x == 0 ? 0.0 : p.x, p.y == 0 ? 0.0 : p.y);
}
inline size_t qHash(const Size& s, size_t seed = 0) noexcept
{
    return qHashMulti(seed, s.width == 0 ? 0.0 : s.width, s.height == 0 ? 0.0 : s.height);
}
inline size_t qHash(const Rect& r, size_t seed = 0) noexcept
{
    // Standardised as in operator==, so two spellings of one area hash alike.
    const Rect s = r.standardized();
    return qHash(s.size, qHash(s.origin, seed));
}

} // namespace wexly
