// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectModelSupport.h"

#include "models/board/TourPlayer.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "services/project/BoardHistoryStore.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

#include <sys/stat.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class ProjectModelTest : public ProjectFixture {};

QList<QUuid> ids(const QList<Board>& boards)
{
    QList<QUuid> out;
    for (const Board& b : boards)
        out.append(b.id);
    return out;
}

} // namespace

TEST_F(ProjectModelTest, RegistryKeepsOneModelPerPathText)
{
    ProjectRegistry registry;
    QTemporaryDir other;
    const QString link = other.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(root, link));
    ProjectModel& a = registry.model(project, *settings);
    EXPECT_EQ(&registry.model(project, *settings), &a);
    Project viaLink;
    viaLink.rootURL = link;
    Project elsewhere;
    elsewhere.rootURL = other.path();
    EXPECT_NE(&registry.model(viaLink, *settings), &a);
    EXPECT_NE(&registry.model(elsewhere, *settings), &a);
    EXPECT_EQ(registry.allModels().size(), 3);
    for (ProjectModel* model : registry.allModels())
        delete model;
}

TEST_F(ProjectModelTest, BeforeTheLoadShowsThePlaceholderAndReadsOnlySmallFiles)
{
    ProjectModel& model = make();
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

TEST_F(ProjectModelTest, StoredLayoutsAreReadPerSurfaceAndClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* stored;
        std::optional<PanelLayout> board;
    };
    const Case cases[] = {
        {R"({"leftOpen":false,"rightOpen":true,"leftWidth":300,"rightWidth":400})", PanelLayout{false, true, 300, 400}},
        {R"({"leftOpen":true,"rightOpen":true,"leftWidth":10,"rightWidth":9000})", PanelLayout{true, true, 200, 560}},
        {R"({"leftOpen":true,"rightOpen":true,"leftWidth":300})", std::nullopt},
        {R"({"leftOpen":"yes","rightOpen":true,"leftWidth":300,"rightWidth":400})", std::nullopt},
        {R"([1,2])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        preferences.removeObject(QStringLiteral("shell.") + root + QStringLiteral(".board"));
        preferences.setObject(QStringLiteral("shell.") + root + QStringLiteral(".board"),
                              *JSONValue::parse(QByteArrayView(c.stored)));
        ProjectModel& model = make();
        EXPECT_FALSE(model.layout().layouts().contains(Surface::editor));
        EXPECT_EQ(model.layout().layouts().contains(Surface::board), c.board.has_value());
        if (c.board) {
            EXPECT_EQ(model.layout().layouts().value(Surface::board), *c.board);
        }
        models.clear();
    }
    EXPECT_EQ(WindowLayout::clamped(PanelLayout{true, true, nan, -inf}), (PanelLayout{true, true, 248, 300}));
    EXPECT_EQ(WindowLayout::clamped(PanelLayout{true, false, inf, nan}), (PanelLayout{true, false, 420, 380}));
}

TEST_F(ProjectModelTest, PanelsToggleAndStoreOnlyTheCurrentSurface)
{
    ProjectModel& model = make();
    EXPECT_EQ(model.layout().current(), PanelLayout());
    model.layout().togglePanel(PanelSide::left);
    EXPECT_FALSE(model.layout().current().leftOpen);
    const QString boardKey = QStringLiteral("shell.") + root + QStringLiteral(".board");
    EXPECT_TRUE(preferences.object(boardKey));
    EXPECT_FALSE(preferences.object(QStringLiteral("shell.") + root + QStringLiteral(".editor")));
    model.layout().setSurface(Surface::editor);
    EXPECT_EQ(model.layout().current(), PanelLayout());
    model.layout().setSurface(Surface::board);
    model.layout().setPanelWidth(PanelSide::right, 1000);
    EXPECT_EQ(model.layout().current().rightWidth, 560);
    model.layout().setPanelWidth(PanelSide::left, 50);
    EXPECT_EQ(model.layout().current().leftWidth, 200);
    model.layout().toggleFocusMode(); // right still open: both close
    EXPECT_FALSE(model.layout().current().leftOpen || model.layout().current().rightOpen);
    model.layout().toggleFocusMode();
    EXPECT_TRUE(model.layout().current().leftOpen && model.layout().current().rightOpen);
    // What was stored reads back in a new model.
    ProjectModel& again = make();
    EXPECT_EQ(again.layout().layouts().value(Surface::board), model.layout().current());
}

TEST_F(ProjectModelTest, UnknownPermissionCategoryLeavesNothingAllowed)
{
    const QString directory = ProjectLocalStore(root).directory();
    QDir().mkpath(directory);
    QFile file(directory + QStringLiteral("/permissions.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(["fileEdit","flyToMoon"])");
    file.close();
    EXPECT_TRUE(make().sessionRecords().alwaysAllowed().isEmpty());
}

TEST_F(ProjectModelTest, EmptyFolderGetsItsFirstBoardWritten)
{
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, BoardsAreOrderedByManifestThenCreationAndTheLastBoardIsShown)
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
        ProjectModel& model = loaded();
        EXPECT_EQ(names(model.boards().list()), c0.expected);
        EXPECT_EQ(model.boards().boardModel()->board().name, c0.shown);
        models.clear();
    }
}

TEST_F(ProjectModelTest, UnreadableBoardsAreListedAndNoFirstBoardIsWritten)
{
    const Board a = namedBoard(QStringLiteral("A"), 10);
    writeOutside(a);
    writeBytes(a.id, "not a board");
    ProjectModel& model = loaded();
    ASSERT_EQ(model.boards().unreadableBoards().size(), 1);
    EXPECT_EQ(model.boards().unreadableBoards().first().id, a.id);
    EXPECT_EQ(names(model.boards().list()), QStringList{QStringLiteral("はじめてのボード")});
    EXPECT_EQ(QDir(project.boardsURL()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
}

TEST_F(ProjectModelTest, BoardFilesThatBlockOrLeadOutReadAsUnreadable)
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
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, BrokenManifestFailsTheLoadUntilMended)
{
    QDir().mkpath(project.tessaryURL());
    QFile manifest(project.manifestURL());
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("{ broken");
    manifest.close();
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, BoardListOperations)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, TenQuickChangesGiveOneWriteAndOneUndoFile)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, TwoBoardsAreWrittenEachAfterItsOwnLastChange)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    writeOutside(namedBoard(QStringLiteral("A"), 1));
    writeOutside(namedBoard(QStringLiteral("B"), 2));
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, SwitchingBoardsEndsATourWithoutMovingTheCameraBack)
{
    writeOutside(namedBoard(QStringLiteral("A"), 1));
    writeOutside(namedBoard(QStringLiteral("B"), 2));
    ProjectModel& model = loaded();
    const QUuid b = model.boards().list()[1].id;
    BoardModel* first = model.boards().boardModel();
    first->setViewport(CanvasViewport({0, 0}, 1));
    first->tour().setPhase(TourPlayer::Phase::playing);
    const CanvasViewport during({-300, -200}, 2); // the tour moved the view
    first->setViewport(during);
    model.boards().switchBoard(b);
    EXPECT_EQ(first->tour().phase(), TourPlayer::Phase::idle);
    EXPECT_EQ(first->viewport(), during);

    // Ending with the camera restored goes back to where the tour began.
    BoardModel* second = model.boards().boardModel();
    second->setViewport(CanvasViewport({10, 10}, 1));
    second->tour().setPhase(TourPlayer::Phase::writing);
    second->setViewport(during);
    second->tour().end(true);
    EXPECT_EQ(second->tour().phase(), TourPlayer::Phase::idle);
    EXPECT_EQ(second->viewport(), CanvasViewport({10, 10}, 1));
}

TEST_F(ProjectModelTest, DigestsKeepTheNewestEight)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, QuitWritesAWaitingSaveAtOnceAndItDoesNotWriteAgain)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, DeletingABoardWithAWaitingChangeWritesNothingOfIt)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    writeOutside(namedBoard(QStringLiteral("A"), 1));
    writeOutside(namedBoard(QStringLiteral("B"), 2));
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, FailedWritesShowOneAlertPerRun)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = loaded();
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

TEST_F(ProjectModelTest, GitChangesNote)
{
    EXPECT_FALSE(ProjectBoards::gitChangesNote({}));
    EXPECT_EQ(*ProjectBoards::gitChangesNote({"b.txt", "a.txt"}), QStringLiteral("変更中のファイル（Git）: a.txt b.txt"));
    QStringList many;
    for (int i = 0; i < 43; ++i)
        many.append(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString note = *ProjectBoards::gitChangesNote(many);
    EXPECT_TRUE(note.startsWith(QStringLiteral("変更中のファイル（Git）: f00 f01 ")));
    EXPECT_TRUE(note.endsWith(QStringLiteral(" f39 …（ほか 3）"))) << note.toStdString();
}

TEST_F(ProjectModelTest, FactsScanAppliesTheNewestResult)
{
    ProjectModel& model = loaded();
    QDir().mkpath(root + QStringLiteral("/src"));
    for (int i = 0; i < 3; ++i) {
        QFile f(root + QStringLiteral("/src/m%1.py").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (int i = 0; i < 20; ++i)
        model.boards().rescanFacts();
    EXPECT_TRUE(waitFor([&] { return model.boards().scannedFacts().codeFiles == 3; }));
    EXPECT_EQ(model.boards().scannedFacts().languages.value(0), QStringLiteral("Python"));
}

TEST(FileTreeModel, SortsReportsOutToItsCallbacks)
{
    QTemporaryDir dir;
    FileTreeModel tree(dir.path());
    QStringList boards, outside;
    int git = 0;
    tree.onBoardFilesChange = [&](const QStringList& p) { boards += p; };
    tree.onExternalChange = [&](const QStringList& p) { outside += p; };
    tree.onGitChange = [&] { ++git; };
    const qint64 revision = tree.revision();
    tree.handleReport({"/p/.tessary/boards/X.json", "/p/.tessary/boards/X.json.tmp", "/p/.git/index",
                       "/p/src/a.cpp", "/p/.DS_Store", "/p/.tessary/project.json"});
    EXPECT_EQ(boards, QStringList{"/p/.tessary/boards/X.json"});
    EXPECT_EQ(outside, QStringList{"/p/src/a.cpp"});
    EXPECT_EQ(git, 1);
    EXPECT_EQ(tree.revision(), revision + 1);
    tree.handleReport({"/p/.git/HEAD"});
    EXPECT_EQ(tree.revision(), revision + 1);
    EXPECT_EQ(git, 2);
}

TEST_F(ProjectModelTest, NamedVersionsAreTrimmedToFortyCharacters)
{
    ProjectModel& model = loaded();
    const QUuid id = model.boards().boardModel()->board().id;
    const QString family = QStringLiteral("👨‍👩‍👧");
    struct Case {
        QString given;
        std::optional<QString> stored;
    };
    const Case cases[] = {
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral("  提案の前 \n"), QStringLiteral("提案の前")},
        {QString(41, QLatin1Char('x')), QString(40, QLatin1Char('x'))},
        {family.repeated(41), family.repeated(40)},
        {QStringLiteral("が").normalized(QString::NormalizationForm_D).repeated(45),
         QStringLiteral("が").normalized(QString::NormalizationForm_D).repeated(40)},
    };
    for (const Case& c : cases) {
        const qsizetype before = BoardHistoryStore(root).list(id).size();
        model.boards().nameCurrentVersion(c.given);
        const QList<BoardVersion> versions = BoardHistoryStore(root).list(id);
        if (!c.stored) {
            EXPECT_EQ(versions.size(), before);
            continue;
        }
        ASSERT_EQ(versions.size(), before + 1);
        EXPECT_EQ(versions.first().kind, BoardVersion::Kind::named);
        EXPECT_EQ(versions.first().name, c.stored);
    }
}

TEST_F(ProjectModelTest, AgentEditsLeaveOneCheckpointPerBoardVersion)
{
    ProjectModel& model = loaded();
    BoardModel* board = model.boards().boardModel();
    const QUuid id = board->board().id;
    const auto checkpoints = [&] {
        QThreadPool::globalInstance()->waitForDone();
        QList<BoardVersion> out;
        for (const BoardVersion& v : BoardHistoryStore(root).list(id))
            if (v.kind == BoardVersion::Kind::beforeAgent)
                out.append(v);
        return out;
    };
    ASSERT_TRUE(board->apply({C::create(node(1))}, agent)); // an empty board gets none
    EXPECT_TRUE(checkpoints().isEmpty());
    const qint64 version = board->board().version;
    ASSERT_TRUE(board->apply({C::create(node(2))}, agent));
    ASSERT_EQ(checkpoints().size(), 1);
    EXPECT_EQ(checkpoints().first().boardVersion, version);
    EXPECT_EQ(model.boards().lastAgentCheckpoint().value(id), version);
    ASSERT_TRUE(board->apply({C::create(node(3))}, agent));
    EXPECT_EQ(checkpoints().size(), 2);
    ASSERT_TRUE(board->apply({C::create(node(4))}, person));
    EXPECT_EQ(checkpoints().size(), 2);
}

TEST_F(ProjectModelTest, VersionsOpenAsBoardsAndRestoreAsOneUndoableStep)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = loaded();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    model.boards().nameCurrentVersion(QStringLiteral("一つ"));
    const BoardVersion version = BoardHistoryStore(root).list(model.boards().boardModel()->board().id).first();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(2))}, person));
    const QUuid original = model.boards().boardModel()->board().id;

    model.boards().restoreVersion(version);
    EXPECT_EQ(model.boards().boardModel()->board().nodes.size(), 1);
    EXPECT_EQ(model.boards().boardModel()->activities().last().summary, QStringLiteral("バージョンを戻す"));
    EXPECT_EQ(BoardHistoryStore(root).list(original).first().kind, BoardVersion::Kind::beforeRestore);
    clock.advance(400);
    settle(model);
    EXPECT_EQ(fileBoard(original)->nodes.size(), 1);

    model.boards().openVersionAsBoard(version);
    settle(model);
    ASSERT_EQ(model.boards().list().size(), 2);
    const Board opened = model.boards().list().last();
    EXPECT_EQ(model.boards().boardModel()->board().id, opened.id);
    EXPECT_EQ(opened.name, ProjectBoards::versionBoardName(QStringLiteral("はじめてのボード"), version.date));
    EXPECT_TRUE(opened.name.startsWith(QStringLiteral("はじめてのボード（")));
    EXPECT_TRUE(opened.name.endsWith(QStringLiteral("）")));
    EXPECT_EQ(opened.version, 0);
    EXPECT_EQ(opened.nodes.size(), 1);
    EXPECT_TRUE(fileBoard(opened.id));
}

TEST_F(ProjectModelTest, NavigatorPagesToggleBackToTheTree)
{
    ProjectModel& model = make();
    struct Step {
        bool leftOpenBefore;
        NavigatorMode before;
        NavigatorMode asked;
        NavigatorMode after;
        bool leftOpenAfter;
    };
    const Step steps[] = {
        {true, NavigatorMode::tree, NavigatorMode::search, NavigatorMode::search, true},
        {true, NavigatorMode::search, NavigatorMode::search, NavigatorMode::tree, true},
        {true, NavigatorMode::tree, NavigatorMode::tree, NavigatorMode::tree, true},
        {false, NavigatorMode::search, NavigatorMode::search, NavigatorMode::search, true},
        {false, NavigatorMode::tree, NavigatorMode::sourceControl, NavigatorMode::sourceControl, true},
    };
    for (const Step& s : steps) {
        model.layout().setLeftOpen(s.leftOpenBefore);
        model.layout().setNavigatorMode(s.before);
        model.layout().toggleNavigator(s.asked);
        EXPECT_EQ(model.layout().navigatorMode(), s.after);
        EXPECT_EQ(model.layout().leftOpen(), s.leftOpenAfter);
    }
    // Opening the peeking panel ends its peeking.
    model.layout().setLeftOpen(false);
    model.layout().setPeeking(PanelSide::left);
    model.layout().setLeftOpen(true);
    EXPECT_FALSE(model.layout().peeking());

    model.layout().scrollExclusions.insert(QStringLiteral("panel"), Rect(0, 0, 100, 100));
    EXPECT_FALSE(model.layout().canvasReceivesScroll(Point{50, 50}));
    EXPECT_TRUE(model.layout().canvasReceivesScroll(Point{150, 50}));

    int echoes = 0;
    QObject::connect(&model.layout(), &WindowLayout::echoChanged, [&] { ++echoes; });
    const WindowLayout::Echo path{QStringLiteral("src/a.cpp"), {}};
    model.layout().setEcho(path);
    model.layout().setEcho(path);
    EXPECT_EQ(echoes, 1);
}

TEST_F(ProjectModelTest, SelectedSlideIsTheSlideOrDeckHoldingTheSelection)
{
    ProjectModel& model = make();
    BoardNode deck = frame(1, std::nullopt, {0, 0, 2000, 1200});
    deck.props.insert(QStringLiteral("deck"), JSONValue(true));
    BoardNode slide = frame(2, 1, {10, 10, 960, 540});
    slide.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    BoardNode plainFrame = frame(6, std::nullopt, {3000, 0, 400, 300});
    Board b = board({deck, slide, node(3, NodeKind::note, 2, {20, 20, 120, 96}),
                     node(4, NodeKind::note, 1, {1000, 700, 120, 96}), node(5, NodeKind::note, std::nullopt, {5000, 0, 120, 96}),
                     plainFrame, node(7, NodeKind::note, 6, {3010, 10, 120, 96})});
    model.boards().boardModel()->setBoard(b);
    const struct {
        QList<QUuid> selection;
        std::optional<QUuid> expected;
    } cases[] = {
        {{id(3)}, id(2)}, {{id(2)}, id(2)}, {{id(4)}, id(1)}, {{id(1)}, id(1)},
        {{id(5)}, std::nullopt}, {{id(7)}, std::nullopt}, {{id(3), id(4)}, std::nullopt}, {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        model.boards().boardModel()->setSelection(c.selection);
        EXPECT_EQ(model.boards().selectedSlideID(), c.expected) << c.selection.size();
    }
}

TEST_F(ProjectModelTest, ReferencesRevealFoldersAndMissingPathsBeep)
{
    ProjectModel& model = make();
    QDir().mkpath(root + QStringLiteral("/src/deep/inner"));
    int beeps = 0;
    QObject::connect(&model.boards(), &ProjectBoards::beep, [&] { ++beeps; });
    model.boards().openReference(QStringLiteral("missing/file.txt"));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(model.fileTree().selectedPath());
    model.boards().openReference(QStringLiteral("src/deep/inner"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(model.fileTree().selectedPath(), root + QStringLiteral("/src/deep/inner"));
    EXPECT_EQ(model.fileTree().expanded(),
              (QSet<QString>{root + QStringLiteral("/src"), root + QStringLiteral("/src/deep"),
                             root + QStringLiteral("/src/deep/inner")}));
}

} // namespace project_model_tests
