// SPDX-License-Identifier: GPL-3.0-or-later
// Panels: a soft accent-tinted card with its content inset on all sides.
#include "domain/slides/SlideLayoutEngine.h"

#include <algorithm>

namespace wexly::SlideLayout {

// Lays its content out twice with the same arguments: first with emitting off to learn the height,
// then for real. The card's height must be known before its fill is added, and the fill must
// precede the content in boxes.
double Engine::panel(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                     const Style& inherited)
{
    Style content = inherited;
    content.color = SlideColor::ink;
    // The caller may itself be measuring, so the earlier value is put back rather than true.
    const bool saved = emitting;
    emitting = false;
    const double inner = textOrStack(element, path, x + 24 * u, y + 22 * u, w - 48 * u, content, std::nullopt);
    emitting = saved;
    // A forced height can only enlarge the card: content of 30 * u gives 74 * u, and a smaller
    // forced value is ignored.
    const double height = std::max(44 * u + inner, forced.value_or(0));
    if (emitting) {
        boxes.append(SlideBoxes::Fill{{x, y, w, height}, SlideColor::accentSoft, 6 * u});
        textOrStack(element, path, x + 24 * u, y + 22 * u, w - 48 * u, content, std::nullopt);
    }
    return height;
}

} // namespace wexly::SlideLayout
