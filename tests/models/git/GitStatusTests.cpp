// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/git/GitStatus.h"

#include "domain/core/NativePath.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::GitStatusTests {

using namespace gittest;
using State = GitFileState;

// Runs the event loop until `done` holds, for at most `ms`.
bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    // The time limit is tested only between rounds, and `done` is asked once more on return, so a
    // condition that comes true in the last round still counts. A condition that already holds
    // returns true without running the event loop at all.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        // Each round runs a real event loop for about 10 ms, which lets callbacks posted to this
        // thread arrive. Sleeping instead would block the very completions being waited for.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// `refresh` reports completion without a value, while `await` hands one over, so the wrapper
// supplies `true`. When this returns, the refresh has called back and the status can be read
// directly.
void refreshed(GitStatus& status)
{
    await<bool>([&](auto done) { status.refresh([done] { done(true); }); });
}

// The callback of `headText` already takes the optional, so `done` goes in unwrapped. The tests
// below get nullopt both for a path HEAD does not hold and for one outside the project.
std::optional<QString> headOf(GitStatus& status, const QString& path)
{
    return await<std::optional<QString>>([&](auto done) { status.headText(path, done); });
}

TEST(GitStatusTest, PorcelainRecords)
{
    // Records are joined by NUL as `-z` prints them. A rename takes two: "old.txt" belongs to "R
    // new.txt" and must be consumed with it, not read as a record of its own. "M " and "XY" are
    // too short to hold two state letters, a space and a name, so they give nothing.
    QByteArray data;
    for (const char* record : {"R  new.txt", "old.txt", " M other.txt", "UU u.txt", "AA a.txt", "DU d.txt", "?? n.txt",
                               "AM am.txt", " D wd.txt", "D  id.txt", "MM mm.txt", "M ", "XY"})
        data += QByteArray(record) + '\0';
    const auto parsed = GitStatus::parsePorcelain(data);
    QStringList got;
    for (const auto& [path, state] : parsed)
        got << QString::fromUtf8(path) + u'=' + toString(state);
    // When both columns are set, an addition in the index outweighs a later edit (AM is added),
    // while MM is simply modified. UU, AA and DU all count as conflicted, and a deletion reads the
    // same from either column.
    EXPECT_EQ(got.join(u' ').toStdString(), "new.txt=renamed other.txt=modified u.txt=conflicted a.txt=conflicted d.txt=conflicted n.txt=untracked "
              "am.txt=added wd.txt=deleted id.txt=deleted mm.txt=modified");
    // The length of 7 leaves the data without a closing NUL and without the old path that should
    // follow a rename. The entry must still come out, and the parser must not read past the end.
    EXPECT_TRUE(GitStatus::parsePorcelain(QByteArray("R  last", 7)).size() == 1);
}

// The same worktree is read through the short v1 format and the v2 format that `parseStatus`
// takes, and both must give equal marks. A new state has to be handled in both parsers for this to
// hold.
TEST(GitStatusTest, MarksOfTheFullStatusEqualThoseOfTheShortOne)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/kinds");
    // Beside the fixture's MM, R, UU, untracked and odd names: added then changed or deleted,
    // deleted in the index or the worktree, an intent to add, a type change.
    write(dir + QStringLiteral("/am.txt"), "a\n");
    write(dir + QStringLiteral("/ad.txt"), "a\n");
    write(dir + QStringLiteral("/intent.txt"), "i\n");
    git(dir, {"add", "am.txt", "ad.txt"});
    // With `-N` the index learns the path but not its content. The table below expects this to
    // count as modified, not as added.
    git(dir, {"add", "-N", "intent.txt"});
    write(dir + QStringLiteral("/am.txt"), "changed\n");
    QFile::remove(dir + QStringLiteral("/ad.txt"));
    // Only the index entry goes and the file stays on disk, so git lists the path twice: as
    // deleted in the index and as untracked. The expected mark is untracked, so the later,
    // untracked line has to win; `insert` on the hash below does the same for the short form.
    git(dir, {"rm", "-q", "--cached", "with space.txt"});
    // A tracked file replaced by a symbolic link is a type change for git. The link goes to a
    // relative name, so it points at the file beside it.
    QFile::remove(dir + QStringLiteral("/*"));
    QFile::link(QStringLiteral("both.txt"), dir + QStringLiteral("/*"));

    QHash<QString, State> shortForm;
    for (const auto& [path, state] : GitStatus::parsePorcelain(git(dir, {"status", "--porcelain=v1", "-z", "--untracked-files=all"})))
        shortForm.insert(NativePath::decode(path), state); // named as the file tree names them
    const auto full = git(dir, {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all"});
    const QHash<QString, State> marks = GitStatus::fileStates(GitRepository::parseStatus(full));
    EXPECT_EQ(marks, shortForm);
    // The comparison above would also pass if both readers made the same mistake, so these paths
    // are pinned to fixed states. A missing path is turned into nullopt because `value` alone
    // would return a default state for it and could hide the gap.
    for (const auto& [path, state] : {std::pair{"am.txt", State::added}, {"ad.txt", State::added}, {"new.txt", State::renamed},
                                      {"conflict.txt", State::conflicted}, {"intent.txt", State::modified},
                                      {"both.txt", State::modified}, {"with space.txt", State::untracked},
                                      {"*", State::modified}, {"new folder/a.txt", State::untracked}})
        EXPECT_EQ(marks.contains(QString::fromUtf8(path)) ? std::optional(marks.value(QString::fromUtf8(path))) : std::nullopt,
                  std::optional(state))
            << path;
}

TEST(GitStatusTest, FindsGitOnThePathOrInTheFixedPlaces)
{
    GitHome home;
    const QString git = loggingGit(home.path());
    EXPECT_EQ(GitStatus::findGit(home.path() + QStringLiteral("/bin"), {}), git);
    EXPECT_EQ(GitStatus::findGit(QStringLiteral("bin:/nonexistent"), {}), std::nullopt); // relative entries are skipped
    // The fixed places are tried in the order given: the first does not exist and is passed over,
    // the second is taken.
    EXPECT_EQ(GitStatus::findGit(QString(), {QStringLiteral("/nonexistent/git"), git}), git);
    EXPECT_EQ(GitStatus::findGit(QString(), {home.path()}), std::nullopt); // a folder is no program
}

TEST(GitStatusTest, AProjectBelowItsRepositoryRoot)
{
    GitHome home;
    const QString top = home.repositories();
    // The project is a subfolder of the repository, so git's paths, which start at the repository
    // root, must be cut to the project's own. Changes outside `proj` have to be dropped.
    GitStatus status(Project{top + QStringLiteral("/above/proj")});
    int versions = 0;
    QObject::connect(&status, &GitStatus::versionChanged, [&] { ++versions; });
    refreshed(status);
    EXPECT_TRUE(status.isRepository());
    ASSERT_TRUE(status.repository());
    EXPECT_EQ(status.repository()->root, top + QStringLiteral("/above"));
    // Sibling folders and node_modules stay out; paths are the project's own.
    EXPECT_EQ(status.files(), (QHash<QString, State>{{"src/a.c", State::modified}, {"top.txt", State::untracked}}));
    // "src" is marked because of src/a.c. top.txt lies directly in the project, so it adds no
    // folder, not even an empty name for the root.
    EXPECT_EQ(status.changedFolders(), QSet<QString>{"src"});
    EXPECT_TRUE(status.head());
    const int version = status.version();
    EXPECT_EQ(version, 3); // found, HEAD, files
    EXPECT_EQ(versions, 3);

    // The same state again changes nothing and tells nobody.
    int files = 0;
    QObject::connect(&status, &GitStatus::filesChanged, [&] { ++files; });
    // Git is asked again, but equal results must leave both the version and the signal untouched;
    // otherwise each refresh would wake the listeners for nothing.
    refreshed(status);
    EXPECT_EQ(status.version(), version);
    EXPECT_EQ(files, 0);
}

// The names the file tree hides mark nothing, as a file or as a folder, at any depth and in any
// order git lists them (the index's changes first, then the untracked files).
TEST(GitStatusTest, HiddenNamesMarkNeitherTheirFilesNorTheirFolders)
{
    GitHome home;
    const QString dir = home.path() + QStringLiteral("/hidden");
    QDir().mkpath(dir);
    git(dir, {"init", "-q"});
    // Both files are committed first so that the edits below show as modified and not as
    // untracked.
    for (const char* path : {"src/a.c", "lib/k.js"}) {
        QDir().mkpath(QFileInfo(dir + u'/' + QString::fromUtf8(path)).path());
        write(dir + u'/' + QString::fromUtf8(path), "one\n");
    }
    git(dir, {"add", "-A"});
    git(dir, {"commit", "-q", "-m", "one"});
    write(dir + QStringLiteral("/src/a.c"), "two\n");
    write(dir + QStringLiteral("/lib/k.js"), "two\n");
    // Staging this one puts lib's visible change among the index entries, ahead of the untracked
    // lib/node_modules. The change in src stays unstaged, so the two folders meet their hidden
    // neighbours after different kinds of entry.
    git(dir, {"add", "lib/k.js"});
    // "only" holds nothing but a hidden name and must stay unmarked, while src and lib also hold
    // visible changes and must keep their marks. deep/x/y/z.txt has no hidden part, so each of its
    // three parent folders is marked.
    for (const char* path : {"deep/x/y/z.txt", "lib/node_modules/p/i.js", "only/.DS_Store", "src/.DS_Store", "src/b/n.txt",
                             ".build/o.txt"}) {
        QDir().mkpath(QFileInfo(dir + u'/' + QString::fromUtf8(path)).path());
        write(dir + u'/' + QString::fromUtf8(path), "n\n");
    }
    GitStatus status(Project{dir});
    refreshed(status);
    EXPECT_EQ(status.files(), (QHash<QString, State>{{"src/a.c", State::modified},
                                                     {"lib/k.js", State::modified},
                                                     {"deep/x/y/z.txt", State::untracked},
                                                     {"src/b/n.txt", State::untracked}}));
    EXPECT_EQ(status.changedFolders(), (QSet<QString>{"src", "src/b", "lib", "deep", "deep/x", "deep/x/y"}));
}

// A name whose bytes are no UTF-8 is marked under the name the file tree gives it (its stray
// bytes kept), untracked or changed, and so is the folder it lies in.
TEST(GitStatusTest, ANameThatIsNoUtf8IsMarkedUnderTheNameTheTreeGivesIt)
{
    GitHome home;
    const QString dir = home.path() + QStringLiteral("/odd");
    QDir().mkpath(dir);
    git(dir, {"init", "-q"});
    const QByteArray root = QFile::encodeName(dir);
    // The `ASSERT_` macros return from the function they stand in, which must return void; here
    // that is this lambda, not the test.
    const auto make = [&](const QByteArray& name, const QByteArray& text) {
        // Opened by its bytes: a name that is no UTF-8 has no QString that encodes back to it.
        const int fd = ::open((root + '/' + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
        ::close(fd);
    };
    ASSERT_EQ(::mkdir((root + "/d\xff").constData(), 0755), 0);
    // The byte 0xE9 would have to be followed by continuation bytes in UTF-8, and 0xFE and 0xFF
    // never occur there. This file is committed and then left alone, so it must be missing from
    // the marks below.
    make("caf\xe9.txt", "one\n");
    make("tracked\xfe.txt", "one\n");
    git(dir, {"add", "-A"});
    git(dir, {"commit", "-q", "-m", "one"});
    make("tracked\xfe.txt", "two\n");
    make("new\xe9.txt", "n\n");
    make("d\xff/inside.txt", "n\n");
    GitStatus status(Project{dir});
    refreshed(status);
    EXPECT_EQ(status.files(), (QHash<QString, State>{{NativePath::decode("tracked\xfe.txt"), State::modified},
                                                     {NativePath::decode("new\xe9.txt"), State::untracked},
                                                     {NativePath::decode("d\xff/inside.txt"), State::untracked}}));
    EXPECT_EQ(status.changedFolders(), QSet<QString>{NativePath::decode("d\xff")});
}

TEST(GitStatusTest, GitsAnswerIsReadOffTheMainThreadAndOnlyWhenItChanged)
{
    GitHome home;
    const QString top = home.repositories();
    GitStatus status(Project{top + QStringLiteral("/above/proj")});
    // Atomics, because the hook is called on the thread that reads git's answer while the test
    // checks the values on the main thread.
    std::atomic<int> reads = 0;
    std::atomic<bool> onMain = false;
    QThread* const main = QThread::currentThread();
    status.whileReading = [&] {
        ++reads;
        // The flag stays true once set, so a single read on the main thread is still seen after
        // later reads elsewhere.
        onMain = onMain || QThread::currentThread() == main;
    };
    refreshed(status);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(status.files(), (QHash<QString, State>{{"src/a.c", State::modified}, {"top.txt", State::untracked}}));

    // The same answer is not read again.
    refreshed(status);
    // The count stands still because the second answer equals the first: the refresh completes,
    // but the reading step, where the hook sits, is skipped.
    EXPECT_EQ(reads, 1);

    // Two reads in flight: only the newest is applied, and it is the file tree's marks.
    QDir().mkpath(top + QStringLiteral("/above/proj/src/deep"));
    write(top + QStringLiteral("/above/proj/src/deep/n.txt"), "n\n");
    // Both callbacks must come, also the one whose result is not applied; a caller waiting on the
    // older refresh would otherwise never go on. Waiting for zero also keeps `pending` alive for
    // as long as the callbacks refer to it.
    int pending = 2;
    status.refresh([&] { --pending; });
    status.refresh([&] { --pending; });
    ASSERT_TRUE(waitUntil([&] { return pending == 0; }));
    EXPECT_FALSE(onMain);
    EXPECT_EQ(status.files(), (QHash<QString, State>{{"src/a.c", State::modified},
                                                     {"src/deep/n.txt", State::untracked},
                                                     {"top.txt", State::untracked}}));
    EXPECT_EQ(status.changedFolders(), (QSet<QString>{"src", "src/deep"}));
}

TEST(GitStatusTest, HeadTextsAreReadOncePerPathAndHead)
{
    GitHome home;
    const QString top = home.repositories();
    const QString logger = loggingGit(home.path());
    const QString dir = top + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    GitStatus status(Project{dir});
    // Set before the first refresh, so that the git found is the one that writes its runs to
    // runs.txt.
    status.locateGit = [logger] { return std::optional<QString>(logger); };
    refreshed(status);
    const QString runs = home.path() + QStringLiteral("/runs.txt");
    const auto shows = [&] { return read(runs).count("show HEAD:"); };

    EXPECT_EQ(headOf(status, QStringLiteral("x.txt")), QStringLiteral("x\ny\n"));
    EXPECT_EQ(headOf(status, QStringLiteral("x.txt")), QStringLiteral("x\ny\n"));
    EXPECT_EQ(shows(), 1);
    write(dir + QStringLiteral("/new.txt"), "n\n");
    // The absence of a text is remembered too: two asks for a path HEAD does not have raise the
    // count from 1 to 2, not to 3.
    EXPECT_EQ(headOf(status, QStringLiteral("new.txt")), std::nullopt);
    EXPECT_EQ(headOf(status, QStringLiteral("new.txt")), std::nullopt);
    EXPECT_EQ(shows(), 2);
    // A path that leaves the project is refused before git is started, so the count stays at 2.
    EXPECT_EQ(headOf(status, QStringLiteral("../outside.txt")), std::nullopt);
    EXPECT_EQ(shows(), 2);

    // A commit moves HEAD: the texts are read again.
    git(dir, {"add", "new.txt"});
    git(dir, {"commit", "-q", "-m", "new"});
    refreshed(status);
    // This path was remembered as having no text. The new HEAD must drop that answer as well, or
    // the committed file would go on looking absent.
    EXPECT_EQ(headOf(status, QStringLiteral("new.txt")), QStringLiteral("n\n"));
    EXPECT_EQ(shows(), 3);
}

TEST(GitStatusTest, ThreeScheduledRefreshesRunOne)
{
    GitHome home;
    const QString top = home.repositories();
    const QString logger = loggingGit(home.path());
    FakeClock clock;
    // Declared after the clock and before the status, so destruction runs in reverse: the status
    // goes first, then the scope, then the clock they use.
    SharedClockScope scope(clock);
    GitStatus status(Project{top + QStringLiteral("/detached")});
    status.locateGit = [logger] { return std::optional<QString>(logger); };
    // The calls come at 0, 100 and 200 ms and each one puts off the run, so only the last counts:
    // 200 + 400 = 600. The loop ends at 300; 299 more gives 599 and nothing has run, and the last
    // millisecond starts it.
    for (int i = 0; i < 3; ++i) {
        status.scheduleRefresh(400);
        clock.advance(100);
    }
    const QString runs = home.path() + QStringLiteral("/runs.txt");
    EXPECT_EQ(read(runs).count("status"), 0);
    clock.advance(299);
    EXPECT_EQ(read(runs).count("status"), 0);
    clock.advance(1);
    // Git is a real process and does not follow the fake clock, so its log is awaited in real
    // time.
    ASSERT_TRUE(waitUntil([&] { return read(runs).count("status --porcelain") > 0; }));
    // Half a second of real time gives a surplus run the chance to reach the log before the runs
    // are counted.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(read(runs).count("status --porcelain"), 1);
}

TEST(GitStatusTest, NoGitOrNoRepositoryGivesNoRepository)
{
    GitHome home;
    GitStatus none(Project{home.path()});
    // A locator that finds nothing stands for a machine without git; the refresh must still call
    // back.
    none.locateGit = [] { return std::optional<QString>(); };
    refreshed(none);
    EXPECT_FALSE(none.isRepository());
    EXPECT_EQ(none.repository(), std::nullopt);

    GitStatus outside(Project{home.path()});
    refreshed(outside);
    EXPECT_FALSE(outside.isRepository());
    EXPECT_EQ(outside.repository(), std::nullopt);
    // Nothing was found, so nothing changed, and the version never left its starting value.
    EXPECT_EQ(outside.version(), 0);

    // A repository deleted while the project is open keeps its last marks and does not crash.
    const QString top = home.repositories();
    GitStatus gone(Project{top + QStringLiteral("/detached")});
    refreshed(gone);
    EXPECT_TRUE(gone.isRepository());
    // The whole folder goes, not only its `.git`, so the next refresh has no directory left to run
    // git in. It must still complete, and the head must then be empty.
    QDir(top + QStringLiteral("/detached")).removeRecursively();
    refreshed(gone);
    EXPECT_EQ(gone.head(), std::nullopt);
}

} // namespace wexly::GitStatusTests
