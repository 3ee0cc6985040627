// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Trackpad feedback for snapping drags, switchable in settings ("haptics.enabled"). This
// platform has no haptic trackpad, so snap() gives no feedback; the switch is still kept.

namespace wexly::Haptics {

// The stored switch: on when absent or not a Boolean.
bool isEnabled();
void setEnabled(bool enabled);

// The alignment feedback, when enabled; nothing here.
void snap();

} // namespace wexly::Haptics
