// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The project window's shell space: the coordinates of the window content that its floating
// cards and bands are placed in.

#include "domain/core/Geometry.h"

class QWidget;

namespace wexly {

// A widget's frame in the project window's shell space: the coordinates of the nearest
// ancestor marked as the shell (the window's content otherwise).
Rect shellFrame(const QWidget* widget);
// Marks `root` as the shell space of its window.
void markShell(QWidget* root);

} // namespace wexly
