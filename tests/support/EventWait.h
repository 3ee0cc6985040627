// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

namespace wexly::test {

// Handles the thread's events, sleeping until one comes, but for at most `ms`. processEvents
// with a time limit of its own never sleeps: a wait built on it spun a core for its whole length,
// beside the workers and peers it waited for.
inline void awaitEvents(int ms)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace wexly::test
