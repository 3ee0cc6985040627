// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/NodeGrid.h"

#include <algorithm>
#include <cmath>

namespace wexly {

NodeGrid::NodeGrid(const QList<Rect>& rects, double cellSize) : cell_(cellSize), count_(int(rects.size()))
{
    cells_.reserve(size_t(rects.size()));
    for (int i = 0; i < count_; ++i) {
        std::int64_t x0, y0, x1, y1;
        if (!cellRange(rects[i], x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > largeCells) {
            aside_.push_back(i);
            continue;
        }
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x)
                cells_[key(x, y)].push_back(i);
    }
}

bool NodeGrid::cellRange(const Rect& r, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                         std::int64_t& y1) const
{
    if (!r.isFinite())
        return false;
    // Far beyond any real board; such rectangles go aside rather than overflow.
    constexpr double limit = 1e15;
    if (std::abs(r.minX()) > limit || std::abs(r.maxX()) > limit || std::abs(r.minY()) > limit ||
        std::abs(r.maxY()) > limit)
        return false;
    x0 = std::int64_t(std::floor(r.minX() / cell_));
    y0 = std::int64_t(std::floor(r.minY() / cell_));
    x1 = std::int64_t(std::floor(r.maxX() / cell_));
    y1 = std::int64_t(std::floor(r.maxY() / cell_));
    return true;
}

std::uint64_t NodeGrid::key(std::int64_t x, std::int64_t y)
{
    return (std::uint64_t(std::uint32_t(std::int32_t(x))) << 32) | std::uint32_t(std::int32_t(y));
}

std::vector<int> NodeGrid::near(const Rect& area) const
{
    std::vector<int> found = aside_;
    std::int64_t x0, y0, x1, y1;
    if (!cellRange(area, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > std::int64_t(cells_.size())) {
        // Larger than the occupied grid: every rectangle is a candidate.
        found.resize(size_t(count_));
        for (int i = 0; i < count_; ++i)
            found[size_t(i)] = i;
        return found;
    }
    for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            const auto it = cells_.find(key(x, y));
            if (it != cells_.end())
                found.insert(found.end(), it->second.begin(), it->second.end());
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace wexly
