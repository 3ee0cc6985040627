// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace wexly {

// Runs `work` on `threads` threads at once, this one among them, and returns when every run has
// returned. Each run takes its next piece from a shared counter until none is left, so work
// that mostly waits for the disk can be given more threads than there are cores.
void runOnThreads(int threads, const std::function<void()>& work);

} // namespace wexly
