// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/NodePlacement.h"

#include "domain/board/BoardNode.h"
#include "domain/content/PropReading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace wexly::NodePlacement {

bool hasLabel(const BoardNode& node)
{
    return node.kind == NodeKind::frame && !node.isGroup() && !node.preset() && !node.role() && node.showsLabel();
}

std::optional<Rect> labelRect(const BoardNode& node)
{
    if (!hasLabel(node))
        return std::nullopt;
    const Rect& f = node.frame;
    return Rect(f.minX(), f.minY() - labelHeight, std::min(f.width(), 200.0), labelHeight);
}

LayoutCore::OrderKey orderKey(const BoardNode& node)
{
    // A NaN order ("nan" as text) would break the sort's strict weak ordering.
    return {node.frame.minX(), node.frame.minY(), finiteNumber(node.props, u"order")};
}

bool readingOrder(const BoardNode& a, const BoardNode& b) { return LayoutCore::readingOrder(orderKey(a), orderKey(b)); }

std::optional<Rect> fittingRect(const BoardNode& frame, const QList<const BoardNode*>& children, bool growing)
{
    if (children.isEmpty())
        return std::nullopt;
    Rect u = children.front()->frame.standardized();
    std::optional<double> labelTop;
    for (const BoardNode* child : children) {
        u = u.united(child->frame);
        if (hasLabel(*child))
            labelTop = std::min(labelTop.value_or(child->frame.minY() - labelHeight), child->frame.minY() - labelHeight);
    }
    const double top = std::min(labelTop.value_or(u.minY()), u.minY());
    const double pad = frame.layoutPadding();
    const Rect fit(u.minX() - pad, top - pad, u.width() + 2 * pad, u.maxY() - top + 2 * pad);
    return growing ? frame.frame.standardized().united(fit) : fit;
}

namespace {

// The obstacles near the spots a search tries, bucketed on a grid over the spots' reach, so
// that each spot is tested only against the obstacles of the cells it covers. The grid only
// narrows the candidates: the answer is the plain test's.
class SpotGrid {
    struct Span {
        int left, top, right, bottom;
    };

public:
    // False when the reach is not a finite, non-flat area; the caller then tests everything.
    bool build(const QList<Rect>& obstacles, double x0, double y0, double x1, double y1)
    {
        if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) || !(x1 > x0) ||
            !(y1 > y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
            return false;
        m_x0 = x0;
        m_y0 = y0;
        m_cellW = (x1 - x0) / cells;
        m_cellH = (y1 - y0) / cells;
        if (!(m_cellW > 0) || !(m_cellH > 0))
            return false;
        std::vector<std::pair<int, Span>> kept;
        kept.reserve(size_t(obstacles.size()));
        for (int i = 0; i < obstacles.size(); ++i) {
            const Rect& o = obstacles[i];
            if (o.isEmpty())
                continue; // intersects nothing
            if (!o.isFinite()) {
                m_always.append(i);
                continue;
            }
            // Only an obstacle reaching into the area can overlap a spot inside it.
            if (!(o.maxX() > x0 && o.minX() < x1 && o.maxY() > y0 && o.minY() < y1))
                continue;
            const Span s = span(o);
            if ((s.right - s.left + 1) * (s.bottom - s.top + 1) > wideCells)
                m_always.append(i);
            else
                kept.emplace_back(i, s);
        }
        m_start.assign(cells * cells + 1, 0);
        for (const auto& [i, s] : kept)
            for (int row = s.top; row <= s.bottom; ++row)
                for (int column = s.left; column <= s.right; ++column)
                    ++m_start[size_t(row * cells + column + 1)];
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_entries.assign(size_t(m_start.back()), 0);
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (const auto& [i, s] : kept)
            for (int row = s.top; row <= s.bottom; ++row)
                for (int column = s.left; column <= s.right; ++column)
                    m_entries[size_t(fill[size_t(row * cells + column)]++)] = i;
        return true;
    }

    template <typename Hit>
    bool any(const Rect& c, Hit hit) const
    {
        for (const int i : m_always)
            if (hit(i))
                return true;
        const Span s = span(c);
        for (int row = s.top; row <= s.bottom; ++row)
            for (int column = s.left; column <= s.right; ++column) {
                const size_t cell = size_t(row * cells + column);
                for (int k = m_start[cell]; k < m_start[cell + 1]; ++k)
                    if (hit(m_entries[size_t(k)]))
                        return true;
            }
        return false;
    }

private:
    static constexpr int cells = 48;
    static constexpr int wideCells = 256;
    // Rounding is monotone, so two rectangles sharing a point share a cell of their spans.
    static int cell(double v, double origin, double extent)
    {
        return int(std::clamp(std::floor((v - origin) / extent), 0.0, double(cells - 1)));
    }
    Span span(const Rect& r) const
    {
        return {cell(r.minX(), m_x0, m_cellW), cell(r.minY(), m_y0, m_cellH), cell(r.maxX(), m_x0, m_cellW),
                cell(r.maxY(), m_y0, m_cellH)};
    }

    double m_x0 = 0, m_y0 = 0, m_cellW = 1, m_cellH = 1;
    QList<int> m_always;
    std::vector<int> m_start;
    std::vector<int> m_entries;
};

} // namespace

Point freeSpot(Size size, Point p, const QList<const BoardNode*>& avoiding, bool labelAbove, double step)
{
    QList<Rect> obstacles;
    obstacles.reserve(avoiding.size());
    for (const BoardNode* n : avoiding) {
        Rect r = n->frame.standardized();
        if (hasLabel(*n))
            r = Rect(r.minX(), r.minY() - labelHeight, r.width(), r.height() + labelHeight);
        obstacles.append(r.insetBy(-12, -12));
    }
    auto spot = [&](Point q) {
        return labelAbove ? Rect(q.x, q.y - labelHeight, size.width, size.height + labelHeight)
                          : Rect(q.x, q.y, size.width, size.height);
    };
    // The spots in the order they are tried: the given one, then outwards along five rays.
    QList<Point> tried{p};
    tried.reserve(201);
    for (int j = 1; j <= 40; ++j) {
        const double u = step * j;
        for (const Point q : {Point{p.x + u, p.y}, Point{p.x, p.y + u}, Point{p.x + u, p.y + u}, Point{p.x - u, p.y},
                              Point{p.x, p.y - u}})
            tried.append(q);
    }
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Point q : tried) {
        const Rect c = spot(q);
        x0 = std::min(x0, c.minX());
        y0 = std::min(y0, c.minY());
        x1 = std::max(x1, c.maxX());
        y1 = std::max(y1, c.maxY());
    }
    SpotGrid grid;
    const bool gridded = obstacles.size() > 16 && grid.build(obstacles, x0, y0, x1, y1);
    auto isFree = [&](Point q) {
        const Rect c = spot(q);
        if (gridded)
            return !grid.any(c, [&](int i) { return obstacles[i].intersects(c); });
        return std::none_of(obstacles.cbegin(), obstacles.cend(), [&](const Rect& o) { return o.intersects(c); });
    };
    for (const Point q : std::as_const(tried))
        if (isFree(q))
            return q;
    return {p.x + 41 * step, p.y};
}

bool stretchable(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::question:
    case NodeKind::action: return false;
    case NodeKind::text: return node.isFixedWidthText();
    default: return true;
    }
}

} // namespace wexly::NodePlacement
