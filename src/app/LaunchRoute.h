// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

namespace wexly {

class TessaryApp;

// What the first window of a start is.
struct LaunchRoute {
    enum class Kind { home, project };
    Kind kind = Kind::home;
    QString projectPath; // for `project`

    // The project window with "--project PATH", else the home window.
    static LaunchRoute decide(const QStringList& arguments);
    friend bool operator==(const LaunchRoute&, const LaunchRoute&) = default;
};

// The home window's content, made each time the "home" window opens.
QWidget* makeHomeWindow(TessaryApp& app);

} // namespace wexly
