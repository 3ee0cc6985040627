// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frames of a board's entities by area, so that a relation's route asks only the
// entities near its path: a grid of cells for boxes (a route's segments), and the frames by
// their top and bottom edges for a band across the whole board (the detour above or below
// everything between a relation's stubs). Answers may hold items that turn out not to meet
// what was asked: callers check the frames themselves.

#include "domain/core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <algorithm>
#include <functional>

namespace wexly {

class EntityAreaIndex {
public:
    explicit EntityAreaIndex(double cell = 256) : m_cell(cell) {}

    // Lists `frame` as the next item (items count from 0); a frame that is not finite is
    // kept as an item but never handed out.
    qsizetype add(const Rect& frame);
    // Sorts what was added; called once after the last add.
    void finish();

    qsizetype size() const { return m_frames.size(); }
    const Rect& frame(qsizetype item) const { return m_frames.at(item); }

    // Hands `take` every item whose frame may meet `box` (closed), in no order, possibly
    // twice, until it answers false; every item when the box is not finite.
    void visit(const Rect& box, const std::function<bool(qsizetype)>& take) const;
    // Hands `take` every item whose frame may reach over [lo, hi] along x, by ascending top
    // edge (`byTop`) or by descending bottom edge, until it answers false: the first that
    // really lies in the band holds the band's top (or bottom) or lies near it.
    void visitAcross(double lo, double hi, bool byTop, const std::function<bool(qsizetype)>& take) const;

private:
    static quint64 key(qint64 x, qint64 y) { return (quint64(quint32(x)) << 32) | quint32(y); }
    // The items whose left edges may put them over [lo, hi], by their place in m_byLeft.
    std::pair<qsizetype, qsizetype> leftRange(double lo, double hi) const;
    bool alongX(qsizetype item, double lo, double hi) const;

    double m_cell;
    QList<Rect> m_frames;
    QHash<quint64, QList<qsizetype>> m_cells;
    // Frames over too many cells, looked at by every visit.
    QList<qsizetype> m_large;
    QList<qsizetype> m_byLeft;
    QList<double> m_lefts;
    double m_widest = 0;
    QList<qsizetype> m_byTop;
    QList<qsizetype> m_byBottom;
};

} // namespace wexly
