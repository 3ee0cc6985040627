// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application: the one settings model, the delegate, the windows (home, one per
// project, the contact window, the settings window) with their menu bars, the focused
// project the menu reads, and the quit path that Ctrl+Q, SIGTERM and SIGINT all take.
// Closing the last window does not quit.

#include "app/AppCommands.h"
#include "ui/home/LaunchRouter.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFocusEvent;
class QLineEdit;
class QWidget;

namespace wexly {

class CloudAccount;

class AppDelegate;
class AppSettings;
class FolderChooser;
class LaunchChannel;
class ProjectModel;
class ProjectWindow;
struct LaunchRequest;
struct Project;

class TessaryApp final : public QObject {
    Q_OBJECT
public:
    // A kind of window: its id, title, first size and smallest size (points).
    struct Scene {
        QString id; // "home", "project", "report", "settings"
        QString title;
        QSize defaultSize;
        QSize minimumSize; // empty: the content's own
        bool single = false; // at most one window of the kind
    };
    static const QList<Scene>& scenes();
    static const Scene& scene(const QString& id);

    struct Options {
        // One running application per login: a later start hands over and ends.
        bool singleInstance = true;
        // SIGTERM and SIGINT take the quit path.
        bool handleSignals = true;
    };

    // Needs the QApplication. Registers the defaults and prepares "--fresh-layout".
    explicit TessaryApp(const QStringList& arguments, Options options);
    ~TessaryApp() override;
    static TessaryApp* instance();

    // Starts: hands over to a running application (then returns false: end with 0), or runs
    // the launch (delegate, first window). True when this process goes on running.
    bool launch();
    // What a start that did not go on ends with: 0 once handed over or told to quit, 1 when
    // it gave up waiting or could not make its launch channel (and said why).
    int launchExitCode() const { return m_launchExitCode; }

    // Made on first use on the main thread, then the same for the life of the process.
    AppSettings& settings();
    AppDelegate& delegate() { return *m_delegate; }

    // Opens a window by id: "home" (a new one each time), "report" or "settings" (the one
    // open comes forward). The first window to appear with "--project" opens that project.
    QWidget* openWindow(const QString& id);
    // The home window behind the window in front, which keeps the keyboard: the launch's own
    // home window, which comes after a project's first frame, while the person may be typing.
    QWidget* openHomeBehind();
    // The topic ("question" or "bug") the report window starts with when it is next made; it
    // carries it as its "openingTopic" property for the form it holds.
    void setReportTopic(const QString& topic) { m_reportTopic = topic; }
    const QString& reportTopic() const { return m_reportTopic; }
    // The project's window: the one open comes forward, else a new one.
    ProjectWindow* openWindow(const Project& project);
    // The settings window, on a page ("settings.page") when one is given.
    void openSettings(const std::optional<QString>& page);
    QList<ProjectWindow*> projectWindows() const;
    // What a relaunch (for a new interface language) starts the next process with.
    QStringList relaunchArguments() const;

    // The project model of the project window that has focus.
    ProjectModel* projectModel() const { return m_focused; }
    CommandContext commandContext() const;

    // The quit path: asks the delegate, flushes every project and leaves with 0.
    void terminate();
    // A quit signal ends the process without questions: the unsaved texts' backups bring
    // them back at the next start.
    void terminateBySignal();
    // The delegate's later answer to a quit it held.
    void replyToApplicationShouldTerminate(bool shouldTerminate);

    // Acts on a request a later start handed over: a URL goes to the delegate; a folder
    // opens or brings forward its project window; "show" raises a window, else opens the
    // home window.
    void handle(const LaunchRequest& request);

    // Where scripted steps run: after a project window's first load, before the capture.
    std::function<void(ProjectWindow&)> runScriptedActions;

    // Brings every menu bar's enablement and labels up to date.
    void refreshMenus();

signals:
    void focusedProjectChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* openHome(bool activate);
    void prepareFreshLayout();
    // --agent-script FILE: every project's agent plays the file's calls instead of a model.
    void installAgentScript();
    // The cloud account, shared with every view that asks, and its way back from the browser.
    void startAccount();
    void adopt(QWidget* window, const Scene& scene);
    void updateFocus();
    void watch(ProjectModel* model);
    void finishTermination();
    void applyGlassStyle();
    void showHomeWithoutWindows();
    // Shrinks the window to the free area of its screen where it does not fit, and moves it inside.
    void fitToScreen(QWidget* window);
    // Keeps a line field's selection while the menu bar has the keyboard (see eventFilter).
    void keepSelectionAcrossMenuBar(QObject* watched, const QFocusEvent& event);

    QStringList m_arguments;
    Options m_options;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<CloudAccount> m_account;
    std::unique_ptr<LaunchChannel> m_channel;
    std::unique_ptr<FolderChooser> m_chooser;
    // "--project" is taken once per start, by the first window that appears.
    LaunchRouter::State m_launchState;
    QHash<QString, QPointer<QWidget>> m_singles;
    QString m_reportTopic = QStringLiteral("bug");
    QHash<QString, QPointer<ProjectWindow>> m_projects;
    QList<QPointer<QWidget>> m_homes;
    ProjectModel* m_focused = nullptr;
    QList<QMetaObject::Connection> m_watched;
    bool m_quitting = false;
    int m_launchExitCode = 0;
    bool m_willTerminateDone = false;
    // The next paint lets the held start-up work go (see eventFilter).
    bool m_releaseAfterPaint = false;
    // The selection of the line field that gave the keyboard to the menu bar.
    struct KeptSelection {
        QPointer<QLineEdit> field;
        int start = 0;
        int length = 0;
        bool cursorAtStart = false;
    };
    std::optional<KeptSelection> m_keptSelection;
};

} // namespace wexly
