// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The centre band's capsule holding the terminal toggle from the window's parts.

#include "ui/project/Capsule.h"

namespace wexly {

class ProjectModel;
class ProjectWindowParts;

class TerminalCapsule : public Capsule {
public:
    TerminalCapsule(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);
};

} // namespace wexly
