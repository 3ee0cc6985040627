// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/navigator/FileTreeModel.h"
#include "models/navigator/TreeFiles.h"

#include "domain/core/NativePath.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/platform/Trash.h"
#include "services/project/SafeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace wexly::file_tree_model_tests {

using Creation = FileTreeModel::Creation;

// Creates the parent folders first, so a test can name a nested path straight away, and replaces
// whatever the file held. A failed open ends this helper but not the calling test, because a fatal
// gtest assertion returns from the current function alone, which is also why the helper returns
// void.
void write(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, just like an empty file. Comparing the result
// with non-empty text therefore also checks that the file exists.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the listing, so comparing the result with a literal list checks sorting as
// well as content.
QStringList names(const QList<FileNode>& nodes)
{
    QStringList out;
    for (const FileNode& node : nodes)
        out.append(node.name);
    return out;
}

// A project folder beside an outside folder, a fake trash and a fake clock.
class FileTreeModelTest : public ::testing::Test {
protected:
    // Must stay the first member: root, outside and the trash are initialised from its path in
    // declaration order. It is also destroyed last, so the temporary folder outlives the model
    // working in it.
    QTemporaryDir place;
    QString root = place.path() + QStringLiteral("/proj");
    QString outside = place.path() + QStringLiteral("/outside");
    MemoryPreferences defaults;
    FakeTrash bin{place.path() + QStringLiteral("/trash")};
    FakeClock clock;
    // Takes the clock by reference and so must follow it. The tree is declared below both and is
    // therefore destroyed before them.
    SharedClockScope clockScope{clock};
    // Held by pointer so that SetUp can build it once the folders exist, and so that a test can
    // close the model midway with reset().
    std::unique_ptr<FileTreeModel> tree;

    void SetUp() override
    {
        QDir().mkpath(root);
        QDir().mkpath(outside);
        tree = std::make_unique<FileTreeModel>(root, defaults, bin);
    }
    // Joins text and nothing more, so the path need not exist: at("src/a.txt") is root followed by
    // "/src/a.txt".
    QString at(const QString& relative) const { return root + u'/' + relative; }
    // Lets the copy on the thread pool finish and report back.
    void settleCopies()
    {
        // Gives up quietly after 500 rounds of 2 ms, roughly a second. A copy that takes longer
        // shows up as a failed expectation in the test, not here.
        for (int i = 0; i < 500; ++i) {
            QCoreApplication::processEvents();
            if (BlockingWork::pool().activeThreadCount() == 0) {
                // The worker may have posted its result after the pass at the top of the loop.
                // With the pool idle, one more pass delivers that result and the second delivers
                // events queued while handling it.
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                return;
            }
            QThread::msleep(2);
        }
    }
};

TEST_F(FileTreeModelTest, ReportsReachTheirCallbacksAndDropOnlyTheListingsTheyName)
{
    write(at("src/a.txt"));
    write(at("docs/b.txt"));
    QStringList boards, changed;
    int git = 0;
    tree->onBoardFilesChange = [&](const QStringList& p) { boards += p; };
    tree->onExternalChange = [&](const QStringList& p) { changed += p; };
    tree->onGitChange = [&] { ++git; };
    // Holds one report and what it should cause. The revision is a difference, not an absolute
    // number, so rows do not depend on the ones before them.
    struct Row {
        QStringList report;
        int git;
        QStringList boards;
        QStringList changed;
        qint64 revisions;
    };
    const QString board = at(".tessary/boards/X.json");
    // The second row mixes two kinds of path in one report: the board goes to onBoardFilesChange,
    // notes.md to onExternalChange, and the revision rises by one. The git index reaches its own
    // callback without a new revision, and the last two rows cause nothing.
    const QList<Row> rows{
        {{at(".git/index")}, 1, {}, {}, 0},
        {{board, at("notes.md")}, 0, {board}, {at("notes.md")}, 1},
        {{at(".DS_Store")}, 0, {}, {}, 0},
        {{at(".tessary/project.json")}, 0, {}, {}, 0},
    };
    for (const Row& row : rows) {
        // The callbacks append and count, so leftovers from the previous row would be mistaken for
        // results of this one.
        boards.clear();
        changed.clear();
        git = 0;
        const qint64 before = tree->revision();
        tree->handleReport(row.report);
        EXPECT_EQ(git, row.git) << row.report.join(u' ').toStdString();
        EXPECT_EQ(boards, row.boards);
        EXPECT_EQ(changed, row.changed);
        EXPECT_EQ(tree->revision() - before, row.revisions);
    }

    // The cache: an outside change drops the file's and its folder's listings only.
    EXPECT_EQ(names(tree->children(at("src"))), QStringList{"a.txt"});
    EXPECT_EQ(names(tree->children(at("docs"))), QStringList{"b.txt"});
    // Both files are made directly on disk after the two folders were listed. The model hears of a
    // change only through the handleReport call below, so until then it answers with the old
    // lists.
    write(at("src/c.txt"));
    write(at("docs/d.txt"));
    EXPECT_EQ(names(tree->children(at("src"))), QStringList{"a.txt"}) << "answered from the cache";
    // The report names a.txt, not the new c.txt. Dropping the list of the folder around a.txt is
    // enough for c.txt to appear at the next read, while docs keeps its old answer although d.txt
    // is there.
    tree->handleReport({at("src/a.txt")});
    EXPECT_EQ(names(tree->children(at("src"))), (QStringList{"a.txt", "c.txt"}));
    EXPECT_EQ(names(tree->children(at("docs"))), QStringList{"b.txt"}) << "other folders keep their lists";
}

TEST_F(FileTreeModelTest, RenamesByOtherProgramsAreFollowedAsRenamesInTheTree)
{
    write(at("src/a.txt"));
    write(at(".git/HEAD"));
    tree->expand(at("src"));
    QList<std::pair<QString, QString>> moved;
    tree->onMove = [&](const QString& from, const QString& to) { moved.append({from, to}); };
    // The new folders' watches are in place first.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds handle pending events and move the fake clock by 6 s in total, so delayed
        // work that waits on either of them can run before the files are moved.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.advance(300);
    }
    // Prepares a save in the style of many editors: new content goes to a temporary file, which is
    // then moved over the real one.
    write(at("src/.a.txt.tmp"), "saved");
    // The moves run in a separate process, so the model is not told of them by its own methods.
    // The commands are chained with &&, so a zero result means that all four took place.
    ASSERT_EQ(::system(QStringLiteral("cd '%1' && mv src/.a.txt.tmp src/a.txt && mv src/a.txt src/b.txt && mv src lib && "
                                      "mv .git/HEAD .git/HEAD.old")
                           .arg(root).toLocal8Bit().constData()),
              0);
    // Four moves happen but two are expected. Putting the temporary file over a.txt counts as a
    // save, and the move inside .git is not reported. The paths are relative to the root and in
    // the order of the moves, so the file's rename still says src.
    const QList<std::pair<QString, QString>> wanted{{"src/a.txt", "src/b.txt"}, {"src", "lib"}};
    // Ends as soon as two moves have arrived, or after 500 rounds. Real sleep gives the system
    // time to deliver its notifications, and the fake clock has to be moved by hand for timers to
    // fire.
    for (int i = 0; i < 500 && moved.size() < wanted.size(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.advance(300);
        QThread::msleep(2);
    }
    EXPECT_EQ(moved, wanted);
    // The open state was stored under src, so following the folder's rename must also carry the
    // state over to the new path.
    EXPECT_TRUE(tree->isExpanded(at("lib")));
    EXPECT_FALSE(tree->isExpanded(at("src")));
}

TEST_F(FileTreeModelTest, AFolderThatCannotBeReadSaysWhyWhenOpened)
{
    // The link points at its own name, so resolving it fails for each user, root included. Taking
    // away read permission would not stop a test run as root.
    ASSERT_EQ(::symlink("loop", QFile::encodeName(at("loop")).constData()), 0);
    write(at("src/a.txt"));
    tree->toggle(at("src"));
    EXPECT_FALSE(tree->errorMessage());
    tree->toggle(at("loop"));
    EXPECT_EQ(tree->errorMessage(), QStringLiteral("「loop」を開けません: リンクが自分自身をたどっています"));
    tree->setErrorMessage(std::nullopt);
    // This second toggle closes the folder, which shows that the failed opening above still marked
    // it as open. The expand call below then opens it again and brings the message back.
    tree->toggle(at("loop"));
    EXPECT_FALSE(tree->errorMessage()) << "closing says nothing";
    tree->expand(at("loop"));
    EXPECT_TRUE(tree->errorMessage());
}

TEST_F(FileTreeModelTest, LargeFoldersAndReportBurstsCostOneRevision)
{
    QDir().mkpath(at("big"));
    for (int i = 0; i < 10000; ++i) {
        // Plain system calls create ten thousand empty files without checking the parent folder
        // each time, as the write helper would.
        const int fd = ::open(QFile::encodeName(at(QStringLiteral("big/f%1").arg(i))).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    EXPECT_EQ(tree->children(at("big")).size(), 10000);
    // Numbers inside names are sorted by value. In plain character order f10 would come right
    // after f1, at index 2, and f9 would be far down the list.
    EXPECT_EQ(tree->children(at("big"))[9].name, QStringLiteral("f9"));
    EXPECT_EQ(tree->children(at("big"))[10].name, QStringLiteral("f10"));
    QStringList burst;
    for (int i = 0; i < 10000; ++i)
        burst.append(at(QStringLiteral("big/f%1").arg(i)));
    int reports = 0;
    tree->onExternalChange = [&](const QStringList& paths) { reports += int(paths.size()); };
    const qint64 before = tree->revision();
    // The whole burst is one call and costs one revision, however many paths it holds. The
    // callback adds up path counts, so the total holds whether the paths arrive in one call or
    // several.
    tree->handleReport(burst);
    EXPECT_EQ(tree->revision(), before + 1);
    EXPECT_EQ(reports, 10000);
    // A removed root lists nothing.
    QDir(root).removeRecursively();
    // Reporting big also drops the list of the folder around it, which is the root. Reading the
    // root again finds no folder on disk and gives an empty list.
    tree->handleReport({at("big")});
    EXPECT_TRUE(tree->children(root).isEmpty());
}

TEST_F(FileTreeModelTest, OpenFoldersAreRememberedPerRoot)
{
    QDir().mkpath(at("a"));
    tree->expand(at("a"));
    // The stored list holds absolute paths, and its key contains the root, so two projects sharing
    // the same preferences do not mix their open folders.
    EXPECT_EQ(defaults.stringArray(tree->defaultsKey()), QStringList{at("a")});
    EXPECT_EQ(tree->defaultsKey(), QStringLiteral("tree.expanded.") + root);
    // Removing the stored value makes a write detectable: if expanding the already open folder
    // saved anything, the key would be back.
    defaults.removeObject(tree->defaultsKey());
    tree->expand(at("a"));
    EXPECT_FALSE(defaults.stringArray(tree->defaultsKey())) << "expanding an open folder writes nothing";
    tree->toggle(at("a"));
    EXPECT_FALSE(tree->isExpanded(at("a")));
    // Closing the last folder stores an empty list. That differs from the check three lines up,
    // where no value is stored at all.
    EXPECT_EQ(defaults.stringArray(tree->defaultsKey()), QStringList{});
    // No folder b exists on disk. The open state is kept by path alone, so a second model on the
    // same root and preferences still finds it open.
    tree->toggle(at("b"));
    FileTreeModel again(root, defaults, bin);
    EXPECT_TRUE(again.isExpanded(at("b")));
    // A fresh layout starts closed and keeps the stored set until the first change.
    FileTreeModel fresh(root, defaults, bin, true);
    EXPECT_TRUE(fresh.expanded().isEmpty());
    EXPECT_EQ(defaults.stringArray(fresh.defaultsKey()), QStringList{at("b")});
    // The first change writes the fresh model's own set, so c replaces the stored b instead of
    // being added to it.
    fresh.toggle(at("c"));
    EXPECT_EQ(defaults.stringArray(fresh.defaultsKey()), QStringList{at("c")});
    // A stored value of another type counts as no open folders instead of stopping the model from
    // being built.
    defaults.setString(again.defaultsKey(), QStringLiteral("not a list"));
    FileTreeModel wrong(root, defaults, bin);
    EXPECT_TRUE(wrong.expanded().isEmpty());
}

TEST_F(FileTreeModelTest, AllFilesKeepsItsFirstAnswerUntilTheRevisionChanges)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", ".env", "node_modules/x.js"})
        write(at(QString::fromLatin1(name)));
    // The small limit is asked first on purpose. The answer cut at three must not be reused for
    // the limit of 8000, which has to give all five. The hidden .env and the file under
    // node_modules are left out.
    EXPECT_EQ(tree->allFiles(3), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(tree->allFiles(2), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(tree->allFiles(8000), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
}

TEST_F(FileTreeModelTest, NamesAreCheckedBeforeAnythingIsMade)
{
    write(at("docs/taken.md"));
    // Pairs each refused name with its exact message. A tab and an ideographic space count as
    // blank. "../../escape" gets the message about the slash and not the one about dots, so the
    // check for forbidden characters decides first.
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("   "), QStringLiteral("名前を入力してください")},
        {QStringLiteral("\t\u3000"), QStringLiteral("名前を入力してください")},
        {QStringLiteral("a/b"), QStringLiteral("「/」「:」は使えません")},
        {QStringLiteral("a:b"), QStringLiteral("「/」「:」は使えません")},
        {QStringLiteral(".."), QStringLiteral("この名前は使えません")},
        {QStringLiteral("."), QStringLiteral("この名前は使えません")},
        {QStringLiteral("../../escape"), QStringLiteral("「/」「:」は使えません")},
        {QStringLiteral("taken.md"), QStringLiteral("同じ名前があります")},
    };
    for (const auto& row : rows) {
        tree->beginCreating(Creation::file, at("docs"));
        EXPECT_FALSE(tree->commitCreate(row.first)) << row.first.toStdString();
        EXPECT_EQ(tree->errorMessage(), row.second) << row.first.toStdString();
        EXPECT_TRUE(tree->creating()) << "the row stays for correction";
    }
    // Hidden entries are listed too, so a stray file of any name would show. From docs,
    // "../../escape" would land beside the project folder, which is why that place is checked as
    // well.
    EXPECT_EQ(QDir(at("docs")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"taken.md"});
    EXPECT_FALSE(QFileInfo::exists(place.path() + QStringLiteral("/escape")));

    // Uses the entry left open by the last refused row, without a new beginCreating. The spaces
    // around the name are trimmed, and success closes the entry, clears the message, opens docs
    // and selects the new file.
    const std::optional<QString> made = tree->commitCreate(QStringLiteral(" report.md "));
    EXPECT_EQ(made, at("docs/report.md"));
    EXPECT_TRUE(QFileInfo(at("docs/report.md")).isFile());
    EXPECT_EQ(tree->selectedPath(), at("docs/report.md"));
    EXPECT_FALSE(tree->creating());
    EXPECT_FALSE(tree->errorMessage());
    EXPECT_TRUE(tree->isExpanded(at("docs")));
    EXPECT_EQ(names(tree->children(at("docs"))), (QStringList{"report.md", "taken.md"}));

    tree->beginCreating(Creation::folder, root);
    // Here the root is the parent folder, and the folder kind makes a directory where the earlier
    // commit made a file.
    EXPECT_EQ(tree->commitCreate(QStringLiteral("src")), at("src"));
    EXPECT_TRUE(QFileInfo(at("src")).isDir());
}

TEST_F(FileTreeModelTest, RenamesAndMovesNeverReplaceAndReportTheirPaths)
{
    write(at("a.txt"), "a");
    write(at("b.txt"), "b");
    write(at("src/inner/x.txt"));
    QList<QPair<QString, QString>> moves;
    tree->onMove = [&](const QString& from, const QString& to) { moves.append({from, to}); };

    tree->beginRenaming(at("a.txt"));
    // Trimming gives the name the file already has. This must be noticed before the check for
    // taken names, or the file would clash with itself.
    tree->commitRename(at("a.txt"), QStringLiteral("  a.txt "));
    EXPECT_FALSE(tree->renamingPath()) << "its own name just closes the field";
    EXPECT_TRUE(moves.isEmpty());

    tree->beginRenaming(at("a.txt"));
    tree->commitRename(at("a.txt"), QStringLiteral("b.txt"));
    EXPECT_EQ(tree->errorMessage(), QStringLiteral("同じ名前があります"));
    // The refused name leaves the field open, so the next commitRename carries on from here
    // without another beginRenaming.
    EXPECT_EQ(tree->renamingPath(), at("a.txt"));
    EXPECT_EQ(read(at("b.txt")), "b");

    tree->commitRename(at("a.txt"), QStringLiteral("c.txt"));
    EXPECT_FALSE(tree->renamingPath());
    EXPECT_EQ(read(at("c.txt")), "a");
    EXPECT_EQ(tree->selectedPath(), at("c.txt"));
    // The callback gets paths relative to the root, whereas the model's methods take and return
    // absolute ones.
    EXPECT_EQ(moves.first(), (QPair<QString, QString>{"a.txt", "c.txt"}));

    // A press on another row ended the entry: that row keeps the selection.
    tree->beginRenaming(at("c.txt"));
    // After the previous rename the selection was c.txt. It moves to another row before the
    // commit, so the commit must not pull it to the new name as it did for c.txt above.
    tree->setSelectedPath(at("b.txt"));
    tree->commitRename(at("c.txt"), QStringLiteral("d.txt"));
    EXPECT_EQ(read(at("d.txt")), "a");
    EXPECT_EQ(tree->selectedPath(), at("b.txt"));

    // Into itself, into its own subfolder, into its parent: nothing, no message.
    tree->setErrorMessage(std::nullopt);
    moves.clear();
    // For src, its own path and src/inner would put the folder inside itself, and the root is
    // where it already lies. None of the three is treated as a name conflict, although src is
    // present in the root.
    for (const QString& folder : {at("src"), at("src/inner"), root}) {
        tree->move(at("src"), folder);
        EXPECT_TRUE(QFileInfo(at("src/inner/x.txt")).exists());
    }
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_FALSE(tree->errorMessage());

    write(at("dst/x.txt"), "kept");
    // A taken name in the target folder refuses the move: the file there keeps its content and the
    // source stays in place. Nothing is renamed to make room.
    tree->move(at("src/inner/x.txt"), at("dst"));
    EXPECT_EQ(tree->errorMessage(), QStringLiteral("同じ名前があります"));
    EXPECT_EQ(read(at("dst/x.txt")), "kept");
    EXPECT_TRUE(QFileInfo::exists(at("src/inner/x.txt")));

    // An open folder keeps its open state under its new path.
    tree->expand(at("src"));
    tree->move(at("src"), at("dst"));
    EXPECT_TRUE(tree->isExpanded(at("dst/src")));
    EXPECT_TRUE(QFileInfo::exists(at("dst/src/inner/x.txt")));
    EXPECT_EQ(moves.last(), (QPair<QString, QString>{"src", "dst/src"}));
}

TEST_F(FileTreeModelTest, NamesThatAreNotUTF8AreListedAndActedOnByTheirBytes)
{
    // "bad\xff.txt" shows as "bad\uFFFD.txt", the name of the other file, yet each keeps its
    // own bytes: opening, renaming and trashing one never touches the other.
    const QByteArray raw = NativePath::encode(root) + "/bad\xff.txt";
    // Created through the raw bytes, as 0xff cannot occur in valid UTF-8. Going through a string
    // with the replacement character would name the other file instead.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "stray", 5), 5);
    ::close(fd);
    // This name really contains U+FFFD, stored as its three valid UTF-8 bytes. On screen it looks
    // the same as the stray one, but on disk the two names differ.
    const QString other = at(QString::fromUtf16(u"bad\uFFFD.txt"));
    write(other, "other");
    const QList<FileNode> listed = tree->children(root);
    ASSERT_EQ(listed.size(), 2);
    // Both names look alike, so the test does not assume which is listed first and picks the entry
    // whose path is not the other file's.
    const FileNode stray = listed[0].url == other ? listed[1] : listed[0];
    // The path must turn back into the exact bytes on disk. Only the shown form replaces the odd
    // byte, so a shown name must not be used to reach the file.
    EXPECT_EQ(NativePath::encode(stray.url), raw);
    EXPECT_EQ(NativePath::shown(stray.name), QString::fromUtf16(u"bad\uFFFD.txt"));
    EXPECT_EQ(SafeFile::readRegular(stray.url), QByteArray("stray"));

    tree->beginRenaming(stray.url);
    tree->commitRename(stray.url, QStringLiteral("renamed.txt"));
    EXPECT_EQ(read(at("renamed.txt")), "stray");
    EXPECT_EQ(read(other), "other");

    // Back under its old bytes, then into the trash, by those bytes.
    ASSERT_TRUE(TreeFiles::moveNoReplace(at("renamed.txt"), stray.url));
    // The move above went straight to the disk, not through the model, so the cached list of the
    // root has to be dropped by hand.
    tree->invalidate({root});
    tree->confirmTrash(stray.url);
    tree->trash();
    EXPECT_EQ(bin.trashed(), QStringList{stray.url});
    // Asks the system for the raw name, and a non-zero result means that it is gone. The reads
    // below show that the trash received the stray content and that the lookalike file is
    // untouched.
    EXPECT_NE(::access(raw.constData(), F_OK), 0);
    EXPECT_EQ(read(bin.placeOf(0)), "stray");
    EXPECT_EQ(read(other), "other");
}

TEST_F(FileTreeModelTest, FreeNamesCountFromTwo)
{
    write(at("notes.txt"));
    write(at("notes 2.txt"));
    write(at("Makefile"));
    QDir().mkpath(at("src"));
    // "notes 2.txt" is taken, so counting goes on to 3. The number goes before the extension, or
    // at the end for Makefile and src, which have none.
    EXPECT_EQ(FileTreeModel::uniqueDestination("notes.txt", root), at("notes 3.txt"));
    EXPECT_EQ(FileTreeModel::uniqueDestination("Makefile", root), at("Makefile 2"));
    EXPECT_EQ(FileTreeModel::uniqueDestination("src", root), at("src 2"));
    EXPECT_EQ(FileTreeModel::uniqueDestination("free.md", root), at("free 2.md")) << "never the plain name";

    // Duplicating uses the same numbering. It is finished when the call returns, so unlike drops
    // and pastes it needs no settleCopies.
    tree->duplicate(at("notes.txt"));
    EXPECT_TRUE(QFileInfo::exists(at("notes 3.txt")));
    EXPECT_EQ(tree->selectedPath(), at("notes 3.txt"));
}

TEST_F(FileTreeModelTest, CopiesTakeLinksAsLinksAndSkipSpecialFiles)
{
    write(at("src/a.txt"), "a");
    write(outside + QStringLiteral("/secret.txt"), "secret");
    // Following this link would bring the outside file into the copy. The next link leads to the
    // folder holding src, so following it would come back to src again and again.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(at("src/out")).constData()), 0);
    ASSERT_EQ(::symlink("..", QFile::encodeName(at("src/loop")).constData()), 0);
    // Opening a pipe for reading waits until someone writes to it, so a copy that treated it as a
    // normal file would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("src/pipe")).constData(), 0600), 0);
    tree->duplicate(at("src"));
    const QString copy = at("src 2");
    EXPECT_EQ(read(copy + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("/out")).symLinkTarget(), outside);
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/loop")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/pipe")));
    // The skipped pipe is reported as an error, but the rest of the copy stays: one item that
    // cannot be copied does not undo the others.
    ASSERT_TRUE(tree->errorMessage());
    EXPECT_TRUE(tree->errorMessage()->startsWith(QStringLiteral("コピーできませんでした: "))) << tree->errorMessage()->toStdString();
    EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"secret.txt"});
}

TEST_F(FileTreeModelTest, TheTrashTakesOnlyWhatWasConfirmed)
{
    write(at("docs/a.txt"), "a");
    QStringList deleted;
    tree->onDelete = [&](const QString& p) { deleted.append(p); };
    // Nothing has been confirmed yet, so this call must leave the trash empty.
    tree->trash();
    EXPECT_TRUE(bin.trashed().isEmpty());
    tree->setSelectedPath(at("docs/a.txt"));
    tree->confirmTrash(at("docs/a.txt"));
    // confirmTrash only notes the path. trash() then acts on it and clears it, so a repeated call
    // has nothing left to take.
    EXPECT_EQ(tree->pendingTrash(), at("docs/a.txt"));
    tree->trash();
    EXPECT_FALSE(tree->pendingTrash());
    EXPECT_EQ(bin.trashed(), QStringList{at("docs/a.txt")});
    EXPECT_EQ(read(bin.placeOf(0)), "a");
    EXPECT_FALSE(tree->selectedPath());
    // onDelete gets the path relative to the root, while the trash records the absolute one.
    EXPECT_EQ(deleted, QStringList{"docs/a.txt"});

    write(at("b.txt"));
    bin.failWith = QStringLiteral("no trash here");
    tree->confirmTrash(at("b.txt"));
    tree->trash();
    EXPECT_EQ(tree->errorMessage(), QStringLiteral("ゴミ箱に入れられませんでした: no trash here"));
    EXPECT_TRUE(QFileInfo::exists(at("b.txt")));
    // The fake trash must work again here. Otherwise the root would survive because of the failure
    // and not because the model refuses to trash it.
    bin.failWith.clear();
    tree->confirmTrash(root);
    tree->trash();
    EXPECT_TRUE(QFileInfo::exists(root)) << "never the project itself";
}

TEST_F(FileTreeModelTest, ClipboardCommandsGoToTheTreeOnlyAfterAPressThere)
{
    QObject editor;
    QObject list;
    // Before any press a null focus is refused. After rowWasPressed(nullptr) further down the same
    // null is accepted, so the model must keep "no press" apart from "pressed with no focus
    // object".
    EXPECT_FALSE(tree->receivesClipboardCommands(nullptr));
    // A press records which object had the focus. Commands are accepted while that same object is
    // passed in, so moving the focus to the editor ends it without a further call.
    tree->rowWasPressed(&list);
    EXPECT_TRUE(tree->receivesClipboardCommands(&list));
    EXPECT_FALSE(tree->receivesClipboardCommands(&editor)) << "the focus moved to the editor";
    EXPECT_FALSE(tree->receivesClipboardCommands(nullptr));
    // While a name is being edited, copy and paste belong to the text field. The refusal comes
    // from the rename state alone, so the path need not exist.
    tree->beginRenaming(at("x"));
    EXPECT_FALSE(tree->receivesClipboardCommands(&list));
    tree->setRenamingPath(std::nullopt);
    tree->pressedElsewhere();
    EXPECT_FALSE(tree->receivesClipboardCommands(&list));
    tree->rowWasPressed(nullptr);
    EXPECT_TRUE(tree->receivesClipboardCommands(nullptr));
    EXPECT_FALSE(tree->receivesClipboardCommands(&list));

    tree->setSelectedPath(std::nullopt);
    EXPECT_FALSE(tree->selectedFileData());
    write(at("src/a.txt"));
    tree->setSelectedPath(at("src/a.txt"));
    const std::unique_ptr<QMimeData> data = tree->selectedFileData();
    ASSERT_TRUE(data);
    // The selected file is offered both as a file URL and as its plain path in text, so file
    // managers and text fields can each use it.
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(at("src/a.txt"))});
    EXPECT_EQ(data->text(), at("src/a.txt"));

    EXPECT_EQ(tree->pasteDirectory(), at("src"));
    tree->setSelectedPath(at("src"));
    EXPECT_EQ(tree->pasteDirectory(), at("src"));
    tree->setSelectedPath(at("gone/x.txt"));
    // A folder receives the paste itself, and a file passes it to the folder around it. A path
    // that no longer exists is treated like a file, so gone/x.txt gives gone. Without a selection
    // the root is used.
    EXPECT_EQ(tree->pasteDirectory(), at("gone"));
    tree->setSelectedPath(std::nullopt);
    EXPECT_EQ(tree->pasteDirectory(), root);
}

TEST_F(FileTreeModelTest, DropsMoveProjectItemsAndCopyOutsideOnes)
{
    write(at("a.md"));
    QDir().mkpath(at("docs"));
    write(outside + QStringLiteral("/in.txt"), "in");
    const QString longText(1024, u'a');
    struct Row {
        QList<DroppedItem> items;
        bool accepted;
    };
    // Text is accepted only if it names an item of the project exactly. "a.md" exists, yet a
    // trailing newline is enough to refuse it, and "../outside/in.txt" exists too but lies outside
    // the root.
    const QList<Row> refused{
        {{DroppedItem::fromText(QStringLiteral("tsry-db:1234"))}, false},
        {{DroppedItem::fromText(QString(1024, u'b'))}, false},
        {{DroppedItem::fromText(QStringLiteral("a.md\n"))}, false},
        {{DroppedItem::fromText(QStringLiteral("missing.md"))}, false},
        {{DroppedItem::fromText(QStringLiteral("../outside/in.txt"))}, false},
        {{DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.com/")))}, false},
    };
    for (const Row& row : refused)
        EXPECT_EQ(tree->receiveDropped(row.items, at("docs")), row.accepted);
    EXPECT_EQ(QDir(at("docs")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});

    // A project path as text moves the file.
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromText(QStringLiteral("a.md"))}, at("docs")));
    EXPECT_TRUE(QFileInfo::exists(at("docs/a.md")));
    EXPECT_FALSE(QFileInfo::exists(at("a.md")));

    // An outside file is copied in, the folder opened and the copy selected.
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromFile(outside + QStringLiteral("/in.txt"))}, at("docs")));
    // Copying in runs on the thread pool and reports back through the event loop, so the results
    // can be checked only after this call.
    settleCopies();
    EXPECT_EQ(read(at("docs/in.txt")), "in");
    EXPECT_EQ(read(outside + QStringLiteral("/in.txt")), "in");
    EXPECT_EQ(tree->selectedPath(), at("docs/in.txt"));
    EXPECT_TRUE(tree->isExpanded(at("docs")));
    EXPECT_FALSE(tree->isCopyingIn()) << "a quick copy never raises the flag";
    // The copy has already ended here. Moving past the 400 ms mark shows that its end also stopped
    // the delayed flag, which would otherwise rise now.
    clock.advance(400);
    EXPECT_FALSE(tree->isCopyingIn());
}

TEST_F(FileTreeModelTest, AFolderIsNeverCopiedIntoItselfAlsoThroughALink)
{
    // The folder holding the project, by its path and through a link to it.
    const QString link = outside + QStringLiteral("/toPlace");
    // The link leads to the folder that holds the project, so its own path does not look like a
    // parent of the root. It is recognised only once the link is resolved.
    ASSERT_EQ(::symlink(QFile::encodeName(place.path()).constData(), QFile::encodeName(link).constData()), 0);
    const QString rootLink = outside + QStringLiteral("/toRoot");
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(rootLink).constData()), 0);
    write(outside + QStringLiteral("/ok.txt"));
    for (const QString& item : {place.path(), link, rootLink}) {
        // All three items expect the same text, so an old message would hide an item that failed
        // to set its own.
        tree->setErrorMessage(std::nullopt);
        EXPECT_FALSE(tree->receiveDropped({DroppedItem::fromFile(item)}, root)) << item.toStdString();
        EXPECT_EQ(tree->errorMessage(), QStringLiteral("フォルダを自分の中へはコピーできません"));
    }
    // The other items of the drop still go ahead.
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromFile(link), DroppedItem::fromFile(outside + QStringLiteral("/ok.txt"))}, root));
    settleCopies();
    EXPECT_TRUE(QFileInfo::exists(at("ok.txt")));
    // Only the harmless item has arrived. The call returned true because one of the two items
    // could be copied.
    EXPECT_EQ(QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"ok.txt"});
}

TEST_F(FileTreeModelTest, ConflictsWaitForTheirAnswer)
{
    write(at("docs/a.txt"), "old");
    write(outside + QStringLiteral("/a.txt"), "new");
    write(outside + QStringLiteral("/b.txt"), "b");
    const QStringList urls{outside + QStringLiteral("/a.txt"), outside + QStringLiteral("/b.txt")};
    const QList<DroppedItem> items{DroppedItem::fromFile(urls[0]), DroppedItem::fromFile(urls[1])};

    EXPECT_TRUE(tree->receiveDropped(items, at("docs")));
    ASSERT_TRUE(tree->pendingIncoming());
    // The pending question keeps both files and the target folder, but its conflict list holds
    // only a.txt, since docs has no b.txt yet.
    EXPECT_EQ(*tree->pendingIncoming(), (FileTreeModel::IncomingFiles{urls, at("docs"), {"a.txt"}}));
    // No choice means cancel. That drops the whole batch, including b.txt, which had no conflict.
    tree->resolveIncoming(std::nullopt);
    EXPECT_FALSE(tree->pendingIncoming());
    settleCopies();
    EXPECT_FALSE(QFileInfo::exists(at("docs/b.txt"))) << "cancelling copies nothing";

    EXPECT_TRUE(tree->receiveDropped(items, at("docs")));
    // The conflicting file becomes "a 2.txt", while b.txt keeps its plain name. The selection goes
    // to the copy of the first dropped file, under its new name.
    tree->resolveIncoming(FileTreeModel::ConflictChoice::keepBoth);
    settleCopies();
    EXPECT_EQ(read(at("docs/a.txt")), "old");
    EXPECT_EQ(read(at("docs/a 2.txt")), "new");
    EXPECT_EQ(read(at("docs/b.txt")), "b");
    EXPECT_EQ(tree->selectedPath(), at("docs/a 2.txt"));

    QFile::remove(at("docs/b.txt"));
    EXPECT_TRUE(tree->receiveDropped({items[0]}, at("docs")));
    tree->resolveIncoming(FileTreeModel::ConflictChoice::replace);
    settleCopies();
    EXPECT_EQ(read(at("docs/a.txt")), "new");
    // Replacing sends the old file to the trash instead of deleting it, so its content can still
    // be found there.
    EXPECT_EQ(bin.trashed(), QStringList{at("docs/a.txt")});
    EXPECT_EQ(read(bin.placeOf(0)), "old");
}

TEST_F(FileTreeModelTest, AThousandDroppedFilesAreCopiedInAndAskedAboutOnce)
{
    QDir().mkpath(at("docs"));
    QList<DroppedItem> items;
    for (int i = 0; i < 1000; ++i) {
        // Four digits padded with zeros give f0000 to f0999. Each file holds its own number, so a
        // mix-up between files would show in the content.
        const QString path = outside + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        write(path, QByteArray::number(i));
        items.append(DroppedItem::fromFile(path));
    }
    // Waits for a condition instead of an idle pool, for up to 20000 rounds of at least 1 ms. The
    // last done() turns a timeout into a false result that the caller can assert on.
    const auto settleUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    };
    EXPECT_TRUE(tree->receiveDropped(items, at("docs")));
    // The selection of the first copy serves as the sign that the batch has been copied and
    // reported back.
    ASSERT_TRUE(settleUntil([&] { return tree->selectedPath() == at("docs/f0000.txt"); }));
    const QList<FileNode> listed = tree->children(at("docs"));
    ASSERT_EQ(listed.size(), 1000);
    EXPECT_EQ(listed.first().name, QStringLiteral("f0000.txt"));
    EXPECT_EQ(listed.last().name, QStringLiteral("f0999.txt"));
    EXPECT_EQ(read(at("docs/f0999.txt")), "999");
    EXPECT_TRUE(tree->isExpanded(at("docs")));

    // Again: every name is taken, and one question names them all.
    EXPECT_TRUE(tree->receiveDropped(items, at("docs")));
    ASSERT_TRUE(tree->pendingIncoming());
    // All thousand names clash, yet they are gathered into one pending question, so a single
    // answer settles the whole drop.
    EXPECT_EQ(tree->pendingIncoming()->conflicts.size(), 1000);
    tree->resolveIncoming(FileTreeModel::ConflictChoice::keepBoth);
    ASSERT_TRUE(settleUntil([&] { return tree->selectedPath() == at("docs/f0000 2.txt"); }));
    EXPECT_EQ(tree->children(at("docs")).size(), 2000);
    EXPECT_EQ(read(at("docs/f0999 2.txt")), "999");
    EXPECT_EQ(read(at("docs/f0999.txt")), "999");
}

TEST_F(FileTreeModelTest, FiftyLevelsOfFoldersAreListedRenamedMovedCopiedAndTrashed)
{
    QString deep = root;
    QStringList levels;
    // Each entry is the full path down to its level: levels[0] ends in level-01, levels[48] in
    // level-49 and levels[49] in level-50.
    for (int i = 1; i <= 50; ++i) {
        deep += QStringLiteral("/level-%1").arg(i, 2, 10, QLatin1Char('0'));
        levels.append(deep);
    }
    write(deep + QStringLiteral("/leaf.txt"), "leaf");
    for (const QString& level : levels)
        tree->expand(level);
    // Stops one short of the end, because the deepest folder holds the leaf file and not another
    // folder.
    for (int i = 0; i + 1 < levels.size(); ++i)
        ASSERT_EQ(names(tree->children(levels[i])), QStringList{QFileInfo(levels[i + 1]).fileName()}) << i;
    EXPECT_EQ(tree->allFiles(10), QStringList{tree->relative(deep + QStringLiteral("/leaf.txt"))});

    // commitRename works from the path it is given, so no beginRenaming is needed before it.
    tree->commitRename(deep + QStringLiteral("/leaf.txt"), QStringLiteral("renamed.txt"));
    EXPECT_EQ(read(deep + QStringLiteral("/renamed.txt")), "leaf");
    // The deepest folder moved to the root, then the 49 left above it copied whole.
    tree->move(deep, root);
    EXPECT_EQ(read(at("level-50/renamed.txt")), "leaf");
    EXPECT_FALSE(QFileInfo::exists(deep));
    tree->duplicate(at("level-01"));
    // Only the top folder gets the number. The levels below keep their names, so the path of the
    // copy is "level-01 2" followed by level-02 to level-49.
    QString copy = at("level-01 2");
    for (int i = 2; i <= 49; ++i)
        copy += QStringLiteral("/level-%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(QFileInfo(copy).isDir()) << qPrintable(copy);
    EXPECT_FALSE(tree->errorMessage());

    tree->confirmTrash(at("level-01"));
    tree->trash();
    EXPECT_FALSE(QFileInfo::exists(at("level-01")));
    ASSERT_EQ(bin.trashed(), QStringList{at("level-01")});
    // Cutting the length of levels[0] off levels[48] leaves "/level-02" down to "/level-49". Added
    // to the place in the trash, this shows that the whole chain went along with the top folder.
    EXPECT_TRUE(QFileInfo(bin.placeOf(0) + levels[48].mid(levels[0].size())).isDir());
}

TEST_F(FileTreeModelTest, ReceivedFilesKeepReadableNamesAndLeaveTheDropFolder)
{
    // The first name is a hidden temporary one and arrives as dropped.png, whereas report.pdf is
    // readable and stays as it is.
    const auto kept = DroppedItem::keep("png", QStringLiteral(".tmp123.png"));
    ASSERT_TRUE(kept);
    const auto named = DroppedItem::keep("pdf", QStringLiteral("report.pdf"));
    ASSERT_TRUE(named);
    EXPECT_TRUE(tree->receiveDropped({*kept, *named}, root));
    settleCopies();
    EXPECT_EQ(read(at("dropped.png")), "png");
    EXPECT_EQ(read(at("report.pdf")), "pdf");
    EXPECT_FALSE(QFileInfo::exists(kept->path)) << "discarded once copied in";
}

TEST_F(FileTreeModelTest, DraggedDataBecomesItemsInOrderOfPreference)
{
    write(outside + QStringLiteral("/f.txt"));
    QMimeData files;
    // With a local file among the URLs, the web address and the text are both ignored. Further
    // down, the web address alone does become an item.
    files.setUrls({QUrl::fromLocalFile(outside + QStringLiteral("/f.txt")), QUrl(QStringLiteral("https://example.com/"))});
    files.setText(QStringLiteral("ignored"));
    EXPECT_EQ(FileTreeModel::droppedItems(files), QList<DroppedItem>{DroppedItem::fromFile(outside + QStringLiteral("/f.txt"))});

    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), "png-bytes");
    // Image data has no file of its own, so droppedItems writes the bytes to one and returns a
    // received item. That file is removed once it has been copied in.
    const QList<DroppedItem> kept = FileTreeModel::droppedItems(picture);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].kind, DroppedItem::Kind::received);
    EXPECT_TRUE(tree->receiveDropped(kept, root));
    settleCopies();
    EXPECT_EQ(read(at("dropped.png")), "png-bytes");
    EXPECT_FALSE(QFileInfo::exists(kept[0].path));

    QMimeData text;
    text.setText(QStringLiteral("a.md"));
    EXPECT_EQ(FileTreeModel::droppedItems(text), QList<DroppedItem>{DroppedItem::fromText(QStringLiteral("a.md"))});
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/"))});
    EXPECT_EQ(FileTreeModel::droppedItems(web), QList<DroppedItem>{DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.com/")))});
}

TEST_F(FileTreeModelTest, TheCopyFlagRisesOnlyAfterPointFourSeconds)
{
    write(outside + QStringLiteral("/slow.txt"), "s");
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromFile(outside + QStringLiteral("/slow.txt"))}, root));
    // The report of the copy waits for the event loop: until then it is still running.
    clock.advance(399);
    // The flag is still down at 399 ms and rises with one more, so the limit of 400 ms is
    // inclusive.
    EXPECT_FALSE(tree->isCopyingIn());
    clock.advance(1);
    EXPECT_TRUE(tree->isCopyingIn());
    settleCopies();
    EXPECT_FALSE(tree->isCopyingIn());
    EXPECT_TRUE(QFileInfo::exists(at("slow.txt")));
}

TEST_F(FileTreeModelTest, ARunningCopyTellsHowMuchItHasWritten)
{
    const qint64 size = 3 << 20;
    write(outside + QStringLiteral("/data.bin"), QByteArray(size, 'd'));
    QList<qint64> told;
    // Each signal adds one reading to the list, so the checks below cover both the byte count and
    // how often it was announced.
    QObject::connect(tree.get(), &FileTreeModel::copiedBytesChanged, [&] { told.append(tree->copiedBytes()); });
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromFile(outside + QStringLiteral("/data.bin"))}, root));
    EXPECT_TRUE(tree->isCopying());
    // Waits for the worker without running the event loop. The bytes are then all written, but the
    // model still counts the copy as running, since its report has not been delivered.
    for (int i = 0; i < 1000 && BlockingWork::pool().activeThreadCount() > 0; ++i)
        QThread::msleep(2);
    // Read on the clock while the copy's report has not reached the tree.
    EXPECT_TRUE(told.isEmpty());
    // One reading falls due after 250 ms of fake time and finds the full size, 3 << 20 or 3145728
    // bytes.
    clock.advance(250);
    EXPECT_EQ(told, QList<qint64>{size});
    EXPECT_TRUE(tree->isCopying());
    settleCopies();
    EXPECT_FALSE(tree->isCopying());
    clock.advance(1000);
    EXPECT_EQ(told, QList<qint64>{size}) << "no reading once it ended";
}

// A sparse file of 4 GB holding a few bytes at its start, middle and end.
QString fourGigabytes(const QString& folder)
{
    // Uses EXPECT instead of ASSERT because a function that returns a value cannot hold gtest's
    // fatal assertions.
    const QString path = folder + QStringLiteral("/big.bin");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing the file sets its length without writing data, so on a file system with sparse files
    // it takes hardly any space. The cast to 64 bits comes before the shift, as 4 << 30 does not
    // fit a 32-bit int.
    EXPECT_TRUE(file.resize(qint64(4) << 30));
    // The last piece starts four bytes before the end and is four bytes long, so it ends exactly
    // at 4 GB and does not make the file longer.
    for (const auto& [at, bytes] : {std::pair{qint64(0), QByteArray("head")}, std::pair{qint64(2) << 30, QByteArray("middle")},
                                    std::pair{(qint64(4) << 30) - 4, QByteArray("tail")}}) {
        EXPECT_TRUE(file.seek(at));
        EXPECT_EQ(file.write(bytes), bytes.size());
    }
    return path;
}

// Bytes the file takes on disk.
qint64 allocated(const QString& path)
{
    // st_blocks counts units of 512 bytes, whatever block size the file system uses. A file that
    // cannot be examined counts as 0, which suits a scan where a name may vanish between listing
    // and measuring.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : 0;
}

TEST_F(FileTreeModelTest, AFourGigabyteFileIsCopiedInUnderTheBandAndStaysSparse)
{
    const QString big = fourGigabytes(outside);
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromFile(big)}, root));
    // No events have been handled since the drop, so the copy counts as running even if the worker
    // is already done. This makes the flag predictable however fast the disk is.
    clock.advance(400);
    EXPECT_TRUE(tree->isCopyingIn()) << "the band shows while the copy runs";
    // Never 4 GB on disk: should the holes be written, the copy is cut short by closing.
    bool cut = false;
    for (int i = 0; i < 30000 && BlockingWork::pool().activeThreadCount() > 0; ++i) {
        // Hidden files are included so that a copy still being built under another name is
        // measured too.
        for (const QString& name : QDir(root).entryList(QDir::Files | QDir::Hidden))
            if (allocated(root + u'/' + name) > (qint64(256) << 20))
                cut = true;
        if (cut) {
            // Closing the model cuts the copy short. Waiting for the pool then ensures that no
            // worker is still writing when the test ends and its temporary folder is removed.
            tree.reset();
            BlockingWork::pool().waitForDone(60000);
            FAIL() << "the copy wrote the file's holes";
        }
        QThread::msleep(1);
    }
    settleCopies();
    EXPECT_FALSE(tree->isCopyingIn());
    const QString copy = at("big.bin");
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"big.bin"});
    EXPECT_EQ(QFileInfo(copy).size(), qint64(4) << 30);
    // The length must be the full 4 GB while less than 64 MB is taken on disk, which together show
    // that the holes were kept.
    EXPECT_LT(allocated(copy), qint64(64) << 20);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fourth probe, at 1 GB, lies in a hole and must read as zero bytes. The other three check
    // that the data kept its exact offsets.
    for (const auto& [where, bytes] : {std::pair{qint64(0), QByteArray("head")}, std::pair{qint64(2) << 30, QByteArray("middle")},
                                       std::pair{(qint64(4) << 30) - 4, QByteArray("tail")},
                                       std::pair{qint64(1) << 30, QByteArray(6, '\0')}}) {
        ASSERT_TRUE(file.seek(where));
        EXPECT_EQ(file.read(bytes.size()), bytes) << where;
    }
    EXPECT_EQ(tree->selectedPath(), copy);
}

TEST_F(FileTreeModelTest, ACopyCutShortByClosingLeavesNoHalfFile)
{
    const QString big = fourGigabytes(outside);
    // Every thread of the pool is busy, so the copy gets going only once the model has gone.
    std::atomic_bool release{false};
    QThreadPool* pool = &BlockingWork::pool();
    // One blocking task per thread fills the pool, so the copy started below has to wait in the
    // queue.
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([&release] {
            while (!release.load())
                QThread::msleep(1);
        });
    EXPECT_TRUE(tree->receiveDropped({DroppedItem::fromFile(big)}, root));
    // The model must go before the threads are released. In the other order the copy could start,
    // or even finish, while the model still exists.
    tree.reset();
    release = true;
    // The blocking tasks hold a reference to release, so they must be done before it goes out of
    // scope. The wait also covers the queued copy.
    pool->waitForDone(60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    EXPECT_EQ(QFileInfo(big).size(), qint64(4) << 30);

    // Cut short inside the copy itself: neither the final name nor the copy being built stays.
    std::atomic_bool cancelled{true};
    TreeFiles::CopyReport report;
    // The cancel flag is already set when copyItem is called, so it gives up, returns false and
    // must clear away what it began. The call runs directly on this thread, without the model or
    // the pool.
    EXPECT_FALSE(TreeFiles::copyItem(big, at("big.bin"), report, &cancelled));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

TEST_F(FileTreeModelTest, PastesCopyBesideTheSourceOrIntoTheFolder)
{
    write(at("src/a.txt"), "a");
    write(outside + QStringLiteral("/o.txt"), "o");
    QMimeData none;
    none.setText(QStringLiteral("just text"));
    EXPECT_FALSE(tree->pasteFiles(none));

    QMimeData same;
    same.setUrls({QUrl::fromLocalFile(at("src/a.txt"))});
    // The paste goes to src, where the copied file already lies. A file pasted beside itself gets
    // the next free name at once, without the question that other conflicts raise.
    tree->setSelectedPath(at("src/a.txt"));
    EXPECT_TRUE(tree->pasteFiles(same));
    settleCopies();
    EXPECT_EQ(read(at("src/a 2.txt")), "a");
    EXPECT_FALSE(tree->pendingIncoming());

    // A copied folder that is selected goes beside itself.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(at("src"))});
    // A selected folder normally receives the paste itself, which here would put src inside src.
    // The copy therefore goes to the folder around it, as "src 2".
    tree->setSelectedPath(at("src"));
    EXPECT_TRUE(tree->pasteFiles(folder));
    settleCopies();
    EXPECT_TRUE(QFileInfo::exists(at("src 2/a.txt")));

    QMimeData out;
    out.setUrls({QUrl::fromLocalFile(outside + QStringLiteral("/o.txt"))});
    tree->setSelectedPath(at("src"));
    EXPECT_TRUE(tree->pasteFiles(out));
    settleCopies();
    EXPECT_EQ(read(at("src/o.txt")), "o");
}

TEST_F(FileTreeModelTest, TheNewestDropTargetWinsAndClosedFoldersSpringOpen)
{
    for (const char* folder : {"A", "B", "C/inner"})
        QDir().mkpath(at(QString::fromLatin1(folder)));
    tree->setDropTarget(at("A"), true);
    tree->setDropTarget(at("B"), true);
    // Leave and enter reports can arrive in either order. Leaving A after B was entered must not
    // clear B, so the model remembers the targets that are still held.
    tree->setDropTarget(at("A"), false);
    EXPECT_EQ(tree->dropTargetPath(), at("B"));
    // Entering A again makes it the newest target. Once A is left, B takes over because it was not
    // left itself.
    tree->setDropTarget(at("A"), true);
    tree->setDropTarget(at("A"), false);
    EXPECT_EQ(tree->dropTargetPath(), at("B"));
    tree->setDropTarget(at("B"), false);
    EXPECT_FALSE(tree->dropTargetPath());
    EXPECT_FALSE(tree->isRootDropTarget());

    // Spring-loading: 0.7 s on one target; moving on cancels it.
    tree->setDropTarget(at("A"), true);
    clock.advance(600);
    tree->setDropTarget(at("A"), false);
    tree->setDropTarget(at("B"), true);
    clock.advance(600);
    // Each folder was hovered for 600 ms, 1200 in total, but the time starts again with each
    // target, so neither has reached 700. The next 100 ms open B.
    EXPECT_FALSE(tree->isExpanded(at("A")));
    EXPECT_FALSE(tree->isExpanded(at("B")));
    clock.advance(100);
    EXPECT_TRUE(tree->isExpanded(at("B")));
    tree->setDropTarget(at("B"), false);

    tree->setDropTarget(root, true);
    EXPECT_TRUE(tree->isRootDropTarget());
    EXPECT_EQ(clock.activeTimerCount(), 0) << "no spring-load for the root";
    tree->setDropTarget(root, false);
    tree->expand(at("C"));
    tree->setDropTarget(at("C"), true);
    EXPECT_EQ(clock.activeTimerCount(), 0) << "nor for an open folder";
    tree->setDropTarget(at("C"), false);

    // A board drag's target hides what the tree's destinations report.
    tree->setBoardDragTarget(at("A"));
    tree->setDropTarget(at("B"), true);
    EXPECT_EQ(tree->dropTargetPath(), at("A"));
    tree->setBoardDragTarget(std::nullopt);
    EXPECT_EQ(tree->dropTargetPath(), at("B"));
    // Even an empty drop that is refused must clear the targets, because no leave report may
    // follow once the drag has ended.
    EXPECT_EQ(tree->receiveDropped({}, at("B")), false);
    EXPECT_FALSE(tree->dropTargetPath()) << "a drop ends the highlight";
}

TEST_F(FileTreeModelTest, TheDropBlockEndsOnTheLastVisibleRow)
{
    QDir().mkpath(at("T/b"));
    write(at("T/z/inner.txt"));
    QDir().mkpath(at("E/empty"));
    tree->expand(at("T"));
    tree->expand(at("T/z"));
    tree->setDropTarget(at("T"), true);
    // The first flag is set on the row of the target itself, the second on the last visible row
    // below it. T/z is neither, because its open content continues the block.
    EXPECT_EQ(tree->dropBlock(at("T")), (FileTreeModel::DropBlock{true, false}));
    EXPECT_EQ(tree->dropBlock(at("T/z")), (FileTreeModel::DropBlock{false, false}));
    EXPECT_EQ(tree->dropBlock(at("T/z/inner.txt")), (FileTreeModel::DropBlock{false, true}));
    EXPECT_FALSE(tree->dropBlock(at("E")));
    tree->setDropTarget(at("T"), false);
    tree->expand(at("E"));
    tree->expand(at("E/empty"));
    tree->setDropTarget(at("E"), true);
    // An open folder without content shows no rows below it, so it is itself the last row of the
    // block.
    EXPECT_EQ(tree->dropBlock(at("E/empty")), (FileTreeModel::DropBlock{false, true}));
    tree->setDropTarget(at("E"), false);
    tree->toggle(at("T"));
    tree->setDropTarget(at("T"), true);
    EXPECT_EQ(tree->dropBlock(at("T")), (FileTreeModel::DropBlock{true, true})) << "a closed target is one row";
}

TEST_F(FileTreeModelTest, WindowPointsFindTheirFolder)
{
    // The list covers y from 0 to 600, and the header from 100 to 126. The two rows below stand
    // for an item in docs and one directly in the root.
    const Rect list{0, 0, 200, 600};
    const Rect header{0, 100, 200, 26};
    const QList<QPair<Rect, QString>> rows{{Rect{0, 130, 200, 24}, at("docs")}, {Rect{0, 155, 200, 24}, root}};
    struct Row {
        Point point;
        std::optional<QString> folder;
    };
    // Points on the header or below the last row fall back to the root. A point above the header
    // belongs to no folder, and neither does one at x 300, beyond the list's width of 200.
    const QList<Row> table{
        {{10, 110}, root},        // on the header
        {{10, 50}, std::nullopt}, // above it, among the boards
        {{10, 140}, at("docs")},  // on a row
        {{10, 400}, root},        // below the last row
        {{300, 140}, std::nullopt},
    };
    for (const Row& row : table)
        EXPECT_EQ(FileTreeModel::folder(row.point, list, header, rows, root), row.folder) << row.point.y;
    EXPECT_FALSE(FileTreeModel::folder({10, 10}, std::nullopt, header, rows, root));

    // Anchors are functions asked for the current rectangle, and each may answer with none. The
    // row registered for gone does so and must not disturb the search for docs.
    tree->listAnchor = [&] { return std::optional<Rect>(list); };
    tree->filesHeaderAnchor = [] { return std::optional<Rect>(); };
    tree->rowAnchors.insert(at("docs"), {[&] { return std::optional<Rect>(rows[0].first); }, at("docs")});
    tree->rowAnchors.insert(at("gone"), {[] { return std::optional<Rect>(); }, at("gone")});
    EXPECT_EQ(tree->folder(Point{10, 140}), at("docs"));
    // Without a header nothing separates the boards from the files, so a point near the top counts
    // as the root. With a header, the point at y 50 above gave no folder.
    EXPECT_EQ(tree->folder(Point{10, 10}), root);
    tree->setDropTarget(root, true);
    EXPECT_EQ(tree->rootHighlightTop(), 0) << "no header: from the top";
}

} // namespace wexly::file_tree_model_tests
