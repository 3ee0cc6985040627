// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ParallelWork.h"

#include <QtCore/QThreadPool>

namespace wexly {

void runOnThreads(int threads, const std::function<void()>& work)
{
    const int helpers = threads - 1;
    if (helpers <= 0) {
        work();
        return;
    }
    // A pool of its own, so a busy global pool never holds the helpers back.
    QThreadPool pool;
    pool.setMaxThreadCount(helpers);
    for (int i = 0; i < helpers; ++i)
        pool.start(work);
    work();
    pool.waitForDone();
}

} // namespace wexly
