// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The centre band's capsule with the settings and help buttons.

#include "ui/project/Capsule.h"

namespace wexly {

class ProjectWindowParts;

class HelpCapsule : public Capsule {
public:
    explicit HelpCapsule(ProjectWindowParts& parts, QWidget* parent = nullptr);
};

} // namespace wexly
