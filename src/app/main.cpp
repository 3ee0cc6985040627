// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/DebugSnapshot.h"
#include "localization/UIText.h"
#include "platform/Preferences.h"
#include "project/ProjectWindow.h"
#include "settings/AppLanguage.h"

#include <QtCore/QLocale>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <optional>

using namespace wexly;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationDomain(QStringLiteral("wexly.io"));
    // The interface language is fixed for the life of the process; the locale follows it.
    UIText::install(UIText::languageInForce(toString(storedAppLanguage(Preferences::standard())),
                                            QLocale::system().uiLanguages()));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 13));

    std::optional<ProjectWindow> projectWindow;
    QWidget homeWindow; // stands in for the home window until it exists
    if (const auto project = DebugSnapshot::argument(QStringLiteral("--project"))) {
        projectWindow.emplace(*project);
        projectWindow->show();
        DebugSnapshot::scheduleIfRequested(2.5);
    } else {
        homeWindow.setWindowTitle(QStringLiteral("Wexly"));
        homeWindow.resize(720, 480);
        homeWindow.show();
    }
    return app.exec();
}
