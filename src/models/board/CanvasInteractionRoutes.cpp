// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/CanvasInteraction.h"

namespace wexly {

std::optional<std::pair<EdgeRoute::Side, EdgeRoute::Side>> CanvasInteraction::sides(const BoardEdge&) const
{
    return std::nullopt;
}

std::optional<EdgeRoute> CanvasInteraction::route(const BoardEdge&) const
{
    return std::nullopt;
}

} // namespace wexly
