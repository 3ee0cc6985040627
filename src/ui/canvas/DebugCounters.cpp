// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/DebugCounters.h"

#include "services/platform/TraceLog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::DebugCounters {

namespace {

// Holds the process-wide tallies of node bodies and frames, which grow only while counting() is
// true.
std::optional<bool> countingFlag;
qint64 bodies = 0;
qint64 frameCount = 0;
qint64 lastFrame = 0;

} // namespace

bool counting()
{
    // The answer is cached on first use, so the application object must exist by then; a value set
    // by setCountingForTesting() keeps the arguments from being read.
    if (!countingFlag)
        countingFlag = QCoreApplication::arguments().contains(QStringLiteral("--count"));
    return *countingFlag;
}

void countNodeBody()
{
    if (counting())
        ++bodies;
}

qint64 nodeBodies()
{
    return bodies;
}

void setNodeBodies(qint64 value)
{
    bodies = value;
}

void noteFrame(qint64 ns, double scale, double renderScale)
{
    if (!counting())
        return;
    ++frameCount;
    lastFrame = ns;
    // Nanoseconds become milliseconds, so 2500000 is logged as 2.500; 17 significant digits let
    // both scales be read back exactly.
    TraceLog::log(QStringLiteral("[frame] canvas %1 scale=%2 render=%3\n")
                      .arg(double(ns) / 1e6, 0, 'f', 3)
                      .arg(scale, 0, 'g', 17)
                      .arg(renderScale, 0, 'g', 17));
}

qint64 frames()
{
    return frameCount;
}

qint64 lastFrameNs()
{
    return lastFrame;
}

void setCountingForTesting(bool on)
{
    countingFlag = on;
}

} // namespace wexly::DebugCounters
