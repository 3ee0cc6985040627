// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppRelauncher.h"
#include "services/platform/PrivateFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace private_folder_tests {

using namespace wexly;

namespace {

// Exercises the per-user folder lookup, its tree removal and the shell-based relaunch against real
// files, links and processes. The folder lookups are steered through environment variables, which
// belong to the whole process, so each change sits behind a scope object that puts the old value
// back. The relaunch tests check the argument list as plain data, then start real waiting shells
// and poll for a marker file that the launched script leaves behind.
void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// Restores XDG_RUNTIME_DIR after a test changed it.
struct RuntimeScope {
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // An unset variable and one set to an empty string both read as empty through qgetenv, so this
    // flag tells the destructor whether to set or unset.
    bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    ~RuntimeScope() { had ? qputenv("XDG_RUNTIME_DIR", saved) : qunsetenv("XDG_RUNTIME_DIR"); }
};

// Restores any variable after a test changed it.
struct VariableScope {
    explicit VariableScope(const char* name) : name(name) {}
    ~VariableScope() { had ? qputenv(name, saved) : qunsetenv(name); }
    // Must stay declared ahead of the two members below: members are initialised in declaration
    // order, and both read the variable by this name. The pointer is kept as it is, so the string
    // has to outlive the scope.
    const char* name;
    QByteArray saved = qgetenv(name);
    bool had = qEnvironmentVariableIsSet(name);
};

} // namespace

TEST(PrivateFolder, OnlyAFolderOfOursThatNobodyElseMayEnter)
{
    QTemporaryDir dir;
    const QString open = dir.filePath("open");
    const QString closed = dir.filePath("closed");
    const QString link = dir.filePath("link");
    QDir().mkpath(open);
    QDir().mkpath(closed);
    setMode(open, 0755);
    setMode(closed, 0700);
    // The target passes the check on its own, so a refusal of this path can come only from its
    // being a link.
    QFile::link(closed, link);
    EXPECT_FALSE(PrivateFolder::isPrivate(open));
    EXPECT_TRUE(PrivateFolder::isPrivate(closed));
    EXPECT_FALSE(PrivateFolder::isPrivate(link)) << "a link is never taken for its target";
    EXPECT_FALSE(PrivateFolder::isPrivate(dir.filePath("missing")));

    // Declared after the temporary folder, so the variable is restored before the folder it names
    // is deleted.
    RuntimeScope scope;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(closed));
    EXPECT_EQ(PrivateFolder::path(), closed);
    // A runtime folder others may enter, or a relative one, is passed over for our own.
    for (const QString& runtime : {open, link, QStringLiteral("relative/path"), QString()}) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const auto own = PrivateFolder::path();
        ASSERT_TRUE(own) << runtime.toStdString();
        // The fallback carries the effective user id in its name: for uid 1000 it ends in
        // "/wexly-1000".
        EXPECT_TRUE(own->endsWith(QStringLiteral("/wexly-") + QString::number(::geteuid())));
        EXPECT_TRUE(PrivateFolder::isPrivate(*own));
    }
}

TEST(PrivateFolder, ANameTakenFirstInTheSharedTemporaryFolderTurnsNothingOff)
{
    const VariableScope runtime("XDG_RUNTIME_DIR");
    const VariableScope temporary("TMPDIR");
    const VariableScope cache("XDG_CACHE_HOME");
    // These folders are created while TMPDIR still has its old value, so they do not end up inside
    // one another.
    QTemporaryDir shared;
    QTemporaryDir elsewhere;
    QTemporaryDir cacheHome;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    // Has to match the fallback name that PrivateFolder::path() picks, or the test would occupy a
    // name nobody asks for.
    const QString taken = shared.path() + QStringLiteral("/wexly-") + QString::number(::geteuid());
    // Someone else's folder under the name, or a link they put there.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "folder");
        // The first round leaves a folder under this name, and a link cannot be created until it
        // is gone.
        QDir(taken).removeRecursively();
        QFile::remove(taken);
        if (link) {
            ASSERT_TRUE(QFile::link(elsewhere.path(), taken));
        } else {
            ASSERT_TRUE(QDir().mkpath(taken));
            // Creating a folder owned by another user would need privileges, so the open mode is
            // what makes this one unacceptable.
            setMode(taken, 0777);
        }
        const std::optional<QString> own = PrivateFolder::path();
        ASSERT_TRUE(own.has_value());
        EXPECT_TRUE(PrivateFolder::isPrivate(*own));
        EXPECT_FALSE(own->startsWith(shared.path()));
        // A folder or file in here would mean that the link had been followed and its target used.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}

TEST(PrivateFolder, RemovingATreeNeverFollowsALink)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString keep = outside.filePath("keep");
    // The unnamed QFile creates an empty file and closes it at the end of the statement.
    QFile(keep).open(QIODevice::WriteOnly);
    const QString tree = dir.filePath("tree");
    QDir().mkpath(tree + "/a/b");
    QFile(tree + "/a/b/file").open(QIODevice::WriteOnly);
    // One link lies inside the tree and the next one is itself the root handed to removeTree, so
    // both the descent and the starting point are covered.
    QFile::link(outside.path(), tree + "/a/out");
    QFile::link(outside.path(), dir.filePath("top"));

    EXPECT_TRUE(PrivateFolder::removeTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(PrivateFolder::removeTree(dir.filePath("top")));
    EXPECT_FALSE(QFileInfo(dir.filePath("top")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(keep));
    // A path that does not exist counts as removed, so callers need not check for it first.
    EXPECT_TRUE(PrivateFolder::removeTree(dir.filePath("missing")));
}

TEST(AppRelauncher, ThePathIsAnArgumentNeverShellSyntax)
{
    const QStringList arguments = AppRelauncher::shellArguments(4242, QStringLiteral("/x/$(touch y)/a\"b"));
    // With "sh -c", the argument after the script becomes $0 and the next one $1, so the path at
    // index 3 reaches the script as $1.
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0], QStringLiteral("-c"));
    // Signal 0 delivers nothing and just tests that the process exists. The space after the number
    // keeps a longer one, such as 42420, from matching.
    EXPECT_TRUE(arguments[1].contains(QStringLiteral("kill -0 4242 ")));
    EXPECT_FALSE(arguments[1].contains(QStringLiteral("touch")));
    EXPECT_EQ(arguments[3], QStringLiteral("/x/$(touch y)/a\"b"));
}

// The arguments follow the path as positional arguments, never read by the shell.
TEST(AppRelauncher, TheArgumentsFollowThePathWordForWord)
{
    // Each value breaks in its own way if the shell reads it again: a substitution would run, a
    // space would split, and an empty argument would vanish.
    const QStringList given{"--script", "where:x,$(touch y)", "a\"b c", ""};
    const QStringList arguments = AppRelauncher::shellArguments(4242, QStringLiteral("/x/wexly"), given);
    ASSERT_EQ(arguments.size(), 4 + given.size());
    EXPECT_FALSE(arguments[1].contains(QStringLiteral("touch")));
    EXPECT_EQ(arguments.mid(3), QStringList{"/x/wexly"} + given);

    // Started for a process that has already ended, the program gets them unchanged.
    QTemporaryDir dir;
    const QString marker = dir.filePath("arguments");
    const QString program = dir.filePath("echo args");
    {
        // The block closes the file before it is run; Linux refuses to execute a file that is
        // still open for writing.
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The output goes to a ".part" file that is then renamed, so the polling loop below cannot
        // pick up a half-written marker.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"" + QFile::encodeName(marker) + ".part\"\n"
                   "mv \"" + QFile::encodeName(marker) + ".part\" \"" + QFile::encodeName(marker) + "\"\n");
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted(5000));
    // Read between start and finish, because QProcess reports 0 once the process is over.
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(5000));
    ASSERT_TRUE(AppRelauncher::startWaitingShell(pid, program, given));
    QByteArray written;
    // Polls for up to about five seconds (100 rounds of 50 ms) and stops at the first content.
    for (int i = 0; i < 100 && written.isEmpty(); ++i) {
        QThread::msleep(50);
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly))
            written = file.readAll();
    }
    // Each argument is followed by a bar, so the closing "||" is the end of the third argument and
    // then the empty fourth one.
    EXPECT_EQ(written, QByteArray("--script|where:x,$(touch y)|a\"b c||"));
}

// The waiting shell starts the program once the process it waits for has ended, at a path
// with spaces, quotes and dollar signs.
TEST(AppRelauncher, StartsTheProgramOnceTheProcessHasEnded)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("my \"apps\" $HOME 'x' $(false)");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString marker = dir.filePath("started");
    const QString program = folder + "/wexly $1";
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch \"" + QFile::encodeName(marker) + "\"\n");
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess waited;
    waited.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.6")});
    ASSERT_TRUE(waited.waitForStarted());
    ASSERT_TRUE(AppRelauncher::startWaitingShell(waited.processId(), program));
    // Half of the 0.6 second sleep, so the check falls while the process is still running.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "not while the process runs";
    // An ended child still answers "kill -0" until its parent collects it. This wait does so,
    // which lets the shell see that the process is gone.
    ASSERT_TRUE(waited.waitForFinished(5000));
    bool started = false;
    for (int i = 0; i < 100 && !started; ++i) {
        QThread::msleep(50);
        started = QFileInfo::exists(marker);
    }
    EXPECT_TRUE(started);
}

} // namespace private_folder_tests
