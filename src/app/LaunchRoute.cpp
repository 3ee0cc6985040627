// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchRoute.h"

#include "AppInfo.h"
#include "harness/DebugSnapshot.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace wexly {

LaunchRoute LaunchRoute::decide(const QStringList& arguments)
{
    if (const auto project = DebugSnapshot::argument(QStringLiteral("--project"), arguments))
        return {Kind::project, *project};
    return {};
}

QWidget* makeHomeWindow(TessaryApp&)
{
    // Stands in for the home window until it exists.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("homeWindow"));
    window->setWindowTitle(AppInfo::displayName());
    new QVBoxLayout(window);
    return window;
}

} // namespace wexly
