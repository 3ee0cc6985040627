// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/DebugCounters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::DebugCounters {

namespace {

std::optional<bool> countingFlag;
qint64 bodies = 0;

} // namespace

bool counting()
{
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

void setCountingForTesting(bool on)
{
    countingFlag = on;
}

} // namespace wexly::DebugCounters
