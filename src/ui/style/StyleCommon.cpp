// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/StyleCommon.h"


namespace wexly {

// Reduces a list of styles to the container looks they share, comparing each field with the first
// style's and copying it only if all match; an empty list gives a default style.
NodeStyle StyleCommon::merged(const QList<NodeStyle>& styles)
{
    NodeStyle out;
    if (styles.isEmpty())
        return out;
    const NodeStyle& first = styles.first();
    // Styles that all leave a field unset agree as well, and a single style always agrees with
    // itself.
    const auto agree = [&](auto field) {
        for (const NodeStyle& style : styles) {
            if (!(field(style) == field(first)))
                return false;
        }
        return true;
    };
    if (agree([](const NodeStyle& s) -> const auto& { return s.fill; }))
        out.fill = first.fill;
    if (agree([](const NodeStyle& s) -> const auto& { return s.stroke; }))
        out.stroke = first.stroke;
    if (agree([](const NodeStyle& s) -> const auto& { return s.radius; }))
        out.radius = first.radius;
    // Compared and copied as a pair: equal shadow lists with different flags leave both unset.
    if (agree([](const NodeStyle& s) { return std::pair(s.shadows, s.shadowNone); })) {
        out.shadows = first.shadows;
        out.shadowNone = first.shadowNone;
    }
    if (agree([](const NodeStyle& s) -> const auto& { return s.opacity; }))
        out.opacity = first.opacity;
    if (agree([](const NodeStyle& s) -> const auto& { return s.fit; }))
        out.fit = first.fit;
    return out;
}

} // namespace wexly
