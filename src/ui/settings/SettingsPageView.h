// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings window's content area: the view of one page. Each switch makes a new page
// view, so what a page holds for itself (a typed key, an open alert) goes with it; the
// settings themselves live in the shared model.

#include "models/settings/SettingsPage.h"

#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace wexly {

class AppSettings;
class ProjectModel;

class SettingsPageView : public QWidget {
    Q_OBJECT
public:
    SettingsPageView(SettingsPage page, AppSettings& settings, ProjectModel* project, QWidget* parent = nullptr);
    // A view of `page` set in `area` before the page is built: the area measures its widget at
    // its own size when given it, and before the window's first layout that is a width the
    // window never shows, each wrapped label shaped for nothing.
    static SettingsPageView* placedIn(QScrollArea& area, SettingsPage page, AppSettings& settings,
                                      ProjectModel* project);

    SettingsPage page() const { return m_page; }
    // The page's view (AccountPage, GeneralPage, AIPage, IntegrationsPage, EditorPage,
    // KeysPage or AboutPage).
    QWidget* pageWidget() const { return m_widget; }
    // A new view for `page`, whatever was shown.
    void setPage(SettingsPage page);
    // The project the window refers to; no page of this set reads it.
    void setProject(ProjectModel* project) { m_project = project; }

    // What the language row's relaunch button runs (the application's relaunch by default).
    static std::function<void()>& relaunch();

private:
    struct Empty {};
    SettingsPageView(Empty, SettingsPage page, AppSettings& settings, ProjectModel* project, QWidget* parent);

    AppSettings& m_settings;
    ProjectModel* m_project; // not read by any page
    SettingsPage m_page;
    QVBoxLayout* m_layout;
    QWidget* m_widget = nullptr;
};

} // namespace wexly
