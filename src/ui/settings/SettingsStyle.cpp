// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsStyle.h"

#include "ui/design/Theme.h"

namespace wexly::SettingsStyle {

const ThemeColor& card()
{
    static const ThemeColor c = Theme::pair(QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.114f, 0.118f, 0.133f));
    return c;
}

const ThemeColor& field()
{
    static const ThemeColor c =
        Theme::pair(QColor::fromRgbF(0.945f, 0.947f, 0.937f), QColor::fromRgbF(0.082f, 0.086f, 0.094f));
    return c;
}

const ThemeColor& sidebar() { return Theme::panelSolid(); }

QFont sectionTitle()
{
    QFont font = Theme::font(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

} // namespace wexly::SettingsStyle
