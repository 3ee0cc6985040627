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
// The alignment feedback whatever the switch says, for a drag that lands on a snap point.
void alignment();
// How many alignment feedbacks were asked for: this platform has no performer, so tests
// see a tick through this count.
int alignmentCount();

} // namespace wexly::Haptics
