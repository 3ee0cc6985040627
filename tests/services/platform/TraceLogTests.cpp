// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FakeClock.h"
#include "services/platform/TraceLog.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace trace_log_tests {

using namespace wexly;

namespace {

// Checks which trace categories are on, how entries are formed and where they are written, using
// real files. Tests that write first create a RuntimeFolder, which points XDG_RUNTIME_DIR at a
// folder of their own, and the log path follows that variable. They then read the raw bytes back
// here, where a file that cannot be opened gives "<missing>" and so differs from an empty log.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// XDG_RUNTIME_DIR pointed at a folder of the test for its lifetime.
class RuntimeFolder {
public:
    // The old value is taken in the initialiser, before the body overwrites the variable. The
    // explicit chmod gives exactly the requested mode, whatever the umask did to the new folder.
    explicit RuntimeFolder(int mode = 0700) : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        path = dir.path() + QStringLiteral("/run");
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }
    // Runs before the members are destroyed, so the variable stops naming the folder before the
    // folder is deleted.
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_previous); }
    QTemporaryDir dir;
    QString path;

private:
    QByteArray m_previous;
};

} // namespace

TEST(TraceLog, Categories)
{
    struct Case {
        QStringList arguments;
        QSet<QString> expected;
    };
    // Empty pieces between commas are dropped, case is kept, and the first --trace wins over a
    // later one. An option without a value gives an empty set, the same as no option.
    const Case cases[] = {
        {{"wexly", "--trace"}, {}},
        {{"wexly"}, {}},
        {{"wexly", "--trace", "lsp,,wire"}, {"lsp", "wire"}},
        {{"wexly", "--trace", "LSP"}, {"LSP"}},
        {{"wexly", "--trace", "url", "--trace", "lsp"}, {"url"}},
        {{"wexly", "--trace", ",,"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceLog::categories(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST(TraceLog, GatedLinesAreBuiltOnlyWhenOn)
{
    RuntimeFolder runtime;
    FakeClock clock;
    SharedClockScope scope(clock);
    TraceLog::setTracedForTesting({"lsp"});
    bool built = false;
    // "wire" is not in the traced set, so the callback must not run at all; building a message can
    // cost more than writing it.
    TraceLog::trace(u"wire", [&] {
        built = true;
        return QStringLiteral("never");
    });
    TraceLog::trace(u"lsp", [] { return QStringLiteral("sent initialize"); });
    // The set is static state shared by the process, so it is emptied before the checks and cannot
    // leak into other tests.
    TraceLog::setTracedForTesting({});
    EXPECT_FALSE(built);
    const QByteArray text = readAll(runtime.path + "/tsry-dev.log");
    EXPECT_TRUE(text.endsWith(" [trace:lsp] sent initialize\n")) << text.toStdString();
    EXPECT_EQ(text.count('\n'), 1);
}

TEST(TraceLog, EntriesAppendToAPrivateFile)
{
    RuntimeFolder runtime;
    const QString path = runtime.path + "/tsry-dev.log";
    TraceLog::log(QStringLiteral("[tabs] one\n"));
    TraceLog::log(QStringLiteral("[tabs] 二つ\n"));
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Two entries that each end in a line feed split into three pieces, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" [tabs] one"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" [tabs] 二つ").toUtf8()));
    // Time of day first: hh:mm:ss.
    EXPECT_EQ(lines[0].indexOf(' '), 8);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A step's argument or a peer's text lands in an entry as it came; the log stays one line an
// entry all the same, and what was there can still be read off it.
TEST(TraceLog, AnEntryIsOneLineWhateverItsMessageHolds)
{
    struct Case {
        QString message;
        QString line;
    };
    // One line feed at the end closes the entry and is added if absent; an earlier one is escaped,
    // so "two\n\n" keeps a visible \n before the real one. Tabs pass unchanged. The case with a
    // NUL states its length, 9, because the text would otherwise end at the NUL.
    const Case cases[] = {
        {QStringLiteral("[textSize] x\ry\n"), QStringLiteral("[textSize] x\\ry\n")},
        {QStringLiteral("[a] one\ntwo\n"), QStringLiteral("[a] one\\ntwo\n")},
        {QString::fromUtf16(u"[a] n\0ul\n", 9), QStringLiteral("[a] n\\u0000ul\n")},
        {QStringLiteral("[a] \x1b[31mred\x7f\n"), QStringLiteral("[a] \\u001b[31mred\\u007f\n")},
        {QStringLiteral("[a] tab\tand\u2028sep\n"), QStringLiteral("[a] tab\tand\\u2028sep\n")},
        {QStringLiteral("[a] no line feed"), QStringLiteral("[a] no line feed\n")},
        {QStringLiteral("[a] two\n\n"), QStringLiteral("[a] two\\n\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceLog::entryLine(c.message), c.line) << c.message.toStdString();

    RuntimeFolder runtime;
    const QString path = runtime.path + "/tsry-dev.log";
    for (const Case& c : cases)
        TraceLog::log(c.message);
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains('\0'));
    EXPECT_FALSE(bytes.contains('\r'));
    // One line feed for each case shows that no message split its entry in two or ran into the
    // next.
    EXPECT_EQ(bytes.count('\n'), qsizetype(std::size(cases)));
}

TEST(TraceLog, NeverWritesThroughALink)
{
    RuntimeFolder runtime;
    const QString victim = runtime.dir.path() + "/victim";
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    // Closing flushes the content, so the later comparison reads what is really on disk.
    file.close();
    ASSERT_TRUE(QFile::link(victim, runtime.path + "/tsry-dev.log"));
    TraceLog::log(QStringLiteral("x\n"));
    EXPECT_EQ(readAll(victim), "keep");
    // A FIFO in its place neither blocks nor takes the entry.
    QFile::remove(runtime.path + "/tsry-dev.log");
    // No reader is attached, and a plain open for writing would then wait for one, so returning at
    // all is part of the check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(runtime.path + "/tsry-dev.log").constData(), 0600), 0);
    EXPECT_FALSE(TraceLog::appendEntry(runtime.path + "/tsry-dev.log", QStringLiteral("x\n")));
}

TEST(TraceLog, PrivateFolderFallsBackWhenTheRuntimeFolderIsShared)
{
    {
        // Mode 0755 lets others in, which rules the folder out. The enclosing block ends its life,
        // and restores the variable, before the second folder is set up.
        RuntimeFolder shared(0755);
        const std::optional<QString> log = TraceLog::logPath();
        ASSERT_TRUE(log);
        const std::optional<QString> folder = QFileInfo(*log).path();
        EXPECT_NE(*folder, shared.path);
        struct stat info {};
        // lstat describes the entry itself, so a link in the folder's place would show up here
        // instead of its target's mode and owner.
        ASSERT_EQ(::lstat(QFile::encodeName(*folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
    RuntimeFolder own;
    EXPECT_EQ(TraceLog::logPath(), own.path + "/tsry-dev.log");
}

TEST(TraceLog, RemovingDevFoldersNeverFollowsLinks)
{
    RuntimeFolder runtime;
    const QString outside = runtime.dir.path() + "/outside";
    QDir().mkpath(outside + "/deep");
    QFile keep(outside + "/deep/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    // A folder holding a link to the outside folder, and a dev folder that is itself a link.
    const QString backups = runtime.path + "/tsry-dev-backups";
    QDir().mkpath(backups + "/project/sub");
    ASSERT_TRUE(QFile::link(outside, backups + "/project/link"));
    ASSERT_TRUE(QFile::link(outside, runtime.path + "/tsry-dev-local"));

    // The call clears whatever stood under the name and returns the path without creating it
    // again, as the checks below show.
    EXPECT_EQ(TraceLog::freshDevFolder("tsry-dev-backups"), backups);
    EXPECT_EQ(TraceLog::freshDevFolder("tsry-dev-local"), runtime.path + "/tsry-dev-local");
    EXPECT_FALSE(QFileInfo::exists(backups));
    EXPECT_FALSE(QFileInfo(runtime.path + "/tsry-dev-local").isSymLink());
    EXPECT_TRUE(QFile::exists(outside + "/deep/keep.txt"));
    // A name that would lead out of the private folder gives no path.
    EXPECT_FALSE(TraceLog::freshDevFolder("../escape"));
}

} // namespace trace_log_tests
