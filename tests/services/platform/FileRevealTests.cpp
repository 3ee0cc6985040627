// SPDX-License-Identifier: GPL-3.0-or-later
// The reveal call against a file manager on a private message bus of the test's own.
#include "services/platform/FileReveal.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace file_reveal_tests {

using namespace wexly;

namespace {

// Sends reveal requests over a private D-Bus daemon and checks where they end up. The fixture
// starts the daemon, reads its address from the daemon's output and opens named connections to it.
// One test registers a fake file manager on a server connection and reveals through a client one,
// so the call crosses the bus into ShowItems, which records it. The other registers none and
// expects the opener callback to get the holding folder. Both ends live in this process, so the
// event loop has to run for a call to arrive.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    // D-Bus finds the slot by its name and argument types, so both are part of the interface.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown << uris;
        ids << startupId;
    }

public:
    QList<QStringList> shown;
    QStringList ids;
};

// A message bus daemon that lives as long as the fixture.
class FileRevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Without forking, the daemon stays the child process that TearDown kills. It picks a
        // socket name inside dir itself, so the address has to be read from its standard output.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--address=unix:dir=") + dir.path()});
        ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon (package dbus) is needed";
        QDeadlineTimer deadline(10000);
        while (!daemon.canReadLine() && !deadline.hasExpired())
            daemon.waitForReadyRead(100);
        // Empty if the deadline passed without a line, which the check below turns into a failure.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        // Qt keeps a connection under its name until it is told to drop it.
        for (const QString& name : names)
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }

    QDBusConnection connect(const QString& name)
    {
        names << name;
        return QDBusConnection::connectToBus(address, name);
    }

    static void waitUntil(const std::function<bool()>& done)
    {
        // A timeout is not reported here; the caller's next check fails instead.
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired())
            wexly::test::awaitEvents(20);
    }

    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QStringList names;
};

} // namespace

TEST_F(FileRevealTest, TheFileManagerIsAskedToShowTheItemSelected)
{
    QDBusConnection server = connect(QStringLiteral("reveal-server"));
    ASSERT_TRUE(server.isConnected());
    FakeFileManager manager;
    // The object is registered before the service name, so whoever finds the name also finds the
    // object.
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QDBusConnection client = connect(QStringLiteral("reveal-client"));
    QList<QUrl> opened;
    // The space, the # and the Japanese letters need escaping: a bare # would start a fragment,
    // and "#1" would be lost from the path.
    FileReveal::reveal(QStringLiteral("/tmp/a folder/プロジェクト#1"), client, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    waitUntil([&] { return !manager.shown.isEmpty(); });
    ASSERT_EQ(manager.shown.size(), 1);
    ASSERT_EQ(manager.shown.first().size(), 1);
    EXPECT_EQ(QUrl(manager.shown.first().first()).toLocalFile(), QStringLiteral("/tmp/a folder/プロジェクト#1"));
    EXPECT_TRUE(manager.shown.first().first().startsWith("file:///tmp/a%20folder/"));
    // The answer came: no folder is opened besides.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileRevealTest, WithoutAFileManagerTheHoldingFolderOpens)
{
    QDBusConnection client = connect(QStringLiteral("reveal-lonely"));
    ASSERT_TRUE(client.isConnected());
    QList<QUrl> opened;
    FileReveal::reveal(QStringLiteral("/tmp/a folder/app"), client, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    waitUntil([&] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a folder"))});

    // No bus at all.
    opened.clear();
    // No wait follows, so without a connection the folder has to be opened before reveal returns.
    FileReveal::reveal(QStringLiteral("/srv/app"), QDBusConnection(QStringLiteral("never-connected")),
                       [&](const QUrl& url) {
                           opened << url;
                           return true;
                       });
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv"))});
}

} // namespace file_reveal_tests

#include "FileRevealTests.moc"
