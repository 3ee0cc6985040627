// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::DebugSnapshot {

// The value of an option: the argument after its first occurrence, if any follows.
std::optional<QString> argument(const QString& name, const QStringList& arguments);
// The same over the process arguments; callable from any thread.
std::optional<QString> argument(const QString& name);

// Seconds to wait before a capture: --snapshot-delay when it reads as a finite number.
double snapshotDelay(double fallback, const QStringList& arguments);

// With --snapshot, captures the project window to that path after the delay.
void scheduleIfRequested(double delay);

// Draws the widest visible window titled with the project's name (every visible window
// without --project) into a PNG file at `path`. Every failure is silent.
void capture(const QString& path, const std::optional<QString>& window = std::nullopt);

} // namespace wexly::DebugSnapshot
