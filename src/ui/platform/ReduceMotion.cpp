// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QFileInfo>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace wexly::ReduceMotion {

namespace {

std::optional<bool> overridden;

// The portal's answer can be a variant inside a variant (the older Read call).
std::optional<bool> boolean(QVariant value)
{
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>() && value.metaType().id() != QMetaType::Bool; ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

// Where the bus library looks for the session bus on its own; with neither there is no desktop
// to ask, and starting the bus client's thread only to fail would outlive short-lived processes.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

bool readDesktop()
{
    if (!sessionBusReachable())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // A short wait: a missing portal must not hold up the interface.
    constexpr int timeoutMs = 250;
    const QVariantList arguments{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")};
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("org.freedesktop.portal.Settings"),
                                                           QString::fromLatin1(method));
        call.setArguments(arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (const std::optional<bool> animations = boolean(reply.arguments().constFirst()))
                return !*animations;
        }
    }
    return false;
}

} // namespace

bool enabled()
{
    if (overridden)
        return *overridden;
    static const bool reduced = readDesktop();
    return reduced;
}

void setOverride(std::optional<bool> reduced) { overridden = reduced; }

} // namespace wexly::ReduceMotion
