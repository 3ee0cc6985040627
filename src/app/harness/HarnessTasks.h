// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work the harness's steps start and do not wait for: timers of the shared clock that run
// on the main thread after the step pass has returned, and end by themselves.

#include <functional>

namespace wexly::HarnessTasks {

// Calls `action` once, `delayMs` from now (0: after the current pass).
void after(int delayMs, std::function<void()> action);
// Calls `sample(i)` for i = 0 ... count − 1: the first `firstDelayMs` from now, then every
// `intervalMs`.
void repeat(int count, int firstDelayMs, int intervalMs, std::function<void(int)> sample);

int running();
void stopAll();

} // namespace wexly::HarnessTasks
