// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/PtyProcess.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <functional>

#include <csignal>
#include <sys/wait.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace pty_process_tests {

using namespace wexly;

namespace {

// HOME is left out on purpose of the tests: the first one expects it to be empty in the program.
// PATH lets the scripts find tools such as tr and stty.
const QStringList plainEnv{QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("TERM=xterm-256color")};

struct Child {
    PtyProcess pty;
    QByteArray out;
    // The outer optional tells whether the end was reported, the inner one holds the exit code. An
    // end by signal fills the outer and leaves the inner empty.
    std::optional<std::optional<int>> ended;
    int chunks = 0;
    qsizetype largest = 0;
    Child()
    {
        QObject::connect(&pty, &PtyProcess::output, [this](const QByteArray& bytes) {
            out += bytes;
            ++chunks;
            largest = std::max(largest, bytes.size());
        });
        QObject::connect(&pty, &PtyProcess::finished, [this](std::optional<int> code) { ended = code; });
    }
    bool sh(const QString& script, const QStringList& env = plainEnv, const QString& dir = QString())
    {
        // The size is columns first, then rows.
        return pty.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, env, dir, 80, 24);
    }
    bool until(const std::function<bool()>& done, int ms = 20'000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            wexly::test::awaitEvents(20);
        // Asked once more, so a condition met during the last wait still counts.
        return done();
    }
    bool waitEnd() { return until([this] { return ended.has_value(); }); }
};

} // namespace

TEST(PtyProcess, RunsTheArgumentListWithTheGivenEnvironmentAndFolder)
{
    QTemporaryDir dir;
    Child run;
    ASSERT_TRUE(run.sh(QStringLiteral("printf '%s|%s|%s|' \"$TSRY_PROJECT\" \"$(pwd)\" \"$HOME\"; tty >/dev/null && echo tty; exit 3"),
                       plainEnv + QStringList{QStringLiteral("TSRY_PROJECT=/p q")}, dir.path()));
    EXPECT_GT(run.pty.pid(), 0);
    ASSERT_TRUE(run.waitEnd());
    // The empty field between the bars is HOME. The terminal turns the newline that echo writes
    // into "\r\n".
    EXPECT_EQ(run.out, QByteArray("/p q|") + dir.path().toUtf8() + "||tty\r\n");
    EXPECT_EQ(*run.ended, std::optional(3));
    EXPECT_EQ(run.pty.pid(), 0);
}

TEST(PtyProcess, TheProgramInheritsNoDescriptorButTheTerminal)
{
    Child run;
    // The listing's own descriptor is the highest; nothing lies between the three and it.
    ASSERT_TRUE(run.sh(QStringLiteral("ls /proc/self/fd | tr '\\n' ' '")));
    ASSERT_TRUE(run.waitEnd());
    // A descriptor leaked by the parent would show up as a further number, for example a 4.
    EXPECT_EQ(run.out, QByteArray("0 1 2 3 "));
}

TEST(PtyProcess, InputResizeAndSignalEnds)
{
    Child run;
    ASSERT_TRUE(run.sh(QStringLiteral("read line; printf 'got:%s\\n' \"$line\"; stty size; kill -TERM $$")));
    // The script is blocked in read until the line arrives, so resizing first ensures that stty
    // sees the new size. The terminal turns the "\r" into the newline that ends the read.
    run.pty.resize(132, 43);
    run.pty.write("hello\r");
    ASSERT_TRUE(run.waitEnd());
    // Searched for rather than compared whole, because the terminal may also echo the typed line.
    // stty prints rows before columns, hence 43 132.
    EXPECT_TRUE(run.out.contains("got:hello\r\n43 132\r\n")) << run.out.constData();
    EXPECT_EQ(*run.ended, std::nullopt); // ended by a signal: no code
}

TEST(PtyProcess, ManyBytesArriveWholeInBoundedChunks)
{
    Child run;
    ASSERT_TRUE(run.sh(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' 'x'")));
    ASSERT_TRUE(run.waitEnd());
    // The output has no newlines, so the terminal adds no bytes to the count. It also shows that
    // the end is reported only after the remaining output was delivered.
    EXPECT_EQ(run.out.size(), 3'000'000);
    EXPECT_LE(run.largest, PtyProcess::chunkBytes);
    EXPECT_EQ(*run.ended, std::optional(0));
}

TEST(PtyProcess, StopEndsAProgramThatIgnoresTheHangUpAndReapsIt)
{
    Child run;
    ASSERT_TRUE(run.sh(QStringLiteral("trap '' HUP TERM; echo ready; while :; do sleep 1; done")));
    // "ready" is printed after the trap is set, so the stop surely meets a program that ignores
    // both signals.
    ASSERT_TRUE(run.until([&] { return run.out.contains("ready"); }));
    // Kept now, because stop resets the pid to 0.
    const qint32 pid = run.pty.pid();
    run.pty.stop();
    EXPECT_EQ(run.pty.pid(), 0);
    // Reaped: no such child any more.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    // A requested stop has not reported an end by the time it returns.
    EXPECT_FALSE(run.ended);
    // A program that cannot start ends with 127.
    Child missing;
    // start still succeeds here, and the failure shows only as the exit code.
    ASSERT_TRUE(missing.pty.start(QStringLiteral("/no/such/program"), {}, plainEnv, QString(), 80, 24));
    ASSERT_TRUE(missing.waitEnd());
    EXPECT_EQ(*missing.ended, std::optional(127));
}

} // namespace pty_process_tests
