// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppNotifier.h"

#include "services/platform/Preferences.h"
#include "services/platform/TestRun.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtGui/QGuiApplication>

namespace wexly::AppNotifier {

namespace {

// Drops C0 and C1 controls and DEL (line breaks and tabs become blanks), then cuts.
QString cleaned(const QString& text, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit));
    for (const QChar c : text) {
        // The limit counts UTF-16 units of the output, so dropped controls do not use it up.
        if (out.size() >= limit)
            break;
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r')
            out += QLatin1Char(' ');
        else if (!(u < 0x20 || (u >= 0x7f && u <= 0x9f)))
            out += c;
    }
    // A surrogate pair cut in half would leave half a character.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

// Works character by character, so an ampersand it has just written is not escaped again: "a<b"
// becomes "a&lt;b".
QString escapedMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

} // namespace

// Turns the payload of a terminal's OSC sequence into a notification, or nullopt for codes and
// forms that are not messages.
std::optional<Notification> parseOSC(int code, const QByteArray& data)
{
    const QString text = QString::fromUtf8(data);
    if (code == 777) {
        const qsizetype first = text.indexOf(QLatin1Char(';'));
        if (first < 0 || QStringView(text).left(first) != QLatin1String("notify"))
            return std::nullopt;
        const qsizetype second = text.indexOf(QLatin1Char(';'), first + 1);
        // For "notify;Build;Done" the separators are at 6 and 12, so the title is the 5 characters
        // from 7. Without a second separator the rest is the title; later semicolons stay in the
        // body.
        const QString title = text.mid(first + 1, second < 0 ? -1 : second - first - 1);
        Notification out;
        if (QString shown = cleaned(title, titleLimit); !shown.isEmpty())
            out.title = std::move(shown);
        out.body = second < 0 ? QString() : cleaned(text.mid(second + 1), bodyLimit);
        return out;
    }
    if (code == 9) {
        // "4;1;50" is not taken as a message, while "40 files" is.
        if (text.isEmpty() || text.startsWith(QLatin1String("4;")))
            return std::nullopt;
        return Notification{std::nullopt, cleaned(text, bodyLimit)};
    }
    return std::nullopt;
}

// A missing setting, or one that is not a boolean, counts as enabled. An active application
// suppresses the notification either way.
bool allowed(const Preferences& defaults, bool applicationActive)
{
    if (const auto stored = defaults.object(QStringLiteral("notifications.enabled"));
        stored && stored->isBool() && !stored->boolean())
        return false;
    return !applicationActive;
}

void post(const QString& title, const QString& body)
{
    // The application state exists only with a QGuiApplication; under a plain QCoreApplication the
    // program counts as inactive.
    const bool active = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (!allowed(Preferences::standard(), active) || TestRun::isRunning())
        return;
    deliver(title, body, QDBusConnection::sessionBus());
}

// Takes the bus as a parameter and applies none of the checks post() makes.
void deliver(const QString& title, const QString& body, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The 0 replaces no earlier notification and -1 leaves the display time to the server. The
    // body is cut before it is escaped, so the limit cannot split an entity such as "&amp;".
    call << QStringLiteral("Wexly") << 0u << QString() << cleaned(title, titleLimit)
         << escapedMarkup(cleaned(body, bodyLimit)) << QStringList() << QVariantMap() << -1;
    // Each post is its own notification; the answer is not waited for.
    bus.send(call);
}

} // namespace wexly::AppNotifier
