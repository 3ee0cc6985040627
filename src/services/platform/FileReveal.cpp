// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileReveal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QDesktopServices>

namespace wexly::FileReveal {

namespace {

// Asks the desktop's file manager over D-Bus to show an item and opens the parent folder if that
// fails. A disconnected bus takes the fallback at once; otherwise a watcher waits for the reply
// and takes it on an error, a timeout included. The fallback closure holds its own copies of the
// path and opener, so it outlives the call to reveal().
constexpr int answerTimeoutMs = 2000;

QString parentFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath();
}

} // namespace

void reveal(const QString& path, const QDBusConnection& bus, const OpenURL& openURL)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto fallBack = [absolute, openURL] {
        if (openURL)
            openURL(QUrl::fromLocalFile(parentFolder(absolute)));
    };
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The file manager takes URIs, not paths: a space in the name goes out as %20.
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, fallBack] {
        if (watcher->isError())
            fallBack();
        // Deferred, because the watcher is still emitting finished() here.
        watcher->deleteLater();
    });
}

void reveal(const QString& path)
{
    reveal(path, QDBusConnection::sessionBus(), [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

} // namespace wexly::FileReveal
