// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/HelpCapsule.h"

#include "ui/project/HelpButton.h"
#include "ui/project/SettingsButton.h"

namespace wexly {

// Fills a capsule with a settings button followed by a help button, both built on the same window
// parts.
HelpCapsule::HelpCapsule(ProjectWindowParts& parts, QWidget* parent) : Capsule(parent)
{
    setObjectName(QStringLiteral("helpCapsule"));
    add(new SettingsButton(parts));
    add(new HelpButton(parts));
}

} // namespace wexly
