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

// The arguments the next process starts with; none unless the application sets them (its
// automation harness keeps its own options across a relaunch).
void setRelaunchArguments(QStringList arguments);

// The shell's arguments: "-c", the waiting script with `pid` in decimal, then the
// executable and `arguments` as positional arguments, so no character of them is shell syntax.
QStringList shellArguments(qint64 pid, const QString& executable, const QStringList& arguments = {});

// Starts the waiting shell for `pid` and `executable`; its process id, or nothing when it
// could not be started.
std::optional<qint64> startWaitingShell(qint64 pid, const QString& executable, const QStringList& arguments = {});

} // namespace wexly::AppRelauncher
