// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The composer's two menus: the model the agent talks to and the permission mode, with the
// categories this project never asks about. Both are views of the settings and the project;
// they keep nothing of their own.
#include <QtCore/QString>

#include <functional>

class QMenu;
class QWidget;

namespace wexly {

class AppSettings;
class ProjectModel;

namespace SessionMenus {

// "試験用" with the test provider, else the model's display name.
QString modelLabel(const AppSettings& settings);
QMenu* modelMenu(AppSettings& settings, std::function<void()> openSettings, QWidget* parent);
// The title line, one two-line toggle per mode, then the categories never asked about.
QMenu* modeMenu(ProjectModel& model, QWidget* parent);

} // namespace SessionMenus

} // namespace wexly
