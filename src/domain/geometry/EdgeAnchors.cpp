// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/EdgeAnchors.h"

#include "domain/board/BoardEdge.h"
#include "domain/board/EdgeStyle.h"
#include "domain/core/IdHash.h"

#include <algorithm>
#include <cmath>

namespace wexly::EdgeAnchors {

namespace {

// Ends are first grouped by the node and side they attach to, then each group of two or more is
// sorted and spread evenly about the middle of its side. Both compute overloads run through
// computeOf and differ only in how a list element becomes a BoardEdge. The two ends of an edge
// land in separate group entries and meet again in one Offsets, keyed by the edge's id.
struct End {
    QUuid edge;
    bool isStart = false;
    double along = 0; // position of the edge's other node along the side
};

struct GroupKey {
    QUuid node;
    EdgeSide side;
    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

size_t qHash(const GroupKey& key, size_t seed = 0) noexcept { return qHashMulti(seed, key.node, key.side); }

template<class Edges, class Deref>
IdMap<Offsets> computeOf(const Edges& edges, Deref deref, const RectOf& rect, const SidesOf& sides)
{
    QHash<GroupKey, QList<End>> groups;
    for (const auto& held : edges) {
        const BoardEdge& edge = deref(held);
        // Right-angled edges share a bend instead; they take no place on a side.
        if (edge.routeStyle() == EdgeRouteStyle::orthogonal)
            continue;
        const auto pair = sides(edge);
        const std::optional<Rect> fromRect = rect(edge.from);
        const std::optional<Rect> toRect = rect(edge.to);
        if (!pair || !fromRect || !toRect)
            continue;
        const auto [sa, sb] = *pair;
        // On a top or bottom side ends spread along x, so the other node's middle x orders them;
        // on a left or right side it is the middle y.
        groups[{edge.from, sa}].append({edge.id, true, isVertical(sa) ? toRect->midX() : toRect->midY()});
        groups[{edge.to, sb}].append({edge.id, false, isVertical(sb) ? fromRect->midX() : fromRect->midY()});
    }

    IdMap<Offsets> result;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QList<End>& ends = it.value();
        if (ends.size() < 2)
            continue;
        const std::optional<Rect> r = rect(it.key().node);
        if (!r)
            continue;
        const double length = isVertical(it.key().side) ? r->width() : r->height();
        const double n = double(ends.size());
        // Four ends on a side of 40 get (40 - 12) / 4 = 7 each; on a side of 100 they would get 22
        // and are held to 18.
        double spacing = (length - 12) / n;
        // NaN fails every comparison, so it needs its own test to reach the minimum.
        if (std::isnan(spacing) || spacing < 6)
            spacing = 6;
        else
            spacing = std::min(spacing, 18.0);
        // Stable, so parallel edges between the same two nodes keep their list order.
        std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.along < b.along; });
        for (qsizetype i = 0; i < ends.size(); ++i) {
            // Centred on zero: four ends 18 apart get -27, -9, 9 and 27.
            const double offset = spacing * (double(i) - (n - 1) / 2);
            Offsets& entry = result[ends[i].edge];
            (ends[i].isStart ? entry.start : entry.end) = offset;
        }
    }
    return result;
}

} // namespace

IdMap<Offsets> compute(const QList<BoardEdge>& edges, const RectOf& rect, const SidesOf& sides)
{
    return computeOf(edges, [](const BoardEdge& e) -> const BoardEdge& { return e; }, rect, sides);
}

IdMap<Offsets> compute(const QList<const BoardEdge*>& edges, const RectOf& rect, const SidesOf& sides)
{
    return computeOf(edges, [](const BoardEdge* e) -> const BoardEdge& { return *e; }, rect, sides);
}

} // namespace wexly::EdgeAnchors
