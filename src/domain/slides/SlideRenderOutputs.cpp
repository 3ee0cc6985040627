// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideRenderOutputs.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cmath>

namespace wexly {

// Builds and hashes the key a rendered slide is cached under. The hash covers the same six fields
// that equality compares, so equal keys hash alike.
size_t qHash(const SlideRenderKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.html, key.width, key.height, int(key.theme), int(key.accent), key.scale);
}

SlideRenderKey slideRenderKey(const QString& html, Size frame, DeckStyle style, double pixelScale)
{
    constexpr int designWidth = 960;
    int height = 540;
    if (frame.width > 0) {
        // A 1920 by 1080 frame gives 960 * 1080 / 1920 = 540.
        const double h = std::round(designWidth * frame.height / frame.width);
        // A frame of absurd proportions still gives a usable whole number.
        height = std::isfinite(h) ? int(std::clamp(h, -1e9, 1e9)) : 540;
    }
    const double demand = frame.width * pixelScale / designWidth;
    int scale = 8;
    // Written as a negation so that a NaN demand also lands on 1. A frame 1200 wide at pixel scale
    // 2 demands 2.5 and gets 4; anything above 4 keeps 8.
    if (!(demand > 1))
        scale = 1;
    else if (demand <= 2)
        scale = 2;
    else if (demand <= 4)
        scale = 4;
    return {html, designWidth, height, style.theme, style.accent, scale};
}

} // namespace wexly
