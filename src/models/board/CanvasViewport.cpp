// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanvasViewport.h"

#include "board/Board.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

} // namespace

CanvasViewport::CanvasViewport(const Viewport& stored)
    : offset{finiteOrZero(stored.offsetX), finiteOrZero(stored.offsetY)},
      scale(clampedScale(std::isnan(stored.scale) ? 1 : stored.scale))
{
}

double CanvasViewport::clampedScale(double value)
{
    if (std::isnan(value))
        return minimumScale;
    return std::clamp(value, minimumScale, maximumScale);
}

void CanvasViewport::zoomTo(double to, Point anchor)
{
    const Point under = toBoard(anchor);
    scale = clampedScale(to);
    offset = {anchor.x - under.x * scale, anchor.y - under.y * scale};
}

void CanvasViewport::zoomBy(double factor, Point anchor) { zoomTo(scale * factor, anchor); }

void CanvasViewport::fit(const Rect& rect, const Rect& area, double padding)
{
    const Rect r = rect.standardized(), a = area.standardized();
    if (!r.isFinite() || !a.isFinite() || !(r.size.width > 0 && r.size.height > 0 && a.size.width > 0 && a.size.height > 0))
        return;
    const double fitted =
        std::min((a.size.width - 2 * padding) / r.size.width, (a.size.height - 2 * padding) / r.size.height);
    scale = std::clamp(fitted, minimumScale, maximumFitScale);
    offset = {a.midX() - r.midX() * scale, a.midY() - r.midY() * scale};
}

} // namespace wexly
