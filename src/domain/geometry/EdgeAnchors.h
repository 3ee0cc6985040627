// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Spreads the ends of several edges on one side of a node along that side, in the order of
// where each edge's other end lies, so that neighbouring ends lead to neighbouring nodes.

#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace wexly {

struct BoardEdge;

namespace EdgeAnchors {

// Shifts of an edge's ends along their sides, in the sense of EdgeRoute::anchor.
struct Offsets {
    double start = 0;
    double end = 0;

    friend bool operator==(const Offsets&, const Offsets&) = default;
};

using RectOf = std::function<std::optional<Rect>(const QUuid&)>;
using SidesOf = std::function<std::optional<std::pair<EdgeSide, EdgeSide>>(const BoardEdge&)>;

// Only edges with at least one spread end get an entry.
IdMap<Offsets> compute(const QList<BoardEdge>& edges, const RectOf& rect, const SidesOf& sides);
// The same of edges held elsewhere, in that order.
IdMap<Offsets> compute(const QList<const BoardEdge*>& edges, const RectOf& rect, const SidesOf& sides);

} // namespace EdgeAnchors
} // namespace wexly
