// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The help capsule's button with the pull-down of documentation, keys and contact.

#include "ui/project/SymbolButton.h"

class QMenu;

namespace wexly {

class ProjectWindowParts;

class HelpButton : public SymbolButton {
public:
    HelpButton(ProjectWindowParts& parts, QWidget* parent = nullptr);
    // The pull-down menu, built afresh.
    QMenu* buildMenu(QWidget* parent);

private:
    ProjectWindowParts& m_parts;
};

} // namespace wexly
