// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ProcessTree.h"
#include "services/terminal/AgentProcess.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_process_tests {

using namespace wexly;
using ProcessTree::Info;
using ProcessTree::ProcSource;
using ProcessTree::Snapshot;

namespace {

// A folder shaped as /proc, written process by process.
struct FakeProc {
    // The folder is removed together with this object, so a source taken from it reads real files
    // only while the FakeProc lives.
    QTemporaryDir dir;

    // exe: the link's target, or none for a link that cannot be read; cmdline: raw bytes.
    void add(qint32 pid, qint32 parent, const QByteArray& name, const std::optional<QByteArray>& exe,
             const QByteArray& cmdline = {})
    {
        // One folder per process, named by its pid. The assertions return from add alone, so a
        // failure here is recorded while the calling test runs on.
        const QString folder = dir.filePath(QString::number(pid));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The name goes in raw, as the kernel writes it. For the name "a) (b c" the line starts
        // "20 (a) (b c) S 1", so a reader must look for the last closing parenthesis to find the
        // parent as the second field after it.
        write(folder + "/stat", QByteArray::number(pid) + " (" + name + ") S " + QByteArray::number(parent) + " "
                                    + QByteArray::number(pid) + " 1 0 -1 4194304 0 0 0 0 0 0\n");
        write(folder + "/cmdline", cmdline);
        // The target need not exist: the link dangles, and reading it still gives the target's
        // text. Without a target no link is made, which stands for a process whose executable
        // cannot be read.
        if (exe) {
            ASSERT_EQ(::symlink(exe->constData(), QFile::encodeName(folder + "/exe").constData()), 0);
        }
    }
    // Returns nothing because ASSERT_TRUE needs a void function. The file is closed when it goes
    // out of scope, so the bytes are on disk for the next read.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ProcSource source() const { return ProcSource(dir.path()); }
};

// Joins arguments the way /proc lays out cmdline, with a zero byte after each one, the last
// included. An empty argument is therefore a lone zero: {"node", ""} becomes "node", zero, zero.
QByteArray args(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* a : list)
        out += QByteArray(a) + '\0';
    return out;
}

} // namespace

TEST(AgentProcess, TheWalkIsPreOrderToItsDepthOverOneSnapshot)
{
    FakeProc proc;
    // 10 ─ 11 ─ 13 ─ 14 ─ 15 ─ 16 ─ 17
    //    └ 12
    proc.add(10, 1, "bash", QByteArray("/usr/bin/bash"));
    proc.add(11, 10, "make", QByteArray("/usr/bin/make"));
    proc.add(12, 10, "vim", QByteArray("/usr/bin/vim"));
    // The comparison counts as 1 only for pid 13, whose parent is then 11. From 14 on, each parent
    // is the pid just before it.
    for (qint32 pid = 13; pid <= 17; ++pid)
        proc.add(pid, pid - 1 - (pid == 13), "sh", QByteArray("/bin/sh"));
    // A name with blanks and parentheses, and a parent link that loops.
    proc.add(20, 1, "a) (b c", QByteArray("/x"));
    // These two name each other as parent, so a walk that did not remember where it had been would
    // go round until its depth ran out.
    proc.add(30, 31, "loop", QByteArray("/x"));
    proc.add(31, 30, "loop", QByteArray("/x"));
    const Snapshot snapshot(proc.source());
    EXPECT_EQ(snapshot.descendants(10, 0), QList<qint32>());
    EXPECT_EQ(snapshot.descendants(10, -3), QList<qint32>());
    EXPECT_EQ(snapshot.descendants(12, 5), QList<qint32>()) << "a process with no children";
    // Siblings come in no promised order, so the direct children are sorted before they are
    // compared.
    QList<qint32> direct = snapshot.descendants(10, 1);
    std::sort(direct.begin(), direct.end());
    EXPECT_EQ(direct, (QList<qint32>{11, 12}));
    const QList<qint32> five = snapshot.descendants(10, 5);
    // Pid 11 is at depth 1 and 16 at depth 5, so 17 at depth 6 is cut off. Five from that line and
    // pid 12 make six.
    ASSERT_EQ(five.size(), 6);
    // Each child comes before what is below it, and 11's line before 12 when listed first.
    const qsizetype at11 = five.indexOf(11), at12 = five.indexOf(12);
    // Either sibling may come first, but 12 must never fall inside the line that hangs below 11.
    if (at11 < at12) {
        EXPECT_EQ(five, (QList<qint32>{11, 13, 14, 15, 16, 12}));
    } else {
        EXPECT_EQ(five, (QList<qint32>{12, 11, 13, 14, 15, 16}));
    }
    EXPECT_EQ(snapshot.children(1).contains(20), true) << "the name's ')' and blanks";
    // The start is not listed again when the loop leads back to it.
    EXPECT_EQ(snapshot.descendants(30, 5), QList<qint32>{31});
    // A folder that does not exist is an empty table.
    EXPECT_TRUE(Snapshot(ProcSource(proc.dir.filePath("none"))).descendants(1, 5).isEmpty());
}

TEST(AgentProcess, PathsAndArgumentsAreReadAsTheTableSays)
{
    FakeProc proc;
    // Linux adds " (deleted)" to the link's target once the executable's file is gone, as after an
    // update of a running tool. The path must come back without it.
    proc.add(2, 1, "node", QByteArray("/usr/bin/node (deleted)"), args({"node", "", "/opt/a.js", ""}));
    proc.add(3, 1, "gone", std::nullopt, args({"x"}));
    // The literals are split because a hex escape takes every hex digit that follows, and "ba"
    // would be read into it. The length 5 is given because the zero inside would end a plain C
    // string. No zero follows "c", yet it still counts as an argument.
    proc.add(4, 1, "bad", QByteArray("/usr/bin/\xff" "bad"), QByteArray("a\xff" "b\0c", 5));
    proc.add(5, 1, "empty", QByteArray("/bin/empty"));
    const ProcSource source = proc.source();
    EXPECT_EQ(source.path(2), QStringLiteral("/usr/bin/node"));
    EXPECT_EQ(source.path(3), std::nullopt);
    EXPECT_EQ(source.path(99), std::nullopt);
    EXPECT_EQ(source.path(4), QStringLiteral("/usr/bin/\uFFFDbad"));
    // The trailing zero gives no piece; the empty arguments inside stay in place.
    EXPECT_EQ(source.arguments(2), (QStringList{"node", "", "/opt/a.js", ""}));
    EXPECT_EQ(source.arguments(4), (QStringList{QStringLiteral("a\uFFFDb"), "c"}));
    // An empty command line gives no arguments at all, not a single empty one, and a pid without a
    // folder gives the same.
    EXPECT_EQ(source.arguments(5), QStringList());
    EXPECT_EQ(source.arguments(99), QStringList());
    // Arguments alone are not enough: without a path there is no info for the process.
    EXPECT_EQ(Snapshot(source).info(3), std::nullopt);
    // A command line of megabytes is read only so far.
    proc.add(6, 1, "big", QByteArray("/bin/big"), QByteArray(8 * 1024 * 1024, 'a') + '\0');
    EXPECT_LE(source.arguments(6).value(0).size(), 1024 * 1024);
}

TEST(AgentProcess, ToolsAreKnownByTheirNamesPathsAndScripts)
{
    using A = ExternalAgent;
    // An empty kind means no tool is recognised. The near misses mark the limits: a script path
    // counts below node, bun or deno but not below sh, a name must match whole ("claude2" does
    // not), and a later argument such as vim's "claude" is no evidence.
    const struct {
        const char* path;
        QStringList arguments;
        std::optional<A> kind;
    } cases[] = {
        {"/usr/local/bin/claude", {"claude"}, A::claudeCode},
        {"/usr/local/bin/Claude", {}, A::claudeCode},
        {"/usr/bin/env", {"/home/a/.local/bin/claude", "--continue"}, A::claudeCode},
        {"/home/a/.local/share/claude/versions/1.0", {"x"}, A::claudeCode},
        {"/usr/bin/node", {"node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js"}, A::claudeCode},
        {"/usr/bin/node20", {"node", "/x/claude-code/cli.js"}, A::claudeCode},
        {"/usr/bin/bun", {"bun", "/x/@Anthropic-AI/Claude/cli.js"}, A::claudeCode},
        {"/bin/sh", {"sh", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js"}, std::nullopt},
        {"/usr/bin/node", {"node"}, std::nullopt},
        {"/usr/bin/claude2", {"claude2"}, std::nullopt},
        {"/opt/codex-x86_64-unknown-linux-musl", {"codex-x86_64-unknown-linux-musl"}, A::codex},
        {"/usr/bin/env", {"codex"}, A::codex},
        {"/usr/lib/node_modules/@openai/codex/bin/x", {"x"}, A::codex},
        {"/usr/bin/deno", {"deno", "/x/@openai/codex/y"}, A::codex},
        {"/usr/bin/node", {"node", "/x/bin/codex.js"}, A::codex},
        // Both match: the claude tests come first.
        {"/usr/bin/claude", {"codex"}, A::claudeCode},
        {"/usr/bin/vim", {"vim", "claude"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentProcess::agent(Info{QString::fromUtf8(c.path), c.arguments}), c.kind)
            << c.path << " " << c.arguments.join(u' ').toStdString();
}

TEST(AgentProcess, TheFirstToolBelowTheShellIsReportedWithItsConnection)
{
    FakeProc proc;
    proc.add(10, 1, "bash", QByteArray("/usr/bin/bash"));
    // The server's name sits inside a longer JSON argument, so the connection is found by
    // searching within arguments rather than comparing them whole.
    proc.add(11, 10, "claude", QByteArray("/usr/bin/claude"),
             args({"claude", "--mcp-config", "{\"mcpServers\":{\"wexly\":{}}}"}));
    // A second tool below the first. The walk meets 11 before 12, so the outer one is reported.
    proc.add(12, 11, "codex", QByteArray("/usr/bin/codex"), args({"codex"}));
    proc.add(20, 1, "bash", QByteArray("/usr/bin/bash"));
    proc.add(21, 20, "gone", std::nullopt, args({"claude"}));
    proc.add(22, 20, "claude", QByteArray("/usr/bin/claude"), args({"claude", "WEXLY"}));
    proc.add(30, 1, "bash", QByteArray("/usr/bin/bash"));
    proc.add(31, 30, "claude", QByteArray("/usr/bin/claude")); // arguments unreadable
    proc.add(40, 1, "bash", QByteArray("/usr/bin/bash"));
    const Snapshot snapshot(proc.source());
    using AgentProcess::Found;
    // Found holds the tool, whether its arguments name the server, and the tool's own pid rather
    // than the shell's.
    EXPECT_EQ(AgentProcess::below(snapshot, 10, "wexly"), (Found{ExternalAgent::claudeCode, true, 11}));
    // A process with no path is skipped; the server's name is matched case for case.
    EXPECT_EQ(AgentProcess::below(snapshot, 20, "wexly"), (Found{ExternalAgent::claudeCode, false, 22}));
    EXPECT_EQ(AgentProcess::below(snapshot, 30, "wexly"), (Found{ExternalAgent::claudeCode, false, 31}));
    // A shell with nothing below it gives no result.
    EXPECT_EQ(AgentProcess::below(snapshot, 40, "wexly"), std::nullopt);
}

// The real table: a child started under the name claude is found below this process.
TEST(AgentProcess, ARealChildIsFoundThroughProc)
{
    QProcess child;
    // exec -a changes only the first argument, while the exe link still leads to the shell, so the
    // match rests on that argument. The trailing wexly becomes the inner shell's $0 and so appears
    // in its command line. The read blocks on the open input pipe, which keeps the child alive
    // while it is looked for.
    child.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("exec -a claude /bin/sh -c 'read line' wexly")});
    ASSERT_TRUE(child.waitForStarted());
    const qint32 self = qint32(::getpid());
    std::optional<AgentProcess::Found> found;
    // Until bash has replaced itself with the renamed shell.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // A fresh snapshot each turn, since one taken before the exec would go on showing the old
        // command line.
        found = AgentProcess::below(Snapshot(), self, QStringLiteral("wexly"));
        if (found)
            break;
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(found);
    // exec keeps the pid, so the renamed shell is still the process QProcess started.
    EXPECT_EQ(found->pid, qint32(child.processId()));
    EXPECT_EQ(found->agent, ExternalAgent::claudeCode);
    EXPECT_TRUE(found->connected);

    // The child is still waiting for a line and would not end by itself.
    child.kill();
    child.waitForFinished();
}

} // namespace agent_process_tests
