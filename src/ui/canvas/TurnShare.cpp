// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/TurnShare.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>

#include <algorithm>

namespace wexly::TurnShare {

namespace {

QElapsedTimer& turnClock()
{
    static QElapsedTimer clock;
    return clock;
}

// Opens the turn unless it is open. A turn delivers only the events posted before it began:
// the one posted here closes the turn at the start of the next, before the parts that this
// turn's parts post after asking.
qint64 spentNs()
{
    QElapsedTimer& clock = turnClock();
    if (clock.isValid())
        return clock.nsecsElapsed();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 0;
    clock.start();
    QMetaObject::invokeMethod(app, [] { turnClock().invalidate(); }, Qt::QueuedConnection);
    return 0;
}

} // namespace

qint64 leftNs(qint64 ownNs)
{
    return std::max(std::min(ownNs, turnNs - spentNs()), leastNs);
}

void frameBegins() { (void)spentNs(); }

} // namespace wexly::TurnShare
