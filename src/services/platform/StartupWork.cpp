// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/StartupWork.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <utility>
#include <vector>

namespace wexly::StartupWork {

namespace {

bool holdingWork = false;
std::vector<std::function<void()>> heldWork;
// Counts holds, so that an earlier hold's limit ends no later one.
int holdNumber = 0;

} // namespace

void later(std::function<void()> work)
{
    if (!work)
        return;
    if (!holdingWork)
        return work();
    heldWork.push_back(std::move(work));
}

void hold(int limitMs)
{
    holdingWork = true;
    const int number = ++holdNumber;
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(limitMs, app, [number] {
            if (number == holdNumber)
                release();
        });
}

void release()
{
    holdingWork = false;
    // Work may give more work; what it gives runs at once now.
    std::vector<std::function<void()>> work = std::exchange(heldWork, {});
    for (const auto& run : work)
        run();
}

bool held() { return holdingWork; }

} // namespace wexly::StartupWork
