// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shows an item in the desktop's file manager, selected: through the file manager's D-Bus
// interface (org.freedesktop.FileManager1), else by opening the folder that holds it.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QDBusConnection;

namespace wexly::FileReveal {

// Opens a folder's URL with the desktop; QDesktopServices by default.
using OpenURL = std::function<bool(const QUrl&)>;

// Asks the file manager on `bus` to show `path` selected and returns at once; when it does
// not answer (no such service, an error, no answer within two seconds), opens the folder
// holding `path` through `openURL` instead, on the thread that called.
void reveal(const QString& path, const QDBusConnection& bus, const OpenURL& openURL);
// The same on the session bus with the desktop's opener.
void reveal(const QString& path);

} // namespace wexly::FileReveal
