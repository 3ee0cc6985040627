// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly::AppRelauncher {

// Starts a detached shell that waits for this process to end and then starts the
// executable again, asks the application to quit through its normal path, and stops the
// shell if the application is still running 2 seconds later (the quit was refused).
void relaunch();

// How relaunch() asks the application to quit; the application sets it at start.
// Without one, the event loop is left.
void setQuitRequest(std::function<void()> request);

// What gives the arguments the next process starts with, asked at each relaunch; none unless
// the application sets it (it comes back to its frontmost project, and its automation harness
// keeps its own options across a relaunch).
void setRelaunchArguments(std::function<QStringList()> arguments);
// The arguments a relaunch now would start the next process with.
QStringList relaunchArguments();

// The shell's arguments: "-c", the waiting script with `pid` in decimal, then the
// executable and `arguments` as positional arguments, so no character of them is shell syntax.
QStringList shellArguments(qint64 pid, const QString& executable, const QStringList& arguments = {});

// Starts the waiting shell for `pid` and `executable`; its process id, or nothing when it
// could not be started.
std::optional<qint64> startWaitingShell(qint64 pid, const QString& executable, const QStringList& arguments = {});

} // namespace wexly::AppRelauncher
