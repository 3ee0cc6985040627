// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/LoginShell.h"
#include "services/platform/ProcessTree.h"
#include "services/tools/CommandRun.h"
#include "support/ShellScope.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <csignal>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace command_run_tests {

using namespace wexly;

namespace {

struct Ran {
    CommandTool::Result result;
    qint64 ms = 0;
    // One entry for each onOutput call, holding the whole text so far and not just the new part.
    QStringList outputs;
    QList<qint32> sessionAtEnd; // what was still running of the session a moment after the end
};

// Turns the callback-driven CommandRun into a blocking call by spinning an event loop until
// onFinished arrives. The limit is in seconds, stopAfterMs in milliseconds; a negative stopAfterMs
// means the run is never stopped from here.
Ran run(const QString& command, double limit, int stopAfterMs = -1)
{
    // Declared before commandRun and so destroyed after it: the folder outlasts the object that
    // was given its path.
    QTemporaryDir folder;
    CommandRun commandRun(command, folder.path(), limit);
    Ran ran;
    QEventLoop loop;
    // Remembers an end that comes before the loop is running; it also tells a real end from the
    // 30-second fallback.
    bool done = false;
    // Both callbacks are set before start(), so that a report made during start() isn't lost.
    commandRun.onOutput = [&] { ran.outputs.append(commandRun.output().text()); };
    commandRun.onFinished = [&](const CommandTool::Result& result) {
        ran.result = result;
        done = true;
        loop.quit();
    };
    QElapsedTimer clock;
    clock.start();
    commandRun.start();
    // With commandRun as context object, the timer can't fire into it once it has been destroyed.
    if (stopAfterMs >= 0)
        QTimer::singleShot(stopAfterMs, &commandRun, [&] { commandRun.stop(); });
    // Fallback for a run that never reports its end: the loop quits, done stays false, and the
    // check below fails instead of the test hanging.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A quit() made before exec() has no effect on it, so entering the loop after the run has
    // ended would wait out the full 30 seconds.
    if (!done)
        loop.exec();
    ran.ms = clock.elapsed();
    // Not an ASSERT, which can't be used in a function that returns a value; the caller goes on
    // with whatever Ran holds by then.
    EXPECT_TRUE(done) << command.toStdString();
    return ran;
}

// Waits until nothing of the session is left, for at most the grace time and a little.
QList<qint32> leftOf(qint64 sid)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint32> left = ProcessTree::session(qint32(sid));
    while (!left.isEmpty() && clock.elapsed() < CommandRun::graceMs + 1500) {
        // A nested event loop instead of a plain sleep keeps timers and process events of a live
        // CommandRun going, so a kill due after the grace time can still happen while this waits.
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
        left = ProcessTree::session(qint32(sid));
    }
    // Empty when the session is gone, otherwise the processes still there at the deadline.
    return left;
}

// Standard output and error end up in one text, in the order they were written. The shell's own
// note on exit is left out, but a "logout" printed by the command stays.
TEST(CommandRun, exitCodesOutputAndInput)
{
    const test::ShellScope shell("/bin/bash");
    const struct {
        const char* command;
        std::optional<qint32> exitCode;
        // Decoded as UTF-8. The byte 0xff isn't valid there and comes back as U+FFFD, the three
        // bytes ef bf bd. That literal is split before "b" because a C++ hex escape would
        // otherwise take the b as another digit.
        const char* output;
    } cases[] = {
        {"echo ok", 0, "ok\n"},
        {"sh -c 'exit 3'", 3, ""},
        {"echo out; echo err >&2; echo out2", 0, "out\nerr\nout2\n"},
        // Input is the null device: a reader sees its end at once.
        {"cat; echo after", 0, "after\n"},
        {"printf 'a\\xffb'", 0, "a\xef\xbf\xbd" "b"},
        // bash's note on `exit` in a login shell is the shell's, not the command's.
        {"exit 3", 3, ""},
        {"echo a; exit 4", 4, "a\n"},
        {"echo logout; exit", 0, "logout\n"},
        {"echo logout", 0, "logout\n"},
        {"printf 'no break'; exit 5", 5, "no break"},
        {"printf 'xlog'; exit 0", 0, "xlog"},
    };
    for (const auto& c : cases) {
        const Ran ran = run(QString::fromUtf8(c.command), 10);
        EXPECT_EQ(ran.result.exitCode, c.exitCode) << c.command;
        EXPECT_EQ(ran.result.output.text(), QString::fromUtf8(c.output)) << c.command;
        EXPECT_FALSE(ran.result.timedOut);
        EXPECT_FALSE(ran.result.stopped);
    }
}

TEST(CommandRun, shellsRunTheLineAsALoginShellWithoutTheirJobControlNotes)
{
    for (const char* name : {"bash", "dash", "zsh"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        // Fatal, because an empty path would make the checks below meaningless for this shell.
        ASSERT_FALSE(path.isEmpty()) << name << " is installed by scripts/setup";
        const test::ShellScope shell(path.toUtf8());
        EXPECT_EQ(LoginShell::path(), path);
        // The second echo shows the environment the command gets: a dumb terminal, cat as the
        // pager and colour switched off.
        const Ran ran = run(QStringLiteral("echo ok; echo \"$TERM $PAGER $NO_COLOR\""), 10);
        EXPECT_EQ(ran.result.exitCode, 0) << name;
        // dash says it has no job control; bash's two such lines are left out.
        const QString output = ran.result.output.text();
        // Compares the characters; == on two plain char pointers would compare addresses.
        if (QByteArrayView(name) == "dash") {
            EXPECT_TRUE(output.endsWith(QStringLiteral("job control turned off\nok\ndumb cat 1\n"))) << output.toStdString();
        } else {
            EXPECT_EQ(output, QStringLiteral("ok\ndumb cat 1\n")) << name;
        }
    }
    // Without a command the arguments ask for an interactive login shell; with one, -c and the
    // whole line follow, the line as a single argument, spaces included.
    EXPECT_EQ(LoginShell::arguments(std::nullopt), (QStringList{"-l", "-i"}));
    EXPECT_EQ(LoginShell::arguments(QStringLiteral("a b")), (QStringList{"-l", "-i", "-c", "a b"}));
}

TEST(CommandRun, aMissingShellFailsToStart)
{
    const test::ShellScope shell("/nonexistent/shell");
    // A failed start is also reported through onFinished, so run() returns normally. The exit code
    // stays unset, and the reason takes the place of the output.
    const Ran ran = run(QStringLiteral("echo ok"), 10);
    EXPECT_FALSE(ran.result.exitCode);
    EXPECT_TRUE(ran.result.output.text().startsWith(QStringLiteral("起動できませんでした：")));
    EXPECT_TRUE(CommandTool::resultText(QString(), ran.result).startsWith(QStringLiteral("終了コード 不明\n")));
}

// Doesn't use run(), because it needs the process ID and a CommandRun that is still alive while
// the session empties.
TEST(CommandRun, limitsAndStopsEndEveryProcessOfTheRun)
{
    const test::ShellScope shell("/bin/bash");
    const struct {
        const char* command;
        double limit;
        int stopAfterMs;
        bool timedOut;
        bool stopped;
    } cases[] = {
        {"sleep 30", 1, -1, true, false},
        {"sleep 100 & sleep 100 & wait", 60, 300, false, true},
        // Deaf to SIGTERM: SIGKILL follows after the grace time.
        {"trap '' TERM; sleep 30", 1, -1, true, false},
        // Children left behind by a shell that is done end with it.
        {"(sleep 100 &) ; echo started", 60, -1, false, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        CommandRun commandRun(QString::fromUtf8(c.command), folder.path(), c.limit);
        qint64 sid = 0;
        std::optional<CommandTool::Result> result;
        QEventLoop loop;
        commandRun.onFinished = [&](const CommandTool::Result& r) {
            result = r;
            loop.quit();
        };
        QElapsedTimer clock;
        clock.start();
        commandRun.start();
        // The shell's process ID serves as the session ID below, which relies on the shell leading
        // its own session. It is read right after start(), before the loop lets the run end.
        sid = commandRun.processID();
        if (c.stopAfterMs >= 0)
            QTimer::singleShot(c.stopAfterMs, &commandRun, [&] { commandRun.stop(); });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        // Without a result the dereferences below would be undefined, so this has to end the test.
        ASSERT_TRUE(result) << c.command;
        EXPECT_EQ(result->timedOut, c.timedOut) << c.command;
        EXPECT_EQ(result->stopped, c.stopped) << c.command;
        // Far below what any command would take on its own, with room for a loaded machine.
        EXPECT_LT(clock.elapsed(), 12000) << c.command;
        ASSERT_GT(sid, 0) << c.command;
        // Checked while commandRun still exists, since leftOf() lets its pending timers run. This
        // covers the background sleeps too, not just the shell.
        EXPECT_TRUE(leftOf(sid).isEmpty()) << c.command;
    }
}

// Two million bytes of "y\n" far exceed what is kept, so the middle is dropped while the beginning
// and the end remain.
TEST(CommandRun, floodingOutputStaysBoundedUntilTheLimit)
{
    const test::ShellScope shell("/bin/bash");
    // A fixed flood, then a wait the limit ends: how much `yes` writes in a second depends on the machine's load.
    const Ran ran = run(QStringLiteral("yes | head -c 2000000; sleep 30"), 2);
    EXPECT_TRUE(ran.result.timedOut);
    EXPECT_FALSE(ran.result.output.isWhole());
    EXPECT_LE(ran.result.output.text().size(), CommandOutput::headUnits + 2 * CommandOutput::tailUnits + 64);
    // characters() counts what arrived, not what is held, so it may exceed the bound that text()
    // has just met.
    EXPECT_GT(ran.result.output.characters(), CommandOutput::headUnits + 2 * CommandOutput::tailUnits);
    const QString clipped = ran.result.output.clipped(60000);
    EXPECT_TRUE(clipped.startsWith(QStringLiteral("y\ny\n")));
    EXPECT_TRUE(clipped.contains(QStringLiteral(" 文字を省略）…\n")));
}

TEST(CommandRun, outputReportsGrowAndLimitsClamp)
{
    const test::ShellScope shell("/bin/bash");
    // The pause makes the two letters arrive apart, so at least two reports are expected, the
    // later one containing the earlier.
    const Ran ran = run(QStringLiteral("printf a; sleep 0.3; printf b"), 10);
    // Fatal, because first() and last() must not be called on an empty list.
    ASSERT_GE(ran.outputs.size(), 2);
    EXPECT_EQ(ran.outputs.first(), QStringLiteral("a"));
    EXPECT_EQ(ran.outputs.last(), QStringLiteral("ab"));
    // Limits are held between 1 and 600 seconds. NaN gives 120 instead of either end; it compares
    // false with every number, so a plain range check wouldn't catch it.
    EXPECT_EQ(CommandRun::clampedLimit(0), 1);
    EXPECT_EQ(CommandRun::clampedLimit(-4), 1);
    EXPECT_EQ(CommandRun::clampedLimit(10000), 600);
    EXPECT_EQ(CommandRun::clampedLimit(std::numeric_limits<double>::quiet_NaN()), 120);
}

// Uses the test process itself as the known entry: its session and group, as the system calls
// report them, must match what ProcessTree lists.
TEST(ProcessTree, childrenAndSessionsFromProc)
{
    const qint32 self = qint32(QCoreApplication::applicationPid());
    bool found = false;
    for (const ProcessTree::Process& p : ProcessTree::all())
        found = found || (p.pid == self && p.session == qint32(::getsid(0)) && p.group == qint32(::getpgrp()));
    EXPECT_TRUE(found);
    // A process must not appear among its own children; having no children at all is fine.
    EXPECT_TRUE(ProcessTree::children(self).isEmpty() || !ProcessTree::children(self).contains(self));
    EXPECT_TRUE(ProcessTree::session(qint32(::getsid(0))).contains(self));
}

} // namespace
} // namespace command_run_tests
