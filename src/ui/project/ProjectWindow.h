// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/settings/ProjectFrontmost.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>

namespace wexly {

class NoticeBand;
class ProjectModel;
class ProjectWindowParts;
class ProjectWindowView;
class WindowChrome;

// The window of one project folder, titled with the folder's name. It loads the project
// when it is first shown; a failed board save shows an alert. Its content is the window's
// layer stack (which also shows a failed load, with a retry).
class ProjectWindow : public QMainWindow, public ProjectFrontmost::Window {
    Q_OBJECT
public:
    // `parts`: the child views and outside values of the layer stack; the defaults when none.
    explicit ProjectWindow(ProjectModel& model, std::shared_ptr<ProjectWindowParts> parts = {},
                           QWidget* parent = nullptr);
    ~ProjectWindow() override;

    ProjectModel& model() const override { return m_model; }
    const QString& rootPath() const { return m_rootPath; }

    // Runs once, after the first load of this window has finished (whether it failed or
    // not): scripted steps and the capture start from here.
    std::function<void(ProjectWindow&)> afterFirstLoad;

    // The folder's name: the last component of its path, a trailing slash ignored.
    static QString projectName(const QString& rootPath);

    ProjectWindowView* boardArea() const { return m_boardArea; }
    // The load-failure band; nullptr while there is no failure to show.
    NoticeBand* failureBand() const;
    WindowChrome* chrome() const { return m_chrome; }

signals:
    // Each time the window comes on screen (not when only uncovered or restored by the system).
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void firstLoadFinished();
    void showSaveFailure(const QString& message, const QString& informative);

    ProjectModel& m_model;
    QString m_rootPath;
    ProjectWindowView* m_boardArea = nullptr;
    WindowChrome* m_chrome = nullptr;
    bool m_shown = false;
    bool m_loaded = false;
};

} // namespace wexly
