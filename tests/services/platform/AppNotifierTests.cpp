// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppNotifier.h"
#include "services/platform/Preferences.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace app_notifier_tests {

using namespace wexly;
using AppNotifier::Notification;

// What a desktop's notification service is handed.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    // QtDBus picks the slot by name and argument types, so these parameters must keep matching the
    // D-Bus signature susssasa{sv}i; a changed type would leave the call unanswered and nothing
    // recorded.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        // Everything is flattened to strings so a whole call can be compared in one go. The order
        // matters: the delivery test reads the summary as index 3. Of the hints only the number is
        // kept.
        calls << QStringList{app, QString::number(replaces), icon, summary, body, actions.join(QLatin1Char(',')),
                             QString::number(hints.size()), QString::number(timeout)};
        // Ids run from 1, since the service must not hand out 0.
        return uint(calls.size());
    }

public:
    QList<QStringList> calls;
};

TEST(AppNotifier, ParsesTheTerminalsNotificationEscapes)
{
    struct Case {
        int code;
        QByteArray data;
        // There are two levels of absence: an outer nullopt means the sequence is no notification
        // at all, while a Notification whose title is nullopt has a body only.
        std::optional<Notification> result;
    } cases[] = {
        {777, "notify;Build;done", Notification{QStringLiteral("Build"), QStringLiteral("done")}},
        {777, "notify;;done", Notification{std::nullopt, QStringLiteral("done")}},
        {777, "notify;Title", Notification{QStringLiteral("Title"), QString()}},
        {777, "notify;T;a;b;c", Notification{QStringLiteral("T"), QStringLiteral("a;b;c")}},
        {777, "notify", std::nullopt},
        {777, "NOTIFY;T;b", std::nullopt},
        {777, "other;T;b", std::nullopt},
        {9, "hello; there", Notification{std::nullopt, QStringLiteral("hello; there")}},
        {9, "4;1;50", std::nullopt},
        {9, "", std::nullopt},
        {0, "title", std::nullopt},
        {52, "c;aGVsbG8=", std::nullopt},
        // Bad bytes become replacement characters; controls go; lines become blanks.
        {9, "a\xff" "b", Notification{std::nullopt, QStringLiteral("a\uFFFDb")}},
        {777, "notify;\x07\x1b[31m;x\ny\xc2\x9b", Notification{QStringLiteral("[31m"), QStringLiteral("x y")}},
        {777, "notify;\x01;body", Notification{std::nullopt, QStringLiteral("body")}},
    };
    for (const Case& c : cases) {
        // Every case fails on the same line, so the trace adds the payload that tells them apart.
        SCOPED_TRACE(c.data.toStdString());
        EXPECT_EQ(AppNotifier::parseOSC(c.code, c.data), c.result);
    }
    // Texts are cut to their limits.
    const auto longOne = AppNotifier::parseOSC(777, "notify;" + QByteArray(500, 't') + ";" + QByteArray(5000, 'b'));
    // An ASSERT, because the lines below dereference both optionals.
    ASSERT_TRUE(longOne && longOne->title);
    // Equality works only while the limits stay at or below the 500 and 5000 characters fed in.
    EXPECT_EQ(longOne->title->size(), AppNotifier::titleLimit);
    EXPECT_EQ(longOne->body.size(), AppNotifier::bodyLimit);
}

TEST(AppNotifier, PostsOnlyWhileInTheBackgroundAndSwitchedOn)
{
    // Nothing is stored yet, so the first two checks also show that a missing key counts as
    // switched on.
    MemoryPreferences defaults;
    EXPECT_TRUE(AppNotifier::allowed(defaults, false));
    EXPECT_FALSE(AppNotifier::allowed(defaults, true));
    defaults.setBool(QStringLiteral("notifications.enabled"), false);
    EXPECT_FALSE(AppNotifier::allowed(defaults, false));
    // This replaces the Boolean false under the same key, so the text "false" alone decides the
    // next check.
    defaults.setString(QStringLiteral("notifications.enabled"), QStringLiteral("false"));
    EXPECT_TRUE(AppNotifier::allowed(defaults, false)); // only a Boolean false switches them off
    defaults.setBool(QStringLiteral("notifications.enabled"), true);
    EXPECT_TRUE(AppNotifier::allowed(defaults, false));
}

TEST(AppNotifier, DeliveryHandsTheServiceCleanTextsWithTheBodysMarkupEscaped)
{
    // Declared before the process so that it is destroyed after it; the bus socket lives in this
    // directory.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess daemon;
    // A private bus keeps the test off the user's desktop session. With --nofork the daemon stays
    // our child, so kill() reaches it, and --print-address=1 writes the address to the standard
    // output read below.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1"),
                                                 QStringLiteral("--address=unix:dir=") + dir.path()});
    ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon (package dbus) is needed";
    QDeadlineTimer deadline(10000);
    // Waiting for a full line avoids reading half an address.
    while (!daemon.canReadLine() && !deadline.hasExpired())
        daemon.waitForReadyRead(100);
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    {
        // The inner scope makes the connection handles and the service go away before the
        // connections are closed by name. Two names give two separate connections, so the calls
        // really cross the bus.
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("notify-server"));
        FakeNotifications service;
        // The object is registered before the service name is claimed, so whoever finds the name
        // also finds the object.
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("notify-client"));
        AppNotifier::deliver(QStringLiteral("Build\x1b"), QStringLiteral("<b>done</b> & \"ok\"\a"), client);
        AppNotifier::deliver(QString(300, QLatin1Char('t')), QStringLiteral("second"), client);
        QDeadlineTimer wait(10000);
        // The service lives in this thread, so its slot runs only when events are processed here.
        while (service.calls.size() < 2 && !wait.hasExpired())
            wexly::test::awaitEvents(20);
        ASSERT_EQ(service.calls.size(), 2);
        // Escape and bell are gone, and <, > and & are escaped in the body while quotes stay.
        // Replaces 0 asks for a new notification, and timeout -1 leaves the duration to the
        // service.
        EXPECT_EQ(service.calls[0], (QStringList{QStringLiteral("Wexly"), QStringLiteral("0"), QString(),
                                                 QStringLiteral("Build"),
                                                 QStringLiteral("&lt;b&gt;done&lt;/b&gt; &amp; \"ok\""), QString(),
                                                 QStringLiteral("0"), QStringLiteral("-1")}));
        // The 300 characters went straight to deliver(), so it cuts titles itself, without relying
        // on parseOSC().
        EXPECT_EQ(service.calls[1][3].size(), AppNotifier::titleLimit);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("notify-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notify-client"));
    daemon.kill();
    // Reaps the child before the QProcess and the directory are destroyed.
    daemon.waitForFinished();
}

} // namespace app_notifier_tests

#include "AppNotifierTests.moc"
