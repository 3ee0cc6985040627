// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The help capsule's button that opens the settings window.

#include "ui/project/SymbolButton.h"

namespace wexly {

class ProjectWindowParts;

class SettingsButton : public SymbolButton {
public:
    SettingsButton(ProjectWindowParts& parts, QWidget* parent = nullptr);
};

} // namespace wexly
