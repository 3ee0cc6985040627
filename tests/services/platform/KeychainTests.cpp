// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppIdentity.h"
#include "services/platform/FilePreferences.h"
#include "services/platform/Keychain.h"
#include "services/platform/SecretServiceStore.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace keychain_tests {

using namespace wexly;

namespace {

// Puts a store in place of the Secret Service for one test.
class StoreScope {
public:
    explicit StoreScope(SecretStore& store) : m_previous(Keychain::setStore(&store)) {}
    // The desktop's own store: the test runner sets one in memory.
    StoreScope() : m_previous(Keychain::setStore(nullptr)) {}
    ~StoreScope() { Keychain::setStore(m_previous); }

private:
    SecretStore* m_previous;
};

} // namespace

TEST(KeychainTest, ExistsReadWriteDeleteOverAStore)
{
    MemorySecretStore store;
    StoreScope scope(store);
    const QString account = QStringLiteral("anthropic-api-key");

    EXPECT_FALSE(Keychain::exists(account));
    EXPECT_FALSE(Keychain::read(account));
    Keychain::deleteItem(account); // nothing there: silent

    ASSERT_TRUE(Keychain::write("sk-first", account));
    EXPECT_TRUE(Keychain::exists(account));
    EXPECT_EQ(Keychain::read(account), "sk-first");
    ASSERT_TRUE(Keychain::write(QString::fromUtf8("二つ目 ✓"), account)); // replaces in place
    EXPECT_EQ(Keychain::read(account), QString::fromUtf8("二つ目 ✓"));
    EXPECT_EQ(store.itemCount(), 1);

    ASSERT_TRUE(Keychain::write("", account)); // an empty text is an item too
    EXPECT_TRUE(Keychain::exists(account));
    EXPECT_EQ(Keychain::read(account), QString());

    // Bytes that are not UTF-8: present, but not readable as text.
    store.store(Keychain::service(), "binary", QByteArray("\xff\xfe\x80", 3));
    EXPECT_TRUE(Keychain::exists("binary"));
    EXPECT_FALSE(Keychain::read("binary"));

    // Another service's item of the same account is never seen, changed or deleted.
    store.store("other.service", account, "theirs");
    Keychain::deleteItem(account);
    EXPECT_FALSE(Keychain::exists(account));
    EXPECT_EQ(store.find("other.service", account).data, "theirs");
}

TEST(KeychainTest, AnUnavailableStoreLooksLikeAMissingItemAndFailsWrites)
{
    MemorySecretStore store;
    StoreScope scope(store);
    ASSERT_TRUE(Keychain::write("kept", "wexly.refreshToken"));
    for (const qint32 status : {KeychainStatus::authFailed, KeychainStatus::notAvailable, KeychainStatus::interactionNotAllowed}) {
        store.setFailure(status);
        EXPECT_FALSE(Keychain::exists("wexly.refreshToken"));
        EXPECT_FALSE(Keychain::read("wexly.refreshToken"));
        const auto written = Keychain::write("new", "wexly.refreshToken");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), KeychainError::unexpectedStatus(status));
        Keychain::deleteItem("wexly.refreshToken");
    }
    store.setFailure(std::nullopt);
    EXPECT_EQ(Keychain::read("wexly.refreshToken"), "kept");
}

// The real secret store. Each case runs this test binary again in a child process with its
// own home and XDG folders, because a process keeps the first session bus it reaches.
namespace {

const char* const scenarioVariable = "WEXLY_SECRET_SCENARIO";

bool inScenario()
{
    return qEnvironmentVariableIsSet(scenarioVariable);
}

QString currentTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
}

struct Child {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Child()
    {
        const QString root = home.path();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS",
                                 "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", root);
        environment.insert("XDG_CONFIG_HOME", root + "/.config");
        environment.insert("XDG_DATA_HOME", root + "/.local/share");
        environment.insert("XDG_CACHE_HOME", root + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", root + "/run");
        ::mkdir(QFile::encodeName(root + "/run").constData(), 0700);
        environment.insert(scenarioVariable, "1");
    }

    // Runs the current test in the child, under `wrapper` (a command line before the binary).
    void run(const QStringList& wrapper)
    {
        QStringList command = wrapper;
        command << QCoreApplication::applicationFilePath() << "--gtest_filter=" + currentTestName();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.takeFirst(), command);
        ASSERT_TRUE(process.waitForStarted()) << command.join(u' ').toStdString();
        const bool finished = process.waitForFinished(120000);
        if (!finished)
            process.kill();
        const QByteArray output = process.readAll();
        EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
};

// A private session bus with the secrets component of a keyring daemon, unlocked.
QStringList secretServiceSession()
{
    return {"dbus-run-session", "--", "sh", "-c",
            "printf %s wexly-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null"
            " && exec \"$@\"",
            "sh"};
}

QString secretTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start("secret-tool", arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QStringList filesHolding(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

} // namespace

TEST(SecretServiceTest, ItemsInTheRealSecretService)
{
    if (!inScenario()) {
        Child child;
        child.run(secretServiceSession());
        return;
    }
    StoreScope realStore;
    const QString service = Keychain::service();
    const QString account = QStringLiteral("anthropic-api-key");
    const QString fakeKey = QStringLiteral("sk-ant-fake-0123456789abcdef");

    EXPECT_FALSE(Keychain::exists(account));
    EXPECT_FALSE(Keychain::read(account));
    Keychain::deleteItem(account); // silent

    ASSERT_TRUE(Keychain::write("first", account));
    ASSERT_TRUE(Keychain::write(fakeKey, account)); // replaces in place
    EXPECT_TRUE(Keychain::exists(account));
    EXPECT_EQ(Keychain::read(account), fakeKey);
    const QString listed = secretTool({"search", "--all", "server", service, "user", account});
    EXPECT_EQ(listed.count("secret = "), 1) << listed.toStdString();
    EXPECT_TRUE(listed.contains("secret = " + fakeKey)) << listed.toStdString();
    // A keyring manager lists it under the application's name.
    EXPECT_TRUE(listed.contains("label = Wexly\n")) << listed.toStdString();

    ASSERT_TRUE(Keychain::write(QString::fromUtf8("鍵 ✓"), "mcp-external-/home/me/プロジェクト"));
    EXPECT_EQ(Keychain::read("mcp-external-/home/me/プロジェクト"), QString::fromUtf8("鍵 ✓"));

    ASSERT_TRUE(Keychain::write("", "wexly.refreshToken"));
    EXPECT_TRUE(Keychain::exists("wexly.refreshToken"));
    EXPECT_EQ(Keychain::read("wexly.refreshToken"), QString());

    // Another service's item of the same account.
    secretTool({"store", "--label=other", "server", "other.service", "user", account, "type", "plaintext"}, "theirs");
    Keychain::deleteItem(account);
    EXPECT_FALSE(Keychain::exists(account));
    EXPECT_TRUE(secretTool({"lookup", "server", "other.service", "user", account, "type", "plaintext"}).contains("theirs"));

    // Bytes that are not UTF-8, stored by another program.
    secretTool({"store", "--label=raw", "server", service, "user", "raw", "type", "plaintext"}, QByteArray("\xff\xfe\x80", 3));
    EXPECT_TRUE(Keychain::exists("raw")); // present, but not text
    EXPECT_FALSE(Keychain::read("raw"));

    // The secret reaches no file of the application (or anywhere in the home folder).
    ASSERT_TRUE(Keychain::write(fakeKey, account));
    {
        FilePreferences preferences(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Wexly",
                                    AppIdentity::bundleIdentifier());
        preferences.setBool("x", true);
    }
    EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), fakeKey.toUtf8()), QStringList());
}

TEST(SecretServiceTest, WithoutASessionBusCallsFailWithinTheLimitAndWriteNothing)
{
    if (!inScenario()) {
        Child child;
        child.environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + child.home.path() + "/run/no-bus");
        child.run({});
        return;
    }
    SecretServiceStore store(2000);
    StoreScope scope(store);
    EXPECT_FALSE(Keychain::exists("anthropic-api-key"));
    EXPECT_FALSE(Keychain::read("anthropic-api-key"));
    const auto written = Keychain::write("sk-ant-fake", "anthropic-api-key");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().status, 0);
    EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), "sk-ant-fake"), QStringList());
}

TEST(SecretServiceTest, AStoreThatNeverAnswersIsCutOffAtTheLimit)
{
    if (!inScenario()) {
        Child child;
        child.environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + child.home.path() + "/run/silent-bus");
        child.run({});
        return;
    }
    // A bus socket that takes connections and never says a word.
    const QByteArray path = QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/silent-bus");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);

    constexpr int limit = 500;
    SecretServiceStore store(limit);
    StoreScope scope(store);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(Keychain::exists("anthropic-api-key"));
    const auto written = Keychain::write("sk-ant-fake", "anthropic-api-key");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().status, KeychainStatus::interactionNotAllowed);
    EXPECT_FALSE(Keychain::read("anthropic-api-key"));
    Keychain::deleteItem("anthropic-api-key");
    EXPECT_LT(elapsed.elapsed(), 4 * limit + 3000); // four calls, each cut off at the limit
    ::close(listener);
}

} // namespace keychain_tests
