// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Work that the first frame does not show: warm-ups, probes of the person's shell, script
// libraries. On a machine with one free core every process they start and every thread they
// fill takes its time from the first frame, so the application holds them until its first
// window has painted; everywhere else (tests, tools) they run at once.
namespace wexly::StartupWork {

// Runs `work` at once, or, while the process holds its start-up work, when it is released, in
// the order given. Main thread only.
void later(std::function<void()> work);

// Holds what later() is given until release(), or for at most `limitMs` (a start whose window
// never paints still warms up). Needs the application object.
void hold(int limitMs = 2000);
// Runs what was held, and everything given from then on at once. Idempotent.
void release();
bool held();

} // namespace wexly::StartupWork
