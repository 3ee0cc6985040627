// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "services/platform/SecretServiceStore.h"
#include "ui/settings/AIPage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace api_key_secret_service_tests {

using namespace wexly;

namespace {

// Each case runs again in a child process with its own home, XDG folders and session bus:
// a process keeps the first bus it reaches.
const char* const scenarioVariable = "WEXLY_KEY_ROW_SCENARIO";

bool inScenario() { return qEnvironmentVariableIsSet(scenarioVariable); }

void runInChild(const QStringList& wrapper, const std::function<void(QProcessEnvironment&, const QString& home)>& adjust = {})
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/.config");
    environment.insert("XDG_DATA_HOME", root + "/.local/share");
    environment.insert("XDG_CACHE_HOME", root + "/.cache");
    environment.insert("XDG_RUNTIME_DIR", root + "/run");
    ::mkdir(QFile::encodeName(root + "/run").constData(), 0700);
    environment.insert(scenarioVariable, "1");
    if (adjust)
        adjust(environment, root);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QStringList command = wrapper;
    command << QCoreApplication::applicationFilePath()
            << QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                         QString::fromLatin1(info->name()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
    ASSERT_TRUE(process.waitForStarted()) << command.join(u' ').toStdString();
    const bool finished = process.waitForFinished(120000);
    if (!finished)
        process.kill();
    const QByteArray output = process.readAll();
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

QString secretTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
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

// Clicks and waits for the store's answer, which comes through the event loop.
void clickAndWait(AIPage& page, QPushButton* button)
{
    QSignalSpy answered(&page, &AIPage::keyStoreAnswered);
    button->click();
    // The click returned before the store answered: the window never waits for it.
    EXPECT_EQ(answered.count(), 0);
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(answered.wait(30000));
}

} // namespace

TEST(APIKeySecretServiceTest, TheKeyRowStoresInTheRealSecretServiceOnly)
{
    if (!inScenario()) {
        runInChild({"dbus-run-session", "--", "sh", "-c",
                    "printf %s wexly-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null"
                    " && exec \"$@\"",
                    "sh"});
        return;
    }
    SecretServiceStore store;
    SecretStore* previous = Keychain::setStore(&store);
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    {
        AppSettings settings(preferences);
        BlockingWork::pool().waitForDone();
        AIPage page(settings);
        const QString fakeKey = QStringLiteral("sk-ant-fake-key-row-0123456789");
        page.keyField()->setText(fakeKey);
        clickAndWait(page, page.saveKeyButton());
        EXPECT_EQ(page.keyMessage(), QStringLiteral("保存しました"));
        EXPECT_TRUE(settings.hasAPIKey());
        const QString listed =
            secretTool({"search", "--all", "server", Keychain::service(), "user", QStringLiteral("anthropic-api-key")});
        EXPECT_TRUE(listed.contains("secret = " + fakeKey)) << listed.toStdString();
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            EXPECT_EQ(filesHolding(qEnvironmentVariable(folder), fakeKey.toUtf8()), QStringList()) << folder;

        clickAndWait(page, page.removeKeyButton());
        EXPECT_EQ(page.keyMessage(), QStringLiteral("削除しました"));
        EXPECT_FALSE(settings.hasAPIKey());
        EXPECT_FALSE(secretTool({"search", "--all", "server", Keychain::service(), "user", QStringLiteral("anthropic-api-key")})
                         .contains(fakeKey));
    }
    Preferences::setStandard(nullptr);
    Keychain::setStore(previous);
}

TEST(APIKeySecretServiceTest, WithoutABusTheRowSaysSoWithinTheLimit)
{
    if (!inScenario()) {
        runInChild({}, [](QProcessEnvironment& environment, const QString& home) {
            environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/run/no-bus");
        });
        return;
    }
    SecretServiceStore store(2000);
    SecretStore* previous = Keychain::setStore(&store);
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    {
        AppSettings settings(preferences);
        BlockingWork::pool().waitForDone();
        AIPage page(settings);
        page.keyField()->setText(QStringLiteral("sk-ant-fake-nobus"));
        clickAndWait(page, page.saveKeyButton());
        EXPECT_EQ(page.keyMessage(), QStringLiteral("鍵束に保存できませんでした"));
        EXPECT_FALSE(settings.hasAPIKey());
        EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), "sk-ant-fake-nobus"), QStringList());
    }
    Preferences::setStandard(nullptr);
    Keychain::setStore(previous);
}

} // namespace api_key_secret_service_tests
