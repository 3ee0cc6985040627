// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"
#include "support/PeerProcess.h"

#include "services/platform/FakeClock.h"
#include "services/project/FileWatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QFile>

#include <string>

#include <fcntl.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace file_watcher_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Runs the event loop until `done` holds or the time is up.
template <typename Done>
bool spinUntil(Done done, int timeoutMs = 5000)
{
    // The condition is tested before the time limit, so one that already holds returns true
    // without running the event loop, and one that comes true in a slow last pass still counts.
    // The limit is real time, so advancing a FakeClock neither shortens nor stretches it.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // With a time limit, processEvents returns as soon as nothing is pending instead of
        // waiting for more. The short sleep after it keeps the loop from using a whole core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop for the full time, whatever happens. Tests that expect silence need this: an
// unwanted delivery must get its chance to arrive before its absence means anything.
void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Keeps each delivery as a list of its own, so a test can check how many deliveries there were as
// well as which paths they named. The union drops both order and repeats.
struct Recorder {
    QList<QStringList> calls;
    QSet<QString> all() const
    {
        QSet<QString> paths;
        for (const QStringList& call : calls)
            for (const QString& path : call)
                paths.insert(path);
        return paths;
    }
};

TEST(FileWatcher, firstChangeAtOnceLaterOnesGatheredIntoOneDelivery)
{
    TempTree tree;
    FakeClock clock;
    Recorder recorder;
    // The callback holds the recorder by reference. Recorder and clock are declared before the
    // watcher, so they are destroyed after it; keep that order.
    FileWatcher watcher(tree.root(), [&](const QStringList& paths) { recorder.calls.append(paths); }, clock);
    ASSERT_TRUE(watcher.isWatching());

    tree.write(QStringLiteral("first.txt"), "1");
    // The clock has not been advanced up to here, so this delivery can only have come through the
    // event loop, not from the end of a gathering window.
    ASSERT_TRUE(spinUntil([&] { return !recorder.calls.isEmpty(); })) << "no delay for the first change";
    EXPECT_TRUE(recorder.all().contains(tree.path(QStringLiteral("first.txt"))));

    // The first delivery left a window open, and it stays open because the fake clock stands
    // still. All three writes below therefore fall into it.
    recorder.calls.clear();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.write(QString::fromLatin1(name), "x");
    // Real time passes here but fake time does not: the system's events get 200 ms to reach the
    // watcher, while the window cannot end.
    spinFor(200);
    EXPECT_TRUE(recorder.calls.isEmpty()) << "gathered until the window ends";
    // Ends the window. The count is checked right after, without running the event loop, so the
    // delivery has to happen inside advance(). Three files and exactly one call show the
    // gathering.
    clock.advance(FileWatcher::latencyMs);
    ASSERT_EQ(recorder.calls.size(), 1);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_TRUE(recorder.all().contains(tree.path(QString::fromLatin1(name)))) << name;

    // A quiet window closes; the next change is again delivered at once.
    clock.advance(FileWatcher::latencyMs);
    // Cleared after the advance, so the wait below can only be met by the delivery for later.txt.
    recorder.calls.clear();
    tree.write(QStringLiteral("later.txt"), "x");
    ASSERT_TRUE(spinUntil([&] { return !recorder.calls.isEmpty(); }));

    // After the stop both ways of delivery are tried: the event loop runs for a change told at
    // once, then the clock moves on for one that was gathered.
    watcher.stop();
    recorder.calls.clear();
    tree.write(QStringLiteral("after-stop.txt"), "x");
    spinFor(100);
    clock.advance(1000);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(FileWatcher, newFoldersAreWatchedAndScannedHiddenTreesAreNotEntered)
{
    TempTree tree;
    // These folders exist before the watcher does, so its first walk has to decide about them. A
    // leading dot alone does not keep a tree out: files in .git/refs and .tessary/boards are
    // expected below, and only the one in node_modules must stay unreported.
    tree.mkdir(QStringLiteral(".git/refs"));
    tree.mkdir(QStringLiteral(".tessary/boards"));
    tree.mkdir(QStringLiteral("node_modules/pkg"));
    FakeClock clock;
    Recorder recorder;
    // The root is given with a trailing slash, while the expected paths are built without one. A
    // report with a doubled slash would not match them.
    FileWatcher watcher(tree.root() + u'/', [&](const QStringList& paths) { recorder.calls.append(paths); }, clock);

    // Made at once: the files inside the new folders exist before their watches do.
    ASSERT_EQ(::system(QStringLiteral("mkdir -p '%1/a/b/c' && echo x > '%1/a/b/c/f.txt' && echo y > '%1/a/top.txt'")
                           .arg(tree.root()).toLocal8Bit().constData()),
              0);
    tree.write(QStringLiteral(".git/refs/main"), "x");
    tree.write(QStringLiteral(".tessary/boards/b.json"), "{}");
    tree.write(QStringLiteral("node_modules/pkg/index.js"), "x");
    // The new folder itself is expected along with the files in it. The folders between, such as
    // a/b, are not asked for.
    const QStringList wanted{tree.path(QStringLiteral("a")), tree.path(QStringLiteral("a/b/c/f.txt")),
                             tree.path(QStringLiteral("a/top.txt")), tree.path(QStringLiteral(".git/refs/main")),
                             tree.path(QStringLiteral(".tessary/boards/b.json"))};
    // How many windows the events spread over is not known, so every pass ends the one that may be
    // open. Without the advance, everything after the first delivery would stay gathered and the
    // wait would run out.
    ASSERT_TRUE(spinUntil([&] {
        clock.advance(FileWatcher::latencyMs);
        const QSet<QString> all = recorder.all();
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& p) { return all.contains(p); });
    })) << QStringList(recorder.all().values()).join(u'\n').toStdString();
    for (const QString& path : recorder.all())
        EXPECT_TRUE(path.startsWith(tree.root() + u'/')) << path.toStdString();
    EXPECT_FALSE(recorder.all().contains(tree.path(QStringLiteral("node_modules/pkg/index.js"))));
}

// Brings the output of two programs to one form. Git prints paths relative to the project, which
// the prefix makes absolute; inotifywait's "%w%f" ends in a slash when the event is about the
// watched folder itself, so "/r/src/" becomes "/r/src".
QSet<QString> lines(const QByteArray& text, const QString& prefix = {})
{
    QSet<QString> set;
    for (const QByteArray& line : text.split('\n')) {
        QString path = QString::fromUtf8(line.trimmed());
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        // Output ends with a newline, so the split yields an empty last piece. Without this test
        // the bare prefix would enter the set as a path.
        if (!path.isEmpty())
            set.insert(prefix + path);
    }
    return set;
}

TEST(FileWatcher, reportsEverythingAGitCheckoutChangesLikeInotifywait)
{
    TempTree tree;
    const QString root = tree.root();
    // Uses EXPECT because gtest's ASSERT macros return without a value, which a lambda that
    // returns the output cannot do. A failed command is reported and the test goes on.
    auto git = [&](const QStringList& args) {
        const PeerOutput out = runPeer(QStringLiteral("git"), QStringList{QStringLiteral("-C"), root} + args);
        EXPECT_TRUE(out.ok) << out.failure.toStdString();
        return out.out;
    };
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("one")});
    // A commit needs an identity, and the machine running the test may have none configured.
    git({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("t@example.com")});
    git({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("t")});
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("src/m%1/file%2.txt").arg(i % 4).arg(i), QByteArray::number(i));
    tree.write(QStringLiteral("old-name.txt"), "rename me");
    tree.write(QStringLiteral("doomed/x.txt"), "delete me");
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("one")});
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("two")});
    // File 7 goes to deep/n1/o2/p/file7.txt. The thirty files fill fifteen different "p" folders
    // with two files each, so the checkout makes many nested folders and fills them quickly,
    // perhaps before a new folder has its watch.
    for (int i = 0; i < 30; ++i)
        tree.write(QStringLiteral("deep/n%1/o%2/p/file%3.txt").arg(i % 3).arg(i % 5).arg(i), QByteArray::number(i));
    git({QStringLiteral("mv"), QStringLiteral("old-name.txt"), QStringLiteral("src/new-name.txt")});
    git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("doomed")});
    tree.write(QStringLiteral("src/m1/file1.txt"), "changed");
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("two")});
    // Back to the first branch before the watcher starts, so that the switch to the second happens
    // under its eyes.
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("one")});
    // When git detects a rename it names only the new path here. The old one, old-name.txt, is
    // then covered by the comparison with inotifywait.
    const QSet<QString> changed = lines(git({QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("one"), QStringLiteral("two")}), root + u'/');

    Recorder recorder;
    // No fake clock here: two separate programs are at work, so the watcher runs on its default
    // clock and the waits below are real time.
    FileWatcher watcher(root, [&](const QStringList& paths) { recorder.calls.append(paths); });
    // Changes only: reads and opens are no changes.
    QProcess inotify;
    inotify.start(QStringLiteral("inotifywait"), {QStringLiteral("-m"), QStringLiteral("-r"), QStringLiteral("-e"),
                                                  QStringLiteral("modify,attrib,close_write,move,create,delete,delete_self,move_self"),
                                                  QStringLiteral("--format"), QStringLiteral("%w%f"), root});
    ASSERT_TRUE(inotify.waitForStarted(10000)) << "inotifywait is needed (scripts/setup)";
    // inotifywait says when its watches are in place.
    QByteArray status;
    // The message comes on standard error and may arrive in pieces, so the text is collected over
    // the passes. A checkout begun before it appeared could leave gaps in the reference.
    ASSERT_TRUE(spinUntil([&] {
        inotify.waitForReadyRead(10);
        status += inotify.readAllStandardError();
        return status.contains("Watches established");
    }, 10000));
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("two")});
    ASSERT_TRUE(spinUntil([&] {
        const QSet<QString> all = recorder.all();
        return std::all_of(changed.begin(), changed.end(), [&](const QString& p) { return all.contains(p); });
    }, 10000));
    // The files git names have arrived, but a last gathered delivery and late inotifywait output
    // may still be on their way.
    spinFor(600);
    // With -m inotifywait runs until it is told to end. Its output is read after it has finished,
    // so nothing it still wrote is lost.
    inotify.terminate();
    inotify.waitForFinished(5000);
    QSet<QString> reference = lines(inotify.readAllStandardOutput());
    // Git's writes to its own folder during the checkout are not part of the comparison, nor are
    // events on the root itself.
    reference.removeIf([&](const QString& path) { return path == root || path.startsWith(root + QStringLiteral("/.git")); });
    const QSet<QString> seen = recorder.all();
    // With an empty reference the second loop below would pass without checking anything.
    EXPECT_FALSE(reference.isEmpty());
    for (const QString& path : changed)
        EXPECT_TRUE(seen.contains(path)) << "changed by the checkout: " << path.toStdString();
    // The comparison goes one way: the watcher may report more than inotifywait, but not less.
    for (const QString& path : reference)
        EXPECT_TRUE(seen.contains(path)) << "seen by inotifywait: " << path.toStdString();
}

TEST(FileWatcher, renamesByOtherProgramsAreToldAsMovesButARenameAsideAndRewriteIsNot)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("src"));
    tree.write(QStringLiteral("a.txt"), "a");
    tree.write(QStringLiteral("kept.txt"), "old");
    FakeClock clock;
    Recorder recorder;
    QList<std::pair<QString, QString>> moves;
    FileWatcher watcher(tree.root(), [&](const QStringList& paths) { recorder.calls.append(paths); }, clock);
    // Moves arrive through a callback of their own, in addition to the list of changed paths:
    // src/b.txt is expected in both.
    watcher.setOnMove([&](const QString& from, const QString& to) { moves.append({from, to}); });

    // A rename into another folder; then an editor's save that moves the file aside first.
    ASSERT_EQ(::system(QStringLiteral("cd '%1' && mv a.txt src/b.txt && mv kept.txt kept.txt~ && echo new > kept.txt")
                           .arg(tree.root()).toLocal8Bit().constData()),
              0);
    // kept.txt is the last file the commands touch, so it is the one waited for before the moves
    // are compared.
    ASSERT_TRUE(spinUntil([&] {
        clock.advance(FileWatcher::latencyMs);
        return recorder.all().contains(tree.path(QStringLiteral("kept.txt")));
    }));
    // The whole list is compared, so a second pair fails the test. kept.txt was renamed to
    // kept.txt~ too, but a file of the old name exists again afterwards, so that counts as a
    // change and not as a move.
    const QList<std::pair<QString, QString>> wanted{{tree.path(QStringLiteral("a.txt")), tree.path(QStringLiteral("src/b.txt"))}};
    EXPECT_EQ(moves, wanted);
    EXPECT_TRUE(recorder.all().contains(tree.path(QStringLiteral("src/b.txt"))));
}

TEST(FileWatcher, theRootDeletedAndMadeAgainIsWatchedAgain)
{
    TempTree tree;
    // The watched root lies one level below the temporary folder, so it can be deleted while its
    // parent stays.
    const QString root = tree.path(QStringLiteral("proj"));
    tree.write(QStringLiteral("proj/a.txt"), "a");
    FakeClock clock;
    Recorder recorder;
    FileWatcher watcher(root, [&](const QStringList& paths) { recorder.calls.append(paths); }, clock);
    // True once the path has been reported, false when spinUntil's default limit of five seconds
    // runs out. The clock moves on each pass to let gathered changes out.
    const auto reported = [&](const QString& path) {
        return spinUntil([&] {
            clock.advance(FileWatcher::latencyMs);
            return recorder.all().contains(path);
        });
    };
    // Held open meanwhile (a shell or a server started in it), the deleted folder is not told
    // gone by its own watch: its parent's tells it.
    for (const bool held : {false, true}) {
        // The folder is lost in two ways, deleted in place or moved off and then deleted, each
        // with and without an open descriptor. One watcher serves all four passes, so each starts
        // with the root the pass before it made again.
        for (const char* command : {"rm -rf '%1'", "mv '%1' '%1.gone' && rm -rf '%1.gone'"}) {
            SCOPED_TRACE(std::string(command) + (held ? " while held open" : ""));
            // An open descriptor keeps the deleted folder's inode alive, and the kernel tells a
            // watch that its own folder is gone only when the last reference is dropped.
            const int open = held ? ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            // Covers both cases: a held pass needs a valid descriptor, the other keeps the -1.
            ASSERT_EQ(held, open >= 0);
            recorder.calls.clear();
            ASSERT_EQ(::system(QString::fromLatin1(command).arg(root).toLocal8Bit().constData()), 0);
            ASSERT_TRUE(reported(root));
            spinFor(50);
            recorder.calls.clear();
            // Made again with a file in it at once, then a file made later.
            ASSERT_EQ(::system(QStringLiteral("mkdir -p '%1/src' && echo b > '%1/src/b.txt'").arg(root).toLocal8Bit().constData()),
                      0);
            // From here on the checks are EXPECT, so a failed one still reaches the close() at the
            // end of the pass.
            EXPECT_TRUE(reported(root));
            EXPECT_TRUE(reported(root + QStringLiteral("/src/b.txt")));
            // Written only after the root's return was awaited, so this file tests the watch on
            // the new folder, while b.txt may have been found by looking through it.
            tree.write(QStringLiteral("proj/later.txt"), "c");
            EXPECT_TRUE(reported(root + QStringLiteral("/later.txt")));
            if (open >= 0)
                ::close(open);
        }
    }
}

} // namespace

} // namespace file_watcher_tests
