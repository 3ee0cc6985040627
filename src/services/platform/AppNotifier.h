// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// System notifications for terminal programs and AI sessions, over the desktop's
// notification service (org.freedesktop.Notifications on the session bus), and the parsing
// of the terminal's notification escapes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

class QDBusConnection;

namespace wexly {

class Preferences;

namespace AppNotifier {

inline constexpr qsizetype titleLimit = 200;
inline constexpr qsizetype bodyLimit = 1000;

struct Notification {
    std::optional<QString> title;
    QString body;
    friend bool operator==(const Notification&, const Notification&) = default;
};

// OSC 777 ("notify;title;body") and OSC 9 ("body", not the "4;" progress form); `data` is
// what follows the code and its semicolon. Controls are dropped and the texts cut to their
// limits.
std::optional<Notification> parseOSC(int code, const QByteArray& data);

// Whether a post goes out: notifications are not switched off ("notifications.enabled"
// false; anything else counts as on) and the application is not in front.
bool allowed(const Preferences& defaults, bool applicationActive);
// Posts a notification when allowed; test runs post nothing.
void post(const QString& title, const QString& body);
// Hands one notification to the service on `bus` without waiting: the title and body cut,
// without controls, the body's markup characters escaped.
void deliver(const QString& title, const QString& body, const QDBusConnection& bus);

} // namespace AppNotifier
} // namespace wexly
