// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/StartupWork.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <utility>
#include <vector>

namespace wexly::StartupWork {

namespace {

bool holding = false;
std::vector<std::function<void()>> waiting;

} // namespace

void later(std::function<void()> work)
{
    if (!work)
        return;
    if (!holding)
        return work();
    waiting.push_back(std::move(work));
}

void hold(int limitMs)
{
    holding = true;
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(limitMs, app, [] { release(); });
}

void release()
{
    holding = false;
    // Work may give more work; what it gives runs at once now.
    std::vector<std::function<void()>> work = std::exchange(waiting, {});
    for (const auto& run : work)
        run();
}

bool held() { return holding; }

} // namespace wexly::StartupWork
