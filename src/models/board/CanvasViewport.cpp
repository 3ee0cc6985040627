// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/CanvasViewport.h"

#include <algorithm>
#include <cmath>

namespace wexly {

CanvasViewport::CanvasViewport(const Viewport& stored)
    : offset{std::isfinite(stored.offsetX) ? stored.offsetX : 0, std::isfinite(stored.offsetY) ? stored.offsetY : 0},
      scale(std::isnan(stored.scale) ? 1 : std::clamp(stored.scale, minimumScale, maximumScale))
{
}

} // namespace wexly
