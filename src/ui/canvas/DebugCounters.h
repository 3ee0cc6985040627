// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counters the performance probe reads: they count only when the process was started with
// "--count", so ordinary drawing pays one test of a flag.

#include <QtCore/QtGlobal>

namespace wexly::DebugCounters {

// "--count" among the process arguments (read once).
bool counting();
// Node views call this each time they build a node's content.
void countNodeBody();
qint64 nodeBodies();
void setNodeBodies(qint64 value);
// The canvas calls this with the time each frame of its layers took; while counting, each
// frame is written to the trace log as "[frame] canvas <milliseconds> scale=<zoom>
// render=<render scale>" (a frame whose zoom is not the render scale is a zoom step's).
void noteFrame(qint64 ns, double scale, double renderScale);
// The frames noted so far and the time of the last one.
qint64 frames();
qint64 lastFrameNs();
// For tests: counting on or off whatever the arguments say.
void setCountingForTesting(bool on);

} // namespace wexly::DebugCounters
