// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/ScreenRectIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

struct CellSpan {
    double c0 = 0, c1 = 0, r0 = 0, r1 = 0;
};

CellSpan cellSpan(const Rect& r)
{
    constexpr double cell = ScreenRectIndex::cellSize;
    return {std::floor(r.minX() / cell), std::floor(r.maxX() / cell), std::floor(r.minY() / cell),
            std::floor(r.maxY() / cell)};
}

bool indexable(const Rect& r) { return r.isFinite(); }

} // namespace

qint64 ScreenRectIndex::cellCount(const Rect& rect)
{
    if (!indexable(rect))
        return 1;
    const CellSpan s = cellSpan(rect);
    // Doubles first: a huge rectangle must not overflow the integer product.
    const double count = std::max(1.0, s.c1 - s.c0 + 1) * std::max(1.0, s.r1 - s.r0 + 1);
    return count >= 9e18 ? std::numeric_limits<qint64>::max() : qint64(count);
}

QList<qint64> ScreenRectIndex::keys(const Rect& rect)
{
    QList<qint64> out;
    if (!indexable(rect))
        return out;
    const CellSpan s = cellSpan(rect);
    // The index itself asks only for items of at most 48 cells and for query boxes no larger
    // than its grid (rects()); a box of millions of cells from elsewhere gets no keys.
    if (cellCount(rect) > maximumKeys)
        return out;
    const qint64 c0 = qint64(s.c0), c1 = std::max(c0, qint64(s.c1));
    const qint64 r0 = qint64(s.r0), r1 = std::max(r0, qint64(s.r1));
    out.reserve((c1 - c0 + 1) * (r1 - r0 + 1));
    for (qint64 column = c0; column <= c1; ++column) {
        for (qint64 row = r0; row <= r1; ++row)
            out.append(column * 100000 + row);
    }
    return out;
}

ScreenRectIndex::ScreenRectIndex(QList<Item> items) : m_items(std::move(items))
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Rect& rect = m_items.at(i).second;
        if (!indexable(rect))
            continue;
        if (cellCount(rect) > largeCells) {
            m_large.append(i);
            continue;
        }
        for (qint64 key : keys(rect))
            m_buckets[key].append(i);
    }
}

QList<Rect> ScreenRectIndex::rects(const Rect& query, const IdSet& excluding) const
{
    QList<Rect> out;
    if (!indexable(query))
        return out;
    IdSet seen;
    // The cheap test first: most items of the query's cells lie beside it.
    auto take = [&](qsizetype i) {
        const Item& item = m_items.at(i);
        if (!item.second.intersects(query) || excluding.contains(item.first) || seen.contains(item.first))
            return;
        seen.insert(item.first);
        out.append(item.second);
    };
    if (cellCount(query) <= qint64(m_buckets.size()) + largeCells) {
        for (qint64 key : keys(query)) {
            const auto found = m_buckets.constFind(key);
            if (found == m_buckets.cend())
                continue;
            for (qsizetype i : *found)
                take(i);
        }
    } else {
        // A query box larger than the grid holds: walk the buckets instead of the cells, in
        // key order so the answer keeps the cell order.
        QList<qint64> held = m_buckets.keys();
        std::sort(held.begin(), held.end());
        for (qint64 key : held) {
            for (qsizetype i : m_buckets.value(key))
                take(i);
        }
    }
    for (qsizetype i : m_large)
        take(i);
    return out;
}

} // namespace wexly
