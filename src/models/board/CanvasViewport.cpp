// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasViewport.h"

#include "domain/board/Board.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

} // namespace

// Only NaN is replaced by 1 here. An infinite scale goes through the clamp and opens at the nearer
// limit, 4 or 0.05.
CanvasViewport::CanvasViewport(const Viewport& stored)
    : offset{finiteOrZero(stored.offsetX), finiteOrZero(stored.offsetY)},
      scale(clampedScale(std::isnan(stored.scale) ? 1 : stored.scale))
{
}

double CanvasViewport::clampedScale(double value)
{
    // Caught first because std::clamp compares false against NaN and would hand it back.
    if (std::isnan(value))
        return minimumScale;
    return std::clamp(value, minimumScale, maximumScale);
}

bool CanvasViewport::isFinite() const
{
    return std::isfinite(offset.width) && std::isfinite(offset.height) && std::isfinite(scale) && scale > 0;
}

void CanvasViewport::pan(Size by)
{
    const CanvasViewport moved({offset.width + by.width, offset.height + by.height}, scale);
    if (moved.isFinite())
        *this = moved;
}

void CanvasViewport::zoomTo(double to, Point anchor)
{
    if (std::isnan(to))
        return;
    const double clamped = clampedScale(to);
    if (clamped == scale)
        return;
    // With offset 0 and scale 1, zooming to 2 at x = 100 gives an offset of 100 - 100 * 2 = -100,
    // and board point 100 still shows at 100.
    const Point under = toBoard(anchor);
    const CanvasViewport zoomed({anchor.x - under.x * clamped, anchor.y - under.y * clamped}, clamped);
    if (zoomed.isFinite())
        *this = zoomed;
}

void CanvasViewport::zoomBy(double factor, Point anchor) { zoomTo(scale * factor, anchor); }

void CanvasViewport::fit(const Rect& rect, const Rect& area, double padding)
{
    const Rect r = rect.standardized(), a = area.standardized();
    if (!r.isFinite() || !a.isFinite() || !(r.size.width > 0 && r.size.height > 0 && a.size.width > 0 && a.size.height > 0))
        return;
    // The tighter side decides: 1000 by 500 in an area of 800 by 600 with padding 50 gives
    // min(0.7, 1) = 0.7. Padding wider than the area makes this negative, and the clamp below
    // raises it to the minimum scale.
    const double fitted =
        std::min((a.size.width - 2 * padding) / r.size.width, (a.size.height - 2 * padding) / r.size.height);
    if (std::isnan(fitted) || !std::isfinite(padding))
        return;
    const double s = std::clamp(fitted, minimumScale, maximumFitScale);
    const CanvasViewport fittedView({a.midX() - r.midX() * s, a.midY() - r.midY() * s}, s);
    if (fittedView.isFinite())
        *this = fittedView;
}

} // namespace wexly
