// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskLook.h"

#include "ui/design/Theme.h"

namespace wexly::AskLook {

// Hands out the shared colours by reference. The panel colour comes straight from Theme; the
// others are built on first use and kept in function-local statics, so their references stay valid
// between calls.
const ThemeColor& surface() { return Theme::panel(); }

const ThemeColor& surfaceDone()
{
    static const ThemeColor color =
        Theme::pair(QColor::fromRgbF(0.945f, 0.947f, 0.937f), QColor::fromRgbF(0.11f, 0.115f, 0.13f));
    return color;
}

const ThemeColor& optionSurface()
{
    static const ThemeColor color = Theme::ink().withOpacity(0.055);
    return color;
}

const ThemeColor& optionLine()
{
    static const ThemeColor color = Theme::ink().withOpacity(0.09);
    return color;
}

} // namespace wexly::AskLook
