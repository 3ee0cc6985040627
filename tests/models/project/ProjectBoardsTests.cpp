// SPDX-License-Identifier: GPL-3.0-or-later
// The boards of a project: loading them, the board list, saving each board after its last change
// and telling failed writes.
#include "models/project/ProjectModelSupport.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "services/platform/FakeClock.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFileInfo>

#include <cstdio>
#include <future>
#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_boards_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class ProjectBoardsTest : public ProjectFixture {};

QList<QUuid> ids(const QList<Board>& boards)
{
    QList<QUuid> out;
    for (const Board& b : boards)
        out.append(b.id);
    return out;
}

} // namespace

TEST_F(ProjectBoardsTest, BeforeTheLoadShowsThePlaceholderAndReadsOnlySmallFiles)
{
    ProjectHandle& model = make();
    EXPECT_EQ(model.boards().boardModel()->board().name, QStringLiteral("読み込み中"));
    EXPECT_TRUE(model.boards().boardModel()->board().nodes.isEmpty());
    EXPECT_TRUE(model.boards().list().isEmpty());
    EXPECT_EQ(model.boards().loadState(), ProjectBoards::LoadState::notLoaded);
    EXPECT_FALSE(QFileInfo::exists(project.tessaryURL()));
    // Quitting now writes neither a visit date nor an undo file.
    model.boards().flushLocalState();
    EXPECT_FALSE(preferences.object(model.boards().visitKey(model.boards().boardModel()->board().id)));
    EXPECT_FALSE(ProjectLocalStore(root).loadUndo(model.boards().boardModel()->board().id));
}

TEST_F(ProjectBoardsTest, EmptyFolderGetsItsFirstBoardWritten)
{
    ProjectHandle& model = loaded();
    EXPECT_EQ(model.boards().loadState(), ProjectBoards::LoadState::loaded);
    ASSERT_EQ(model.boards().list().size(), 1);
    const Board first = model.boards().list().first();
    EXPECT_EQ(first.name, QStringLiteral("はじめてのボード"));
    EXPECT_EQ(model.boards().boardModel()->board().id, first.id);
    EXPECT_EQ(fileBoard(first.id)->name, QStringLiteral("はじめてのボード"));
    EXPECT_EQ(model.boards().writtenDigests(first.id).size(), 1);
    EXPECT_EQ(model.boards().manifest().lastBoardID, first.id);
    // The window's later load() returns at once: nothing reloads.
    const quint64 task = model.boards().loadTask();
    model.boards().load();
    EXPECT_EQ(model.boards().loadTask(), task);
}

TEST_F(ProjectBoardsTest, BoardsAreOrderedByManifestThenCreationAndTheLastBoardIsShown)
{
    const Board a = namedBoard(QStringLiteral("A"), 10), b = namedBoard(QStringLiteral("B"), 20),
                c = namedBoard(QStringLiteral("C"), 5), d = namedBoard(QStringLiteral("D"), 7);
    struct Case {
        QList<QUuid> order;
        std::optional<QUuid> last;
        QStringList expected;
        QString shown;
    };
    const Case cases[] = {
        {{b.id, QUuid::createUuid(), a.id}, a.id, {"B", "A", "C", "D"}, "A"},
        {{}, std::nullopt, {"C", "D", "A", "B"}, "C"},
        {{d.id}, QUuid::createUuid(), {"D", "C", "A", "B"}, "D"},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.shown.toStdString());
        QDir(project.tessaryURL()).removeRecursively();
        for (const Board& x : {a, b, c, d})
            writeOutside(x);
        ProjectManifest manifest;
        manifest.boardOrder = c0.order;
        manifest.lastBoardID = c0.last;
        (void)ProjectStore(project).saveManifest(manifest); // the order checks below see a failed write
        ProjectHandle& model = loaded();
        EXPECT_EQ(names(model.boards().list()), c0.expected);
        EXPECT_EQ(model.boards().boardModel()->board().name, c0.shown);
        models.clear();
    }
}

TEST_F(ProjectBoardsTest, UnreadableBoardsAreListedAndNoFirstBoardIsWritten)
{
    const Board a = namedBoard(QStringLiteral("A"), 10);
    writeOutside(a);
    writeBytes(a.id, "not a board");
    ProjectHandle& model = loaded();
    ASSERT_EQ(model.boards().unreadableBoards().size(), 1);
    EXPECT_EQ(model.boards().unreadableBoards().first().id, a.id);
    EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("はじめてのボード")});
    EXPECT_EQ(QDir(project.boardsURL()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
}

// The board last shown is unreadable: another board shows with a notice naming it, and the
// manifest keeps naming it, in memory and on disk, so it opens first once mended.
TEST_F(ProjectBoardsTest, AnUnreadableLastBoardKeepsItsPlaceAndShowsItsNotice)
{
    const Board a = namedBoard(QStringLiteral("A"), 10), b = namedBoard(QStringLiteral("B"), 20);
    writeOutside(a);
    writeOutside(b);
    writeBytes(b.id, "not a board");
    ProjectManifest manifest;
    manifest.boardOrder = {a.id, b.id};
    manifest.lastBoardID = b.id;
    (void)ProjectStore(project).saveManifest(manifest);
    ProjectHandle& model = loaded();
    ASSERT_EQ(model.boards().unreadableBoards().size(), 1);
    EXPECT_EQ(model.boards().boardModel()->board().name, QStringLiteral("A"));
    EXPECT_EQ(model.boards().manifest().lastBoardID, b.id);
    const auto stored = ProjectStore(project).loadManifest();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lastBoardID, b.id);
    ASSERT_TRUE(model.boards().boardModel()->notice());
    EXPECT_TRUE(model.boards().boardModel()->notice()->contains(model.boards().unreadableBoards().first().name));
    // It reports a failure, and looks like one.
    EXPECT_TRUE(model.boards().boardModel()->noticeIsFailure());

    // Choosing a board by hand moves the last board as before.
    model.boards().switchBoard(a.id);
    EXPECT_EQ(model.boards().manifest().lastBoardID, a.id);
}

TEST_F(ProjectBoardsTest, BoardFilesThatBlockOrLeadOutReadAsUnreadable)
{
    const Board a = namedBoard(QStringLiteral("A"), 10);
    writeOutside(a);
    QTemporaryDir outside;
    Board b = namedBoard(QStringLiteral("外"), 11);
    Project other;
    other.rootURL = outside.path();
    ASSERT_TRUE(ProjectStore::saveNow(b, other));
    ASSERT_TRUE(QFile::link(other.boardFileURL(b.id), project.boardFileURL(b.id)));
    const QUuid fifo = QUuid::createUuid();
    ASSERT_EQ(::mkfifo(QFile::encodeName(project.boardFileURL(fifo)).constData(), 0600), 0);
    ProjectHandle& model = loaded();
    EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("A")});
    IdSet unreadable;
    for (const UnreadableBoard& u : model.boards().unreadableBoards())
        unreadable.insert(u.id);
    EXPECT_EQ(unreadable, (IdSet{b.id, fifo}));
    // The watcher path reads the FIFO again without blocking.
    model.boards().boardFilesChanged({project.boardFileURL(fifo)});
    settle(model);
    EXPECT_EQ(model.boards().unreadableBoards().size(), 2);
}

TEST_F(ProjectBoardsTest, BrokenManifestFailsTheLoadUntilMended)
{
    QDir().mkpath(project.tessaryURL());
    QFile manifest(project.manifestURL());
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("{ broken");
    manifest.close();
    ProjectHandle& model = loaded();
    EXPECT_EQ(model.boards().loadState(), ProjectBoards::LoadState::failed);
    ASSERT_TRUE(model.boards().loadFailure());
    EXPECT_TRUE(model.boards().loadFailureText().startsWith(QStringLiteral("読み込みに失敗しました：")));
    EXPECT_GT(model.boards().loadFailureText().size(), QStringLiteral("読み込みに失敗しました：").size());
    EXPECT_TRUE(model.boards().list().isEmpty());
    EXPECT_EQ(model.boards().boardModel()->board().name, QStringLiteral("読み込み中"));
    EXPECT_FALSE(QFileInfo::exists(project.boardsURL()));

    QFile::remove(project.manifestURL());
    load(model);
    EXPECT_EQ(model.boards().loadState(), ProjectBoards::LoadState::loaded);
    EXPECT_FALSE(model.boards().loadFailure());
    EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("はじめてのボード")});
}

TEST_F(ProjectBoardsTest, BoardListOperations)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    const QUuid first = model.boards().list().first().id;
    model.boards().createBoard(BoardKind::free);
    model.boards().createBoard(BoardKind::free);
    model.boards().createBoard(BoardKind::structure);
    settle(model);
    EXPECT_EQ(names(model.boards().list()), (QStringList{"はじめてのボード", "ボード 2", "ボード 3", "コード構造 1"}));
    EXPECT_EQ(model.boards().boardModel()->board().name, QStringLiteral("コード構造 1"));
    for (const Board& b : model.boards().list())
        EXPECT_TRUE(fileBoard(b.id)) << b.name.toStdString();
    EXPECT_EQ(ProjectStore(project).loadManifest()->boardOrder, ids(model.boards().list()));

    const QUuid second = model.boards().list()[1].id;
    model.boards().duplicateBoard(second);
    settle(model);
    EXPECT_EQ(model.boards().list()[2].name, QStringLiteral("ボード 2 のコピー"));
    EXPECT_EQ(model.boards().boardModel()->board().name, QStringLiteral("コード構造 1"));
    EXPECT_EQ(fileBoard(model.boards().list()[2].id)->name, QStringLiteral("ボード 2 のコピー"));

    // A board without a live model is renamed and written at once; empty names do nothing.
    model.boards().renameBoard(first, QString());
    model.boards().renameBoard(first, QStringLiteral(" 新しい名前 "));
    clock.advance(400); // the camera kept when leaving it waits for its write as well
    settle(model);
    EXPECT_EQ(fileBoard(first)->name, QStringLiteral(" 新しい名前 "));

    // Deleting the current board switches to the first and writes the order.
    const QUuid current = model.boards().boardModel()->board().id;
    model.boards().deleteBoard(current);
    settle(model);
    EXPECT_EQ(model.boards().boardModel()->board().id, first);
    EXPECT_FALSE(QFileInfo::exists(project.boardFileURL(current)));
    const auto stored = ProjectStore(project).loadManifest();
    EXPECT_EQ(stored->boardOrder, ids(model.boards().list()));
    EXPECT_EQ(stored->lastBoardID, first);
    EXPECT_TRUE(preferences.object(model.boards().visitKey(first)));

    while (model.boards().list().size() > 1)
        model.boards().deleteBoard(model.boards().list().last().id);
    model.boards().deleteBoard(first);
    settle(model);
    EXPECT_EQ(ids(model.boards().list()), QList<QUuid>{first});
}

TEST_F(ProjectBoardsTest, TenQuickChangesGiveOneWriteAndOneUndoFile)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    BoardModel* board = model.boards().boardModel();
    const QUuid id = board->board().id;
    const int before = model.boards().writtenDigests(id).size();
    UndoFile atLastChange;
    for (unsigned n = 1; n <= 10; ++n) {
        ASSERT_TRUE(board->apply({C::create(node(n))}, person));
        atLastChange = board->undoSnapshot();
        clock.advance(30);
        settle(model);
    }
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before);
    EXPECT_TRUE(model.boards().pendingBoards().contains(id));
    clock.advance(369); // 0.4 s after the last change, less one millisecond
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before);
    clock.advance(1);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 1);
    EXPECT_FALSE(model.boards().pendingBoards().contains(id));
    EXPECT_EQ(fileBoard(id)->nodes.size(), 10);
    EXPECT_EQ(ProjectLocalStore(root).loadUndo(id), atLastChange);
    EXPECT_EQ(BoardHistoryStore(root).list(id).size(), 1); // the first automatic version
    clock.advance(5000);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 1);
}

// Another instance of the app saving the same board writes its undo file after its board file.
// This one's undo record goes down only while the board file is still its own save, and only
// over the undo file seen then: the other instance's record, which belongs to the board file
// on disk, stays byte for byte, whether its board file came while the history was kept or
// both files came right after the last look at the undo file.
TEST_F(ProjectBoardsTest, AnUndoFileNeverReplacesTheRecordOfABoardFileSavedElsewhereMeanwhile)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    for (const bool boardFileFirst : {true, false}) {
        SCOPED_TRACE(boardFileFirst ? "board file while the history was kept" : "both files after the last look");
        models.clear();
        QDir(project.boardsURL()).removeRecursively();
        QDir(ProjectLocalStore(root).directory()).removeRecursively();
        ProjectHandle& model = loaded();
        BoardModel* board = model.boards().boardModel();
        const QUuid id = board->board().id;
        const QString undo = ProjectLocalStore(root).directory() + QStringLiteral("/undo/") + uuidString(id) +
                             QStringLiteral(".json");
        Board elsewhere = board->board();
        elsewhere.name = QStringLiteral("ほかのウィンドウ");
        const QByteArray theirs = "the other instance's undo record";
        const auto otherInstance = [&](bool withUndo) {
            writeOutside(elsewhere);
            if (!withUndo)
                return;
            QDir().mkpath(QFileInfo(undo).path());
            QFile file(undo + QStringLiteral(".other"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(theirs);
            file.close();
            ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(undo).constData()), 0);
        };
        int looks = 0;
        // The board file, whose save is guarded too, comes first under the undo file's name.
        int undoNamed = 0;
        SafeFile::setBeforeReplaceForTesting([&](const QString& name) {
            const bool undoName = name == QFileInfo(undo).fileName() && ++undoNamed == 2;
            if (looks++ > 0)
                return;
            if (boardFileFirst && name == u"index.json")
                otherInstance(false);
            else if (!boardFileFirst && undoName)
                otherInstance(true);
            else
                looks = 0;
        });
        ASSERT_TRUE(board->apply({C::create(node(1))}, person));
        clock.advance(ProjectBoards::saveDelayMs);
        settle(model);
        ASSERT_TRUE(waitFor([&] { return model.boards().pendingBoards().isEmpty(); }));
        model.store().waitForPosted();
        SafeFile::setBeforeReplaceForTesting({});
        EXPECT_EQ(looks, 1);
        if (boardFileFirst)
            EXPECT_FALSE(QFileInfo::exists(undo)) << "an undo record for a board file no longer on disk";
        else
            EXPECT_EQ(QString::fromUtf8(ProjectLocalStore::read(ProjectLocalStore(root).base(),
                                                                ProjectLocalStore(root).name() + QStringLiteral("/undo/") +
                                                                    uuidString(id) + QStringLiteral(".json"),
                                                                1 << 20)
                                            .value_or(QByteArray())),
                      QString::fromUtf8(theirs));
    }
}

// Changes that never pause (a long drag, an agent at work) are still written: once 1.4 s after
// the oldest change not yet written, then again 1.4 s after the first change past that write,
// and 0.4 s after the stream ends. A write that took long starts the next one that much
// earlier, so that its oldest change still lands within the bound.
TEST_F(ProjectBoardsTest, AStreamOfChangesLandsWithinTheBound)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    BoardModel* board = model.boards().boardModel();
    const QUuid id = board->board().id;
    const int before = model.boards().writtenDigests(id).size();
    static_assert(ProjectBoards::saveBoundMs == 1400);
    QList<qsizetype> written; // nodes in the file after each write
    for (unsigned n = 1; n <= 25; ++n) { // one change every 0.2 s for 5 s
        ASSERT_TRUE(board->apply({C::create(node(n))}, person));
        clock.advance(n == 7 ? 199 : 200);
        settle(model);
        if (n == 7) { // 1.399 s after the first change
            EXPECT_EQ(model.boards().writtenDigests(id).size(), before);
            clock.advance(1);
            settle(model);
        }
        if (model.boards().writtenDigests(id).size() > before + written.size())
            written.append(fileBoard(id)->nodes.size());
    }
    EXPECT_EQ(written, (QList<qsizetype>{7, 14, 21}));
    EXPECT_TRUE(model.boards().pendingBoards().contains(id));
    clock.advance(199); // 0.4 s after the last change, less one millisecond
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 3);
    clock.advance(1);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 4);
    EXPECT_EQ(fileBoard(id)->nodes.size(), 25);
    EXPECT_FALSE(model.boards().pendingBoards().contains(id));

    // A write held up 0.6 s (a busy disk): the stream after it is written 0.6 s sooner.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(board->apply({C::create(node(26))}, person));
    model.store().post([released](ProjectStore&) { released.wait(); });
    clock.advance(ProjectBoards::saveDelayMs); // the save starts, and waits behind the held store
    QCoreApplication::processEvents();
    clock.advance(600);
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return model.boards().writtenDigests(id).size() == before + 5; }));
    for (unsigned n = 27; n <= 30; ++n) { // one change every 0.2 s: 0.8 s after the first, written
        ASSERT_TRUE(board->apply({C::create(node(n))}, person));
        clock.advance(n == 30 ? 199 : 200);
        settle(model);
    }
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 5);
    clock.advance(1);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 6);
    EXPECT_EQ(fileBoard(id)->nodes.size(), 30);
}

TEST_F(ProjectBoardsTest, TwoBoardsAreWrittenEachAfterItsOwnLastChange)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    writeOutside(namedBoard(QStringLiteral("A"), 1));
    writeOutside(namedBoard(QStringLiteral("B"), 2));
    ProjectHandle& model = loaded();
    const QUuid a = model.boards().list()[0].id, b = model.boards().list()[1].id;
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    clock.advance(100);
    model.boards().switchBoard(b); // the camera of A is kept: A's last change
    clock.advance(50);
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(2))}, person));
    clock.advance(350);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(a).size(), 1);
    EXPECT_EQ(model.boards().writtenDigests(b).size(), 0);
    clock.advance(50);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(b).size(), 1);
    EXPECT_EQ(fileBoard(a)->nodes.size(), 1);
    EXPECT_EQ(fileBoard(b)->nodes.size(), 1);
}

TEST_F(ProjectBoardsTest, SwitchingBoardsEndsATourWithoutMovingTheCameraBack)
{
    writeOutside(namedBoard(QStringLiteral("A"), 1));
    writeOutside(namedBoard(QStringLiteral("B"), 2));
    ProjectHandle& model = loaded();
    const QUuid b = model.boards().list()[1].id;
    BoardModel* first = model.boards().boardModel();
    first->setViewport(CanvasViewport({0, 0}, 1));
    first->tour().beginWriting(QString(), TourPlan::Scope::nodes({}));
    const CanvasViewport during({-300, -200}, 2); // the tour moved the view
    first->setViewport(during);
    model.boards().switchBoard(b);
    EXPECT_EQ(first->tour().phase(), TourPlayer::Phase::idle);
    EXPECT_EQ(first->viewport(), during);

    // Ending with the camera restored goes back to where the tour began.
    BoardModel* second = model.boards().boardModel();
    second->setViewport(CanvasViewport({10, 10}, 1));
    second->tour().beginWriting(QString(), TourPlan::Scope::nodes({}));
    second->setViewport(during);
    FakeClock clock;
    const SharedClockScope flight(clock);
    second->tour().end(true);
    EXPECT_EQ(second->tour().phase(), TourPlayer::Phase::idle);
    clock.advance(600);
    EXPECT_EQ(second->viewport(), CanvasViewport({10, 10}, 1));
}

// What is being typed in place goes into its board before the board leaves the screen, and
// the quit's flush writes it while the edit goes on (the quit may yet be cancelled).
TEST_F(ProjectBoardsTest, AnOpenEditGoesIntoItsBoardOnASwitchAndIntoTheFileOnTheQuitFlush)
{
    writeOutside(namedBoard(QStringLiteral("A"), 1, {node(1)}));
    writeOutside(namedBoard(QStringLiteral("B"), 2, {node(2)}));
    ProjectHandle& model = loaded();
    const QUuid a = model.boards().list()[0].id, b = model.boards().list()[1].id;
    const auto typeInto = [&](unsigned n, const QString& text) {
        BoardModel* shown = model.boards().boardModel();
        shown->interaction()->beginEditing(id(n));
        setDraft(*shown, id(n), text);
        return shown;
    };
    BoardModel* first = typeInto(1, QStringLiteral("typed on A"));
    model.boards().switchBoard(b);
    EXPECT_EQ(first->board().node(id(1))->text(), QStringLiteral("typed on A"));
    EXPECT_FALSE(first->interaction()->editingID());

    BoardModel* second = typeInto(2, QStringLiteral("typed on B"));
    model.boards().flushLocalState();
    EXPECT_EQ(fileBoard(b)->node(id(2))->text(), QStringLiteral("typed on B"));
    EXPECT_EQ(fileBoard(a)->node(id(1))->text(), QStringLiteral("typed on A"));
    EXPECT_EQ(second->interaction()->editingID(), std::optional(id(2)));
}

TEST_F(ProjectBoardsTest, DigestsKeepTheNewestEight)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    const QUuid id = model.boards().boardModel()->board().id;
    QStringList all = model.boards().writtenDigests(id);
    for (unsigned n = 1; n <= 9; ++n) {
        ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(n))}, person));
        clock.advance(400);
        settle(model);
    }
    const QStringList kept = model.boards().writtenDigests(id);
    EXPECT_EQ(kept.size(), 8);
    EXPECT_FALSE(kept.contains(all.first()));
}

TEST_F(ProjectBoardsTest, QuitWritesAWaitingSaveAtOnceAndItDoesNotWriteAgain)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    const QUuid id = model.boards().boardModel()->board().id;
    const int before = model.boards().writtenDigests(id).size();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    clock.advance(200);
    model.boards().flushLocalState();
    EXPECT_EQ(fileBoard(id)->nodes.size(), 1);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 1);
    EXPECT_EQ(ProjectLocalStore(root).loadUndo(id), model.boards().boardModel()->undoSnapshot());
    EXPECT_TRUE(preferences.object(model.boards().visitKey(id)));
    clock.advance(1000);
    settle(model);
    EXPECT_EQ(model.boards().writtenDigests(id).size(), before + 1);
}

TEST_F(ProjectBoardsTest, DeletingABoardWithAWaitingChangeWritesNothingOfIt)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    writeOutside(namedBoard(QStringLiteral("A"), 1));
    writeOutside(namedBoard(QStringLiteral("B"), 2));
    ProjectHandle& model = loaded();
    const QUuid a = model.boards().boardModel()->board().id;
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    clock.advance(400); // written, with an undo file and a version
    settle(model);
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(2))}, person));
    model.boards().deleteBoard(a);
    clock.advance(1000);
    model.boards().flushLocalState();
    settle(model);
    EXPECT_FALSE(QFileInfo::exists(project.boardFileURL(a)));
    EXPECT_FALSE(ProjectLocalStore(root).loadUndo(a));
    EXPECT_TRUE(BoardHistoryStore(root).list(a).isEmpty());
}

TEST_F(ProjectBoardsTest, FailedWritesShowOneAlertPerRun)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    QList<QStringList> alerts;
    QObject::connect(&model.boards(), &ProjectBoards::saveFailureAlert,
                     [&](const QString& message, const QString& informative) { alerts.append({message, informative}); });
    const QUuid id = model.boards().boardModel()->board().id;
    // A folder under the board file's name makes every write fail.
    QFile::remove(project.boardFileURL(id));
    ASSERT_TRUE(QDir().mkdir(project.boardFileURL(id)));
    for (unsigned n = 1; n <= 2; ++n) {
        ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(n))}, person));
        clock.advance(400);
        settle(model);
    }
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0][0], QStringLiteral("「はじめてのボード」を保存できませんでした"));
    const QString informative = alerts[0][1];
    EXPECT_TRUE(informative.endsWith(QStringLiteral("\n\n変更はアプリの中に残っています。保存先（") +
                                     project.tessaryURL() +
                                     QStringLiteral("）に書き込めるか確かめてください。次に変更したときに、もう一度保存します。")))
        << informative.toStdString();
    EXPECT_TRUE(model.boards().pendingBoards().contains(id));

    ASSERT_TRUE(QDir().rmdir(project.boardFileURL(id)));
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(3))}, person));
    clock.advance(400);
    settle(model);
    EXPECT_FALSE(model.boards().boardSaveFailure());
    EXPECT_EQ(fileBoard(id)->nodes.size(), 3);

    // After a successful write the next failure is told again.
    QFile::remove(project.boardFileURL(id));
    ASSERT_TRUE(QDir().mkdir(project.boardFileURL(id)));
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(4))}, person));
    clock.advance(400);
    settle(model);
    EXPECT_EQ(alerts.size(), 2);
}

TEST_F(ProjectBoardsTest, FailedManifestWritesShowOneAlertUntilOneSucceeds)
{
    ProjectHandle& model = loaded();
    QList<QStringList> alerts;
    QObject::connect(&model.boards(), &ProjectBoards::saveFailureAlert,
                     [&](const QString& message, const QString& informative) { alerts.append({message, informative}); });
    const QString kept = QStringLiteral("\n\n変更はアプリの中に残っています。保存先（") + project.tessaryURL() +
                         QStringLiteral("）に書き込めるか確かめてください。次に変更したときに、もう一度保存します。");
    // A folder under the manifest's name makes every write of it fail.
    ASSERT_TRUE(QFile::remove(project.manifestURL()));
    ASSERT_TRUE(QDir().mkdir(project.manifestURL()));
    model.boards().updateInstructions(QStringLiteral("一"));
    model.boards().createBoard(BoardKind::free); // the order, and the last board once switched
    settle(model);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0][0], QStringLiteral("プロジェクト設定とボードの並びを保存できませんでした"));
    EXPECT_TRUE(alerts[0][1].endsWith(kept)) << alerts[0][1].toStdString();
    EXPECT_GT(alerts[0][1].size(), kept.size()); // the store's own reason comes first
    EXPECT_TRUE(model.boards().manifestSaveFailure());
    EXPECT_EQ(model.boards().manifest().instructions, QStringLiteral("一"));
    EXPECT_EQ(model.boards().list().size(), 2);

    // The next change writes everything kept; after that a failure is told again.
    ASSERT_TRUE(QDir().rmdir(project.manifestURL()));
    model.boards().updateInstructions(QStringLiteral("二"));
    settle(model);
    EXPECT_FALSE(model.boards().manifestSaveFailure());
    const auto stored = ProjectStore(project).loadManifest();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->instructions, QStringLiteral("二"));
    EXPECT_EQ(stored->boardOrder, ids(model.boards().list()));
    EXPECT_EQ(alerts.size(), 1);
    ASSERT_TRUE(QFile::remove(project.manifestURL()));
    ASSERT_TRUE(QDir().mkdir(project.manifestURL()));
    model.boards().updateInstructions(QStringLiteral("三"));
    settle(model);
    EXPECT_EQ(alerts.size(), 2);
}

} // namespace project_boards_tests
