// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsLabel.h"

#include "ui/design/Theme.h"

#include <QtWidgets/QLabel>

namespace wexly {

void tintLabel(QLabel* label, const ThemeColor& color)
{
    // Stores the colour as resolved now, so a later change of theme shows only after another call.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, label));
    label->setPalette(palette);
}

} // namespace wexly
