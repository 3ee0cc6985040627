// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/NodeGrid.h"

#include <cmath>

namespace wexly {

namespace {

// A rectangle covering more cells than this is offered to every query instead.
constexpr std::int64_t largeCells = 64;

// Rectangles this far out would stretch the grid over nothing; they are kept aside.
bool placeable(const Rect& r)
{
    constexpr double limit = 1e8;
    return r.isFinite() && std::abs(r.minX()) < limit && std::abs(r.maxX()) < limit && std::abs(r.minY()) < limit &&
           std::abs(r.maxY()) < limit;
}

} // namespace

// Two passes over the rectangles: the first finds the bounds that fix the cell size, the second
// counts entries per cell. The kept spans then fill the cells without working out their ranges
// again.
NodeGrid::NodeGrid(const QList<Rect>& rects)
{
    const int count = int(rects.size());
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Rect& r : rects) {
        if (!placeable(r))
            continue;
        x0 = std::min(x0, r.minX());
        y0 = std::min(y0, r.minY());
        x1 = std::max(x1, r.maxX());
        y1 = std::max(y1, r.maxY());
    }
    // With no placeable rectangle the bounds stay inverted. Leaving columns_ at 0 makes cells()
    // refuse every area, so queries see just aside_, which here holds every index.
    if (!(x0 <= x1 && y0 <= y1)) {
        for (int i = 0; i < count; ++i)
            aside_.push_back(i);
        start_.assign(1, 0);
        return;
    }
    // About one cell per rectangle, at least 128 points on a side.
    const double width = x1 - x0, height = y1 - y0;
    // For example, 100 rectangles over 12800 x 3200 give sqrt(409600) = 640. The last two terms
    // widen the cells of a long, thin board so that neither axis needs more than about 4096.
    cell_ = std::max({128.0, std::sqrt(width * height / std::max(count, 1)), width / 4096, height / 4096});
    origin_ = {x0, y0};
    columns_ = int(std::min(4096.0, std::floor(width / cell_) + 1));
    rows_ = int(std::min(4096.0, std::floor(height / cell_) + 1));

    // Counting sort of (cell, rectangle) pairs.
    std::vector<int> counts(size_t(columns_) * size_t(rows_) + 1, 0);
    struct Span {
        int index, x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Span s{i, 0, 0, 0, 0};
        if (!placeable(rects[i]) || !cells(rects[i], s.x0, s.y0, s.x1, s.y1) ||
            std::int64_t(s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > largeCells) {
            aside_.push_back(i);
            continue;
        }
        spans.push_back(s);
        // Counts go one slot late, so the running sum turns slot c into the start of cell c: cells
        // holding 2, 0 and 1 entries give 0, 2, 2, 3.
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x0; x <= s.x1; ++x)
                ++counts[size_t(y * columns_ + x) + 1];
    }
    for (size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    // Copied before the fill, which advances counts[c] past each entry it writes and so loses the
    // starts.
    start_ = counts;
    entries_.resize(size_t(counts.back()));
    for (const Span& s : spans) {
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x0; x <= s.x1; ++x)
                entries_[size_t(counts[size_t(y * columns_ + x)]++)] = s.index;
    }
}

bool NodeGrid::cells(const Rect& r, int& x0, int& y0, int& x1, int& y1) const
{
    if (columns_ == 0)
        return false;
    const double fx0 = std::floor((r.minX() - origin_.x) / cell_), fx1 = std::floor((r.maxX() - origin_.x) / cell_);
    const double fy0 = std::floor((r.minY() - origin_.y) / cell_), fy1 = std::floor((r.maxY() - origin_.y) / cell_);
    // Not a number fails every comparison, so such a rectangle meets no cell.
    if (!(fx1 >= 0 && fy1 >= 0 && fx0 < columns_ && fy0 < rows_))
        return false;
    // Clamped as doubles first, since converting a value outside the range of int is undefined.
    // With 128-point cells, an area from -300 to 100 past the origin has floors -3 and 0, and
    // meets column 0.
    x0 = int(std::max(fx0, 0.0));
    y0 = int(std::max(fy0, 0.0));
    x1 = int(std::min(fx1, double(columns_ - 1)));
    y1 = int(std::min(fy1, double(rows_ - 1)));
    return true;
}

std::vector<int> NodeGrid::near(const Rect& area) const
{
    std::vector<int> found;
    // Returning false keeps any() going through all candidates. A rectangle spanning several cells
    // turns up once per cell, hence the sort and unique.
    any(area, [&](int i) {
        found.push_back(i);
        return false;
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace wexly
