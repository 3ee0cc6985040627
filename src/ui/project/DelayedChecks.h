// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace wexly {

class Timer;

// Delayed checks that belong to a view: started, never cancelled while the view lives.
class DelayedChecks {
public:
    void after(int ms, std::function<void()> check);

private:
    std::vector<std::unique_ptr<Timer>> m_timers;
};

} // namespace wexly
