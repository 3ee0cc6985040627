// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace wexly {

class ProjectModel;
class TessaryApp;

// Launch set-up, URLs handed to the application, and quitting.
class AppDelegate {
public:
    enum class TerminateReply { cancel = 0, now = 1, later = 2 };

    AppDelegate(TessaryApp& app, QStringList arguments);

    // The appearance: the stored one (always dark for now), unless "--appearance" names one.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // The update controller: its feed when the configuration names one, and this launch recorded.
    void startUpdater();
    // Only "wexly://auth" is taken, and handed to the account's sign-in; the rest is dropped.
    void open(const QList<QUrl>& urls);
    // A copy into a project's tree is asked about first, then projects with unsaved editor texts.
    TerminateReply applicationShouldTerminate();
    // Writes every project's pending state now and waits for its store.
    void applicationWillTerminate();

    // The account's sign-in callback; nothing receives it until the account exists.
    std::function<void(const QUrl&)> receiveAuthCallback;
    // Asks about unsaved editor texts of these projects; answers now without it.
    std::function<TerminateReply(const QList<ProjectModel*>&)> unsavedPrompt;
    // Asks whether to quit while files are copied into these projects (their folder names):
    // true quits, and the copies are given up. Quits without asking without it.
    std::function<bool(const QStringList&)> copyPrompt;

    // The appearance "--appearance <name>" asks for: dark or light for a name the platform
    // knows ("NSAppearanceName" and the name with its first letter in upper case); nothing
    // for the system's.
    static std::optional<bool> requestedDark(const QString& name);
    // Whether the desktop's own palette is a dark one.
    static bool systemIsDark();

private:
    TessaryApp& m_app;
    QStringList m_arguments;
};

} // namespace wexly
