// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/SettingsButton.h"

#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/project/ProjectWindowParts.h"

namespace wexly {

// A 28-pixel gear button whose click asks the parts for the window named "settings". The click
// handler keeps `parts` by reference, so the parts must outlive the button's last click.
SettingsButton::SettingsButton(ProjectWindowParts& parts, QWidget* parent)
    : SymbolButton(QStringLiteral("gearshape"), 28, 12.5, parent)
{
    setObjectName(QStringLiteral("settings.open"));
    HoverName::install(this, QStringLiteral("設定（⌘,）"));
    setAccessibleName(UIText::l(QStringLiteral("設定")));
    connect(this, &QAbstractButton::clicked, this, [&parts] { parts.openWindow(QStringLiteral("settings")); });
}

} // namespace wexly
