// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/Project.h"

#include <QtWidgets/QWidget>

#include <functional>

class QMenu;
class QSpacerItem;
class QToolButton;

namespace wexly {

class FileTreeModel;
class WindowLayout;

// The navigator's first row: room kept at the start, the project's name opening the project
// menu, and the rest of the row a handle that moves the window.
class ProjectTitleRow final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<QList<RecentProject>()> recentProjects;
        std::function<void(const Project&)> openProject;
        std::function<void()> openHome;
        std::function<void()> openSettings;
    };

    // The room before the name: the left panel's toggle stands over the row's start (further in
    // out of full screen), and the name begins after it.
    static int leadingSpace(bool fullScreen) { return fullScreen ? 38 : 110; }
    static constexpr int recentShown = 10;
    static int nameWidth(double leftWidth, bool fullScreen);
    // The recent projects the menu lists: not this one, only folders that are still there,
    // ten at most, in the list's order.
    static QList<RecentProject> recentEntries(const QList<RecentProject>& recents, const QString& root);

    ProjectTitleRow(FileTreeModel& tree, WindowLayout& layout, Actions actions, QWidget* parent = nullptr);

    QToolButton* projectButton() const { return m_button; }
    QWidget* moveHandle() const { return m_handle; }
    // The project menu, built anew each time.
    QMenu* projectMenu(QWidget* parent);

private:
    void refreshName();
    void refreshSpace();

    FileTreeModel& m_tree;
    WindowLayout& m_layout;
    Actions m_actions;
    QToolButton* m_button = nullptr;
    QWidget* m_handle = nullptr;
    QSpacerItem* m_space = nullptr;
};

} // namespace wexly
