// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A grid index of canvas rectangles, in cells of 256 × 256 points, answering which indexed
// rectangles meet a box with work in proportion to the cells of the box. Items that cover
// many cells are kept in one list beside the grid instead of being copied into every cell.
// The cells hold the items' places in one list of the items: a large board's labels look
// among every node, and a copy of each item per cell was most of a paint's memory.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <utility>

namespace wexly {

class ScreenRectIndex {
public:
    using Item = std::pair<QUuid, Rect>;

    static constexpr double cellSize = 256;
    // Items covering more cells than this go to the large list.
    static constexpr qint64 largeCells = 48;
    // keys() answers nothing for boxes of more cells than this.
    static constexpr qint64 maximumKeys = qint64(1) << 22;

    ScreenRectIndex() = default;
    explicit ScreenRectIndex(QList<Item> items);

    // Rectangles of indexed items meeting `query`, each id at most once, never an excluded one:
    // bucket order first, then the large list.
    QList<Rect> rects(const Rect& query, const IdSet& excluding = {}) const;

    // The number of cells a rectangle covers, at least 1.
    static qint64 cellCount(const Rect& rect);
    // Keys of the cells a rectangle covers, column by column with rows ascending; none when
    // the rectangle is not finite or covers more than maximumKeys cells. key = column × 100000 + row.
    static QList<qint64> keys(const Rect& rect);

    // The places in items() of the items under each cell, and of the large ones.
    const QHash<qint64, QList<qsizetype>>& buckets() const { return m_buckets; }
    const QList<qsizetype>& large() const { return m_large; }
    const QList<Item>& items() const { return m_items; }

private:
    QList<Item> m_items;
    QHash<qint64, QList<qsizetype>> m_buckets;
    QList<qsizetype> m_large;
};

} // namespace wexly
