// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/Project.h"

#include <QtCore/QList>

#include <optional>

namespace wexly {

class Preferences;

// The recently opened project folders, kept under "recentProjects" as compact JSON text.
namespace RecentProjects {

inline constexpr int maximumExisting = 12;
inline constexpr int maximumVanished = 4;

QList<RecentProject> load(const Preferences& preferences);
// Does nothing under the test runner.
void touch(Preferences& preferences, const Project& project, const std::optional<QString>& boardName);
// The same without that check, at the given time.
void record(Preferences& preferences, const Project& project, const std::optional<QString>& boardName, const Date& now);
void remove(Preferences& preferences, const QString& path);

// Whether the entry's path names a folder now (a file or nothing there: false).
bool exists(const RecentProject& entry);
// Keeps the first entry per canonical path.
QList<RecentProject> dedupe(const QList<RecentProject>& list);
bool isRecording();

} // namespace RecentProjects
} // namespace wexly
