// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the editor's tabs are on screen, by tab path, so that scripted steps can click a tab
// the way a person would. Recorded only in runs started with "--script" or "--checks".
// Main thread only.

#include "domain/core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly::DebugTabFrames {

// Whether these arguments switch the recording on.
bool enabledFor(const QStringList& arguments);
// For the process, read once.
bool enabled();

// Frames in the window's coordinates (top-left of its content, y downward), kept after a tab
// closes. Also "#tabStrip" and "#surfaceToggle" for the editor's top row.
const QHash<QString, Rect>& frames();
// Stores a frame when recording is on.
void record(const QString& key, const Rect& frame);

void setEnabledForTesting(bool value);
void clearForTesting();

} // namespace wexly::DebugTabFrames
