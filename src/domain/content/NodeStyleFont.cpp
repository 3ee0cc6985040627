// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/BoardFont.h"
#include "domain/content/NodeStyle.h"

#include <QtGui/QFont>

#include <algorithm>

namespace wexly {

// Tries the style's font name as a board font, then as an installed family, and falls back to the
// base's board font, so an unknown name still gets the style's size, weight and slant.
QFont NodeStyle::nsFont(const QFont& base) const
{
    const double pointSize = size.value_or(base.pointSizeF());
    // Style weights are CSS weights, as Qt's are.
    const QFont::Weight fontWeight = weight ? QFont::Weight(std::clamp<qint64>(*weight, 100, 900)) : base.weight();
    const bool slanted = italic.value_or(base.italic());
    if (font) {
        if (const auto family = boardFontFromString(*font))
            return wexly::nsFont(*family, pointSize, fontWeight, slanted);
        if (const auto family = installedFamily(*font)) {
            QFont result(*family);
            result.setPointSizeF(fontPointSize(pointSize));
            result.setWeight(fontWeight);
            result.setItalic(slanted);
            return result;
        }
    }
    return wexly::nsFont(boardFontOf(base), pointSize, fontWeight, slanted);
}

} // namespace wexly
