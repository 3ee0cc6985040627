// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: an application object of the kind the layer needs, on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define WEXLY_CHECKS_LEAKS 1
#endif
#endif
#ifndef WEXLY_CHECKS_LEAKS
#define WEXLY_CHECKS_LEAKS 0
#endif

#if WEXLY_CHECKS_LEAKS && (defined(WEXLY_TEST_APP_WIDGETS) || defined(WEXLY_TEST_APP_GUI))
#include <dlfcn.h>
#endif

#if defined(WEXLY_TEST_SECRETS)
#include "services/platform/Keychain.h"
#endif

#if defined(WEXLY_TEST_WEB_ENGINE)
#include "services/slides/WebSlideRenderer.h"
#endif

#if defined(WEXLY_TEST_APP_WIDGETS) || defined(WEXLY_TEST_APP_GUI)
#include <QtGui/QCursor>
#endif

#if defined(WEXLY_TEST_APP_WIDGETS)
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#elif defined(WEXLY_TEST_APP_GUI)
#include <QtGui/QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// CTest runs several suites in one process. What a test leaves queued (a window it activated,
// objects it deleted later) is delivered as it ends, so it cannot land in the middle of the
// next test, which would then meet another test's focus changes and closed popups. The pointer
// goes back to where the run began: one a test moved would lie over the next test's windows (a
// pin hovered open, a button lit) only when the two run in one process.
class DeliverWhatATestLeft : public ::testing::EmptyTestEventListener {
#if defined(WEXLY_TEST_APP_WIDGETS) || defined(WEXLY_TEST_APP_GUI)
    const QPoint m_pointer = QCursor::pos();
#endif
    void OnTestEnd(const ::testing::TestInfo&) override
    {
#if defined(WEXLY_TEST_APP_WIDGETS) || defined(WEXLY_TEST_APP_GUI)
        if (QCursor::pos() != m_pointer)
            QCursor::setPos(m_pointer);
#endif
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A HOME, XDG folders and a git identity of the run's own: the machine's (its git identity, its
// caches, its runtime folder) would make a test pass here and fail on a fresh machine.
void giveTheRunItsOwnHome(const QTemporaryDir& dir)
{
    const QString home = dir.path() + QStringLiteral("/home");
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    for (const QString& folder : {home, home + QStringLiteral("/.config"), home + QStringLiteral("/.local/share"),
                                  home + QStringLiteral("/.local/state"), home + QStringLiteral("/.cache"), runtime})
        QDir().mkpath(folder);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(home + QStringLiteral("/.gitconfig"));
    if (config.open(QIODevice::WriteOnly))
        config.write("[user]\n\tname = Tester\n\temail = tester@example.com\n[init]\n\tdefaultBranch = main\n");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qunsetenv("GIT_CONFIG_GLOBAL");
    for (const char* name : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL", "GIT_DIR", "GIT_WORK_TREE"})
        qunsetenv(name);
}

#if WEXLY_CHECKS_LEAKS && (defined(WEXLY_TEST_APP_WIDGETS) || defined(WEXLY_TEST_APP_GUI))
// Fontconfig keeps the patterns of its configuration with their elements reached by offsets,
// not pointers, so the leak check saw them as lost and matched them to fontconfig's suppression;
// matching starts by naming the allocation's first frame, which started the symbolizer on the
// whole test binary (about half a processor-second) in every process that showed text. Loaded
// here, with nothing of ours on the stack, its configuration is not checked. Qt's GUI module
// brings the library in; it is looked up rather than linked.
void loadFontconfigUnchecked()
{
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"))) {
        __lsan_disable();
        init();
        __lsan_enable();
    }
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every project model asks the login shell which agent tools are installed; the account's
    // own shell would read its start-up files in each of them. Tests that start a shell set
    // theirs (support/ShellScope.h).
    qputenv("SHELL", "/bin/sh");
    // What the app checks to tell a test run (no start-up prompts, no one-time settings copy).
    qputenv("XCTestConfigurationFilePath", "wexly-tests");
    // A test binary that a test starts again (a child scenario) keeps the folders its parent chose.
    std::optional<QTemporaryDir> ownHome;
    if (!qEnvironmentVariableIsSet("WEXLY_TEST_OWN_HOME")) {
        ownHome.emplace();
        if (!ownHome->isValid()) {
            std::fprintf(stderr, "no temporary folder for the run's HOME: %s\n", qPrintable(ownHome->errorString()));
            return 1;
        }
        giveTheRunItsOwnHome(*ownHome);
        qputenv("WEXLY_TEST_OWN_HOME", "1");
    }
    ::testing::InitGoogleTest(&argc, argv);
#if WEXLY_CHECKS_LEAKS && (defined(WEXLY_TEST_APP_WIDGETS) || defined(WEXLY_TEST_APP_GUI))
    loadFontconfigUnchecked();
#endif
#if defined(WEXLY_TEST_WEB_ENGINE)
    wexly::WebSlideRenderer::prepareProcess();
#endif
    TestApplication app(argc, argv);
#if defined(WEXLY_TEST_SECRETS)
    // The settings check for the key on a pool thread whenever they are made; the desktop's
    // store could keep that thread past a test (and the exit) waiting for an answer. Left
    // alive for checks still running at the exit.
    wexly::Keychain::setStore(new wexly::MemorySecretStore);
#endif
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeliverWhatATestLeft);
    const int result = RUN_ALL_TESTS();
#if WEXLY_CHECKS_LEAKS
    // Leaks are checked here, once, rather than at the exit: the application object's end joins
    // and deletes the thread pool's threads, and a thread still ending then holds its thread
    // data only where the exit's check cannot see it (a leak that is not one, on a busy machine).
    __lsan_do_leak_check();
#endif
    return result;
}
