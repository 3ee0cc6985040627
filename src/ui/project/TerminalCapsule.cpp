// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/TerminalCapsule.h"

#include "ui/project/ProjectWindowParts.h"

namespace wexly {

// Takes the terminal toggle from the window's parts, made with the capsule as its parent, and adds
// it once it is sure to have a size.
TerminalCapsule::TerminalCapsule(ProjectModel&, ProjectWindowParts& parts, QWidget* parent) : Capsule(parent)
{
    setObjectName(QStringLiteral("terminalCapsule"));
    QWidget* toggle = parts.make(ProjectWindowParts::Piece::terminalToggle, this);
    if (!toggle->sizeHint().isValid())
        toggle->resize(28, 28);
    add(toggle);
}

} // namespace wexly
