// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasHitIndex.h"

#include <cmath>

namespace wexly {

namespace {

// A box over more cells than this is looked at for every point instead.
constexpr double largeCells = 4096;

} // namespace

// Turns a box into the range of grid cells it touches. Flooring, not truncating, keeps negative
// coordinates in their own cells: with a cell of 256, a box from x -10 to 300 covers columns -1 to
// 1. Both edges count, so a box ending exactly at 256 is listed in column 1 too.
CanvasHitIndex::Span CanvasHitIndex::span(const Rect& box) const
{
    Span out;
    out.listed = box.isFinite();
    if (!out.listed)
        return out;
    const double x0 = std::floor(box.minX() / m_cell), x1 = std::floor(box.maxX() / m_cell);
    const double y0 = std::floor(box.minY() / m_cell), y1 = std::floor(box.maxY() / m_cell);
    // The count is worked out in doubles, before any cast, so a huge box cannot overflow it: 64 by
    // 64 cells are still bucketed, 65 by 64 are not. The 1e9 bounds keep columns and rows within
    // the 32 bits that key() keeps of each; beyond them distant cells would share a key.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > largeCells || std::abs(x0) > 1e9 || std::abs(y0) > 1e9 ||
        std::abs(x1) > 1e9 || std::abs(y1) > 1e9) {
        out.large = true;
        return out;
    }
    out.x0 = qint64(x0), out.x1 = qint64(x1), out.y0 = qint64(y0), out.y1 = qint64(y1);
    return out;
}

// A box that is not finite keeps the empty default ranges (0 to -1), so `take` is not called for
// it.
template <typename Take> void CanvasHitIndex::forCells(const Rect& box, Take take) const
{
    const Span cells = span(box);
    if (cells.large) {
        take(true, 0);
        return;
    }
    for (qint64 x = cells.x0; x <= cells.x1; ++x) {
        for (qint64 y = cells.y0; y <= cells.y1; ++y)
            take(false, key(x, y));
    }
}

void CanvasHitIndex::add(qsizetype index, const Rect& box)
{
    if (!box.isFinite())
        return;
    forCells(box, [&](bool large, quint64 cell) {
        if (large)
            m_large.append(index);
        else
            m_cells[cell].append(index);
    });
}

void CanvasHitIndex::remove(qsizetype index, const Rect& box)
{
    if (!box.isFinite())
        return;
    forCells(box, [&](bool large, quint64 cell) {
        if (large) {
            m_large.removeOne(index);
            return;
        }
        // An emptied cell goes, so that a long drag leaves no trail of empty lists.
        const auto found = m_cells.find(cell);
        // Looking the cell up with find, not [], creates no list for a missing cell.
        if (found != m_cells.end() && found->removeOne(index) && found->isEmpty())
            m_cells.erase(found);
    });
}

void CanvasHitIndex::move(qsizetype index, const Rect& from, const Rect& to)
{
    // Two large boxes compare equal wherever they lie, because span() returns before filling in
    // their ranges.
    if (span(from) == span(to))
        return;
    remove(index, from);
    add(index, to);
}

QList<qsizetype> CanvasHitIndex::near(Point p) const
{
    QList<qsizetype> out = m_large;
    const double x = std::floor(p.x / m_cell), y = std::floor(p.y / m_cell);
    // Past these bounds no box is bucketed, so the large list alone is the full answer.
    if (std::isfinite(x) && std::isfinite(y) && std::abs(x) <= 1e9 && std::abs(y) <= 1e9)
        out.append(m_cells.value(key(qint64(x), qint64(y))));
    return out;
}

// No value means the caller has to look at everything itself, while an empty list means nothing is
// near.
std::optional<QList<qsizetype>> CanvasHitIndex::meeting(const Rect& box, double cells) const
{
    if (!box.isFinite())
        return std::nullopt;
    const double x0 = std::floor(box.minX() / m_cell), x1 = std::floor(box.maxX() / m_cell);
    const double y0 = std::floor(box.minY() / m_cell), y1 = std::floor(box.maxY() / m_cell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > cells || std::abs(x0) > 1e9 || std::abs(y0) > 1e9 || std::abs(x1) > 1e9 ||
        std::abs(y1) > 1e9)
        return std::nullopt;
    QList<qsizetype> out = m_large;
    for (qint64 x = qint64(x0); x <= qint64(x1); ++x) {
        for (qint64 y = qint64(y0); y <= qint64(y1); ++y) {
            const auto found = m_cells.constFind(key(x, y));
            if (found != m_cells.constEnd())
                out.append(*found);
        }
    }
    return out;
}

bool CanvasHitIndex::visit(const Rect& box, double cells, const std::function<bool(qsizetype)>& take) const
{
    if (!box.isFinite())
        return false;
    const double x0 = std::floor(box.minX() / m_cell), x1 = std::floor(box.maxX() / m_cell);
    const double y0 = std::floor(box.minY() / m_cell), y1 = std::floor(box.maxY() / m_cell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > cells || std::abs(x0) > 1e9 || std::abs(y0) > 1e9 || std::abs(x1) > 1e9 ||
        std::abs(y1) > 1e9)
        return false;
    // The lists are walked in place, so `take` must not add, remove or move items of this index.
    for (qsizetype i : m_large) {
        // Stopping early still answers true; false is kept for a box that was not looked up.
        if (!take(i))
            return true;
    }
    for (qint64 x = qint64(x0); x <= qint64(x1); ++x) {
        for (qint64 y = qint64(y0); y <= qint64(y1); ++y) {
            const auto found = m_cells.constFind(key(x, y));
            if (found == m_cells.constEnd())
                continue;
            for (qsizetype i : *found) {
                if (!take(i))
                    return true;
            }
        }
    }
    return true;
}

} // namespace wexly
