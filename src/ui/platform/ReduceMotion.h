// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the desktop asks for reduced motion: its "enable-animations" switch, read once through
// the settings portal. Nothing answering counts as animations on.

#include <optional>

namespace wexly::ReduceMotion {

bool enabled();
// Tests set the answer; none reads the desktop again.
void setOverride(std::optional<bool> reduced);

} // namespace wexly::ReduceMotion
