// SPDX-License-Identifier: GPL-3.0-or-later
// The project model's window state, editor tabs, sessions file, file references and the
// follow-up of moved, deleted and changed files.
#include "ProjectModelSupport.h"

#include "models/board/NodeState.h"
#include "models/project/FileReferences.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QThreadPool>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_window_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class ProjectWindowTest : public ProjectFixture {
protected:
    void touch(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QStringList tabPaths(const ProjectModel& model)
    {
        QStringList out;
        for (const EditorTab& tab : model.tabs())
            out.append(tab.path);
        return out;
    }
};

BoardNode fileCard(unsigned n, const QString& path, Rect frame = {100, 100, 120, 96})
{
    return node(n, NodeKind::fileCard, {}, frame, JSONObject{{QStringLiteral("path"), JSONValue(path)}});
}

BoardNode pathList(unsigned n, const QString& text)
{
    return node(n, NodeKind::text, {}, {0, 0, 200, 80},
                JSONObject{{QStringLiteral("role"), JSONValue(QStringLiteral("path"))},
                           {QStringLiteral("text"), JSONValue(text)}});
}

SessionsFile sessions(const QString& name)
{
    SavedSession saved;
    saved.session.insert(QStringLiteral("name"), JSONValue(name));
    SessionsFile file;
    file.sessions.append(saved);
    return file;
}

Activity activityAt(const Author& author, double at, bool empty = false)
{
    Activity activity;
    activity.author = author;
    activity.date = Date{at};
    if (!empty)
        activity.nodesBefore.insert(id(1), std::nullopt);
    return activity;
}

} // namespace

TEST_F(ProjectWindowTest, PresenceFollowsTheBoardsAndTheScanFillsTheMap)
{
    touch(QStringLiteral("src/a.txt"));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.txt"))});
    writeOutside(shown);
    ProjectModel& model = loaded();
    ASSERT_EQ(model.boardModel()->board().id, shown.id);
    EXPECT_EQ(model.references().count(QStringLiteral("src/a.txt"), shown.id), 1);

    ASSERT_TRUE(model.boardModel()->apply({C::create(fileCard(2, QStringLiteral("src/a.txt")))}, person));
    EXPECT_EQ(model.references().count(QStringLiteral("src/a.txt"), shown.id), 2);
    ASSERT_TRUE(model.boardModel()->apply({C::delete_({id(1), id(2)})}, person));
    EXPECT_TRUE(model.references().boards(QStringLiteral("src/a.txt")).isEmpty());

    ASSERT_TRUE(waitFor([&] { return !model.scannedMap().isEmpty(); }));
    EXPECT_TRUE(model.scannedMap().contains(QStringLiteral("a.txt"))) << model.scannedMap().toStdString();
}

TEST_F(ProjectWindowTest, SessionsAreSavedOneSecondAfterABurstAndAtQuit)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    const QString file = ProjectLocalStore(root).directory() + QStringLiteral("/sessions.json");
    const auto drain = [] { QThreadPool::globalInstance()->waitForDone(); };

    // Before the load nothing is wired: the quit leaves the file alone.
    ProjectModel& early = make();
    early.sessionsDidChange(sessions(QStringLiteral("早い")));
    clock.advance(2000);
    early.flushLocalState();
    drain();
    EXPECT_FALSE(QFile::exists(file));

    ProjectModel& model = loaded();
    EXPECT_TRUE(model.sessionsWired());
    for (int n = 1; n <= 10; ++n) {
        model.sessionsDidChange(sessions(QString::number(n)));
        clock.advance(50);
    }
    clock.advance(ProjectModel::sessionsSaveDelayMs - 51);
    drain();
    EXPECT_FALSE(QFile::exists(file));
    clock.advance(1);
    drain();
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), sessions(QStringLiteral("10")));

    // The quit writes at once, without waiting for the delay.
    model.sessionsDidChange(sessions(QStringLiteral("最後")));
    model.flushLocalState();
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), sessions(QStringLiteral("最後")));

    // A later opening restores what was saved.
    ProjectModel& again = loaded();
    EXPECT_EQ(again.sessionsSnapshot(), sessions(QStringLiteral("最後")));
}

TEST(BoardModelVisits, UpdatesSinceLastVisitAreOthersNonEmptyChangesUpToTheOpening)
{
    BoardModel model(namedBoard(QStringLiteral("一"), 1), person, QStringLiteral("/p"), {});
    model.setOpenedAt(Date{1000});
    model.setActivities({activityAt(agent, 400), activityAt(person, 500), activityAt(agent, 600, true),
                         activityAt(agent, 1000), activityAt(agent, 1001), activityAt(agent, 200)});
    EXPECT_TRUE(model.updatesSinceLastVisit().isEmpty()); // never visited
    model.setLastVisit(Date{300});
    QList<double> dates;
    for (const Activity& a : model.updatesSinceLastVisit())
        dates.append(a.date.secondsSince2001);
    EXPECT_EQ(dates, (QList<double>{400, 1000}));
}

TEST_F(ProjectWindowTest, WiringShowsTheSinceLastVisitCardOnlyWithUpdates)
{
    FakeClock clock(Date{2000});
    SharedClockScope scope(clock);
    const Board visited = namedBoard(QStringLiteral("一"), 1);
    const Board unvisited = namedBoard(QStringLiteral("二"), 2);
    writeOutside(visited);
    writeOutside(unvisited);
    UndoFile undo;
    undo.fingerprint = BoardFingerprint(visited);
    undo.activities = {activityAt(agent, 1500)};
    ProjectLocalStore(root).saveUndo(undo, visited.id);
    UndoFile sameForOther = undo;
    sameForOther.fingerprint = BoardFingerprint(unvisited);
    ProjectLocalStore(root).saveUndo(sameForOther, unvisited.id);

    ProjectModel& model = make();
    preferences.setDouble(model.visitKey(visited.id), 1000);
    load(model);
    ASSERT_EQ(model.boardModel()->board().id, visited.id);
    EXPECT_TRUE(model.boardModel()->sinceLastVisitShown());
    model.switchBoard(unvisited.id);
    EXPECT_FALSE(model.boardModel()->sinceLastVisitShown());
}

TEST_F(ProjectWindowTest, PaletteTerminalAndWindowFields)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = make();
    model.scrollExclusions.insert(QStringLiteral("bottom"), Rect(0, 500, 800, 100));
    model.setAskingInline(true);
    model.openPalette(PaletteMode::goToLine);
    EXPECT_FALSE(model.askingInline());
    EXPECT_EQ(model.paletteMode(), PaletteMode::goToLine);
    model.scrollExclusions.insert(QStringLiteral("palette"), Rect(200, 0, 400, 300));
    EXPECT_FALSE(model.canvasReceivesScroll({700, 400}));
    model.closePalette();
    EXPECT_FALSE(model.paletteMode());
    EXPECT_FALSE(model.scrollExclusions.contains(QStringLiteral("palette")));
    EXPECT_TRUE(model.canvasReceivesScroll({300, 100}));
    EXPECT_FALSE(model.canvasReceivesScroll({300, 550}));

    // Opening waits for the board connection; closing is at once.
    model.toggleTerminal();
    EXPECT_FALSE(model.terminals().isOpen());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.terminalShown());
    model.toggleTerminal();
    EXPECT_FALSE(model.terminals().isOpen());

    const int focus = model.editorFocusRequest();
    model.setSurface(Surface::editor);
    const Date first = model.editorEnteredAt();
    EXPECT_EQ(first, clock.now());
    clock.advance(1000);
    model.setSurface(Surface::editor);
    EXPECT_EQ(model.editorFocusRequest(), focus + 2);
    EXPECT_EQ(model.editorEnteredAt(), clock.now());
    model.setSurface(Surface::board);
    EXPECT_EQ(model.editorEnteredAt(), Date{ProjectModel::distantFuture});

    int exportChanges = 0;
    QObject::connect(&model, &ProjectModel::exportSheetChanged, [&] { ++exportChanges; });
    const ProjectModel::ExportRequest request{QUuid::createUuid(), true, std::nullopt};
    model.setExportSheet(request);
    model.setExportSheet(request);
    model.setExportSheet(std::nullopt);
    EXPECT_EQ(exportChanges, 2);
}

TEST_F(ProjectWindowTest, FileCardsMorphIntoTheEditorAndBackWhenOnScreen)
{
    touch(QStringLiteral("src/a.txt"));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.txt"))});
    writeOutside(shown);
    ProjectModel& model = loaded();
    BoardModel* board = model.boardModel();
    const Rect canvas(10, 20, 800, 600);
    board->setCanvasFrameInWindow(canvas);

    EXPECT_EQ(board->windowProvider(), nullptr);
    board->onOpenFile(QStringLiteral("src/a.txt")); // the board's way to open a listed file
    ASSERT_TRUE(model.morph());
    EXPECT_EQ(model.morph()->from, Rect(110, 120, 120, 96));
    EXPECT_EQ(model.morph()->to, canvas);
    EXPECT_EQ(model.morphCard, std::make_pair(id(1), QStringLiteral("src/a.txt")));
    EXPECT_EQ(model.surface(), Surface::editor);
    EXPECT_EQ(model.activeTabPath(), QStringLiteral("src/a.txt"));

    // From the editor a reference opens without a morph.
    model.setMorph(std::nullopt);
    model.openReference(QStringLiteral("src/a.txt"));
    EXPECT_FALSE(model.morph());

    // Back to the board: the card's centre may lie up to 40 points outside the canvas.
    struct Case {
        double offsetX;
        bool morphs;
    };
    for (const Case c : {Case{0, true}, Case{679, true}, Case{681, false}}) {
        SCOPED_TRACE(c.offsetX);
        model.setSurface(Surface::editor);
        board->setViewport(CanvasViewport({c.offsetX, 0}, 1));
        model.setMorph(std::nullopt);
        model.setSurface(Surface::board);
        EXPECT_EQ(bool(model.morph()), c.morphs);
        if (model.morph()) {
            EXPECT_EQ(model.morph()->from, canvas);
            EXPECT_EQ(model.morph()->to, Rect(110 + c.offsetX, 120, 120, 96));
        }
    }
}

TEST_F(ProjectWindowTest, TabsOpenActivateAndClose)
{
    ProjectModel& model = make();
    model.openFile(QStringLiteral("a.ts"));
    model.openFile(QStringLiteral("a.ts"));
    ASSERT_EQ(model.tabs().size(), 1);
    EXPECT_EQ(model.tabs()[0].generation, 1);
    EXPECT_EQ(model.tabs()[0].navigation, 0);
    EXPECT_EQ(model.tabs()[0].url, root + QStringLiteral("/a.ts"));
    model.openFile(QStringLiteral("a.ts"), 10);
    model.openFile(QStringLiteral("a.ts"), 10);
    EXPECT_EQ(model.tabs()[0].pendingLine, 10);
    EXPECT_FALSE(model.tabs()[0].pendingColumn);
    EXPECT_EQ(model.tabs()[0].navigation, 2);

    model.openFile(QStringLiteral("/elsewhere/b.ts"));
    model.openFile(QStringLiteral("c.ts"));
    EXPECT_EQ(model.tabs()[1].url, QStringLiteral("/elsewhere/b.ts"));
    // Activated c, a, b: closing b goes back to a.
    model.openFile(QStringLiteral("c.ts"));
    model.openFile(QStringLiteral("a.ts"));
    model.openFile(QStringLiteral("/elsewhere/b.ts"));
    model.closeTab(QStringLiteral("/elsewhere/b.ts"));
    EXPECT_EQ(model.activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(model.recentlyClosed(), QStringList{QStringLiteral("/elsewhere/b.ts")});
    model.closeTab(QStringLiteral("missing.ts"));
    EXPECT_EQ(model.recentlyClosed().size(), 1);
    model.closeTab(QStringLiteral("a.ts"));
    EXPECT_EQ(model.surface(), Surface::editor);
    model.closeTab(QStringLiteral("c.ts"));
    EXPECT_FALSE(model.activeTabPath());
    EXPECT_EQ(model.surface(), Surface::board);
}

TEST_F(ProjectWindowTest, TabsAppendMoveReopenAndStayLive)
{
    for (const char* path : {"a.ts", "b.ts", "c.ts", "d.ts"})
        touch(QString::fromLatin1(path));
    QDir().mkpath(root + QStringLiteral("/folder"));
    ProjectModel& model = make();
    model.openFile(QStringLiteral("a.ts"));
    model.setSurface(Surface::board);

    // Appending neither activates nor shows the editor, and never doubles a tab.
    model.appendTab(QStringLiteral("b.ts"), root + QStringLiteral("/b.ts"));
    model.appendTab(QStringLiteral("b.ts"), root + QStringLiteral("/other.ts"));
    model.appendTab(QStringLiteral("c.ts"), root + QStringLiteral("/c.ts"));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("a.ts"), QStringLiteral("b.ts"), QStringLiteral("c.ts")}));
    EXPECT_EQ(model.tabs()[1].url, root + QStringLiteral("/b.ts"));
    EXPECT_EQ(model.tabs()[2].generation, 3);
    EXPECT_EQ(model.activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(model.surface(), Surface::board);

    struct Move {
        const char* path;
        std::optional<QString> before;
        QStringList strip;
        QString active;
    };
    const QList<Move> moves{
        {"a.ts", QStringLiteral("a.ts"), {"a.ts", "b.ts", "c.ts"}, "a.ts"},         // onto itself: nothing
        {"a.ts", QStringLiteral("c.ts"), {"b.ts", "a.ts", "c.ts"}, "a.ts"},         // before C
        {"c.ts", QStringLiteral("none.ts"), {"b.ts", "a.ts", "c.ts"}, "c.ts"},      // no such tab: the end
        {"b.ts", std::nullopt, {"a.ts", "c.ts", "b.ts"}, "b.ts"},                   // no target: the end
        {"d.ts", QStringLiteral("a.ts"), {"d.ts", "a.ts", "c.ts", "b.ts"}, "d.ts"}, // a file opens as a new tab
        {"missing.ts", std::nullopt, {"d.ts", "a.ts", "c.ts", "b.ts"}, "d.ts"},     // refused: no file
        {"folder", std::nullopt, {"d.ts", "a.ts", "c.ts", "b.ts"}, "d.ts"},         // refused: a folder
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.path);
        model.setSurface(Surface::board);
        model.moveTab(QString::fromLatin1(m.path), m.before);
        EXPECT_EQ(tabPaths(model), m.strip);
        EXPECT_EQ(model.activeTabPath(), m.active);
    }
    EXPECT_EQ(model.surface(), Surface::board); // the refused moves left the board alone
    model.moveTab(QStringLiteral("a.ts"), std::nullopt);
    EXPECT_EQ(model.surface(), Surface::editor);
    EXPECT_EQ(model.tabs().last().generation, 1); // a moved tab keeps its editor

    // Reopening: most recently closed first; a deleted file or a path open again is skipped.
    model.closeTab(QStringLiteral("a.ts"));
    model.closeTab(QStringLiteral("b.ts"));
    model.closeTab(QStringLiteral("c.ts"));
    model.openFile(QStringLiteral("a.ts")); // open again: dropped when met
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/c.ts")));
    const int focus = model.editorFocusRequest();
    model.reopenClosedTab();
    EXPECT_EQ(model.activeTabPath(), QStringLiteral("b.ts"));
    EXPECT_GT(model.editorFocusRequest(), focus);
    EXPECT_EQ(model.recentlyClosed(), QStringList{QStringLiteral("a.ts")});
    model.reopenClosedTab();
    EXPECT_TRUE(model.recentlyClosed().isEmpty());
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("d.ts"), QStringLiteral("a.ts"), QStringLiteral("b.ts")}));
    model.reopenClosedTab(); // an empty list does nothing
    EXPECT_EQ(model.tabs().size(), 3);
}

TEST_F(ProjectWindowTest, LiveTabsAreTheTwelveMostRecentPlusTheActiveOne)
{
    ProjectModel& model = make();
    for (int i = 0; i < 13; ++i)
        model.openFile(QStringLiteral("f%1.ts").arg(i));
    QList<EditorTab> live = model.liveTabs();
    ASSERT_EQ(live.size(), 12);
    EXPECT_EQ(live.first().path, QStringLiteral("f1.ts"));
    // The active tab is live even when it is not among the recent twelve.
    model.setActiveTabPath(QStringLiteral("f0.ts"));
    EXPECT_EQ(model.liveTabs().size(), 12);
    EXPECT_EQ(model.liveTabs().first().path, QStringLiteral("f0.ts"));

    // A reload (new revision) gives a new view; a new position (navigation) keeps it.
    const QString before = model.livePanes().first().key();
    EXPECT_EQ(before, QStringLiteral("f0.ts#1#0"));
    model.openFile(QStringLiteral("f0.ts"), 4);
    EXPECT_EQ(model.livePanes().first().key(), before);
    model.filesChangedExternally({root + QStringLiteral("/f0.ts")}); // no such file: no reload
    touch(QStringLiteral("f0.ts"));
    model.filesChangedExternally({root + QStringLiteral("/f0.ts")});
    EXPECT_EQ(model.livePanes().first().key(), QStringLiteral("f0.ts#1#1"));
    EXPECT_EQ(model.activeTab()->path, QStringLiteral("f0.ts"));
}

TEST_F(ProjectWindowTest, DroppedFilesOpenUnderTheirProjectOrAbsolutePaths)
{
    touch(QStringLiteral("src/a.ts"));
    touch(QStringLiteral("b.ts"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString elsewhere = QDir(outside.path()).canonicalPath();
    QFile outsideFile(elsewhere + QStringLiteral("/o.ts"));
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.close();
    // The project reached through a link still gives project-relative paths.
    const QString link = elsewhere + QStringLiteral("/project");
    ASSERT_TRUE(QFile::link(root, link));
    ProjectModel& model = make();

    struct Case {
        const char* name;
        QList<DroppedItem> items;
        bool handled;
        QStringList strip;
    };
    const QList<Case> refused{
        {"folder", {DroppedItem::fromFile(root + QStringLiteral("/src"))}, false, {}},
        {"database row", {DroppedItem::fromText(QStringLiteral("tsry-db:src/a.ts"))}, false, {}},
        {"text naming nothing", {DroppedItem::fromText(QStringLiteral("nothing.ts"))}, false, {}},
        {"web", {DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.org/a.ts")))}, false, {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.openDropped(c.items), c.handled);
        EXPECT_TRUE(model.tabs().isEmpty());
    }

    EXPECT_TRUE(model.openDropped({DroppedItem::fromText(QStringLiteral("src/a.ts")),
                                   DroppedItem::fromFile(link + QStringLiteral("/b.ts")),
                                   DroppedItem::fromFile(elsewhere + QStringLiteral("/o.ts")),
                                   DroppedItem::fromFile(root + QStringLiteral("/gone.ts"))}));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("src/a.ts"), QStringLiteral("b.ts"),
                                            elsewhere + QStringLiteral("/o.ts"), QStringLiteral("gone.ts")}));
    EXPECT_EQ(model.activeTabPath(), QStringLiteral("gone.ts"));

    // Reordering: before a tab, or to the end; a missing file is refused by the move, still handled.
    EXPECT_TRUE(model.openDropped({DroppedItem::fromFile(root + QStringLiteral("/b.ts"))},
                                  std::optional<QString>(QStringLiteral("src/a.ts"))));
    EXPECT_EQ(tabPaths(model).first(), QStringLiteral("b.ts"));
    EXPECT_TRUE(model.openDropped({DroppedItem::fromFile(root + QStringLiteral("/b.ts"))},
                                  std::optional<QString>()));
    EXPECT_EQ(tabPaths(model).last(), QStringLiteral("b.ts"));
    model.closeTab(QStringLiteral("gone.ts"));
    EXPECT_TRUE(model.openDropped({DroppedItem::fromFile(root + QStringLiteral("/gone.ts"))},
                                  std::optional<QString>()));
    EXPECT_EQ(model.tabs().size(), 3);
}

TEST_F(ProjectWindowTest, ReturnToCardAndRevealFileOnBoard)
{
    touch(QStringLiteral("src/a.ts"));
    touch(QStringLiteral("src/far.ts"));
    JSONObject preset{{QStringLiteral("preset"), JSONValue(QStringLiteral("kanban"))}};
    const Board shown = namedBoard(
        QStringLiteral("一"), 1,
        {node(1, NodeKind::frame, {}, {0, 0, 600, 400}, preset), node(2, NodeKind::frame, 1, {20, 20, 400, 300}),
         node(3, NodeKind::fileCard, 2, {40, 40, 120, 96}, {{QStringLiteral("path"), JSONValue(QStringLiteral("src/a.ts"))}}),
         fileCard(4, QStringLiteral("src/a.ts"), {100, 450, 120, 96}),
         fileCard(5, QStringLiteral("src/far.ts"), {5000, 5000, 120, 96}), pathList(6, QStringLiteral("src/a.ts"))});
    writeOutside(shown);
    ProjectModel& model = loaded();
    BoardModel* board = model.boardModel();
    board->setCanvasSize({800, 600});
    board->setViewport(CanvasViewport({0, 0}, 1));

    // No card shows the file: the editor stays.
    model.openFile(QStringLiteral("src/none.ts"));
    model.returnToCard(QStringLiteral("src/none.ts"));
    EXPECT_EQ(model.surface(), Surface::editor);
    EXPECT_TRUE(board->selection().isEmpty());

    // The first card in board order; on screen, so the view stays.
    model.openFile(QStringLiteral("src/a.ts"));
    model.returnToCard(QStringLiteral("src/a.ts"));
    EXPECT_EQ(model.surface(), Surface::board);
    EXPECT_EQ(board->selection(), QList<QUuid>{id(3)});
    EXPECT_EQ(model.morphCard, std::make_pair(id(3), QStringLiteral("src/a.ts")));
    EXPECT_TRUE(board->focusRequest().isEmpty());
    model.openFile(QStringLiteral("src/far.ts"));
    model.returnToCard(QStringLiteral("src/far.ts"));
    EXPECT_EQ(board->focusRequest(), QList<QUuid>{id(5)});

    // Revealing: the preset stands for the card inside it, each item once; the surface stays.
    // (Opening retires presets, so the preset is put back as a board placed later has it.)
    board->setBoard(shown);
    model.openFile(QStringLiteral("src/a.ts"));
    board->setFocusRequest({});
    board->setViewport(CanvasViewport({0, 0}, 1));
    model.revealFileOnBoard(QStringLiteral("src/a.ts"));
    QList<QUuid> selected = board->selection();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<QUuid>{id(1), id(4), id(6)}));
    EXPECT_EQ(model.surface(), Surface::editor);
    EXPECT_TRUE(board->focusRequest().isEmpty());
    model.revealFileOnBoard(QStringLiteral("src/far.ts"));
    EXPECT_EQ(board->selection(), QList<QUuid>{id(5)});
    EXPECT_EQ(board->focusRequest(), QList<QUuid>{id(5)});
    model.revealFileOnBoard(QStringLiteral("src/none.ts"));
    EXPECT_EQ(board->selection(), QList<QUuid>{id(5)});
}

TEST_F(ProjectWindowTest, MovedPathsCarryTabsAndBoardItemsAlong)
{
    for (const char* path : {"src/a.ts", "src/b/c.ts", "srcx/d.ts"})
        touch(QString::fromLatin1(path));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.ts"))});
    const Board other = namedBoard(
        QStringLiteral("二"), 2,
        {fileCard(2, QStringLiteral("src/b/c.ts")), fileCard(3, QStringLiteral("srcx/d.ts")),
         pathList(4, QStringLiteral("  src/a.ts  \n\ndocs/x.md"))});
    writeOutside(shown);
    writeOutside(other);
    ProjectModel& model = loaded();
    ASSERT_EQ(model.boardModel()->board().id, shown.id);
    for (const char* path : {"src/b/c.ts", "srcx/d.ts", "src/a.ts"})
        model.openFile(QString::fromLatin1(path));

    model.pathMoved(QStringLiteral("src"), QStringLiteral("lib"));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("lib/b/c.ts"), QStringLiteral("srcx/d.ts"),
                                             QStringLiteral("lib/a.ts")}));
    EXPECT_EQ(model.tabs()[0].url, root + QStringLiteral("/lib/b/c.ts"));
    EXPECT_EQ(model.activeTabPath(), QStringLiteral("lib/a.ts"));
    EXPECT_EQ(model.recentTabs(), (QStringList{QStringLiteral("lib/a.ts"), QStringLiteral("srcx/d.ts"),
                                                QStringLiteral("lib/b/c.ts")}));

    // The open board: one undoable step of the person.
    const BoardModel* board = model.boardModel();
    EXPECT_EQ(board->board().nodes[0].path(), QStringLiteral("lib/a.ts"));
    ASSERT_FALSE(board->activities().isEmpty());
    EXPECT_EQ(board->activities().last().summary, QStringLiteral("ファイルの移動に追従"));
    // The other board is written at once.
    settle(model);
    const std::optional<Board> written = fileBoard(other.id);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->nodes[0].path(), QStringLiteral("lib/b/c.ts"));
    EXPECT_EQ(written->nodes[1].path(), QStringLiteral("srcx/d.ts"));
    EXPECT_EQ(written->nodes[2].text(), QStringLiteral("lib/a.ts\ndocs/x.md"));

    // Trashing a folder closes its tabs; an outside change reloads what it touched.
    model.pathDeleted(QStringLiteral("lib"));
    EXPECT_EQ(tabPaths(model), QStringList{QStringLiteral("srcx/d.ts")});
    model.filesChangedExternally({root + QStringLiteral("/srcx/d.ts"), root + QStringLiteral("/other.ts")});
    EXPECT_EQ(model.tabs()[0].revision, 1);
    model.openFile(QStringLiteral("gone.ts"));
    model.filesChangedExternally({root + QStringLiteral("/gone.ts")});
    EXPECT_EQ(model.tabs()[1].revision, 0);
}

TEST_F(ProjectWindowTest, AlwaysAllowedMovesToTheEndAndAFailedWriteKeepsTheChangeWithANotice)
{
    using P = PermissionCategory;
    struct Case {
        QList<P> stored;
        P category;
        bool allowed;
        QList<P> expected;
    };
    const QList<Case> cases{
        {{P::runCommand, P::writeFile}, P::writeFile, true, {P::runCommand, P::writeFile}},
        {{P::writeFile, P::runCommand}, P::writeFile, true, {P::runCommand, P::writeFile}},
        {{P::runCommand, P::writeFile, P::runCommand}, P::runCommand, false, {P::writeFile}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ProjectLocalStore(root).saveAlwaysAllowed(c.stored));
        ProjectModel& model = make();
        model.setAlwaysAllowed(c.category, c.allowed);
        EXPECT_EQ(model.alwaysAllowed(), c.expected);
        EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), c.expected);
    }

    // The stored list behind a link, which the writer refuses: the switch holds in memory and
    // the person is told.
    const QString directory = ProjectLocalStore(root).directory();
    const QString elsewhere = folder.path() + QStringLiteral("/kept.json");
    QFile::remove(directory + QStringLiteral("/permissions.json"));
    {
        QFile kept(elsewhere);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(R"(["writeFile"])");
    }
    ASSERT_TRUE(QFile::link(elsewhere, directory + QStringLiteral("/permissions.json")));
    ProjectModel& model = make();
    ASSERT_EQ(model.alwaysAllowed(), QList<P>{P::writeFile});
    model.setAlwaysAllowed(P::writeFile, false);
    EXPECT_EQ(model.alwaysAllowed(), QList<P>{});
    ASSERT_TRUE(model.boardModel()->notice());
    EXPECT_TRUE(model.boardModel()->notice()->contains(QStringLiteral("保存できませんでした")));
    EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), QList<P>{P::writeFile});
}

TEST_F(ProjectWindowTest, UnseenPlacementsCountAgentChangesSinceTheEditorWasEntered)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = make();
    const Author agent = Author::agent(QUuid::createUuid(), QStringLiteral("AI"));
    const Author person = Author::human(QStringLiteral("me"));
    const double now = clock.now().secondsSince2001;
    model.boardModel()->setActivities({activityAt(agent, now + 5), activityAt(person, now + 6),
                                       activityAt(agent, now - 5)});
    EXPECT_EQ(model.unseenPlacements(), 0); // on the board
    model.setSurface(Surface::editor);
    EXPECT_EQ(model.unseenPlacements(), 1); // the agent's later change, not the person's
    model.setSurface(Surface::board);
    EXPECT_EQ(model.unseenPlacements(), 0);
}

} // namespace project_window_tests
