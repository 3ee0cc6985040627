// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A uniform grid over node rectangles, so that "which nodes lie here" asks only the nodes
// near a place instead of the whole board. Built in linear time (a counting sort into
// cells sized to the board); answers are candidates, so callers still test the exact
// rectangle. Rectangles that are not finite, lie very far out or cover too many cells are
// kept aside and always offered.

#include "domain/core/Geometry.h"

#include <QtCore/QList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wexly {

class NodeGrid {
public:
    // One entry per rectangle; answers are indices into this list.
    explicit NodeGrid(const QList<Rect>& rects);

    // Indices of every rectangle that may meet `area`, each once, in ascending order.
    std::vector<int> near(const Rect& area) const;

    // Whether `test` holds for some rectangle that may meet `area`; a candidate may be
    // offered more than once.
    template <typename Test>
    bool any(const Rect& area, Test&& test) const
    {
        for (int i : aside_)
            if (test(i))
                return true;
        int x0, y0, x1, y1;
        if (!cells(area, x0, y0, x1, y1))
            return false;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const int c = y * columns_ + x;
                for (int k = start_[size_t(c)]; k < start_[size_t(c) + 1]; ++k)
                    if (test(entries_[size_t(k)]))
                        return true;
            }
        }
        return false;
    }

private:
    // The cells a rectangle meets, clamped to the grid; false when it meets none.
    bool cells(const Rect& r, int& x0, int& y0, int& x1, int& y1) const;

    Point origin_;
    double cell_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> start_;   // per cell, where its entries begin; one extra at the end
    std::vector<int> entries_; // rectangle indices, cell by cell
    std::vector<int> aside_;
};

} // namespace wexly
