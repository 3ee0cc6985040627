// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/BlockingWork.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

namespace wexly::BlockingWork {

namespace {

// Waits are cheap to run side by side: more threads than cores.
constexpr int threads = 16;

void waitAtExit()
{
    pool().waitForDone();
}

} // namespace

QThreadPool& pool()
{
    static QThreadPool* made = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(threads);
        p->setObjectName(QStringLiteral("io.wexly.blocking"));
        // Work still running finishes while the application object is whole.
        qAddPostRoutine(waitAtExit);
        return p;
    }();
    return *made;
}

void start(std::function<void()> work)
{
    pool().start(std::move(work));
}

} // namespace wexly::BlockingWork
