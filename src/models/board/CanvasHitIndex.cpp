// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasHitIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly {

namespace {

// A box over more cells than this is looked at for every point instead.
constexpr double largeCells = 4096;

} // namespace

void CanvasHitIndex::add(qsizetype index, const Rect& box)
{
    if (!box.isFinite())
        return;
    const double x0 = std::floor(box.minX() / m_cell), x1 = std::floor(box.maxX() / m_cell);
    const double y0 = std::floor(box.minY() / m_cell), y1 = std::floor(box.maxY() / m_cell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > largeCells || std::abs(x0) > 1e9 || std::abs(y0) > 1e9 ||
        std::abs(x1) > 1e9 || std::abs(y1) > 1e9) {
        m_large.append(index);
        return;
    }
    for (qint64 x = qint64(x0); x <= qint64(x1); ++x) {
        for (qint64 y = qint64(y0); y <= qint64(y1); ++y)
            m_cells[key(x, y)].append(index);
    }
}

void CanvasHitIndex::addPath(qsizetype index, const QList<Point>& points, double reach)
{
    if (points.isEmpty())
        return;
    std::vector<quint64> keys;
    const auto cover = [&](Point a, Point b) {
        const double x0 = std::floor((std::min(a.x, b.x) - reach) / m_cell);
        const double x1 = std::floor((std::max(a.x, b.x) + reach) / m_cell);
        const double y0 = std::floor((std::min(a.y, b.y) - reach) / m_cell);
        const double y1 = std::floor((std::max(a.y, b.y) + reach) / m_cell);
        if (!(std::abs(x0) <= 1e9 && std::abs(x1) <= 1e9 && std::abs(y0) <= 1e9 && std::abs(y1) <= 1e9))
            return false;
        for (qint64 x = qint64(x0); x <= qint64(x1); ++x) {
            for (qint64 y = qint64(y0); y <= qint64(y1); ++y)
                keys.push_back(key(x, y));
        }
        return double(keys.size()) <= 4 * largeCells;
    };
    // Pieces no longer than a cell, so that each covers a few cells about the line.
    bool bucketed = points.size() == 1 ? cover(points.first(), points.first()) : true;
    for (qsizetype i = 1; i < points.size() && bucketed; ++i) {
        const Point a = points.at(i - 1), b = points.at(i);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!std::isfinite(length)) {
            bucketed = false;
            break;
        }
        const qint64 pieces = std::max<qint64>(1, qint64(std::ceil(length / m_cell)));
        for (qint64 k = 0; k < pieces && bucketed; ++k) {
            const double t0 = double(k) / double(pieces), t1 = double(k + 1) / double(pieces);
            bucketed = cover(a + (b - a) * t0, k + 1 == pieces ? b : a + (b - a) * t1);
        }
    }
    if (!bucketed) {
        m_large.append(index);
        return;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (quint64 k : keys)
        m_cells[k].append(index);
}

QList<qsizetype> CanvasHitIndex::near(Point p) const
{
    QList<qsizetype> out = m_large;
    const double x = std::floor(p.x / m_cell), y = std::floor(p.y / m_cell);
    if (std::isfinite(x) && std::isfinite(y) && std::abs(x) <= 1e9 && std::abs(y) <= 1e9)
        out.append(m_cells.value(key(qint64(x), qint64(y))));
    return out;
}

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
    for (qsizetype i : m_large) {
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
