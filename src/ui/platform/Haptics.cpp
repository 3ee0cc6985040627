// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/Haptics.h"

#include "services/platform/Preferences.h"

namespace wexly {

namespace {

// Keeps the haptics switch in the standard preferences and counts alignment requests in memory.
const QString enabledKey = QStringLiteral("haptics.enabled");
int alignments = 0;

} // namespace

bool Haptics::isEnabled() { return Preferences::standard().storedBool(enabledKey).value_or(true); }

void Haptics::setEnabled(bool enabled) { Preferences::standard().setBool(enabledKey, enabled); }

void Haptics::snap()
{
    if (!isEnabled())
        return;
    // No haptic performer on this platform.
}

void Haptics::alignment() { ++alignments; }

// The count only grows within a run, so compare its values before and after a drag.
int Haptics::alignmentCount() { return alignments; }

} // namespace wexly
