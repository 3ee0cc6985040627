// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A uniform grid over node rectangles, so that "which nodes lie here" asks only the nodes
// near a place instead of the whole board. Answers are candidates: callers still test the
// exact rectangle. Nodes too large or not finite are kept aside and always offered.

#include "core/Geometry.h"

#include <QtCore/QList>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace wexly {

class NodeGrid {
public:
    // One entry per rectangle; answers are indices into this list.
    explicit NodeGrid(const QList<Rect>& rects, double cellSize = 256);

    // Indices of every rectangle that may intersect or contain a point of `area`, each once,
    // in ascending order.
    std::vector<int> near(const Rect& area) const;

private:
    static constexpr int largeCells = 256; // beyond this many cells a rectangle is kept aside

    bool cellRange(const Rect& r, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1) const;
    static std::uint64_t key(std::int64_t x, std::int64_t y);

    double cell_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
    std::vector<int> aside_;
    int count_ = 0;
};

} // namespace wexly
