// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/terminals/TerminalsModel.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <atomic>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminals_agents_tests {

using namespace wexly;
using Found = TerminalsModel::FoundAgent;
using Running = TerminalsModel::RunningAgent;

namespace {

// A process table the test sets: what runs below each shell.
struct Fixture {
    FakeClock clock;
    SharedClockScope scope{clock};
    MemoryPreferences preferences;
    TerminalsModel model{QStringLiteral("/home/a/p"), preferences};
    QHash<qint32, Found> below;
    int queries = 0;
    QString serverAsked;
    Fixture()
    {
        model.setAgentQuery([this](qint32 shell, const QString& server) -> std::optional<Found> {
            ++queries;
            serverAsked = server;
            if (const auto it = below.constFind(shell); it != below.cend())
                return *it;
            return std::nullopt;
        });
    }
};

// Restores an environment variable when the test ends.
struct EnvScope {
    QByteArray name;
    std::optional<QByteArray> old;
    EnvScope(const char* n, const std::optional<QByteArray>& value) : name(n)
    {
        if (qEnvironmentVariableIsSet(n))
            old = qgetenv(n);
        if (value)
            qputenv(n, *value);
        else
            qunsetenv(n);
    }
    ~EnvScope()
    {
        if (old)
            qputenv(name.constData(), *old);
        else
            qunsetenv(name.constData());
    }
};

void waitForProbe(TerminalsModel& model)
{
    QDeadlineTimer deadline(30'000);
    while (model.installedAgents().isEmpty() && !deadline.hasExpired()) {
        BlockingWork::pool().waitForDone(50);
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(TerminalsAgents, LoginShellAndItsArguments)
{
    {
        const EnvScope shell("SHELL", std::nullopt);
        // Without SHELL the account's own shell starts (zsh is absent on many systems).
        const passwd* account = ::getpwuid(::getuid());
        const QString expected = account && account->pw_shell && *account->pw_shell
                                     ? QFile::decodeName(account->pw_shell)
                                     : QStringLiteral("/bin/sh");
        EXPECT_EQ(TerminalsModel::loginShell(), expected);
    }
    {
        const EnvScope shell("SHELL", QByteArray("/usr/bin/fish"));
        EXPECT_EQ(TerminalsModel::loginShell(), QStringLiteral("/usr/bin/fish"));
    }
    EXPECT_EQ(TerminalsModel::arguments(std::nullopt), (QStringList{QStringLiteral("-l"), QStringLiteral("-i")}));
    EXPECT_EQ(TerminalsModel::arguments(QStringLiteral("echo hi")),
              (QStringList{QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("echo hi")}));
}

TEST(TerminalsAgents, ProbeAsksTheLoginShellForEachTool)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shell that finds claude only, and insists on being started as a login shell, away from
    // the terminal and below the interface's priority.
    const QString shellPath = dir.filePath(QStringLiteral("fakesh"));
    QFile script(shellPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    errno = 0;
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    const int probeNice = std::min(19, ownNice + 10);
    script.write("#!/bin/sh\n"
                 "[ \"$1\" = -l ] && [ \"$2\" = -i ] && [ \"$3\" = -c ] || exit 2\n"
                 "[ -t 0 ] && exit 3\n"
                 "[ \"$(nice)\" -ge " + QByteArray::number(probeNice) + " ] || exit 4\n"
                 "case \"$4\" in \"command -v claude >/dev/null\") exit 0;; *) exit 1;; esac\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const EnvScope shell("SHELL", shellPath.toUtf8());

    Fixture f;
    EXPECT_FALSE(f.model.isInstalled(ExternalAgent::claudeCode));
    EXPECT_FALSE(f.model.isInstalled(ExternalAgent::codex));
    f.model.probeAgents();
    waitForProbe(f.model);
    EXPECT_EQ(f.model.isInstalled(ExternalAgent::claudeCode), std::optional(true));
    EXPECT_EQ(f.model.isInstalled(ExternalAgent::codex), std::optional(false));

    // A shell that cannot start finds nothing.
    const EnvScope missing("SHELL", dir.filePath(QStringLiteral("no-such-shell")).toUtf8());
    Fixture g;
    g.model.probeAgents();
    waitForProbe(g.model);
    EXPECT_EQ(g.model.isInstalled(ExternalAgent::claudeCode), std::optional(false));
    EXPECT_EQ(g.model.isInstalled(ExternalAgent::codex), std::optional(false));
}

// The probe runs off the main thread for as long as the shells take: a result given while it
// runs stands, and the probe's late answer changes nothing (it rebuilt the offers under a press).
TEST(TerminalsAgents, AResultGivenWhileTheProbeRunsStands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shell that finds nothing, slowly.
    const QString shellPath = dir.filePath(QStringLiteral("slowsh"));
    QFile script(shellPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 0.2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const EnvScope shell("SHELL", shellPath.toUtf8());

    Fixture f;
    int changes = 0;
    QObject::connect(&f.model, &TerminalsModel::installedAgentsChanged, [&] { ++changes; });
    f.model.probeAgents();
    const QMap<ExternalAgent, bool> given{{ExternalAgent::claudeCode, true}, {ExternalAgent::codex, false}};
    f.model.setInstalledAgents(given);
    BlockingWork::pool().waitForDone(30'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model.installedAgents(), given);
    EXPECT_EQ(changes, 1);
    // Asking again once the probe is over starts none.
    f.model.probeAgents();
    BlockingWork::pool().waitForDone(30'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model.installedAgents(), given);
}

// A probe whose shell takes 2 s keeps no thread of the global pool, which painting shares: with
// that pool at one thread, work put on it runs while the probe still waits.
TEST(TerminalsAgents, ASlowProbeLeavesTheGlobalPoolFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shellPath = dir.filePath(QStringLiteral("sleepysh"));
    QFile script(shellPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const EnvScope shell("SHELL", shellPath.toUtf8());
    QThreadPool* global = QThreadPool::globalInstance();
    const int before = global->maxThreadCount();
    global->setMaxThreadCount(1);
    const auto restore = qScopeGuard([&] {
        BlockingWork::pool().waitForDone(30'000);
        QCoreApplication::processEvents();
        global->setMaxThreadCount(before);
    });

    Fixture f;
    f.model.probeAgents();
    // The probe starts once the start-up work runs.
    QDeadlineTimer started(10'000);
    while (BlockingWork::pool().activeThreadCount() == 0 && !started.hasExpired())
        wexly::test::awaitEvents(20);
    ASSERT_GT(BlockingWork::pool().activeThreadCount(), 0) << "the probe did not start";
    std::atomic<bool> ran{false};
    global->start([&ran] { ran = true; });
    ASSERT_TRUE(global->waitForDone(30'000));
    EXPECT_TRUE(ran);
    EXPECT_GT(BlockingWork::pool().activeThreadCount(), 0) << "the fill ran only after the probe";
}

TEST(TerminalsAgents, PollingFindsAnUnconnectedToolAndAConnectionClearsTheBand)
{
    Fixture f;
    const auto tab = f.model.newTab();
    f.model.registerShell(tab.id, 100);
    EXPECT_TRUE(f.model.isPolling());
    f.below.insert(100, Found{ExternalAgent::claudeCode, false, 120});
    f.clock.advance(1999);
    EXPECT_EQ(f.queries, 0);
    f.clock.advance(1);
    EXPECT_EQ(f.serverAsked, QStringLiteral("wexly"));
    EXPECT_EQ(f.model.unconnectedAgentBand(), (Running{ExternalAgent::claudeCode, false, 120}));
    EXPECT_TRUE(f.model.runsAgent(tab.id));

    // A codex client leaves claude alone; a name holding "claude" in any case connects it.
    f.model.noteClientConnected(QStringLiteral("codex-mcp-client"), std::nullopt);
    EXPECT_TRUE(f.model.unconnectedAgentBand());
    f.model.noteClientConnected(QStringLiteral("Claude-Code"), std::nullopt);
    EXPECT_FALSE(f.model.unconnectedAgentBand());
    // It stays connected while the same process runs, even though its arguments show nothing.
    int changes = 0;
    QObject::connect(&f.model, &TerminalsModel::runningAgentsChanged, [&] { ++changes; });
    f.clock.advance(2000);
    EXPECT_TRUE(f.model.runningAgents().value(tab.id).connected);
    EXPECT_EQ(changes, 0);
    // A new process is not connected any more.
    f.below[100].pid = 121;
    f.clock.advance(2000);
    EXPECT_EQ(f.model.unconnectedAgentBand(), (Running{ExternalAgent::claudeCode, false, 121}));
    // The tool ends: the entry goes.
    f.below.remove(100);
    f.clock.advance(2000);
    EXPECT_TRUE(f.model.runningAgents().isEmpty());
    EXPECT_FALSE(f.model.unconnectedAgentBand());
}

TEST(TerminalsAgents, ConnectedByArgumentsOrByTheTabsOwnAgent)
{
    Fixture f;
    const auto plain = f.model.newTab();
    const auto opened = f.model.newTab(QStringLiteral("Codex"), QStringLiteral("codex"), {}, ExternalAgent::codex);
    f.model.registerShell(plain.id, 1);
    f.model.registerShell(opened.id, 2);
    f.below.insert(1, Found{ExternalAgent::claudeCode, true, 11});
    f.below.insert(2, Found{ExternalAgent::codex, false, 22});
    f.clock.advance(2000);
    EXPECT_EQ(f.model.runningAgents().value(plain.id), (Running{ExternalAgent::claudeCode, true, 11}));
    EXPECT_EQ(f.model.runningAgents().value(opened.id), (Running{ExternalAgent::codex, true, 22}));
}

TEST(TerminalsAgents, ClientConnectionsMarkEveryMatchingEntryOrTheTokensTab)
{
    Fixture f;
    QList<QUuid> tabs;
    for (int i = 0; i < 3; ++i) {
        tabs << f.model.newTab().id;
        f.model.registerShell(tabs.last(), 10 + i);
    }
    f.below.insert(10, Found{ExternalAgent::codex, false, 100});
    f.below.insert(11, Found{ExternalAgent::codex, false, 101});
    f.below.insert(12, Found{ExternalAgent::claudeCode, false, 102});
    f.clock.advance(2000);
    f.model.noteClientConnected(QStringLiteral("codex"), std::nullopt);
    EXPECT_TRUE(f.model.runningAgents().value(tabs[0]).connected);
    EXPECT_TRUE(f.model.runningAgents().value(tabs[1]).connected);
    EXPECT_FALSE(f.model.runningAgents().value(tabs[2]).connected);
    // A tab's token marks that tab whatever the name says.
    f.model.noteClientConnected(QStringLiteral("something"), tabs[2]);
    EXPECT_TRUE(f.model.runningAgents().value(tabs[2]).connected);
    // A token of a tab with no tool keeps no state.
    const QUuid idle = f.model.newTab().id;
    f.model.noteClientConnected(QStringLiteral("claude"), idle);
    EXPECT_FALSE(f.model.runningAgents().contains(idle));
}

TEST(TerminalsAgents, AToolThatHidItsArgumentsIsLookedForWhenItsTokenConnects)
{
    Fixture f;
    const auto tab = f.model.newTab();
    f.model.registerShell(tab.id, 5);
    f.below.insert(5, Found{ExternalAgent::claudeCode, false, 55});
    // Before any pass has run.
    f.model.noteClientConnected(QStringLiteral("node"), tab.id);
    EXPECT_EQ(f.model.runningAgents().value(tab.id), (Running{ExternalAgent::claudeCode, true, 55}));
    EXPECT_FALSE(f.model.unconnectedAgentBand());
}

TEST(TerminalsAgents, DismissedBandsComeBackForANewProcess)
{
    Fixture f;
    const auto a = f.model.newTab();
    const auto b = f.model.newTab();
    f.model.registerShell(a.id, 1);
    f.model.registerShell(b.id, 2);
    f.below.insert(1, Found{ExternalAgent::claudeCode, false, 10});
    f.below.insert(2, Found{ExternalAgent::codex, false, 20});
    f.clock.advance(2000);
    // The band is the current tab's.
    EXPECT_EQ(f.model.unconnectedAgentBand(), (Running{ExternalAgent::codex, false, 20}));
    f.model.select(a.id);
    EXPECT_EQ(f.model.unconnectedAgentBand(), (Running{ExternalAgent::claudeCode, false, 10}));
    f.model.dismissBand(a.id);
    EXPECT_FALSE(f.model.unconnectedAgentBand());
    f.clock.advance(2000);
    EXPECT_FALSE(f.model.unconnectedAgentBand());
    f.below[1].pid = 11;
    f.clock.advance(2000);
    EXPECT_EQ(f.model.unconnectedAgentBand(), (Running{ExternalAgent::claudeCode, false, 11}));
    // Unregistering forgets the tool and the dismissal.
    f.model.dismissBand(a.id);
    f.model.unregisterShell(a.id);
    EXPECT_FALSE(f.model.runsAgent(a.id));
    f.model.registerShell(a.id, 1);
    f.clock.advance(2000);
    EXPECT_TRUE(f.model.unconnectedAgentBand());
    f.model.setCurrentID(std::nullopt);
    EXPECT_FALSE(f.model.unconnectedAgentBand());
}

TEST(TerminalsAgents, PollingEndsWithTheLastShellAndStartsAgain)
{
    Fixture f;
    const auto tab = f.model.newTab();
    f.model.registerShell(tab.id, 7);
    f.model.unregisterShell(tab.id);
    EXPECT_TRUE(f.model.isPolling());
    f.clock.advance(2000);
    EXPECT_FALSE(f.model.isPolling());
    EXPECT_EQ(f.clock.activeTimerCount(), 0);
    EXPECT_EQ(f.queries, 0);
    f.model.registerShell(tab.id, 7);
    EXPECT_TRUE(f.model.isPolling());
    f.clock.advance(2000);
    EXPECT_EQ(f.queries, 1);
}

// Without a query of its own the model reads /proc: a child renamed claude below the "shell"
// (this process) shows on the next pass and goes when it ends.
TEST(TerminalsAgents, TheDefaultQueryFindsARealToolBelowTheShell)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    MemoryPreferences preferences;
    TerminalsModel model(QStringLiteral("/home/a/p"), preferences);
    QProcess child;
    child.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("exec -a claude sleep 30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto tab = model.newTab();
    model.registerShell(tab.id, qint32(::getpid()));
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !model.runningAgents().contains(tab.id))
        clock.advance(2000);
    EXPECT_EQ(model.runningAgents().value(tab.id),
              (Running{ExternalAgent::claudeCode, false, qint32(child.processId())}));
    child.kill();
    child.waitForFinished();
    clock.advance(2000);
    EXPECT_FALSE(model.runningAgents().contains(tab.id));
}

} // namespace terminals_agents_tests
