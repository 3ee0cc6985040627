// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The side of a rectangle that an edge leaves or enters (EdgeRoute::Side). Kept in its own
// small header because board edges store sides by name.

#include "domain/core/Geometry.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace wexly {

enum class EdgeSide { top, right, bottom, left };

inline constexpr std::array<EdgeSide, 4> allEdgeSides{EdgeSide::top, EdgeSide::right, EdgeSide::bottom,
                                                      EdgeSide::left};

inline QString toString(EdgeSide side)
{
    switch (side) {
    case EdgeSide::top: return QStringLiteral("top");
    case EdgeSide::right: return QStringLiteral("right");
    case EdgeSide::bottom: return QStringLiteral("bottom");
    case EdgeSide::left: return QStringLiteral("left");
    }
    return {};
}

// Only the four lower-case names are sides.
inline bool fromString(QStringView text, EdgeSide& out)
{
    for (EdgeSide side : allEdgeSides) {
        if (text == toString(side)) {
            out = side;
            return true;
        }
    }
    return false;
}

inline std::optional<EdgeSide> edgeSideFromString(QStringView text)
{
    EdgeSide side;
    if (fromString(text, side))
        return side;
    return std::nullopt;
}

// True when an edge leaves or enters the side vertically.
inline bool isVertical(EdgeSide side) { return side == EdgeSide::top || side == EdgeSide::bottom; }

// The side's outward unit vector (y grows downward).
inline Point normal(EdgeSide side)
{
    switch (side) {
    case EdgeSide::top: return {0, -1};
    case EdgeSide::right: return {1, 0};
    case EdgeSide::bottom: return {0, 1};
    case EdgeSide::left: return {-1, 0};
    }
    return {};
}

inline size_t qHash(EdgeSide side, size_t seed = 0) noexcept { return ::qHash(int(side), seed); }

} // namespace wexly
