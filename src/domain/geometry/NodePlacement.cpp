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
    // `x0`..`y1` bound every spot, finite and not flat; `near` holds finite, non-empty
    // obstacles reaching into that area; `wide` is tested for every spot.
    SpotGrid(std::vector<Rect> near, double x0, double y0, double x1, double y1)
        : m_near(std::move(near)), m_x0(x0), m_y0(y0)
    {
        m_cells = std::clamp(int(std::ceil(std::sqrt(double(m_near.size())))) * 2, 1, 48);
        m_scaleX = double(m_cells) / (x1 - x0);
        m_scaleY = double(m_cells) / (y1 - y0);
        std::vector<std::pair<int, Span>> kept;
        kept.reserve(m_near.size());
        for (int i = 0; i < int(m_near.size()); ++i) {
            const Span s = span(m_near[size_t(i)]);
            if ((s.right - s.left + 1) * (s.bottom - s.top + 1) > wideCells)
                m_wide.push_back(i);
            else
                kept.emplace_back(i, s);
        }
        m_start.assign(size_t(m_cells * m_cells + 1), 0);
        for (const auto& [i, s] : kept)
            for (int row = s.top; row <= s.bottom; ++row)
                for (int column = s.left; column <= s.right; ++column)
                    ++m_start[size_t(row * m_cells + column + 1)];
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_entries.assign(size_t(m_start.back()), 0);
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (const auto& [i, s] : kept)
            for (int row = s.top; row <= s.bottom; ++row)
                for (int column = s.left; column <= s.right; ++column)
                    m_entries[size_t(fill[size_t(row * m_cells + column)]++)] = i;
    }

    bool hits(const Rect& c) const
    {
        for (const int i : m_wide)
            if (m_near[size_t(i)].intersects(c))
                return true;
        const Span s = span(c);
        for (int row = s.top; row <= s.bottom; ++row)
            for (int column = s.left; column <= s.right; ++column) {
                const size_t cell = size_t(row * m_cells + column);
                for (int k = m_start[cell]; k < m_start[cell + 1]; ++k)
                    if (m_near[size_t(m_entries[size_t(k)])].intersects(c))
                        return true;
            }
        return false;
    }

private:
    static constexpr int wideCells = 256;
    // Rounding is monotone, so two rectangles sharing a point share a cell of their spans.
    int cell(double v, double origin, double scale) const
    {
        return int(std::clamp(std::floor((v - origin) * scale), 0.0, double(m_cells - 1)));
    }
    Span span(const Rect& r) const
    {
        return {cell(r.minX(), m_x0, m_scaleX), cell(r.minY(), m_y0, m_scaleY), cell(r.maxX(), m_x0, m_scaleX),
                cell(r.maxY(), m_y0, m_scaleY)};
    }

    std::vector<Rect> m_near;
    double m_x0 = 0, m_y0 = 0, m_scaleX = 1, m_scaleY = 1;
    int m_cells = 1;
    std::vector<int> m_wide;
    std::vector<int> m_start;
    std::vector<int> m_entries;
};

Rect obstacle(const BoardNode& n)
{
    Rect r = n.frame.standardized();
    if (hasLabel(n))
        r = Rect(r.minX(), r.minY() - labelHeight, r.width(), r.height() + labelHeight);
    return r.insetBy(-12, -12);
}

} // namespace

namespace {

// The spots a search tries, in order: the given one, then outwards along five rays.
QList<Point> triedSpots(Point p, double step)
{
    QList<Point> tried{p};
    tried.reserve(201);
    for (int j = 1; j <= 40; ++j) {
        const double u = step * j;
        for (const Point q : {Point{p.x + u, p.y}, Point{p.x, p.y + u}, Point{p.x + u, p.y + u}, Point{p.x - u, p.y},
                              Point{p.x, p.y - u}})
            tried.append(q);
    }
    return tried;
}

Rect spotRect(Point q, Size size, bool labelAbove)
{
    return labelAbove ? Rect(q.x, q.y - labelHeight, size.width, size.height + labelHeight)
                      : Rect(q.x, q.y, size.width, size.height);
}

} // namespace

Point freeSpot(Size size, Point p, const QList<const BoardNode*>& avoiding, bool labelAbove, double step)
{
    auto spot = [&](Point q) { return spotRect(q, size, labelAbove); };
    const QList<Point> tried = triedSpots(p, step);
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Point q : std::as_const(tried)) {
        const Rect c = spot(q);
        x0 = std::min(x0, c.minX());
        y0 = std::min(y0, c.minY());
        x1 = std::max(x1, c.maxX());
        y1 = std::max(y1, c.maxY());
    }
    const bool boundable = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
                           x1 - x0 > 1e-6 && y1 - y0 > 1e-6 && std::isfinite(x1 - x0) && std::isfinite(y1 - y0);
    if (!boundable || avoiding.size() <= 16) {
        QList<Rect> obstacles;
        obstacles.reserve(avoiding.size());
        for (const BoardNode* n : avoiding)
            obstacles.append(obstacle(*n));
        for (const Point q : std::as_const(tried)) {
            const Rect c = spot(q);
            if (std::none_of(obstacles.cbegin(), obstacles.cend(), [&](const Rect& o) { return o.intersects(c); }))
                return q;
        }
        return {p.x + 41 * step, p.y};
    }
    // Every spot lies inside x0..x1 × y0..y1, so an obstacle that does not reach into it
    // overlaps none; one that is not finite is tested for every spot.
    std::vector<Rect> near, unbounded;
    for (const BoardNode* n : avoiding) {
        const Rect o = obstacle(*n);
        if (o.isEmpty())
            continue; // intersects nothing
        if (!o.isFinite())
            unbounded.push_back(o);
        else if (o.maxX() > x0 && o.minX() < x1 && o.maxY() > y0 && o.minY() < y1)
            near.push_back(o);
    }
    const SpotGrid grid(std::move(near), x0, y0, x1, y1);
    for (const Point q : std::as_const(tried)) {
        const Rect c = spot(q);
        if (!grid.hits(c) &&
            std::none_of(unbounded.cbegin(), unbounded.cend(), [&](const Rect& o) { return o.intersects(c); }))
            return q;
    }
    return {p.x + 41 * step, p.y};
}

constexpr double fineCell = 256, coarseCell = 8192;
// A rectangle over more cells than this goes up a level (and past the coarse one, to the list
// tested always).
constexpr std::int64_t cellsAtMost = 64;
// Cell numbers stay within what a key holds; far rectangles share the edge cells.
constexpr double cellLimit = 1 << 30;

SpotObstacles::Span SpotObstacles::span(const Rect& r, double size)
{
    const double scale = 1 / size;
    auto cell = [&](double v) {
        const double c = std::floor(v * scale);
        return std::int64_t(c < -cellLimit ? -cellLimit : c > cellLimit ? cellLimit : c);
    };
    return {cell(r.minX()), cell(r.minY()), cell(r.maxX()), cell(r.maxY())};
}

size_t SpotObstacles::SearchHash::operator()(const Search& s) const
{
    size_t h = s.labelAbove;
    for (const double v : {s.x, s.y, s.width, s.height, s.step})
        h = h * 0x9E3779B97F4A7C15ULL ^ std::hash<double>{}(v);
    return h;
}

void SpotObstacles::add(const BoardNode& node)
{
    ++m_count;
    const Rect o = obstacle(node);
    if (o.isEmpty())
        return; // intersects nothing
    const int at = int(m_rects.size());
    if (!o.isFinite()) {
        m_rects.push_back(o);
        m_always.push_back(at);
        return;
    }
    for (auto [cells, size] : {std::pair{&m_fine, fineCell}, std::pair{&m_coarse, coarseCell}}) {
        const Span s = span(o, size);
        if (s.cells() > cellsAtMost)
            continue;
        // Inside a kept one, it changes no answer; kept ones inside it change none after it.
        if (const auto first = cells->find(key(s.left, s.top)); first != cells->end())
            for (const int i : first->second)
                if (m_rects[size_t(i)].contains(o))
                    return;
        m_rects.push_back(o);
        for (std::int64_t row = s.top; row <= s.bottom; ++row)
            for (std::int64_t column = s.left; column <= s.right; ++column) {
                std::vector<int>& entries = (*cells)[key(column, row)];
                std::erase_if(entries, [&](int i) { return o.contains(m_rects[size_t(i)]); });
                entries.push_back(at);
            }
        return;
    }
    m_rects.push_back(o);
    m_always.push_back(at);
}

bool SpotObstacles::hits(const Rect& c) const
{
    if (c.isEmpty())
        return false;
    for (const int i : m_always)
        if (m_rects[size_t(i)].intersects(c))
            return true;
    for (auto [cells, size] : {std::pair{&m_fine, fineCell}, std::pair{&m_coarse, coarseCell}}) {
        if (cells->empty())
            continue;
        const bool finite = c.isFinite();
        const Span s = finite ? span(c, size) : Span{};
        if (!finite || s.cells() > cellsAtMost * cellsAtMost) {
            // A huge spot: every kept rectangle of the level, once each.
            for (const auto& [cellKey, entries] : *cells)
                for (const int i : entries)
                    if (m_rects[size_t(i)].intersects(c))
                        return true;
            continue;
        }
        for (std::int64_t row = s.top; row <= s.bottom; ++row)
            for (std::int64_t column = s.left; column <= s.right; ++column)
                if (const auto found = cells->find(key(column, row)); found != cells->end())
                    for (const int i : found->second)
                        if (m_rects[size_t(i)].intersects(c))
                            return true;
    }
    return false;
}

Point freeSpot(Size size, Point p, SpotObstacles& avoiding, bool labelAbove, double step)
{
    // A few distinct searches are the common case; past many, what was learnt is let go.
    if (avoiding.searched.size() > 4096)
        avoiding.searched.clear();
    int& from = avoiding.searched[{p.x, p.y, size.width, size.height, step, labelAbove}];
    const QList<Point> tried = triedSpots(p, step);
    for (; from < tried.size(); ++from)
        if (!avoiding.hits(spotRect(tried[from], size, labelAbove)))
            return tried[from];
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
