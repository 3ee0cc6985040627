// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Native layout of a slide's HTML fragment: positioned drawing boxes and the rectangles of
// its named placeholders, without a web view. Callable from any thread.

#include "domain/slides/SlideLayoutResult.h"

namespace wexly::SlideLayout {

// The text style the engine works with.
struct Style {
    double size = 0; // font size in points
    bool bold = false;
    bool italic = false;
    SlideColor color = SlideColor::ink;
    double spacing = 0; // line spacing of text boxes set in this style
    SlideTextAlign align = SlideTextAlign::leading;

    friend bool operator==(const Style&, const Style&) = default;
};

size_t qHash(const Style& style, size_t seed = 0) noexcept;

// Blocks nested deeper than this lay out as nothing, and inline text deeper than this is
// not gathered. The parser already stops nesting at a shallower depth, so only trees built
// by hand reach it; it keeps the recursion of the engine bounded.
inline constexpr int maxDepth = 128;
// The largest slide side laid out; larger or non-finite sizes give only the warnings.
inline constexpr double maxSlideSide = 100000;

// Lays the fragment out at a slide size in points. Results are cached by the exact size and
// the fragment (up to about 300 entries, then the cache starts over).
SlideLayoutResult layout(const QString& html, double width, double height);

// Empties the result cache (benchmarks measure cold layouts with it).
void clearCache();

} // namespace wexly::SlideLayout
