// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/EntityAreaIndex.h"

#include <cmath>
#include <limits>
#include <optional>

namespace wexly {

namespace {

// A frame over more cells than this is looked at by every visit; a box over more is answered
// by a scan along x.
constexpr double largeCells = 64;
// Cell numbers beyond this do not fit a key: such frames are kept with the large ones.
constexpr double farCell = 1e9;

// Both ends are inclusive, so a rectangle within one cell has `x0 == x1`, `y0 == y1` and a count
// of 1.
struct CellSpan {
    qint64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double count = 0;
};

std::optional<CellSpan> cellsOf(const Rect& r, double cell)
{
    // Rounding goes down rather than towards zero, so negative coordinates get cells of their own:
    // with cells of 256, a range from -10 to 300 covers cells -1 to 1.
    const double x0 = std::floor(r.minX() / cell), x1 = std::floor(r.maxX() / cell);
    const double y0 = std::floor(r.minY() / cell), y1 = std::floor(r.maxY() / cell);
    // Written as a negated conjunction so that a NaN, which fails every comparison, is turned away
    // too. The limit also keeps the casts below in range and lets each number survive the cut to
    // 32 bits in `key`.
    if (!(std::abs(x0) < farCell && std::abs(x1) < farCell && std::abs(y0) < farCell && std::abs(y1) < farCell))
        return std::nullopt;
    return CellSpan{qint64(x0), qint64(y0), qint64(x1), qint64(y1), (x1 - x0 + 1) * (y1 - y0 + 1)};
}

} // namespace

qsizetype EntityAreaIndex::add(const Rect& frame)
{
    const qsizetype item = m_frames.size();
    m_frames.append(frame);
    // The frame is stored before this check, so item numbers stay in step with the calls to `add`
    // even for frames that reach no list.
    if (!frame.isFinite())
        return item;
    const std::optional<CellSpan> span = cellsOf(frame, m_cell);
    // With cells of 256, a frame from (0, 0) to (2000, 2000) covers 8 by 8 cells and stays in the
    // grid; one reaching 2048 touches a ninth row and column, 81 cells, and goes to `m_large`.
    if (!span || span->count > largeCells) {
        m_large.append(item);
    } else {
        for (qint64 x = span->x0; x <= span->x1; ++x) {
            for (qint64 y = span->y0; y <= span->y1; ++y)
                m_cells[key(x, y)].append(item);
        }
    }
    // `leftRange` relies on this being at least the width of every finite frame; a smaller value
    // would make it miss wide frames that start far to the left.
    m_widest = std::max(m_widest, frame.width());
    return item;
}

void EntityAreaIndex::finish()
{
    m_byLeft.clear();
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        if (m_frames.at(i).isFinite())
            m_byLeft.append(i);
    }
    // All three lists hold the same finite items and start in the order of adding, which the
    // stable sorts keep for equal edges. Leaving out frames that are not finite also keeps NaN
    // away from the comparisons.
    m_byTop = m_byLeft;
    m_byBottom = m_byLeft;
    const auto by = [this](auto edge) {
        return [this, edge](qsizetype a, qsizetype b) { return edge(m_frames.at(a)) < edge(m_frames.at(b)); };
    };
    std::stable_sort(m_byLeft.begin(), m_byLeft.end(), by([](const Rect& r) { return r.minX(); }));
    std::stable_sort(m_byTop.begin(), m_byTop.end(), by([](const Rect& r) { return r.minY(); }));
    // The negated edge turns the ascending sort into one from the lowest bottom edge upwards.
    std::stable_sort(m_byBottom.begin(), m_byBottom.end(), by([](const Rect& r) { return -r.maxY(); }));
    // Runs parallel to `m_byLeft`, so a position found here by binary search is also a position
    // there.
    m_lefts.clear();
    m_lefts.reserve(m_byLeft.size());
    for (qsizetype i : std::as_const(m_byLeft))
        m_lefts.append(m_frames.at(i).minX());
}

std::pair<qsizetype, qsizetype> EntityAreaIndex::leftRange(double lo, double hi) const
{
    // Frames that start left of `lo` by more than the widest frame end before it.
    const auto first = std::lower_bound(m_lefts.cbegin(), m_lefts.cend(), lo - m_widest);
    // The result is half open, and a left edge equal to `hi` is included. With a widest frame of
    // 100, a band from 500 to 600 takes left edges from 400 to 600. Searching from `first` keeps
    // the pair in order even when `hi` lies below `lo`.
    const auto last = std::upper_bound(first, m_lefts.cend(), hi);
    return {first - m_lefts.cbegin(), last - m_lefts.cbegin()};
}

bool EntityAreaIndex::alongX(qsizetype item, double lo, double hi) const
{
    const Rect& r = m_frames.at(item);
    return r.maxX() >= lo && r.minX() <= hi;
}

void EntityAreaIndex::visit(const Rect& box, const std::function<bool(qsizetype)>& take) const
{
    if (!box.isFinite()) {
        for (qsizetype i : m_byLeft) {
            if (!take(i))
                return;
        }
        return;
    }
    const std::optional<CellSpan> span = cellsOf(box, m_cell);
    // The limit grows with the board: 1000 finite frames allow 250 cell lookups before the scan
    // takes over, while 256 frames or fewer leave it at 64. The scan reads `m_byLeft`, which also
    // lists the large frames, so this branch needs no pass over `m_large`.
    if (!span || span->count > std::max(largeCells, double(m_byLeft.size()) / 4)) {
        const auto [first, last] = leftRange(box.minX(), box.maxX());
        for (qsizetype k = first; k < last; ++k) {
            const qsizetype i = m_byLeft.at(k);
            const Rect& r = m_frames.at(i);
            // `leftRange` has already settled that the frame starts no further right than the box
            // ends; the other three sides are tested here.
            if (r.maxX() < box.minX() || r.maxY() < box.minY() || r.minY() > box.maxY())
                continue;
            if (!take(i))
                return;
        }
        return;
    }
    for (qint64 x = span->x0; x <= span->x1; ++x) {
        for (qint64 y = span->y0; y <= span->y1; ++y) {
            const auto cell = m_cells.constFind(key(x, y));
            if (cell == m_cells.cend())
                continue;
            // An item is listed in each cell it covers, so it comes up again for every further
            // cell shared with the box.
            for (qsizetype i : *cell) {
                if (!take(i))
                    return;
            }
        }
    }
    for (qsizetype i : m_large) {
        if (!take(i))
            return;
    }
}

void EntityAreaIndex::visitAcross(double lo, double hi, bool byTop, const std::function<bool(qsizetype)>& take) const
{
    const auto [first, last] = leftRange(lo, hi);
    // Few frames over the band: those, sorted; many: the walk down the sorted frames meets
    // one of them soon.
    constexpr qsizetype few = 256;
    if (last - first <= few) {
        QList<qsizetype> over;
        for (qsizetype k = first; k < last; ++k) {
            if (alongX(m_byLeft.at(k), lo, hi))
                over.append(m_byLeft.at(k));
        }
        // Equal edges keep their left-to-right order here but their order of adding in the walk
        // below, so callers can't count on one order for ties.
        std::stable_sort(over.begin(), over.end(), [&](qsizetype a, qsizetype b) {
            return byTop ? m_frames.at(a).minY() < m_frames.at(b).minY() : m_frames.at(a).maxY() > m_frames.at(b).maxY();
        });
        for (qsizetype i : std::as_const(over)) {
            if (!take(i))
                return;
        }
        return;
    }
    for (qsizetype i : byTop ? m_byTop : m_byBottom) {
        if (alongX(i, lo, hi) && !take(i))
            return;
    }
}

} // namespace wexly
