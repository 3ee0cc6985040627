// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The content of the home window: the welcome screen over the recent-projects list, and what
// its buttons and rows do. It opens no window itself: a folder to open is the signal
// openProject for the app shell. Each time it comes on screen it reloads the list, takes the
// launch request "--project" (once per process) and applies "--home-size".

#include "domain/project/Project.h"
#include "ui/home/LanguageMenu.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <optional>

namespace wexly {

class AppSettings;
class FolderChooser;
class Preferences;
class WelcomeView;
namespace LaunchRouter {
struct State;
}

class HomeWindow final : public QWidget {
    Q_OBJECT
public:
    // What the app shell gives the home window.
    static constexpr QSize defaultSize{880, 560};
    static constexpr QSize minimumContentSize{720, 480};

    // `defaults` holds the recent-projects list; `chooser` runs the folder panels.
    HomeWindow(AppSettings& settings, Preferences& defaults, FolderChooser& chooser, Relaunch relaunch,
               QWidget* parent = nullptr);
    ~HomeWindow() override;

    // What coming on screen does, with the given process arguments and launch state (the
    // process's own when none is given): reload, "--project", "--home-size".
    void appear(const QStringList& arguments, LaunchRouter::State* launchState = nullptr);
    // The arguments and launch state each appearance uses in place of the process's own.
    void setLaunch(const QStringList& arguments, LaunchRouter::State* launchState);

    // Asks for a new folder's place and name, makes it and opens it.
    void newProject();
    // Asks for an existing folder and opens it.
    void chooseFolder();
    // Opens the project at `path` when it names a folder, else raises the missing-folder alert.
    void open(const QString& path);
    // Drops an entry from the stored list and shows the rest.
    void remove(const QString& path);

    const QList<RecentProject>& recents() const { return m_recents; }
    // The path the missing-folder alert shows, while it is up.
    const std::optional<QString>& missing() const { return m_missing; }
    // The message of the create-error alert, while it is up.
    const std::optional<QString>& createError() const { return m_createError; }
    QMessageBox* missingAlert() const { return m_missingAlert; }
    QMessageBox* createErrorAlert() const { return m_createErrorAlert; }
    WelcomeView* welcome() const { return m_welcome; }

signals:
    // Open (or bring forward) the project window of `project`; the home window stays.
    void openProject(const wexly::Project& project);
    void documentationRequested();
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();
    void showMissing(const QString& path);
    void showCreateError(const QString& message);

    Preferences& m_defaults;
    FolderChooser& m_chooser;
    WelcomeView* m_welcome;
    QList<RecentProject> m_recents;
    std::optional<QString> m_missing;
    std::optional<QString> m_createError;
    QPointer<QMessageBox> m_missingAlert;
    QPointer<QMessageBox> m_createErrorAlert;
    std::optional<QStringList> m_arguments;
    LaunchRouter::State* m_launchState = nullptr;
};

} // namespace wexly
