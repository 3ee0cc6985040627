// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/Project.h"
#include "models/git/GitFileState.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QString>

class QWidget;

#include <functional>
#include <optional>

namespace wexly {

class EditorTabs;
class FileReferences;
class FileTreeModel;
class GitStatus;
class ProjectBoards;
class ProjectSearchModel;
class SourceControlModel;
class WindowLayout;

// What the navigator reads and drives: the areas of the project window it works with, and the
// git state of paths, which the source-control model answers.
struct NavigatorContext {
    FileTreeModel& tree;
    EditorTabs& tabs;
    WindowLayout& layout;
    ProjectBoards& boards;
    FileReferences& references;
    std::function<std::optional<GitFileState>(const QString& relative)> gitState;
    std::function<bool(const QString& relative)> changedFolder;
    std::function<void(const QString& relative)> showDiff;
    // Makes the source-control page, afresh each time its mode is entered.
    std::function<QWidget*(QWidget* parent)> sourceControlPage = {};
    // The search page's model and its replace; without a model the page stays empty.
    ProjectSearchModel* search = nullptr;
    std::function<void(const QList<ProjectSearch::Match>&)> replaceMatches = {};
    // The switcher's badge counts their changes; without them it shows none.
    GitStatus* git = nullptr;
    SourceControlModel* sourceControl = nullptr;
    // The footer's settings button: the settings window at the page it showed last.
    std::function<void()> openSettings = {};
    // The project menu's recent projects and windows.
    std::function<QList<RecentProject>()> recentProjects = {};
    std::function<void(const Project&)> openProject = {};
    std::function<void()> openHome = {};
    // Make the references and problems pages, afresh each time their mode is entered.
    std::function<QWidget*(QWidget* parent)> referencesPage = {};
    std::function<QWidget*(QWidget* parent)> problemsPage = {};
    // The footer's account button: the settings window at its account page.
    std::function<void()> openAccount = {};
};

} // namespace wexly
