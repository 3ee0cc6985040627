// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QThreadPool;

namespace wexly::BlockingWork {

// Runs work that mostly waits (child processes, login shells, the secret store, disk walks
// and writes) on threads of its own, never on the global pool that painting and parsing share:
// one blocked thread there stalls frames on a machine with one processor.
void start(std::function<void()> work);
// The pool itself (its threads end a while after their last work; the application waits for
// them as it ends).
QThreadPool& pool();

} // namespace wexly::BlockingWork
