// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Buckets of a board's nodes and edge routes by the cells of a coarse grid, so that a hover
// looks at the few items near the pointer. Each item is listed under every cell its box
// touches, by its place in the drawing (nodes) or in the board's edges; items too large to
// bucket are kept apart and always looked at. Answers are checked against the real frames
// and routes by the caller, so the buckets only have to hold every item that could match.

#include "domain/core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

namespace wexly {

class CanvasHitIndex {
public:
    explicit CanvasHitIndex(double cell) : m_cell(cell) {}

    // Lists item `index` under the cells `box` touches; a box that is not finite is left out.
    void add(qsizetype index, const Rect& box);
    // The items whose boxes may hold the point, in no order, possibly twice.
    QList<qsizetype> near(Point p) const;

private:
    static quint64 key(qint64 x, qint64 y) { return (quint64(quint32(x)) << 32) | quint32(y); }

    double m_cell;
    QHash<quint64, QList<qsizetype>> m_cells;
    QList<qsizetype> m_large;
};

// What a hover looks at: nodes in board cells, edge routes in cells of the canvas without its
// offset (routes move with the offset), and the frames in drawing order; kept until the
// board, its states, a frame or an offset, the zoom or the spreading of edge ends changes.
struct CanvasHitBuckets {
    CanvasHitIndex nodes{256};
    CanvasHitIndex edges{128};
    QList<QUuid> frames;
    double scale = 0;
    quint64 anchors = 0;
};

} // namespace wexly
