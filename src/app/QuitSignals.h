// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace wexly::QuitSignals {

// From now on SIGTERM and SIGINT run `quit` on the main thread's event loop (the handler
// only writes a byte to a pipe). Call once, on the main thread, with the application made.
bool install(std::function<void()> quit);

} // namespace wexly::QuitSignals
