// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/DelayedChecks.h"

#include "services/platform/Clock.h"

#include <algorithm>

namespace wexly {

void DelayedChecks::after(int ms, std::function<void()> check)
{
    // Fired timers are dropped on the next start; a view starts few of them.
    std::erase_if(m_timers, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_timers.push_back(Clock::shared().makeTimer(ms, Clock::TimerKind::singleShot, std::move(check)));
    m_timers.back()->start();
}

} // namespace wexly
