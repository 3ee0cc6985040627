// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/DebugSnapshot.h"
#include "harness/WidgetHarnessHost.h"
#include "localization/UIText.h"
#include "platform/Preferences.h"
#include "project/ProjectModel.h"
#include "project/ProjectWindow.h"
#include "settings/AppSettings.h"
#include "settings/AppLanguage.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <optional>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <QtCore/QSocketNotifier>

using namespace wexly;

namespace {
int quitPipe[2] = {-1, -1};
void requestQuit(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // SIGTERM and SIGINT end the event loop normally (exit status 0) until the shell's quit path exists.
    if (::pipe2(quitPipe, O_CLOEXEC) == 0) {
        auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, requestQuit);
        std::signal(SIGINT, requestQuit);
    }
    QApplication::setApplicationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationDomain(QStringLiteral("wexly.io"));
    // The interface language is fixed for the life of the process; the locale follows it.
    UIText::install(UIText::languageInForce(toString(storedAppLanguage(Preferences::standard())),
                                            QLocale::system().uiLanguages()));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 13));

    WidgetHarnessHost harnessHost;
    AppSettings settings;
    std::optional<ProjectWindow> projectWindow;
    QWidget homeWindow; // stands in for the home window until it exists
    if (const auto project = DebugSnapshot::argument(QStringLiteral("--project"))) {
        projectWindow.emplace(*project);
        projectWindow->show();
        // The harness acts once the project has loaded, as the project window's start-up does.
        ProjectModel& model = ProjectRegistry::shared().model(Project{QDir(*project).absolutePath()}, settings);
        QObject::connect(&model, &ProjectModel::loadFinished, &model, [&model, &harnessHost] {
            DebugSnapshot::runScriptedActions(model, harnessHost);
            DebugSnapshot::scheduleIfRequested(2.5);
        }, Qt::SingleShotConnection);
        model.load();
    } else {
        homeWindow.setWindowTitle(QStringLiteral("Wexly"));
        homeWindow.resize(720, 480);
        homeWindow.show();
    }
    return app.exec();
}
