// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/git/GitRepository.h"

#include "domain/diff/GitPatch.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/Trash.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace wexly::GitRepositoryTests {

using namespace gittest;
using Output = GitRepository::Output;
using Error = std::optional<GitError>;

// Drives GitRepository against fake git scripts, real repositories and a local daemon, and
// compares its answers with git's own output, a second reader or the files on disk. GitRepository
// answers through a callback, so runOf, checkOf and the direct uses of await hand it a done
// callback and go on with the value that arrives. The tests build on a GitHome, whose set changes
// the environment that later runs see. Repository state is made first with git and write, then
// read or changed through GitRepository, and some tests keep an older list to use it after the
// repository has moved on.
Output runOf(const GitRepository& repo, const QStringList& arguments, const GitRepository::RunOptions& options = {})
{
    return await<Output>([&](auto done) { repo.run(arguments, options, nullptr, done); });
}

// For operations that answer with an error or nothing: std::nullopt means success, which is why
// the callers compare with it. Naming GitRepository::Done in the parameter lets the generic
// lambdas at the call sites convert.
Error checkOf(const std::function<void(GitRepository::Done)>& start) { return await<Error>(start); }

// The returned path is used as the program of a GitRepository, so the script runs in place of git
// and gets the same arguments, environment and input. The file name is fixed, so a folder holds
// one such script at a time.
QString fakeGit(const QString& folder, const QByteArray& body)
{
    const QString path = folder + QStringLiteral("/fake-git");
    write(path, "#!/bin/sh\n" + body);
    // setPermissions replaces the whole set, so reading and writing are named again beside
    // execution. Without the execute bit the program could not be started, and the shell has to
    // read the script to run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(GitRepositoryTest, ARunSeesTheFixedEnvironmentItsArgumentsAndItsInput)
{
    GitHome home;
    // German is set in the surrounding environment so that the checks below prove an override: a
    // run that merely inherited its variables would show de_DE.UTF-8 in LC_ALL instead of C.
    home.set("LC_ALL", QStringLiteral("de_DE.UTF-8"));
    home.set("LC_MESSAGES", QStringLiteral("de_DE.UTF-8"));
    home.set("LANGUAGE", QStringLiteral("de"));
    // A value inherited from the machine that runs the tests would reach the script and break the
    // check that a run without network has no GIT_SSH_COMMAND.
    qunsetenv("GIT_SSH_COMMAND");
    // The files go to $PWD, the folder the run was started in, and are read back from home.path(),
    // so this also checks the working folder. The brackets show where each argument begins and
    // ends. cat returns only at end of file, so a standard input left open would hang the run.
    const QString script = fakeGit(home.path(), "env | sort > \"$PWD/env.txt\"\n"
                                                "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$PWD/args.txt\"\n"
                                                "cat > \"$PWD/stdin.txt\"\n");
    const GitRepository repo{script, home.path()};
    // Reads the file anew on each call because every run of the script overwrites it. The cut is
    // at the first equals sign, so a value that contains more of them stays whole:
    // GIT_SSH_COMMAND=ssh -o BatchMode=yes is cut at index 15 and keeps BatchMode=yes in the
    // value.
    const auto env = [&] {
        QHash<QString, QString> out;
        for (const QByteArray& line : read(home.path() + QStringLiteral("/env.txt")).split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // Skips lines without an equals sign, where indexOf gives -1, such as the empty piece
            // after the last line feed.
            if (eq > 0)
                out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return out;
    };

    // A shell between the run and the program would split "a b" and expand $HOME. Each argument
    // has to arrive as one unchanged word.
    EXPECT_EQ(runOf(repo, {QStringLiteral("a b"), QStringLiteral("--"), QStringLiteral(":!x"), QStringLiteral("$HOME")}).status, 0);
    EXPECT_EQ(read(home.path() + QStringLiteral("/args.txt")), QByteArray("[a b][--][:!x][$HOME]"));
    EXPECT_EQ(read(home.path() + QStringLiteral("/stdin.txt")), QByteArray()); // the null device: end of file at once
    QHash<QString, QString> seen = env();
    EXPECT_EQ(seen.value("GIT_OPTIONAL_LOCKS"), "0");
    EXPECT_EQ(seen.value("GIT_TERMINAL_PROMPT"), "0");
    EXPECT_EQ(seen.value("GIT_EDITOR"), "true");
    EXPECT_EQ(seen.value("LANG"), "C");
    EXPECT_EQ(seen.value("LC_ALL"), "C");
    // With this variable git takes pathspecs as plain names. The staging and discarding of files
    // called "*" and ":!x" further down depend on it.
    EXPECT_EQ(seen.value("GIT_LITERAL_PATHSPECS"), "1");
    // contains() instead of an empty value: the variable must not be passed on at all, and value()
    // would give an empty string in both cases.
    EXPECT_FALSE(seen.contains("LANGUAGE"));
    EXPECT_FALSE(seen.contains("GIT_SSH_COMMAND"));
    EXPECT_FALSE(seen.contains("GIT_HTTP_LOW_SPEED_LIMIT"));

    // A changing network run: no optional-locks switch, the batch ssh and the stall limits.
    home.set("GIT_OPTIONAL_LOCKS", QStringLiteral("1"));
    // Bytes beyond ASCII and a missing final line feed show that the input is neither converted
    // nor completed on its way to the program.
    const QByteArray input = "caf\xc3\xa9\nno final line feed";
    // The options are given by position: the input, a flag that is false for a run that changes
    // something, a flag for the network, and the limit on the output. With the second one false,
    // the value 1 set above has to come through instead of being replaced by 0.
    EXPECT_EQ(runOf(repo, {QStringLiteral("push")}, {input, false, true, 0}).status, 0);
    EXPECT_EQ(read(home.path() + QStringLiteral("/stdin.txt")), input);
    seen = env();
    EXPECT_EQ(seen.value("GIT_OPTIONAL_LOCKS"), "1");
    EXPECT_EQ(seen.value("GIT_SSH_COMMAND"), "ssh -o BatchMode=yes -o ServerAliveInterval=15 -o ServerAliveCountMax=4");
    EXPECT_EQ(seen.value("GIT_HTTP_LOW_SPEED_LIMIT"), "1");
    EXPECT_EQ(seen.value("GIT_HTTP_LOW_SPEED_TIME"), "60");

    // An ssh command chosen by the person wins over the batch one, even in a network run.
    home.set("GIT_SSH_COMMAND", QStringLiteral("my-ssh -v"));
    runOf(repo, {QStringLiteral("fetch")}, {std::nullopt, false, true, 0});
    EXPECT_EQ(env().value("GIT_SSH_COMMAND"), "my-ssh -v");
    runOf(repo, {QStringLiteral("status")});
    EXPECT_EQ(env().value("GIT_SSH_COMMAND"), "my-ssh -v"); // not a network run: left as it was
}

// A pipe holds far less than 6 MB. If one stream were read to its end before the other, the script
// would block on the full one and never exit, so both have to be drained together.
TEST(GitRepositoryTest, MegabytesOnBothPipesAndAMissingProgram)
{
    GitHome home;
    // The ampersand puts the first writer in the background so that both streams fill at the same
    // time, and wait keeps the script alive until that writer is done. The exit code 3 shows that
    // a failing status is handed on together with the full output.
    const QString script = fakeGit(home.path(), "head -c 6000000 /dev/zero | tr '\\0' o &\n"
                                                "head -c 6000000 /dev/zero | tr '\\0' e >&2\nwait\nexit 3\n");
    const Output big = runOf({script, home.path()}, {});
    EXPECT_EQ(big.status, 3);
    EXPECT_EQ(big.data.size(), 6000000);
    EXPECT_EQ(big.error.size(), 6000000);

    // With a limit of 1000, exactly 1000 of the 6000000 bytes are kept, and cut tells the caller
    // that the data is not complete.
    const Output cut = runOf({script, home.path()}, {}, {std::nullopt, true, false, 1000});
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.data.size(), 1000);

    // A program that cannot be started still has to answer, or await would not come back. The
    // status -1 lies outside the exit codes 0 to 255, and the reason stands in error.
    const Output missing = runOf({home.path() + QStringLiteral("/no-such-git"), home.path()}, {});
    EXPECT_EQ(missing.status, -1);
    EXPECT_TRUE(missing.data.isEmpty());
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(GitRepositoryTest, AReadIsEndedWhenItsContextGoesAndAnswersNobody)
{
    GitHome home;
    const QString script = fakeGit(home.path(), "sleep 30\n");
    auto* context = new QObject;
    bool answered = false;
    // The repository is a temporary that is gone as soon as run returns, so a running process may
    // not depend on it. What bounds the run is the context object, deleted below while the script
    // still sleeps.
    GitRepository{script, home.path()}.run({}, {}, context, [&](const Output&) { answered = true; });
    QElapsedTimer clock;
    clock.start();
    delete context;
    // An answer that is delivered through the event loop can only show up while a loop runs.
    // Without these 300 ms, answered would stay false merely because nothing had been processed.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(answered);
    // The bound lies well under the 30 seconds of the script, so deleting the context cannot have
    // waited for the script to end by itself.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(GitRepositoryTest, StatusOfRealRepositories)
{
    GitHome home;
    const QString top = home.repositories();
    const GitRepository kinds{gitPath(), top + QStringLiteral("/kinds")};
    const auto status = await<Expected<GitRepository::Status, GitError>>([&](auto done) { kinds.status(nullptr, done); });
    ASSERT_TRUE(status.hasValue());
    EXPECT_EQ(status->branch, QStringLiteral("main"));
    EXPECT_FALSE(status->noCommits);
    QStringList staged, unstaged, conflicted;
    // Written as the letter of the kind, the path and, where there is one, the original path after
    // a "<": a rename of old.txt to new.txt gives "R new.txt<old.txt".
    for (const auto& c : status->staged)
        staged << GitRepository::toString(c.kind) + u' ' + c.path + (c.originalPath ? u'<' + *c.originalPath : QString());
    for (const auto& c : status->unstaged)
        unstaged << GitRepository::toString(c.kind) + u' ' + c.path;
    for (const auto& c : status->conflicted)
        conflicted << c.path;
    // both.txt stands here and in the unstaged list, since its index entry differs from the last
    // commit and its working copy differs from the index.
    EXPECT_EQ(staged, (QStringList{"M both.txt", "R new.txt<old.txt"}));
    const QString longName(200, u'n');
    // The byte 0xE9 is not valid UTF-8, so the path shows U+FFFD in its place; it is for display,
    // and git needs the bytes from gitPath(). The name with a line feed stays one entry, and the
    // untracked folder is listed file by file. The order of the list is checked too.
    EXPECT_EQ(unstaged, (QStringList{"M *", "M :!x", "M both.txt", QStringLiteral("M caf\uFFFD.txt"), "M line\nfeed.txt",
                                     "M with space.txt", "U new file.txt", "U new folder/a.txt", "U new folder/b.txt"}));
    EXPECT_EQ(conflicted, QStringList{"conflict.txt"});

    const GitRepository unborn{gitPath(), top + QStringLiteral("/unborn")};
    const auto fresh = await<Expected<GitRepository::Status, GitError>>([&](auto done) { unborn.status(nullptr, done); });
    ASSERT_TRUE(fresh.hasValue());
    // Before the first commit HEAD already names a branch but there is no commit to give a hash,
    // so branch is set while headShort is empty.
    EXPECT_TRUE(fresh->noCommits);
    EXPECT_EQ(fresh->headShort, std::nullopt);
    EXPECT_EQ(fresh->branch, QStringLiteral("main"));

    const GitRepository detached{gitPath(), top + QStringLiteral("/detached")};
    const auto head = await<Expected<GitRepository::Status, GitError>>([&](auto done) { detached.status(nullptr, done); });
    ASSERT_TRUE(head.hasValue());
    // On a detached HEAD it is the other way round: no branch, only the short hash.
    EXPECT_EQ(head->branch, std::nullopt);
    EXPECT_EQ(head->headShort->size(), 7);

    const GitRepository outer{gitPath(), top + QStringLiteral("/outer")};
    const auto sub = await<Expected<GitRepository::Status, GitError>>([&](auto done) { outer.status(nullptr, done); });
    ASSERT_TRUE(sub.hasValue());
    // The one entry is sub itself, not a path below it. The assertion on the size also protects
    // the access to element 0.
    ASSERT_EQ(sub->unstaged.size(), 1);
    EXPECT_EQ(sub->unstaged[0].path, QStringLiteral("sub"));

    // git searches the parent folders as well, so this holds only as long as home.path() does not
    // lie inside a repository.
    const GitRepository nowhere{gitPath(), home.path()};
    const auto none = await<Expected<GitRepository::Status, GitError>>([&](auto done) { nowhere.status(nullptr, done); });
    ASSERT_FALSE(none.hasValue());
    EXPECT_TRUE(none.error().detail.contains(QStringLiteral("not a git repository"))) << none.error().detail.toStdString();
}

// The status as libgit2 reads it: a rename as a deletion and a new file.
QJsonObject secondReader(const QString& dir)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {build::testData("/fixtures/git/second-reader.py"), dir});
    reader.waitForFinished(60000);
    // A failing script is recorded but does not stop the test. Output that is not JSON then gives
    // an empty object, and the comparison at the caller fails as well.
    EXPECT_EQ(reader.exitCode(), 0) << "python3-pygit2 (scripts/setup): " << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

QJsonObject onTheSameFooting(const GitRepository::Status& status)
{
    QJsonObject staged, unstaged;
    for (const auto& c : status.staged) {
        // The test for originalPath guards the dereference below. A rename that came without one
        // falls through to the other branch and keeps its own letter.
        if (c.kind == GitRepository::Change::Kind::renamed && c.originalPath) {
            staged.insert(*c.originalPath, QStringLiteral("D"));
            staged.insert(c.path, QStringLiteral("A"));
        } else {
            // A copy leaves its source in place, so without pairing the two files it is just a new
            // one, and A is the matching letter.
            staged.insert(c.path, c.kind == GitRepository::Change::Kind::copied ? QStringLiteral("A") : GitRepository::toString(c.kind));
        }
    }
    for (const auto& c : status.unstaged)
        unstaged.insert(c.path, GitRepository::toString(c.kind));
    QStringList conflicted;
    for (const auto& c : status.conflicted)
        conflicted << c.path;
    // Unlike objects, JSON arrays compare in order, so the paths are sorted first.
    conflicted.sort();
    return {{"staged", staged}, {"unstaged", unstaged}, {"conflicted", QJsonArray::fromStringList(conflicted)}};
}

TEST(GitRepositoryTest, StatusAgreesWithASecondReader)
{
    GitHome home;
    const QString top = home.repositories();
    for (const char* name : {"kinds-utf8", "unborn", "detached", "outer", "above"}) {
        const QString dir = top + u'/' + QString::fromLatin1(name);
        const GitRepository repo{gitPath(), dir};
        const auto status = await<Expected<GitRepository::Status, GitError>>([&](auto done) { repo.status(nullptr, done); });
        // A status that cannot be read ends the whole test here, while a mere difference below is
        // recorded with the name of the repository and the loop goes on.
        ASSERT_TRUE(status.hasValue()) << name;
        EXPECT_EQ(onTheSameFooting(*status), secondReader(dir)) << name;
    }
}

TEST(GitRepositoryTest, WhatTheAppAndClangdWriteForThemselvesIsNoChangeOfThePersons)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    // The fixture starts on a detached HEAD; the commit below is meant to land on a branch.
    git(dir, {"checkout", "-q", "main"});
    QDir(dir).mkpath(QStringLiteral(".tessary/boards"));
    QDir(dir).mkpath(QStringLiteral(".cache/clangd/index"));
    QDir(dir).mkpath(QStringLiteral("sub/.tessary"));
    QDir(dir).mkpath(QStringLiteral("docs/.cache"));
    write(dir + QStringLiteral("/.tessary/project.json"), "{}\n");
    // Committed before it is changed, so project.json is tracked. That is the one thing that sets
    // it apart from boards/b.json, which stays untracked and must not be listed.
    git(dir, {"add", ".tessary/project.json"});
    git(dir, {"commit", "-q", "-m", "project"});
    write(dir + QStringLiteral("/.tessary/project.json"), "{\"v\":2}\n");
    write(dir + QStringLiteral("/.tessary/boards/b.json"), "{}\n");
    write(dir + QStringLiteral("/.cache/clangd/index/a.cpp.idx"), "idx");
    // The untracked content of a .tessary folder is left out below a subfolder as well, not only
    // at the top of the repository.
    write(dir + QStringLiteral("/sub/.tessary/x.json"), "{}");
    // Only clangd's part of .cache is left out. A .cache folder with other content belongs to the
    // person and has to appear.
    write(dir + QStringLiteral("/docs/.cache/notes.md"), "mine");
    write(dir + QStringLiteral("/new.txt"), "new\n");
    const GitRepository repo{gitPath(), dir};
    const auto status = await<Expected<GitRepository::Status, GitError>>([&](auto done) { repo.status(nullptr, done); });
    ASSERT_TRUE(status.hasValue());
    QStringList listed;
    for (const GitRepository::Change& change : status->unstaged)
        listed.append(change.path);
    listed.sort();
    // A tracked file of the data folder that changed is still the person's to commit.
    EXPECT_EQ(listed, (QStringList{".tessary/project.json", "docs/.cache/notes.md", "new.txt"}));
}

TEST(GitRepositoryTest, OddNamesAreStagedAndDiscardedAsNamesNeverAsPatterns)
{
    GitHome home;
    QTemporaryDir bin;
    FakeTrash trash(bin.path());
    // The replacement is a global pointer to a local object. It has to be set back to nullptr
    // before the object goes out of scope, or later tests would use a trash that no longer exists.
    Trash::setStandard(&trash);
    const QString dir = home.repositories() + QStringLiteral("/kinds");
    const GitRepository repo{gitPath(), dir};
    const auto status = await<Expected<GitRepository::Status, GitError>>([&](auto done) { repo.status(nullptr, done); });
    ASSERT_TRUE(status.hasValue());
    QList<GitRepository::Change> odd;
    for (const auto& c : status->unstaged) {
        // A prefix is enough to find the Latin-1 name, whose display path holds a replacement
        // character instead of its real byte.
        if (c.path == u"*" || c.path.startsWith(u"caf") || c.path.startsWith(u"line"))
            odd.append(c);
    }
    ASSERT_EQ(odd.size(), 3);
    // The bytes from gitPath() are used, not path: the display form encoded again would name a
    // file with EF BF BD in it, while the file on disk has the single byte E9.
    QList<QByteArray> paths;
    for (const auto& c : odd)
        paths.append(c.gitPath());
    EXPECT_EQ(checkOf([&](auto done) { repo.stage(paths, nullptr, done); }), std::nullopt);
    // With -z git ends each name with a zero byte and does not quote it, so the line feed inside a
    // name survives. The split leaves an empty piece after the last one, which is removed next.
    QList<QByteArray> cached = git(dir, {"diff", "--cached", "--name-only", "-z"}).split('\0');
    cached.removeAll(QByteArray());
    std::sort(cached.begin(), cached.end());
    // "*" stages itself alone, not every changed file; the Latin-1 name arrives as its bytes.
    EXPECT_EQ(cached, (QList<QByteArray>{"*", "both.txt", "caf\xe9.txt", "conflict.txt", "line\nfeed.txt", "new.txt"}));

    // Discarding ":!x" touches ":!x" only; the untracked file goes to the trash.
    GitRepository::Change magic;
    GitRepository::Change untracked;
    for (const auto& c : status->unstaged) {
        if (c.path == u":!x")
            magic = c;
        if (c.path == u"new file.txt")
            untracked = c;
    }
    // One call covers both ways of discarding: the tracked file gets its content back from git,
    // the untracked one, which git could not restore, is moved to the trash.
    EXPECT_EQ(checkOf([&](auto done) { repo.discard({magic, untracked}, nullptr, done); }), std::nullopt);
    EXPECT_EQ(read(dir + QStringLiteral("/:!x")), QByteArray("magic\n"));
    // Read as a pattern, ":!x" would mean everything except x, and this file would have lost its
    // second line.
    EXPECT_EQ(read(dir + QStringLiteral("/with space.txt")), QByteArray("plain\nchanged\n"));
    EXPECT_EQ(trash.trashed(), QStringList{dir + QStringLiteral("/new file.txt")});
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/new file.txt")));
    Trash::setStandard(nullptr);

    // A failed restore moves nothing to the trash.
    FakeTrash second(bin.path() + QStringLiteral("/second"));
    Trash::setStandard(&second);
    GitRepository::Change unknown{QStringLiteral("no such file"), std::nullopt, GitRepository::Change::Kind::modified, {}};
    GitRepository::Change loose{QStringLiteral("new folder/a.txt"), std::nullopt, GitRepository::Change::Kind::untracked, {}};
    // The restore has to come before the trash. In the other order a.txt would already be gone
    // when git refuses the unknown name, and the discard would be half done.
    EXPECT_NE(checkOf([&](auto done) { repo.discard({unknown, loose}, nullptr, done); }), std::nullopt);
    EXPECT_TRUE(second.trashed().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/new folder/a.txt")));
    Trash::setStandard(nullptr);
}

TEST(GitRepositoryTest, TheSystemTrashKeepsTheFileWithItsRecord)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/unborn");
    const GitRepository repo{gitPath(), dir};
    // No replacement is set in this test, so the file goes through the system trash. That needs
    // the earlier tests to have put nullptr back.
    GitRepository::Change loose{QStringLiteral("loose.txt"), std::nullopt, GitRepository::Change::Kind::untracked, "loose.txt"};
    EXPECT_EQ(checkOf([&](auto done) { repo.discard({loose}, nullptr, done); }), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/loose.txt")));
    // The layout of the freedesktop trash: the file itself below files, and below info a record of
    // the same name with .trashinfo added, which desktops need to restore it.
    const QString trash = home.home() + QStringLiteral("/.local/share/Trash");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/loose.txt")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/loose.txt.trashinfo")));
}

TEST(GitRepositoryTest, OneHunkOfALatin1FileReachesTheIndexAsItsBytes)
{
    GitHome home;
    const QString dir = home.path() + QStringLiteral("/hunks");
    QDir().mkpath(dir);
    git(dir, {"init", "-q"});
    QByteArray text;
    for (int i = 1; i <= 20; ++i)
        text += "line " + QByteArray::number(i) + " caf\xe9\n";
    write(dir + QStringLiteral("/latin.txt"), text);
    git(dir, {"add", "latin.txt"});
    git(dir, {"commit", "-q", "-m", "one"});
    QByteArray changed = text;
    changed.replace("line 2 caf\xe9", "line 2 na\xefve");
    changed.replace("line 18 caf\xe9", "line 18 \xe0 la");
    write(dir + QStringLiteral("/latin.txt"), changed);

    const GitRepository repo{gitPath(), dir};
    const auto patch = await<std::optional<GitPatch>>([&](auto done) { repo.filePatch("latin.txt", false, false, nullptr, done); });
    ASSERT_TRUE(patch);
    ASSERT_EQ(patch->hunks.size(), 2);
    EXPECT_EQ(checkOf([&](auto done) { repo.apply(patch->patch(patch->hunks[1]), true, false, nullptr, done); }), std::nullopt);
    const QByteArray cached = git(dir, {"diff", "--cached", "-U3"});
    // The byte E0 has to come out of the index as it went in. A patch decoded as UTF-8 and encoded
    // again would carry replacement characters and change the file.
    EXPECT_TRUE(cached.contains("+line 18 \xe0 la\n")) << cached.toStdString();
    EXPECT_FALSE(cached.contains("line 2 na"));
    // Taken out of the index again, then the other hunk thrown away in the working tree.
    const auto staged = await<std::optional<GitPatch>>([&](auto done) { repo.filePatch("latin.txt", true, false, nullptr, done); });
    ASSERT_TRUE(staged);
    ASSERT_EQ(staged->hunks.size(), 1);
    EXPECT_EQ(checkOf([&](auto done) { repo.apply(staged->patch(staged->hunks[0]), true, true, nullptr, done); }), std::nullopt);
    EXPECT_TRUE(git(dir, {"diff", "--cached"}).isEmpty());
    // The patch was read before anything was staged and still fits, because the steps in between
    // touched only the index and not the working tree.
    EXPECT_EQ(checkOf([&](auto done) { repo.apply(patch->patch(patch->hunks[0]), false, true, nullptr, done); }), std::nullopt);
    QByteArray expected = text;
    expected.replace("line 18 caf\xe9", "line 18 \xe0 la");
    EXPECT_EQ(read(dir + QStringLiteral("/latin.txt")), expected);

    // An untracked file has no version in the index to compare with, so its patch consists of
    // added lines only.
    const auto untracked = [&] {
        write(dir + QStringLiteral("/fresh.txt"), "a\nb\n");
        return await<std::optional<GitPatch>>([&](auto done) { repo.filePatch("fresh.txt", false, true, nullptr, done); });
    }();
    ASSERT_TRUE(untracked);
    ASSERT_EQ(untracked->hunks.size(), 1);
    EXPECT_EQ(untracked->hunks[0].lines, (QStringList{"+a", "+b"}));
    // Asked for its staged side, the same file gives no patch at all rather than an empty one, as
    // it is not in the index.
    EXPECT_EQ(await<std::optional<GitPatch>>([&](auto done) { repo.filePatch("fresh.txt", true, false, nullptr, done); }),
              std::nullopt);
}

TEST(GitRepositoryTest, StashesAreChangedOnlyWhileTheListStillHoldsThem)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    const GitRepository repo{gitPath(), dir};
    // Each stash puts x.txt back to its committed content, so the next write is a change again and
    // makes a stash of its own. The newest entry gets index 0, so "two" is listed[0] and "one" is
    // listed[1].
    for (const char* text : {"one\n", "two\n"}) {
        write(dir + QStringLiteral("/x.txt"), text);
        git(dir, {"stash", "push", "-q"});
    }
    const auto listed = await<QList<GitRepository::Stash>>([&](auto done) { repo.stashes(nullptr, done); });
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].index, 0);
    EXPECT_EQ(listed[1].index, 1);
    EXPECT_EQ(listed[0].hash.size(), 40);

    // A stash made in a terminal moves the entries: the one shown is no longer stash@{1}.
    write(dir + QStringLiteral("/x.txt"), "three\n");
    git(dir, {"stash", "push", "-q"});
    // After the third stash, index 1 belongs to "two", while listed[1] still means "one". Dropping
    // by index alone would destroy the wrong entry, so the hash must be compared first and a
    // mismatch refused.
    EXPECT_EQ(checkOf([&](auto done) { repo.dropStash(listed[1], nullptr, done); }), GitRepository::stashesMovedError());
    EXPECT_EQ(git(dir, {"stash", "list"}).count('\n'), 3);

    const auto again = await<QList<GitRepository::Stash>>([&](auto done) { repo.stashes(nullptr, done); });
    ASSERT_EQ(again.size(), 3);
    // From a fresh list the same entry "one" now has index 2, its hash and index agree, and the
    // drop goes through.
    EXPECT_EQ(checkOf([&](auto done) { repo.dropStash(again[2], nullptr, done); }), std::nullopt);
    // Compared by hash, since the indexes of the remaining entries may shift with each drop.
    const QByteArray left = git(dir, {"stash", "list", "--format=%H"});
    EXPECT_TRUE(left.contains(again[0].hash.toUtf8()) && left.contains(again[1].hash.toUtf8()));
    EXPECT_FALSE(left.contains(again[2].hash.toUtf8()));
}

TEST(GitRepositoryTest, AStashLeavesTheAppsOwnFolderAndComesBackAfterTheAppRewroteIt)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    const GitRepository repo{gitPath(), dir};
    const QByteArray tracked = read(dir + QStringLiteral("/x.txt"));
    write(dir + QStringLiteral("/x.txt"), "changed\n");
    write(dir + QStringLiteral("/new.txt"), "untracked\n");
    QDir(dir).mkpath(QStringLiteral(".tessary"));
    write(dir + QStringLiteral("/.tessary/board.json"), "{}\n");

    EXPECT_EQ(checkOf([&](auto done) { repo.stash(nullptr, done); }), std::nullopt);
    EXPECT_EQ(read(dir + QStringLiteral("/x.txt")), tracked);
    // The untracked file goes into the stash too, while the equally untracked board below .tessary
    // stays where it is.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/new.txt")));
    EXPECT_EQ(read(dir + QStringLiteral("/.tessary/board.json")), QByteArray("{}\n"));

    // The app writes its board while the stash is away; the pop brings everything back over it.
    write(dir + QStringLiteral("/.tessary/board.json"), "{\"v\":2}\n");
    const auto listed = await<QList<GitRepository::Stash>>([&](auto done) { repo.stashes(nullptr, done); });
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(checkOf([&](auto done) { repo.popStash(listed[0], nullptr, done); }), std::nullopt);
    EXPECT_EQ(read(dir + QStringLiteral("/x.txt")), QByteArray("changed\n"));
    EXPECT_EQ(read(dir + QStringLiteral("/new.txt")), QByteArray("untracked\n"));
    EXPECT_EQ(read(dir + QStringLiteral("/.tessary/board.json")), QByteArray("{\"v\":2}\n"));
    EXPECT_TRUE(git(dir, {"stash", "list"}).isEmpty());

    // A pop that git refuses says what git said, not that a branch exists.
    write(dir + QStringLiteral("/new.txt"), "again\n");
    // Made by git directly, so that new.txt is part of the stash. Writing the file again
    // afterwards puts it in the way of the pop.
    git(dir, {"stash", "push", "-q", "--include-untracked"});
    write(dir + QStringLiteral("/new.txt"), "in the way\n");
    const auto blocked = await<QList<GitRepository::Stash>>([&](auto done) { repo.stashes(nullptr, done); });
    ASSERT_EQ(blocked.size(), 1);
    const Error refused = checkOf([&](auto done) { repo.popStash(blocked[0], nullptr, done); });
    ASSERT_TRUE(refused);
    // The message is git's own line about the file, and the file in the way keeps its content.
    EXPECT_EQ(refused->message, QStringLiteral("new.txt already exists, no checkout"));
    EXPECT_EQ(read(dir + QStringLiteral("/new.txt")), QByteArray("in the way\n"));
}

TEST(GitRepositoryTest, BranchesSwitchAndNamesThatReadAsOptionsAreRefused)
{
    GitHome home;
    const QString top = home.repositories();
    const QString bare = top + QStringLiteral("/remote.git");
    git(top + QStringLiteral("/detached"), {"checkout", "-q", "main"});
    git(top, {"clone", "-q", "--bare", top + QStringLiteral("/detached"), bare});
    git(bare, {"branch", "fix/a", "main"});
    const QString dir = top + QStringLiteral("/clone");
    git(top, {"clone", "-q", QStringLiteral("file://") + bare, dir});
    // git branch refuses a name that begins with a dash, but update-ref can create it. Passed on
    // as a plain argument, "--orphan=x" would be an option that starts an empty branch x and
    // clears the tracked files away.
    git(dir, {"update-ref", "refs/heads/--orphan=x", "HEAD"});
    const GitRepository repo{gitPath(), dir};

    const auto branches = await<QList<GitRepository::Branch>>([&](auto done) { repo.branches(nullptr, done); });
    QStringList ids;
    for (const auto& b : branches)
        ids << b.id() + (b.isCurrent ? QStringLiteral("*") : QString());
    // The prefix l/ marks local and r/ remote branches. origin/HEAD, which a clone also creates,
    // is not listed since it only points to another branch. The positions matter: elements 0 and 2
    // are used below.
    EXPECT_EQ(ids, (QStringList{"l/--orphan=x", "l/main*", "r/origin/fix/a", "r/origin/main"}));

    EXPECT_EQ(checkOf([&](auto done) { repo.switchTo(branches[0], nullptr, done); }), GitRepository::namingError());
    EXPECT_EQ(git(dir, {"branch", "--show-current"}).trimmed(), QByteArray("main"));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/x.txt"))); // the working tree stays

    // Switching to a remote branch makes a local one that tracks it. Only the remote's name is cut
    // off, so origin/fix/a becomes fix/a and keeps its own slash.
    EXPECT_EQ(checkOf([&](auto done) { repo.switchTo(branches[2], nullptr, done); }), std::nullopt);
    EXPECT_EQ(git(dir, {"branch", "--show-current"}).trimmed(), QByteArray("fix/a"));
    EXPECT_EQ(git(dir, {"rev-parse", "--abbrev-ref", "@{upstream}"}).trimmed(), QByteArray("origin/fix/a"));

    // An empty name, one that reads as an option and one with the range operator ".." are refused;
    // a slash inside a name is fine.
    EXPECT_FALSE(await<bool>([&](auto done) { repo.isValidBranchName(QString(), nullptr, done); }));
    EXPECT_FALSE(await<bool>([&](auto done) { repo.isValidBranchName(QStringLiteral("-x"), nullptr, done); }));
    EXPECT_FALSE(await<bool>([&](auto done) { repo.isValidBranchName(QStringLiteral("a..b"), nullptr, done); }));
    EXPECT_TRUE(await<bool>([&](auto done) { repo.isValidBranchName(QStringLiteral("feature/x"), nullptr, done); }));
    EXPECT_TRUE(await<bool>([&](auto done) { repo.hasRemote(nullptr, done); }));
    const GitRepository plain{gitPath(), top + QStringLiteral("/unborn")};
    EXPECT_FALSE(await<bool>([&](auto done) { plain.hasRemote(nullptr, done); }));
    // git log fails on a branch without commits. Callers get an empty list, and no message below,
    // instead of an error.
    EXPECT_TRUE(await<QList<GitRepository::Commit>>([&](auto done) { plain.log(50, std::nullopt, nullptr, done); }).isEmpty());
    EXPECT_EQ(await<std::optional<QString>>([&](auto done) { plain.lastCommitMessage(nullptr, done); }), std::nullopt);
}

TEST(GitRepositoryTest, HistoryRenamesAndBlameOfThisProjectsOwnRepository)
{
    GitHome home;
    const QString source = build::testData("/..");
    const QString dir = home.path() + QStringLiteral("/self");
    int cloned = -1;
    git(home.path(), {"clone", "-q", "--no-checkout", source, dir}, {}, &cloned);
    // All that follows reads the clone, so a failed clone ends the test here.
    ASSERT_EQ(cloned, 0);
    git(dir, {"checkout", "-q", "HEAD"});
    const GitRepository repo{gitPath(), dir};
    const auto commits = await<QList<GitRepository::Commit>>([&](auto done) { repo.log(50, std::nullopt, nullptr, done); });
    const QList<QByteArray> plain = git(dir, {"log", "-n", "50", "--format=%H"}).split('\n');
    // git ends each hash with a line feed, so the split yields one empty piece more than there are
    // commits: 3 commits give 4 pieces. With 50 or more in the history the limit decides.
    ASSERT_EQ(commits.size(), std::min<qsizetype>(50, plain.size() - 1));
    for (qsizetype i = 0; i < commits.size(); ++i)
        EXPECT_EQ(commits[i].hash.toUtf8(), plain[i]);
    EXPECT_EQ(commits[0].subject.toUtf8(), git(dir, {"log", "-1", "--format=%s"}).trimmed());

    // The files of each commit against git's own listing of them.
    for (int i = 0; i < std::min<qsizetype>(10, commits.size()); ++i) {
        const auto files = await<QList<GitRepository::Change>>([&](auto done) { repo.filesChanged(commits[i].hash, nullptr, done); });
        // The empty format drops the commit header and leaves just the names. The comparison
        // includes their order.
        const QList<QByteArray> names = git(dir, {"show", "--name-only", "--format=", commits[i].hash}).split('\n');
        QStringList expected;
        for (const QByteArray& name : names)
            if (!name.isEmpty())
                expected << QString::fromUtf8(name);
        QStringList got;
        for (const auto& c : files)
            got << c.path;
        EXPECT_EQ(got, expected) << commits[i].hash.toStdString();
    }
    // A hash that begins with a dash would be taken by git as an option. The answer has to be
    // empty, not the files of other commits.
    EXPECT_TRUE(await<QList<GitRepository::Change>>([&](auto done) { repo.filesChanged(QStringLiteral("--all"), nullptr, done); }).isEmpty());

    // Blame lines count from 1. This first line is checked against git's porcelain output below,
    // the third against the second reader.
    const auto line = await<std::optional<GitRepository::BlameLine>>([&](auto done) { repo.blame(QStringLiteral("README.md"), 1, nullptr, done); });
    ASSERT_TRUE(line);
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {build::testData("/fixtures/git/second-reader.py"), dir, QStringLiteral("blame"), QStringLiteral("README.md"), QStringLiteral("3")});
    reader.waitForFinished(60000);
    const QJsonObject second = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const auto third = await<std::optional<GitRepository::BlameLine>>([&](auto done) { repo.blame(QStringLiteral("README.md"), 3, nullptr, done); });
    ASSERT_TRUE(third);
    EXPECT_EQ(third->commit, second.value("commit").toString());
    EXPECT_EQ(third->author, second.value("author").toString());
    EXPECT_EQ(third->date, second.value("time").toDouble());
    EXPECT_EQ(third->summary, second.value("summary").toString());
    const QByteArray porcelain = git(dir, {"blame", "--porcelain", "-L", "1,1", "--", "README.md"});
    EXPECT_TRUE(porcelain.startsWith(line->commit.toUtf8()));
    EXPECT_TRUE(porcelain.contains("author " + line->author.toUtf8() + '\n'));
    EXPECT_TRUE(porcelain.contains("summary " + line->summary.toUtf8() + '\n'));
    EXPECT_EQ(await<std::optional<GitRepository::BlameLine>>([&](auto done) { repo.blame(QStringLiteral("no such file"), 1, nullptr, done); }),
              std::nullopt);
}

TEST(GitRepositoryTest, RemoteFailuresReadTheSameInAGermanEnvironment)
{
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        // Created inside the loop, so each locale starts with a fresh environment and untouched
        // repositories; the pushes of the first pass would otherwise change the outcome of the
        // second.
        GitHome home;
        home.set("LC_ALL", QString::fromLatin1(locale));
        home.set("LANGUAGE", QStringLiteral("de"));
        const QString top = home.repositories();
        const QString bare = top + QStringLiteral("/remote.git");
        git(top, {"init", "-q", "--bare", bare});
        const QString dir = top + QStringLiteral("/detached");
        git(dir, {"checkout", "-q", "main"});
        git(dir, {"remote", "add", "origin", QStringLiteral("file://") + bare});
        const GitRepository repo{gitPath(), dir};

        // A plain push on a branch without upstream (row 2), then published.
        EXPECT_EQ(checkOf([&](auto done) { repo.push(false, nullptr, done); })->message,
                  QStringLiteral("リモートの追跡ブランチがありません。")) << locale;
        // With true the push also sets the upstream, which the plain push after it needs in order
        // to get as far as being rejected.
        EXPECT_EQ(checkOf([&](auto done) { repo.push(true, nullptr, done); }), std::nullopt) << locale;
        // Someone else pushed first: rejected (row 3).
        const QString other = top + QStringLiteral("/other");
        git(top, {"clone", "-q", QStringLiteral("file://") + bare, other});
        write(other + QStringLiteral("/x.txt"), "theirs\n");
        git(other, {"commit", "-q", "-am", "theirs"});
        git(other, {"push", "-q"});
        write(dir + QStringLiteral("/x.txt"), "ours\n");
        // Both sides now have a commit on the same parent, so the push is no fast-forward and the
        // remote has to turn it down.
        git(dir, {"commit", "-q", "-am", "ours"});
        EXPECT_EQ(checkOf([&](auto done) { repo.push(false, nullptr, done); })->message,
                  QStringLiteral("リモートに新しい変更があります。先にプルしてください。")) << locale;
        // Nothing to commit (row 6).
        EXPECT_EQ(checkOf([&](auto done) { repo.commit(QStringLiteral("empty"), false, nullptr, done); })->message,
                  QStringLiteral("コミットする変更がありません。")) << locale;
        // A server that wants a password: git may not ask for one (row 1).
        QTcpServer server;
        // The server lives in this thread and answers only while an event loop runs. It works
        // because the fetch is awaited; a call that blocked the thread would leave git waiting for
        // a reply that could not be sent.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [&server] {
            // One signal can stand for several connections, so they are taken until none is
            // pending.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // The 401 with a Basic challenge makes git look for a password. As
                    // GIT_TERMINAL_PROMPT is 0 it cannot ask and fails instead of waiting. The
                    // zero length and the close tell the client that the reply is complete.
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
        git(dir, {"remote", "set-url", "origin", QStringLiteral("http://127.0.0.1:%1/x.git").arg(server.serverPort())});
        EXPECT_EQ(checkOf([&](auto done) { repo.fetch(nullptr, done); })->message,
                  QStringLiteral("認証できませんでした。ターミナルで一度 git push などをして、認証を済ませてください。"))
            << locale;
        // An unresolvable host (row 8).
        git(dir, {"remote", "set-url", "origin", "https://no-such-host.invalid/x.git"});
        EXPECT_EQ(checkOf([&](auto done) { repo.fetch(nullptr, done); })->message, QStringLiteral("リモートに接続できませんでした。"))
            << locale;
    }
}

TEST(GitRepositoryTest, PushPullAndFetchThroughAGitDaemon)
{
    GitHome home;
    const QString top = home.repositories();
    const QString bare = top + QStringLiteral("/served.git");
    git(top, {"init", "-q", "--bare", bare});
    // A free port on the loopback, then the daemon on it, stopped by its own process at the end.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // The port has to be released before the daemon can bind to it.
    probe.close();
    // The daemon program itself, so that its own pid is the one stopped ("git daemon" would
    // leave it running as its child).
    const QString daemonProgram = QString::fromUtf8(git(top, {"--exec-path"}).trimmed()) + QStringLiteral("/git-daemon");
    QProcess daemon;
    // A daemon refuses pushes unless receive-pack is enabled, and serves only marked repositories
    // unless all are exported. The base path turns /served.git in the URL into the folder of that
    // name below top.
    daemon.start(daemonProgram, {"--reuseaddr", "--export-all", "--enable=receive-pack", "--listen=127.0.0.1",
                             QStringLiteral("--port=%1").arg(port), QStringLiteral("--base-path=") + top, top});
    ASSERT_TRUE(daemon.waitForStarted());
    const QString url = QStringLiteral("git://127.0.0.1:%1/served.git").arg(port);
    const QString dir = top + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    git(dir, {"remote", "add", "origin", url});
    const GitRepository repo{gitPath(), dir};
    // Starts as an error so that the loop is entered. waitForStarted only says that the process
    // runs, not that it listens, so the push is tried up to 50 times with 100 ms between, about 5
    // seconds of waiting at most besides the pushes themselves.
    Error pushed = GitError{};
    for (int attempt = 0; attempt < 50 && pushed; ++attempt) { // the daemon takes a moment to listen
        pushed = checkOf([&](auto done) { repo.push(true, nullptr, done); });
        if (pushed) {
            QEventLoop wait;
            QTimer::singleShot(100, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    EXPECT_EQ(pushed, std::nullopt);
    EXPECT_EQ(git(bare, {"rev-parse", "main"}), git(dir, {"rev-parse", "HEAD"}));

    const QString other = top + QStringLiteral("/other");
    git(top, {"clone", "-q", url, other});
    write(other + QStringLiteral("/x.txt"), "from the other clone\n");
    git(other, {"commit", "-q", "-am", "other"});
    git(other, {"push", "-q", "origin", "main"});
    git(other, {"push", "-q", "origin", "main:gone"});
    // This side has no commits of its own since the push, so the pull is a plain fast-forward.
    EXPECT_EQ(checkOf([&](auto done) { repo.pull(nullptr, done); }), std::nullopt);
    EXPECT_EQ(read(dir + QStringLiteral("/x.txt")), QByteArray("from the other clone\n"));
    EXPECT_EQ(checkOf([&](auto done) { repo.fetch(nullptr, done); }), std::nullopt);
    EXPECT_TRUE(git(dir, {"branch", "-r"}).contains("origin/gone"));
    // An empty source before the colon deletes the branch on the server. A fetch without pruning
    // would keep showing origin/gone.
    git(other, {"push", "-q", "origin", ":gone"});
    EXPECT_EQ(checkOf([&](auto done) { repo.fetch(nullptr, done); }), std::nullopt);
    EXPECT_FALSE(git(dir, {"branch", "-r"}).contains("origin/gone")); // pruned
    // The daemon would serve on without end. Waiting after the kill lets the process be gone
    // before its QProcess and the folders it serves are cleaned up.
    daemon.kill();
    daemon.waitForFinished();
}

TEST(GitRepositoryTest, APullOfDivergedBranchesMergesUnlessThePersonChoseToRebase)
{
    for (const char* rebase : {"", "true"}) {
        GitHome home;
        const QString top = home.repositories();
        const QString bare = top + QStringLiteral("/remote.git");
        git(top, {"init", "-q", "--bare", bare});
        const QString dir = top + QStringLiteral("/detached");
        git(dir, {"checkout", "-q", "main"});
        git(dir, {"remote", "add", "origin", QStringLiteral("file://") + bare});
        git(dir, {"push", "-q", "-u", "origin", "main"});
        // The empty string begins with the terminating zero, so the first pass leaves pull.rebase
        // unset and tests the behaviour without a choice.
        if (*rebase)
            git(dir, {"config", "pull.rebase", QString::fromLatin1(rebase)});
        const QString other = top + QStringLiteral("/other");
        git(top, {"clone", "-q", QStringLiteral("file://") + bare, other});
        write(other + QStringLiteral("/theirs.txt"), "theirs\n");
        git(other, {"add", "-A"});
        git(other, {"commit", "-q", "-m", "theirs"});
        git(other, {"push", "-q"});
        // The two sides add different files, so the branches diverge without a conflict and both a
        // merge and a rebase can finish.
        write(dir + QStringLiteral("/ours.txt"), "ours\n");
        git(dir, {"add", "-A"});
        git(dir, {"commit", "-q", "-m", "ours"});
        const GitRepository repo{gitPath(), dir};
        EXPECT_EQ(checkOf([&](auto done) { repo.pull(nullptr, done); }), std::nullopt) << rebase;
        EXPECT_EQ(read(dir + QStringLiteral("/theirs.txt")), QByteArray("theirs\n")) << rebase;
        const QByteArray parents = git(dir, {"log", "-1", "--format=%P"}).trimmed();
        // %P lists the parents separated by spaces: a merge has two and thus one space, a rebased
        // commit has one parent and no space.
        EXPECT_EQ(parents.count(' '), *rebase ? 0 : 1) << "a merge commit without a choice, a rebase with one: " << rebase;
    }
}

TEST(GitRepositoryTest, CommitKeepsInnerBlankLinesAndInitMakesARepository)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/unborn");
    const GitRepository repo{gitPath(), dir};
    EXPECT_EQ(checkOf([&](auto done) { repo.commit(QStringLiteral("Subject\n\nBody after a blank line\n\nand another"), false, nullptr, done); }),
              std::nullopt);
    EXPECT_EQ(git(dir, {"log", "-1", "--format=%B"}).trimmed(), QByteArray("Subject\n\nBody after a blank line\n\nand another"));
    // Unlike git's output above, which is trimmed first, the message comes back without a final
    // line feed and can be compared as it is.
    EXPECT_EQ(await<std::optional<QString>>([&](auto done) { repo.lastCommitMessage(nullptr, done); }),
              QStringLiteral("Subject\n\nBody after a blank line\n\nand another"));

    const QString fresh = home.path() + QStringLiteral("/fresh");
    // The folder must exist beforehand, as the run is started inside it.
    QDir().mkpath(fresh);
    const Output made = await<Output>([&](auto done) { GitRepository{gitPath(), fresh}.init(nullptr, done); });
    EXPECT_EQ(made.status, 0);
    EXPECT_TRUE(QFileInfo(fresh + QStringLiteral("/.git")).isDir());
}

TEST(GitRepositoryTest, TheDiffsForTheAILeaveOutExcludedFilesAndCountCharacters)
{
    GitHome home;
    const QString dir = home.path() + QStringLiteral("/ai");
    QDir().mkpath(dir);
    git(dir, {"init", "-q"});
    write(dir + QStringLiteral("/code.txt"), "a\n");
    write(dir + QStringLiteral("/.env"), "KEY=1\n");
    git(dir, {"add", "-A"});
    git(dir, {"commit", "-q", "-m", "one"});
    write(dir + QStringLiteral("/code.txt"), "a\nb\n");
    write(dir + QStringLiteral("/.env"), "KEY=secret\n");
    git(dir, {"add", "-A"});
    const GitRepository repo{gitPath(), dir};
    // Returns true for a path that is to be left out. The name of the file has to vanish with its
    // content, so the header of its diff goes too.
    const auto excluded = [](const QString& path) { return path == u".env"; };
    const QString staged = await<QString>([&](auto done) { repo.stagedDiff(60000, excluded, nullptr, done); });
    EXPECT_TRUE(staged.contains(QStringLiteral("+b"))) << staged.toStdString();
    EXPECT_FALSE(staged.contains(QStringLiteral("secret")));
    EXPECT_FALSE(staged.contains(QStringLiteral(".env")));
    // Without a filter the secret does appear, which shows that the checks above test the filter
    // and not an empty diff.
    const QString all = await<QString>([&](auto done) { repo.stagedDiff(60000, nullptr, nullptr, done); });
    EXPECT_TRUE(all.contains(QStringLiteral("secret")));
    // A limit of 10 characters is far below the length of this diff, so the text is cut and the
    // note about it is put at the end.
    const QString shortOne = await<QString>([&](auto done) { repo.stagedDiff(10, nullptr, nullptr, done); });
    EXPECT_TRUE(shortOne.endsWith(QStringLiteral("\n…（長いので省略）")));

    // Unstages both files and restores them, so that no diff is left and the next call has only
    // the new names to report.
    git(dir, {"reset", "-q"});
    git(dir, {"checkout", "-q", "--", "."});
    const QString fresh = await<QString>([&](auto done) {
        repo.workingDiff({QStringLiteral("n1.txt"), QStringLiteral("n2.txt")}, false, 60000, nullptr, nullptr, done);
    });
    // The two line feeds separate the list from the diff before it, which is empty here. n1.txt
    // and n2.txt were never written: the names are listed as they were given.
    EXPECT_EQ(fresh, QStringLiteral("\n\nNew files:\n- n1.txt\n- n2.txt"));
}

} // namespace wexly::GitRepositoryTests
