// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace wexly::QuitSignals {

// From now on SIGTERM and SIGINT run `quit` on the main thread's event loop (the handler
// only writes a byte to a pipe). Call once, on the main thread, with the application made.
bool install(std::function<void()> quit);

// A descriptor that turns readable once a quit signal came, for a wait that blocks the main
// thread (its loop does not run then) to poll beside its own; -1 before install().
int descriptor();

} // namespace wexly::QuitSignals
