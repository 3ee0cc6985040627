// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a scroll over the project window goes: for four points (inside each panel, the
// middle, just past the left panel's edge) whether the canvas takes it, written to the trace.

#include <QtCore/QSize>
#include <QtCore/QStringList>

namespace wexly {
class HarnessHost;
class ProjectModel;
class WindowLayout;
}

namespace wexly::ScrollProbe {

// The window line and the four point lines for a window content of `size`, each ending in a
// line feed; read in one go, so they describe one moment.
QStringList lines(const WindowLayout& layout, QSize size);

// 1.5 s from now, the lines for the first visible window titled with the project's name;
// nothing without one.
void run(ProjectModel& model, HarnessHost& host);

} // namespace wexly::ScrollProbe
