// SPDX-License-Identifier: GPL-3.0-or-later
// Other programs changing board files under a loaded project: real files, the real watcher.
#include "models/project/ProjectModelSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectBoards.h"
#include "domain/board/BoardFile.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/SafeFile.h"
#include "support/BuildPaths.h"
#include "support/PeerProcess.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <QtCore/QSaveFile>

#include <atomic>
#include <future>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_boards_outside_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class ProjectBoardsOutsideTest : public ProjectFixture {
protected:
    // Two boards A (shown) and B on disk, loaded, the echo of the load's own reads over.
    ProjectHandle& twoBoards()
    {
        a = namedBoard(QStringLiteral("A"), 1);
        b = namedBoard(QStringLiteral("B"), 2);
        writeOutside(a);
        writeOutside(b);
        ProjectHandle& model = loaded();
        waitFor([] { return false; }, 300);
        return model;
    }
    QList<BoardVersion> named(const QUuid& id) const
    {
        QList<BoardVersion> out;
        for (const BoardVersion& v : BoardHistoryStore(root).list(id))
            if (v.kind == BoardVersion::Kind::named)
                out.append(v);
        return out;
    }
    static std::optional<Board> listed(const ProjectHandle& model, const QUuid& id)
    {
        for (const Board& x : model.boards().list())
            if (x.id == id)
                return x;
        return std::nullopt;
    }
    Board a, b;
};

QString noticeOf(const ProjectHandle& model) { return model.boards().boardModel()->notice().value_or(QString()); }

// Bytes put back whole under the board's name, as a checkout or a stash pop does.
void putBack(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

} // namespace

TEST_F(ProjectBoardsOutsideTest, OwnWritesAreRecognised)
{
    ProjectHandle& model = twoBoards();
    BoardModel* shown = model.boards().boardModel();
    ASSERT_TRUE(shown->apply({C::create(node(1))}, person));
    ASSERT_TRUE(waitFor(
        [&] { return model.boards().writtenDigests(a.id).size() == 1 && model.boards().pendingBoards().isEmpty(); }));
    waitFor([] { return false; }, 600);
    EXPECT_EQ(model.boards().boardModel(), shown);
    EXPECT_FALSE(shown->notice());
    EXPECT_TRUE(named(a.id).isEmpty());
    EXPECT_EQ(model.boards().writtenDigests(a.id).size(), 1);
}

TEST_F(ProjectBoardsOutsideTest, CurrentBoardReloadsWithTheCameraKeptAndNoWriteAfter)
{
    ProjectHandle& model = twoBoards();
    CanvasViewport camera = model.boards().boardModel()->viewport();
    camera.offset = {120, -40};
    camera.scale = 1.5;
    model.boards().boardModel()->setViewport(camera);
    Board outside = a;
    outside.nodes = {node(7)};
    writeOutside(outside);
    ASSERT_TRUE(waitFor([&] { return model.boards().boardModel()->board().nodes.size() == 1; }));
    EXPECT_EQ(model.boards().boardModel()->viewport().offset, camera.offset);
    EXPECT_EQ(model.boards().boardModel()->viewport().scale, camera.scale);
    EXPECT_EQ(noticeOf(model), QStringLiteral("ほかの場所で変更されたので、読み直しました"));
    waitFor([] { return false; }, 700);
    EXPECT_TRUE(model.boards().writtenDigests(a.id).isEmpty());
    EXPECT_TRUE(model.boards().pendingBoards().isEmpty());
    EXPECT_EQ(fileBoard(a.id), outside);
}

TEST_F(ProjectBoardsOutsideTest, OtherBoardChangesSilentlyAndNewFilesJoinAtTheEnd)
{
    ProjectHandle& model = twoBoards();
    Board outside = b;
    outside.nodes = {node(3)};
    writeOutside(outside);
    const Board c = namedBoard(QStringLiteral("C"), 0.5);
    writeOutside(c);
    ASSERT_TRUE(waitFor([&] { return model.boards().list().size() == 3 && listed(model, b.id)->nodes.size() == 1; }));
    EXPECT_EQ(names(model.boards().list()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(model.boards().manifest().boardOrder, (QList<QUuid>{a.id, b.id, c.id}));
    EXPECT_EQ(model.boards().boardModel()->board().id, a.id);
    EXPECT_FALSE(model.boards().boardModel()->notice());
    model.boards().switchBoard(b.id);
    EXPECT_EQ(model.boards().boardModel()->board().nodes.size(), 1);
}

// Another process's last write of a board file lands after the load read the file and before
// the load has handed its boards over, when the watcher's report finds no board yet: the file is
// read again once the load is done, so the board shown is the one on disk.
TEST_F(ProjectBoardsOutsideTest, AFileReplacedWhileTheLoadRunsIsReadAgainAfterIt)
{
    a = namedBoard(QStringLiteral("A"), 1);
    writeOutside(a);
    ProjectHandle& model = make();
    // The watcher's report of the replacement is given by hand below, while the load runs, as
    // it comes when the load of a large board takes long: no report of it comes after the load.
    model.fileTree().onBoardFilesChange = nullptr;
    model.boards().load();
    // The load has read the file once this runs on the store's thread behind it; the main
    // thread has not taken its result yet.
    std::promise<void> read;
    model.store().post([&read](ProjectStore&) { read.set_value(); });
    read.get_future().wait();
    ASSERT_EQ(model.boards().loadState(), ProjectBoards::LoadState::loading);
    Board outside = a;
    outside.nodes = {node(7)};
    writeOutside(outside);
    model.boards().boardFilesChanged({project.boardFileURL(a.id)});
    ASSERT_TRUE(waitFor([&] { return model.boards().loadState() == ProjectBoards::LoadState::loaded; }));
    EXPECT_TRUE(waitFor([&] { return model.boards().boardModel()->board().nodes.size() == 1; }))
        << "the board shown is the one the load read before the file was replaced";
    EXPECT_EQ(listed(model, a.id)->nodes.size(), 1);
}

// Another program replaced a board file and the watcher never told: the next save does not
// replace that file unread, but reconciles it first, so its content goes to the history as any
// change made outside under local work, and then writes the board.
TEST_F(ProjectBoardsOutsideTest, ASaveNeverReplacesAFileChangedUnseenWithoutKeepingIt)
{
    ProjectHandle& model = twoBoards();
    model.fileTree().onBoardFilesChange = nullptr;
    Board outside = a;
    outside.name = QStringLiteral("ほかのプロセスの A");
    outside.nodes = {node(8)};
    writeOutside(outside);
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(9))}, person));
    ASSERT_TRUE(waitFor([&] { return model.boards().pendingBoards().isEmpty() && !named(a.id).isEmpty(); }))
        << "the other program's board is not in the history";
    EXPECT_EQ(named(a.id).size(), 1);
    EXPECT_EQ(named(a.id).first().name, QStringLiteral("ほかの場所での変更"));
    const auto onDisk = ProjectStore(project).loadBoard(a.id);
    ASSERT_TRUE(onDisk && *onDisk);
    ASSERT_EQ((*onDisk)->board.nodes.size(), 1);
    EXPECT_EQ((*onDisk)->board.nodes.first().id, node(9).id) << "the board held here was not written after";
    EXPECT_FALSE(model.boards().boardSaveFailure());
}

// Another program replaced a board file and the watcher has not told yet: an immediate write
// (a rename or a comment of a board not shown) and the quit's flush of a waiting change keep
// that file's board as a version before they replace it, and write the change made here.
TEST_F(ProjectBoardsOutsideTest, ImmediateWritesAndTheQuitKeepAFileChangedUnseen)
{
    enum class Write { rename, comment, quit };
    for (const Write write : {Write::rename, Write::comment, Write::quit}) {
        SCOPED_TRACE(int(write));
        models.clear();
        QDir(root + QStringLiteral("/.tessary")).removeRecursively();
        ProjectHandle& model = twoBoards();
        model.fileTree().onBoardFilesChange = nullptr;
        const Board& target = write == Write::quit ? a : b;
        Board outside = target;
        outside.name = QStringLiteral("ほかのプロセスの版");
        outside.nodes = {node(8)};
        const qsizetype versionsBefore = named(target.id).size();
        writeOutside(outside);
        if (write == Write::rename) {
            model.boards().renameBoard(b.id, QStringLiteral("こちらの名前"));
        } else if (write == Write::comment) {
            ASSERT_TRUE(model.boards().changeComments(b.id, [](Board& board) {
                board.comments.append(BoardComment{});
                board.comments.last().id = QUuid::createUuid();
                return true;
            }));
        } else {
            ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(9))}, person));
            model.boards().flushLocalState();
        }
        ASSERT_TRUE(waitFor([&] { return named(target.id).size() > versionsBefore; }))
            << "the other program's board is not in the history";
        const QList<BoardVersion> versions = named(target.id);
        EXPECT_EQ(versions.first().name, QStringLiteral("ほかの場所での変更"));
        EXPECT_EQ(BoardHistoryStore(root).load(target.id, versions.first().id)->nodes.value(0).id, node(8).id);
        ASSERT_TRUE(waitFor([&] { return fileBoard(target.id) && fileBoard(target.id)->nodes != outside.nodes; }))
            << "the change made here was not written";
        const Board onDisk = *fileBoard(target.id);
        if (write == Write::rename) {
            EXPECT_EQ(onDisk.name, QStringLiteral("こちらの名前"));
        } else if (write == Write::comment) {
            EXPECT_EQ(onDisk.comments.size(), b.comments.size() + 1);
        } else {
            EXPECT_EQ(onDisk.nodes.value(0).id, node(9).id);
        }
        model.store().waitForPosted();
    }
}

// A checkout that writes a board file while the load writes that board's repairs back keeps
// its file, and the board listed becomes the checkout's: the file is read again as any change
// made outside, also when it came before the load handed its boards over (the board whose
// frames the load sets free is written back then) and the watcher's report found no board.
TEST_F(ProjectBoardsOutsideTest, ABoardFileWrittenWhileItsRepairsGoBackIsReadAgain)
{
    QFile fixture(wexly::build::testData("/fixtures/migrations/arranged-frames.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray arranged = fixture.readAll();
    for (const bool freedAtLoad : {true, false}) {
        SCOPED_TRACE(freedAtLoad ? "frames set free at the load" : "repairs written back after the load");
        models.clear();
        QDir(project.boardsURL()).removeRecursively();
        QDir().mkpath(project.boardsURL());
        Board read = freedAtLoad ? *readBoard(QByteArrayView(arranged)) : namedBoard(QStringLiteral("小さいメモ"), 1);
        if (freedAtLoad) {
            writeBytes(read.id, arranged);
        } else {
            BoardNode note = node(1);
            note.frame = Rect(0, 0, 40, 32); // smaller than its text: the load grows it
            note.props.insert(QStringLiteral("text"), QStringLiteral("広げる"));
            read.nodes = {note};
            writeOutside(read);
        }
        Board checkout = namedBoard(QStringLiteral("チェックアウトの版"), 2);
        checkout.id = read.id;
        const QByteArray outside = *boardFileText(checkout);
        const QString name = QFileInfo(project.boardFileURL(read.id)).fileName();
        std::atomic<int> replaced{0};
        SafeFile::setBeforeReplaceForTesting([&](const QString& at) {
            if (at != name || replaced++ > 0)
                return;
            const QString aside = project.boardsURL() + QStringLiteral("/checkout.tmp");
            QFile file(aside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(outside);
            file.close();
            ASSERT_EQ(::rename(QFile::encodeName(aside).constData(),
                               QFile::encodeName(project.boardFileURL(read.id)).constData()),
                      0);
        });
        ProjectHandle& model = loaded();
        const bool adopted = waitFor([&] {
            const std::optional<Board> shown = listed(model, read.id);
            return shown && shown->name == checkout.name;
        });
        model.store().waitForPosted();
        SafeFile::setBeforeReplaceForTesting({});
        EXPECT_EQ(replaced.load(), 1);
        EXPECT_TRUE(adopted) << "the board listed is still the one read before the checkout";
        EXPECT_EQ(QString::fromUtf8(fileBytes(read.id)), QString::fromUtf8(outside));
    }
}

TEST_F(ProjectBoardsOutsideTest, LocalWorkWinsAndTheOutsideContentBecomesAVersion)
{
    ProjectHandle& model = twoBoards();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    Board outside = a;
    outside.name = QStringLiteral("外の名前");
    outside.nodes = {node(9)};
    writeOutside(outside);
    ASSERT_TRUE(waitFor([&] { return !named(a.id).isEmpty(); }));
    const BoardVersion version = named(a.id).first();
    EXPECT_EQ(version.name, QStringLiteral("ほかの場所での変更"));
    EXPECT_EQ(BoardHistoryStore(root).load(a.id, version.id)->nodes.value(0).id, node(9).id);
    EXPECT_EQ(noticeOf(model), QStringLiteral("「外の名前」がほかの場所で変更されました。こちらの変更を残し、ほかの場所の内容は"
                                              "バージョン履歴に入れました"));
    EXPECT_EQ(model.boards().boardModel()->board().nodes.value(0).id, node(1).id);
    // The waiting write then replaces the outside file with the local content.
    ASSERT_TRUE(waitFor([&] { return fileBoard(a.id) && fileBoard(a.id)->nodes.value(0).id == node(1).id; }));
    EXPECT_EQ(fileBoard(a.id)->name, QStringLiteral("A"));
}

TEST_F(ProjectBoardsOutsideTest, EditingInPlaceCountsAsLocalWork)
{
    ProjectHandle& model = twoBoards();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    ASSERT_TRUE(waitFor([&] { return model.boards().pendingBoards().isEmpty(); }));
    waitFor([] { return false; }, 300);
    model.boards().boardModel()->interaction()->setEditingID(node(1).id);
    Board outside = *listed(model, a.id);
    outside.nodes.append(node(2));
    writeOutside(outside);
    ASSERT_TRUE(waitFor([&] { return !named(a.id).isEmpty(); }));
    EXPECT_EQ(model.boards().boardModel()->board().nodes.size(), 1);
}

TEST_F(ProjectBoardsOutsideTest, UnreadableFileClosesTheOnlyBoardUntilItIsMended)
{
    a = namedBoard(QStringLiteral("A"), 1);
    writeOutside(a);
    ProjectHandle& model = loaded();
    waitFor([] { return false; }, 300);
    writeBytes(a.id, "this is not a board");
    ASSERT_TRUE(waitFor([&] { return !model.boards().unreadableBoards().isEmpty(); }));
    EXPECT_EQ(model.boards().unreadableBoards().first().id, a.id);
    EXPECT_FALSE(model.boards().unreadableBoards().first().newer);
    EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("はじめてのボード")});
    EXPECT_EQ(noticeOf(model), QStringLiteral("「A」がほかの場所で書き換えられ、読めなくなったので閉じました"));
    EXPECT_EQ(fileBytes(a.id), QByteArray("this is not a board"));

    writeOutside(a);
    ASSERT_TRUE(waitFor([&] { return model.boards().list().size() == 2; }));
    EXPECT_EQ(names(model.boards().list()), (QStringList{"はじめてのボード", "A"}));
    EXPECT_TRUE(model.boards().unreadableBoards().isEmpty());
}

TEST_F(ProjectBoardsOutsideTest, NewerFormatClosesTheBoardWithItsOwnNotice)
{
    ProjectHandle& model = twoBoards();
    writeBytes(a.id, R"({"formatVersion": 99, "name": "A"})");
    ASSERT_TRUE(waitFor([&] { return !model.boards().unreadableBoards().isEmpty(); }));
    EXPECT_TRUE(model.boards().unreadableBoards().first().newer);
    EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("B")});
    EXPECT_EQ(noticeOf(model), QStringLiteral("「A」は新しいバージョンの Wexly で保存されたので、閉じました"));
}

TEST_F(ProjectBoardsOutsideTest, UnreadableFileOverLocalWorkIsCopiedAside)
{
    ProjectHandle& model = twoBoards();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    writeBytes(a.id, "garbage from elsewhere");
    ASSERT_TRUE(waitFor([&] { return model.boards().boardModel()->notice().has_value(); }));
    EXPECT_EQ(noticeOf(model), QStringLiteral("「A」がほかの場所で書き換えられましたが、読めませんでした。こちらの変更を残し、"
                                              "ほかの場所の内容は控えに写しました"));
    EXPECT_TRUE(model.boards().boardModel()->noticeIsFailure());
    EXPECT_TRUE(model.boards().unreadableBoards().isEmpty());
    const QDir kept(ProjectLocalStore(root).directory() + QStringLiteral("/unreadable"));
    ASSERT_EQ(kept.entryList(QDir::Files).size(), 1);
    QFile copy(kept.filePath(kept.entryList(QDir::Files).first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("garbage from elsewhere"));
    ASSERT_TRUE(waitFor([&] { return fileBoard(a.id) && fileBoard(a.id)->nodes.size() == 1; }));
}

TEST_F(ProjectBoardsOutsideTest, DeletedFileLeavesTheBoardOpenAndTheNextChangeWritesIt)
{
    ProjectHandle& model = twoBoards();
    ASSERT_TRUE(QFile::remove(project.boardFileURL(a.id)));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(names(model.boards().list()), (QStringList{"A", "B"}));
    EXPECT_EQ(model.boards().boardModel()->board().id, a.id);
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    ASSERT_TRUE(waitFor([&] { return fileBoard(a.id).has_value(); }));
}

// A checkout between branches whose board files differ: afterwards every content is on the
// board, in its file or in the version history.
TEST_F(ProjectBoardsOutsideTest, GitCheckoutBetweenBranchesLosesNothing)
{
    const auto git = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(root);
        process.setProcessEnvironment(wexly::test::gitFreeEnvironment());
        process.start(QStringLiteral("git"), QStringList{"-c", "user.name=t", "-c", "user.email=t@example.com"} +
                                                 arguments);
        EXPECT_TRUE(process.waitForFinished(20000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    for (const bool localEdit : {false, true}) {
        SCOPED_TRACE(localEdit ? "with a local edit" : "without local edits");
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        a = namedBoard(QStringLiteral("A"), 1);
        b = namedBoard(QStringLiteral("B"), 2);
        writeOutside(a);
        writeOutside(b);
        git({"init", "-q", "-b", "main"});
        git({"add", "-A"});
        git({"commit", "-q", "-m", "main"});
        git({"checkout", "-q", "-b", "other"});
        Board otherA = a, otherB = b;
        otherA.nodes = {node(20)};
        otherB.nodes = {node(21), node(22)};
        writeOutside(otherA);
        writeOutside(otherB);
        git({"commit", "-q", "-am", "other"});
        git({"checkout", "-q", "main"});

        ProjectHandle& model = loaded();
        waitFor([] { return false; }, 300);
        if (localEdit) {
            ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(5))}, person));
        }
        git({"checkout", "-q", "other"});
        ASSERT_TRUE(waitFor([&] { return listed(model, b.id)->nodes.size() == 2; }));
        if (!localEdit) {
            ASSERT_TRUE(waitFor([&] { return model.boards().boardModel()->board().nodes.size() == 1; }));
            EXPECT_EQ(model.boards().boardModel()->board().nodes.first().id, node(20).id);
            EXPECT_TRUE(named(a.id).isEmpty());
        } else {
            ASSERT_TRUE(waitFor([&] { return !named(a.id).isEmpty(); }));
            EXPECT_EQ(model.boards().boardModel()->board().nodes.first().id, node(5).id);
            const auto kept = BoardHistoryStore(root).load(a.id, named(a.id).first().id);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->nodes.first().id, node(20).id);
            ASSERT_TRUE(waitFor([&] { return fileBoard(a.id)->nodes.value(0).id == node(5).id; }));
        }
        models.clear();
    }
}

// A readable outside version that the version history cannot take is copied aside, and the
// notice says so rather than calling the file unreadable.
TEST_F(ProjectBoardsOutsideTest, ReadableOutsideContentTheHistoryCannotTakeIsCopiedAside)
{
    ProjectHandle& model = twoBoards();
    const QString local = ProjectLocalStore(root).directory();
    QDir().mkpath(local);
    QDir(local + QStringLiteral("/history")).removeRecursively();
    QFile blocker(local + QStringLiteral("/history"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    Board outside = a;
    outside.nodes = {node(9)};
    writeOutside(outside);
    ASSERT_TRUE(waitFor([&] { return model.boards().boardModel()->notice().has_value(); }));
    EXPECT_EQ(noticeOf(model), QStringLiteral("「A」がほかの場所で変更されました。こちらの変更を残し、"
                                              "ほかの場所の内容は控えに写しました"));
    const QDir kept(local + QStringLiteral("/unreadable"));
    ASSERT_EQ(kept.entryList(QDir::Files).size(), 1);
    QFile copy(kept.filePath(kept.entryList(QDir::Files).first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains(node(9).id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    ASSERT_TRUE(waitFor([&] { return fileBoard(a.id) && fileBoard(a.id)->nodes.value(0).id == node(1).id; }));
}

// When neither the version history nor the copy aside can keep the outside bytes, the local
// write waits for the person instead of replacing the file unseen.
TEST_F(ProjectBoardsOutsideTest, OutsideContentThatCannotBeKeptHoldsTheWriteBack)
{
    ProjectHandle& model = twoBoards();
    QStringList alerts;
    QObject::connect(&model.boards(), &ProjectBoards::saveFailureAlert,
                     [&](const QString& message, const QString&) { alerts.append(message); });
    const QString local = ProjectLocalStore(root).directory();
    QDir().mkpath(local);
    QDir(local + QStringLiteral("/history")).removeRecursively();
    for (const char* name : {"/history", "/unreadable"}) {
        QFile blocker(local + QString::fromLatin1(name));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    Board outside = a;
    outside.nodes = {node(9)};
    writeOutside(outside);
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first(), QStringLiteral("「A」を保存できませんでした"));
    waitFor([] { return false; }, 700);
    EXPECT_EQ(fileBoard(a.id), outside);
    EXPECT_TRUE(model.boards().pendingBoards().contains(a.id));
    // The person has been told; the next change writes.
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(2))}, person));
    ASSERT_TRUE(waitFor([&] { return fileBoard(a.id)->nodes.size() == 2; }));
}

// Bytes this model wrote itself, brought back by another program after a later write of its
// own or after the file held other content (a branch switched back, a stash popped, a conflict
// resolved), are a change like any: taken in without local work, kept as a version over it,
// and a board closed as unreadable in between comes back at the end of the list.
TEST_F(ProjectBoardsOutsideTest, BytesOfAnEarlierOwnWriteBroughtBackAreAnOutsideChange)
{
    enum class Between { laterOwnWrite, otherContent, unreadable };
    struct Round {
        Between between;
        bool localWork;
    };
    for (const Round round : {Round{Between::laterOwnWrite, false}, Round{Between::laterOwnWrite, true},
                              Round{Between::otherContent, false}, Round{Between::otherContent, true},
                              Round{Between::unreadable, false}}) {
        SCOPED_TRACE(testing::Message() << "between " << int(round.between) << (round.localWork ? ", local work" : ""));
        models.clear();
        QDir(root + QStringLiteral("/.tessary")).removeRecursively();
        ProjectHandle& model = twoBoards();
        const auto written = [&](int count) {
            return waitFor([&] {
                return model.boards().writtenDigests(a.id).size() == count && model.boards().pendingBoards().isEmpty();
            });
        };
        ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
        ASSERT_TRUE(written(1));
        const QByteArray earlier = fileBytes(a.id);
        const QString file = project.boardFileURL(a.id);
        if (round.between == Between::laterOwnWrite) {
            ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(2))}, person));
            ASSERT_TRUE(written(2));
        } else if (round.between == Between::otherContent) {
            Board other = a;
            other.nodes = {node(7)};
            writeOutside(other);
            ASSERT_TRUE(waitFor([&] { return model.boards().boardModel()->board().nodes.value(0).id == node(7).id; }));
        } else {
            writeBytes(a.id, "<<<<<<< HEAD");
            ASSERT_TRUE(waitFor([&] { return !model.boards().unreadableBoards().isEmpty(); }));
            ASSERT_FALSE(listed(model, a.id));
        }
        if (round.localWork) {
            ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(3))}, person));
        }
        putBack(file, earlier);
        if (round.between == Between::unreadable) {
            ASSERT_TRUE(waitFor([&] { return model.boards().list().size() == 2 && model.boards().list().last().id == a.id; }))
                << "the board never came back";
            EXPECT_EQ(names(model.boards().list()), (QStringList{"B", "A"}));
            EXPECT_TRUE(model.boards().unreadableBoards().isEmpty());
            EXPECT_EQ(listed(model, a.id)->nodes.size(), 1);
        } else if (!round.localWork) {
            ASSERT_TRUE(waitFor([&] {
                const QList<BoardNode>& nodes = model.boards().boardModel()->board().nodes;
                return nodes.size() == 1 && nodes.first().id == node(1).id;
            })) << "the board stayed on what it held before the bytes came back";
            EXPECT_EQ(noticeOf(model), QStringLiteral("ほかの場所で変更されたので、読み直しました"));
            EXPECT_TRUE(named(a.id).isEmpty());
        } else {
            ASSERT_TRUE(waitFor([&] { return !named(a.id).isEmpty(); })) << "the bytes brought back are in no version";
            const auto kept = BoardHistoryStore(root).load(a.id, named(a.id).first().id);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->nodes.size(), 1);
            EXPECT_EQ(named(a.id).first().name, QStringLiteral("ほかの場所での変更"));
            ASSERT_TRUE(waitFor([&] { return fileBoard(a.id) && fileBoard(a.id)->node(node(3).id); }));
        }
        model.store().waitForPosted();
    }
}

// Another program writes the board file again between the read that reconciled its earlier
// write and the save that follows that read: its content is kept too, and then the board
// held here is written.
TEST_F(ProjectBoardsOutsideTest, AWriteBetweenAReconcileAndTheSaveAfterItIsKept)
{
    ProjectHandle& model = twoBoards();
    // Only the saves meet the other files: the watcher tells of none.
    model.fileTree().onBoardFilesChange = nullptr;
    Board first = a;
    first.name = QStringLiteral("一度目");
    first.nodes = {node(7)};
    Board second = a;
    second.name = QStringLiteral("二度目");
    second.nodes = {node(8)};
    writeOutside(first);
    BoardModel* shown = model.boards().boardModel();
    bool wrote = false;
    // The notice of the first reconcile comes once its read has been taken in, before the save
    // after it starts.
    QObject::connect(shown, &BoardModel::noticeChanged, [&] {
        if (!wrote && shown->notice().value_or(QString()).contains(first.name)) {
            wrote = true;
            writeOutside(second);
        }
    });
    ASSERT_TRUE(shown->apply({C::create(node(9))}, person));
    ASSERT_TRUE(waitFor([&] {
        return model.boards().pendingBoards().isEmpty() && fileBoard(a.id) && fileBoard(a.id)->node(node(9).id);
    })) << "the board held here was not written";
    ASSERT_TRUE(wrote);
    QStringList kept;
    for (const BoardVersion& version : named(a.id))
        kept.append(BoardHistoryStore(root).load(a.id, version.id)->name);
    kept.sort();
    EXPECT_EQ(kept, (QStringList{first.name, second.name})) << "an outside content is kept nowhere";
    EXPECT_FALSE(model.boards().boardSaveFailure());
    model.store().waitForPosted();
}

// Another program holds the board file open, truncates it and pauses longer than a read waits
// for bytes that do not decode, then writes its board and closes the file: meanwhile the board
// is neither closed nor written over; afterwards it holds the other content (no local work) or
// keeps it as a version (an edit waiting); bytes that still do not decode once the writer has
// closed the file close the board as any unreadable file does.
TEST_F(ProjectBoardsOutsideTest, AFileStillBeingWrittenIsWaitedForUntilItsWriterClosesIt)
{
    enum class Round { takenIn, editWaiting, unreadableAfter };
    for (const Round round : {Round::takenIn, Round::editWaiting, Round::unreadableAfter}) {
        SCOPED_TRACE(int(round));
        models.clear();
        QDir(root + QStringLiteral("/.tessary")).removeRecursively();
        ProjectHandle& model = twoBoards();
        if (round == Round::editWaiting) {
            ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(9))}, person));
        }
        Board other = a;
        other.name = QStringLiteral("ほかのプログラムの版");
        other.nodes = {node(7)};
        const QByteArray bytes = round == Round::unreadableAfter ? QByteArray("{\"half\": ") : *boardFileText(other);
        const QString file = project.boardFileURL(a.id);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The writer's pause, three times what a read waits for a writer to pause.
        waitFor([] { return false; }, 3 * ProjectBoards::outsideSettleMs);
        EXPECT_TRUE(listed(model, a.id)) << "the board was closed while its file was being written";
        EXPECT_TRUE(model.boards().unreadableBoards().isEmpty());
        EXPECT_EQ(fileBytes(a.id), QByteArray()) << "the file was replaced while its writer had it open";
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ASSERT_EQ(::close(fd), 0);
        if (round == Round::takenIn) {
            ASSERT_TRUE(waitFor([&] { return model.boards().boardModel()->board().name == other.name; }));
            EXPECT_EQ(model.boards().boardModel()->board().nodes, other.nodes);
            EXPECT_EQ(noticeOf(model), QStringLiteral("ほかの場所で変更されたので、読み直しました"));
        } else if (round == Round::editWaiting) {
            ASSERT_TRUE(waitFor([&] { return !named(a.id).isEmpty(); })) << "the other content is in no version";
            EXPECT_EQ(BoardHistoryStore(root).load(a.id, named(a.id).first().id)->nodes, other.nodes);
            ASSERT_TRUE(waitFor([&] { return fileBoard(a.id) && fileBoard(a.id)->node(node(9).id); }))
                << "the edit waiting was not written after";
        } else {
            ASSERT_TRUE(waitFor([&] { return !model.boards().unreadableBoards().isEmpty(); }));
            EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("B")});
            EXPECT_EQ(noticeOf(model), QStringLiteral("「A」がほかの場所で書き換えられ、読めなくなったので閉じました"));
        }
        model.store().waitForPosted();
    }
}

} // namespace project_boards_outside_tests
