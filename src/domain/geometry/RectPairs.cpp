// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/RectPairs.h"

#include <algorithm>
#include <cmath>

namespace wexly::RectPairs {

namespace {

class Counts {
public:
    explicit Counts(size_t n) : m_tree(n + 1, 0) {}
    void add(size_t i, qint64 d)
    {
        for (++i; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += d;
    }
    // The sum over the first n places.
    qint64 prefix(size_t n) const
    {
        qint64 sum = 0;
        for (; n > 0; n &= n - 1)
            sum += m_tree[n];
        return sum;
    }

private:
    std::vector<qint64> m_tree;
};

} // namespace

qint64 countIntersecting(const QList<Rect>& rects, const std::vector<bool>& marked)
{
    struct Box {
        double x0, x1, y0, y1;
        bool marked;
    };
    std::vector<Box> boxes;
    boxes.reserve(size_t(rects.size()));
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        // A finite rectangle that comes out flat on an axis intersects no finite one.
        if (r.isFinite() && r.maxX() > r.minX() && r.maxY() > r.minY())
            boxes.push_back({r.minX(), r.maxX(), r.minY(), r.maxY(), marked.empty() || marked[size_t(i)]});
    }
    const size_t n = boxes.size();
    std::vector<double> ys;
    ys.reserve(2 * n);
    for (const Box& b : boxes) {
        ys.push_back(b.y0);
        ys.push_back(b.y1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const auto below = [&](double y) { return size_t(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin()); };
    const auto atOrBelow = [&](double y) { return size_t(std::upper_bound(ys.begin(), ys.end(), y) - ys.begin()); };

    std::vector<size_t> byStart(n), byEnd(n);
    for (size_t i = 0; i < n; ++i)
        byStart[i] = byEnd[i] = i;
    std::sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) { return boxes[a].x0 < boxes[b].x0; });
    std::sort(byEnd.begin(), byEnd.end(), [&](size_t a, size_t b) { return boxes[a].x1 < boxes[b].x1; });

    // Per side (unmarked, marked): the tops and the bottoms of the boxes open at the sweep.
    Counts tops[2]{Counts(ys.size()), Counts(ys.size())};
    Counts bottoms[2]{Counts(ys.size()), Counts(ys.size())};
    qint64 count = 0;
    size_t closed = 0;
    for (const size_t i : byStart) {
        const Box& box = boxes[i];
        // A box ending where this one starts only touches it.
        for (; closed < n && boxes[byEnd[closed]].x1 <= box.x0; ++closed) {
            const Box& done = boxes[byEnd[closed]];
            tops[done.marked].add(below(done.y0), -1);
            bottoms[done.marked].add(below(done.y1), -1);
        }
        // Open boxes meet this one across y unless they lie wholly above or below it; each
        // box starts before every box it is counted against, so a pair counts once.
        for (int side = box.marked ? 0 : 1; side < 2; ++side)
            count += tops[side].prefix(below(box.y1)) - bottoms[side].prefix(atOrBelow(box.y0));
        tops[box.marked].add(below(box.y0), 1);
        bottoms[box.marked].add(below(box.y1), 1);
    }
    return count;
}

} // namespace wexly::RectPairs
