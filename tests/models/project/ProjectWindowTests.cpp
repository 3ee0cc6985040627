// SPDX-License-Identifier: GPL-3.0-or-later
// The project model's window state, editor tabs, sessions file, file references and the
// follow-up of moved, deleted and changed files.
#include "ProjectModelSupport.h"

#include "models/board/NodeState.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QThreadPool>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_window_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Drives a whole project model on a temporary project folder: boards and files are written first,
// the model is made or loaded, and the tests then compare tabs, layout, board selection and stored
// files. Tabs, layout and boards act on each other, so a call on one is often checked through
// another, such as closing the last tab and reading the surface. Tests that depend on time install
// a shared fake clock before the model is made and advance it by hand.
class ProjectWindowTest : public ProjectFixture {
protected:
    // Creates missing parent folders and replaces earlier content. A failed open marks the test as
    // failed but returns only from this helper, so the calling test runs on.
    void touch(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Gives the paths in strip order, which is independent of the order in which the tabs were
    // last active.
    static QStringList tabPaths(const ProjectModel& model)
    {
        QStringList out;
        for (const EditorTab& tab : model.tabs().list())
            out.append(tab.path);
        return out;
    }
};

// The default frame matters: the morph test computes its expected rectangles from the origin 100,
// 100 and the size 120 by 96.
BoardNode fileCard(unsigned n, const QString& path, Rect frame = {100, 100, 120, 96})
{
    return node(n, NodeKind::fileCard, {}, frame, JSONObject{{QStringLiteral("path"), JSONValue(path)}});
}

// Builds a text node whose role is "path" and whose text holds one path per line; such a node
// counts as showing each listed file, just as a file card does.
BoardNode pathList(unsigned n, const QString& text)
{
    return node(n, NodeKind::text, {}, {0, 0, 200, 80},
                JSONObject{{QStringLiteral("role"), JSONValue(QStringLiteral("path"))},
                           {QStringLiteral("text"), JSONValue(text)}});
}

// One session with a telling name is enough to see, by comparing whole files, which of several
// changes was the one written.
SessionsFile sessions(const QString& name)
{
    SavedSession saved;
    saved.session.insert(QStringLiteral("name"), JSONValue(name));
    SessionsFile file;
    file.sessions.append(saved);
    return file;
}

// A single entry in nodesBefore is what makes the activity count as a change. With empty set, the
// map stays empty and the activity must be passed over when updates are listed. The time is in
// seconds, on the same scale as secondsSince2001.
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
    // Written before the load, so that the opened board and its first reference come from disk.
    writeOutside(shown);
    ProjectModel& model = loaded();
    ASSERT_EQ(model.boards().boardModel()->board().id, shown.id);
    EXPECT_EQ(model.references().count(QStringLiteral("src/a.txt"), shown.id), 1);

    // The count is read straight after apply, with no event loop in between, so the references
    // have to follow an edit within the call itself. Two cards for one file on the same board
    // count as 2.
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(fileCard(2, QStringLiteral("src/a.txt")))}, person));
    EXPECT_EQ(model.references().count(QStringLiteral("src/a.txt"), shown.id), 2);
    // With both cards gone the board has to drop out of the file's list, not stay there with a
    // count of zero.
    ASSERT_TRUE(model.boards().boardModel()->apply({C::delete_({id(1), id(2)})}, person));
    EXPECT_TRUE(model.references().boards(QStringLiteral("src/a.txt")).isEmpty());

    // Unlike the references, the map is filled by a scan that finishes later, hence the wait.
    ASSERT_TRUE(waitFor([&] { return !model.boards().scannedMap().isEmpty(); }));
    EXPECT_TRUE(model.boards().scannedMap().contains(QStringLiteral("a.txt"))) << model.boards().scannedMap().toStdString();
}

TEST_F(ProjectWindowTest, SessionsAreSavedOneSecondAfterABurstAndAtQuit)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    const QString file = ProjectLocalStore(root).directory() + QStringLiteral("/sessions.json");
    // Waits for work handed to the global thread pool. Without it, a check that the file is absent
    // could pass merely because a save was still on its way to disk.
    const auto drain = [] { QThreadPool::globalInstance()->waitForDone(); };

    // Before the load nothing is wired: the quit leaves the file alone.
    ProjectModel& early = make();
    early.sessionRecords().sessionsDidChange(sessions(QStringLiteral("早い")));
    clock.advance(2000);
    early.boards().flushLocalState();
    drain();
    EXPECT_FALSE(QFile::exists(file));

    ProjectModel& model = loaded();
    EXPECT_TRUE(model.sessionRecords().sessionsWired());
    // Ten changes come 50 ms apart, and each must start the delay anew. With a delay of 1000 ms,
    // counting from the first change would have saved before the first check below, which falls
    // 1449 ms after it.
    for (int n = 1; n <= 10; ++n) {
        model.sessionRecords().sessionsDidChange(sessions(QString::number(n)));
        clock.advance(50);
    }
    // The loop already let 50 ms pass after the last change, so this stops 1 ms short of the
    // delay: 50 + (1000 - 51) = 999. The next single millisecond has to trigger the save, and only
    // the tenth state is written.
    clock.advance(SessionRecords::sessionsSaveDelayMs - 51);
    drain();
    EXPECT_FALSE(QFile::exists(file));
    clock.advance(1);
    drain();
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), sessions(QStringLiteral("10")));

    // The quit writes at once, without waiting for the delay.
    model.sessionRecords().sessionsDidChange(sessions(QStringLiteral("最後")));
    // No drain follows here on purpose: the flush must have finished writing when it returns,
    // since a quitting program gets no later chance.
    model.boards().flushLocalState();
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), sessions(QStringLiteral("最後")));

    // A later opening restores what was saved.
    ProjectModel& again = loaded();
    EXPECT_EQ(again.sessionRecords().sessionsSnapshot(), sessions(QStringLiteral("最後")));
}

TEST(BoardModelVisits, UpdatesSinceLastVisitAreOthersNonEmptyChangesUpToTheOpening)
{
    BoardModel model(namedBoard(QStringLiteral("一"), 1), person, QStringLiteral("/p"), {});
    model.setOpenedAt(Date{1000});
    // With the last visit at 300 and the opening at 1000, the agent's changes at 400 and 1000
    // remain; the upper bound is inclusive. Dropped are 500 (the person's own), 600 (empty), 1001
    // (after the opening) and 200 (before the visit).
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
    // The times are chosen so that the stored activity at 1500 lies between the last visit at 1000
    // and the opening at 2000.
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
    // The second board gets the same activity under its own fingerprint, so the two boards differ
    // only in whether a visit date is stored.
    UndoFile sameForOther = undo;
    sameForOther.fingerprint = BoardFingerprint(unvisited);
    ProjectLocalStore(root).saveUndo(sameForOther, unvisited.id);

    ProjectModel& model = make();
    // The key comes from the model, so the date can only be set once the model exists, and it must
    // be there before the load opens the board.
    preferences.setDouble(model.boards().visitKey(visited.id), 1000);
    load(model);
    ASSERT_EQ(model.boards().boardModel()->board().id, visited.id);
    EXPECT_TRUE(model.boards().boardModel()->sinceLastVisitShown());
    // The agent's activity is stored here too, but without a visit date there is nothing to
    // measure updates from, and the card stays hidden.
    model.boards().switchBoard(unvisited.id);
    EXPECT_FALSE(model.boards().boardModel()->sinceLastVisitShown());
}

TEST_F(ProjectWindowTest, PaletteTerminalAndWindowFields)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectModel& model = make();
    model.layout().scrollExclusions.insert(QStringLiteral("bottom"), Rect(0, 500, 800, 100));
    // Set only to show that opening the palette ends inline asking.
    model.layout().setAskingInline(true);
    model.layout().openPalette(PaletteMode::goToLine);
    EXPECT_FALSE(model.layout().askingInline());
    EXPECT_EQ(model.layout().paletteMode(), PaletteMode::goToLine);
    // The point 700, 400 lies outside both rectangles: the palette covers x 200 to 600 and y 0 to
    // 300, the bottom strip y 500 to 600. Scrolling is refused all the same, so an open palette
    // blocks the whole canvas and not just its own area.
    model.layout().scrollExclusions.insert(QStringLiteral("palette"), Rect(200, 0, 400, 300));
    EXPECT_FALSE(model.layout().canvasReceivesScroll({700, 400}));
    // Closing also has to remove the palette's rectangle, otherwise 300, 100 would stay dead to
    // scrolling. The bottom strip is independent of the palette and still holds back 300, 550.
    model.layout().closePalette();
    EXPECT_FALSE(model.layout().paletteMode());
    EXPECT_FALSE(model.layout().scrollExclusions.contains(QStringLiteral("palette")));
    EXPECT_TRUE(model.layout().canvasReceivesScroll({300, 100}));
    EXPECT_FALSE(model.layout().canvasReceivesScroll({300, 550}));

    // Opening waits for the board connection; closing is at once.
    model.layout().toggleTerminal();
    EXPECT_FALSE(model.terminals().isOpen());
    // Runs the queued events, which complete the opening that the toggle only asked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.layout().terminalShown());
    model.layout().toggleTerminal();
    EXPECT_FALSE(model.terminals().isOpen());

    // Setting the editor surface twice raises the request by two and renews the entry time,
    // although the second call changes no surface. Callers can therefore use it again to bring the
    // focus back to the editor.
    const int focus = model.layout().editorFocusRequest();
    model.layout().setSurface(Surface::editor);
    const Date first = model.layout().editorEnteredAt();
    EXPECT_EQ(first, clock.now());
    clock.advance(1000);
    model.layout().setSurface(Surface::editor);
    EXPECT_EQ(model.layout().editorFocusRequest(), focus + 2);
    EXPECT_EQ(model.layout().editorEnteredAt(), clock.now());
    // Outside the editor the entry time is a date in the distant future instead of the last real
    // one, so a leftover time cannot be mistaken for a current stay.
    model.layout().setSurface(Surface::board);
    EXPECT_EQ(model.layout().editorEnteredAt(), Date{WindowLayout::distantFuture});

    int exportChanges = 0;
    QObject::connect(&model.layout(), &WindowLayout::exportSheetChanged, [&] { ++exportChanges; });
    const WindowLayout::ExportRequest request{QUuid::createUuid(), true, std::nullopt};
    // The first request and the clearing each emit once. The equal request between them must stay
    // silent, which makes two signals for three calls.
    model.layout().setExportSheet(request);
    model.layout().setExportSheet(request);
    model.layout().setExportSheet(std::nullopt);
    EXPECT_EQ(exportChanges, 2);
}

TEST_F(ProjectWindowTest, FileCardsMorphIntoTheEditorAndBackWhenOnScreen)
{
    touch(QStringLiteral("src/a.txt"));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.txt"))});
    writeOutside(shown);
    ProjectModel& model = loaded();
    BoardModel* board = model.boards().boardModel();
    const Rect canvas(10, 20, 800, 600);
    // The canvas starts at 10, 20 in the window, so a mix-up of canvas and window coordinates
    // shows in the rectangles below.
    board->setCanvasFrameInWindow(canvas);

    EXPECT_EQ(board->windowProvider(), nullptr);
    board->onOpenFile(QStringLiteral("src/a.txt")); // the board's way to open a listed file
    ASSERT_TRUE(model.layout().morph());
    // The card's origin 100, 100 plus the canvas origin 10, 20 gives 110, 120; the size is
    // unchanged at scale 1.
    EXPECT_EQ(model.layout().morph()->from, Rect(110, 120, 120, 96));
    EXPECT_EQ(model.layout().morph()->to, canvas);
    // The card is remembered together with its path, and the way back to the board lands on this
    // same card.
    EXPECT_EQ(model.layout().morphCard, std::make_pair(id(1), QStringLiteral("src/a.txt")));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("src/a.txt"));

    // From the editor a reference opens without a morph.
    model.layout().setMorph(std::nullopt);
    model.boards().openReference(QStringLiteral("src/a.txt"));
    EXPECT_FALSE(model.layout().morph());

    // Back to the board: the card's centre may lie up to 40 points outside the canvas.
    struct Case {
        double offsetX;
        bool morphs;
    };
    // In window coordinates the card's centre is at x = 110 + 60 = 170, and the canvas ends at
    // 810, so the limit is 850. An offset of 679 puts the centre at 849 and still morphs; 681 puts
    // it at 851 and does not.
    for (const Case c : {Case{0, true}, Case{679, true}, Case{681, false}}) {
        SCOPED_TRACE(c.offsetX);
        model.layout().setSurface(Surface::editor);
        board->setViewport(CanvasViewport({c.offsetX, 0}, 1));
        // Each round removes the morph left by the one before, otherwise the last case would find
        // an old one and fail.
        model.layout().setMorph(std::nullopt);
        model.layout().setSurface(Surface::board);
        EXPECT_EQ(bool(model.layout().morph()), c.morphs);
        if (model.layout().morph()) {
            EXPECT_EQ(model.layout().morph()->from, canvas);
            EXPECT_EQ(model.layout().morph()->to, Rect(110 + c.offsetX, 120, 120, 96));
        }
    }
}

TEST_F(ProjectWindowTest, TabsOpenActivateAndClose)
{
    ProjectModel& model = make();
    model.tabs().openFile(QStringLiteral("a.ts"));
    // Opening a path that already has a tab reuses it, and without a line it does not count as a
    // navigation.
    model.tabs().openFile(QStringLiteral("a.ts"));
    ASSERT_EQ(model.tabs().list().size(), 1);
    EXPECT_EQ(model.tabs().list()[0].generation, 1);
    EXPECT_EQ(model.tabs().list()[0].navigation, 0);
    EXPECT_EQ(model.tabs().list()[0].url, root + QStringLiteral("/a.ts"));
    model.tabs().openFile(QStringLiteral("a.ts"), 10);
    // The same line asked for again still raises navigation, from 1 to 2. The line alone would not
    // differ, so the counter is what tells an editor to jump there once more.
    model.tabs().openFile(QStringLiteral("a.ts"), 10);
    EXPECT_EQ(model.tabs().list()[0].pendingLine, 10);
    EXPECT_FALSE(model.tabs().list()[0].pendingColumn);
    EXPECT_EQ(model.tabs().list()[0].navigation, 2);

    // An absolute path is kept as it is, whereas a relative one is joined to the project root.
    model.tabs().openFile(QStringLiteral("/elsewhere/b.ts"));
    model.tabs().openFile(QStringLiteral("c.ts"));
    EXPECT_EQ(model.tabs().list()[1].url, QStringLiteral("/elsewhere/b.ts"));
    // Activated c, a, b: closing b goes back to a.
    model.tabs().openFile(QStringLiteral("c.ts"));
    model.tabs().openFile(QStringLiteral("a.ts"));
    model.tabs().openFile(QStringLiteral("/elsewhere/b.ts"));
    model.tabs().closeTab(QStringLiteral("/elsewhere/b.ts"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(model.tabs().recentlyClosed(), QStringList{QStringLiteral("/elsewhere/b.ts")});
    // An unknown path must not enter the list of closed tabs, or reopening could bring up a file
    // that was never open.
    model.tabs().closeTab(QStringLiteral("missing.ts"));
    EXPECT_EQ(model.tabs().recentlyClosed().size(), 1);
    // The tab for c.ts is still there, so the editor stays. Closing that one as well leaves no
    // active tab, and only then does the board come back.
    model.tabs().closeTab(QStringLiteral("a.ts"));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    model.tabs().closeTab(QStringLiteral("c.ts"));
    EXPECT_FALSE(model.tabs().activeTabPath());
    EXPECT_EQ(model.layout().surface(), Surface::board);
}

TEST_F(ProjectWindowTest, TabsAppendMoveReopenAndStayLive)
{
    // The files must exist, because moving a path without a tab opens it only if it names a file,
    // and reopening skips what is gone from disk.
    for (const char* path : {"a.ts", "b.ts", "c.ts", "d.ts"})
        touch(QString::fromLatin1(path));
    QDir().mkpath(root + QStringLiteral("/folder"));
    ProjectModel& model = make();
    model.tabs().openFile(QStringLiteral("a.ts"));
    // Starts from the board, so that an append which showed the editor would be noticed.
    model.layout().setSurface(Surface::board);

    // Appending neither activates nor shows the editor, and never doubles a tab.
    model.tabs().appendTab(QStringLiteral("b.ts"), root + QStringLiteral("/b.ts"));
    // The second append with another url is ignored; the url of the first one stays.
    model.tabs().appendTab(QStringLiteral("b.ts"), root + QStringLiteral("/other.ts"));
    model.tabs().appendTab(QStringLiteral("c.ts"), root + QStringLiteral("/c.ts"));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("a.ts"), QStringLiteral("b.ts"), QStringLiteral("c.ts")}));
    EXPECT_EQ(model.tabs().list()[1].url, root + QStringLiteral("/b.ts"));
    // Each new tab takes the next generation: a is 1, b is 2 and c is 3. The refused double of b
    // used up no number.
    EXPECT_EQ(model.tabs().list()[2].generation, 3);
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(model.layout().surface(), Surface::board);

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
    // Each row starts from the strip the row before it left behind, so the rows cannot be
    // reordered or dropped without changing the expected strips.
    for (const Move& m : moves) {
        SCOPED_TRACE(m.path);
        model.layout().setSurface(Surface::board);
        model.tabs().moveTab(QString::fromLatin1(m.path), m.before);
        EXPECT_EQ(tabPaths(model), m.strip);
        EXPECT_EQ(model.tabs().activeTabPath(), m.active);
    }
    EXPECT_EQ(model.layout().surface(), Surface::board); // the refused moves left the board alone
    // The strip is now d, c, b, a. An accepted move also shows the editor, in contrast to the
    // refused ones above.
    model.tabs().moveTab(QStringLiteral("a.ts"), std::nullopt);
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_EQ(model.tabs().list().last().generation, 1); // a moved tab keeps its editor

    // Reopening: most recently closed first; a deleted file or a path open again is skipped.
    model.tabs().closeTab(QStringLiteral("a.ts"));
    model.tabs().closeTab(QStringLiteral("b.ts"));
    model.tabs().closeTab(QStringLiteral("c.ts"));
    model.tabs().openFile(QStringLiteral("a.ts")); // open again: dropped when met
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/c.ts")));
    const int focus = model.layout().editorFocusRequest();
    // One call goes on until something opens: c is dropped because its file was removed, then b
    // opens. The a behind it stays in the list, since it has not been met yet.
    model.tabs().reopenClosedTab();
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("b.ts"));
    EXPECT_GT(model.layout().editorFocusRequest(), focus);
    EXPECT_EQ(model.tabs().recentlyClosed(), QStringList{QStringLiteral("a.ts")});
    // Now a is met, found open already and dropped, so the list runs empty without a new tab.
    model.tabs().reopenClosedTab();
    EXPECT_TRUE(model.tabs().recentlyClosed().isEmpty());
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("d.ts"), QStringLiteral("a.ts"), QStringLiteral("b.ts")}));
    model.tabs().reopenClosedTab(); // an empty list does nothing
    EXPECT_EQ(model.tabs().list().size(), 3);
}

TEST_F(ProjectWindowTest, LiveTabsAreTheTwelveMostRecentPlusTheActiveOne)
{
    ProjectModel& model = make();
    // Thirteen tabs, f0 to f12, are one more than the limit. The oldest, f0, drops out, and the
    // live tabs, listed in strip order, begin with f1.
    for (int i = 0; i < 13; ++i)
        model.tabs().openFile(QStringLiteral("f%1.ts").arg(i));
    QList<EditorTab> live = model.tabs().liveTabs();
    ASSERT_EQ(live.size(), 12);
    EXPECT_EQ(live.first().path, QStringLiteral("f1.ts"));
    // The active tab is live even when it is not among the recent twelve.
    model.tabs().setActiveTabPath(QStringLiteral("f0.ts"));
    EXPECT_EQ(model.tabs().liveTabs().size(), 12);
    EXPECT_EQ(model.tabs().liveTabs().first().path, QStringLiteral("f0.ts"));

    // A reload (new revision) gives a new view; a new position (navigation) keeps it.
    const QString before = model.tabs().livePanes().first().key();
    EXPECT_EQ(before, QStringLiteral("f0.ts#1#0"));
    model.tabs().openFile(QStringLiteral("f0.ts"), 4);
    EXPECT_EQ(model.tabs().livePanes().first().key(), before);
    model.tabs().filesChangedExternally({root + QStringLiteral("/f0.ts")}); // no such file: no reload
    // Once the file exists, the same report raises the revision from 0 to 1, and the key ends in
    // #1 instead of #0.
    touch(QStringLiteral("f0.ts"));
    model.tabs().filesChangedExternally({root + QStringLiteral("/f0.ts")});
    EXPECT_EQ(model.tabs().livePanes().first().key(), QStringLiteral("f0.ts#1#1"));
    EXPECT_EQ(model.tabs().activeTab()->path, QStringLiteral("f0.ts"));
}

TEST_F(ProjectWindowTest, DroppedFilesOpenUnderTheirProjectOrAbsolutePaths)
{
    touch(QStringLiteral("src/a.ts"));
    touch(QStringLiteral("b.ts"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // The temporary folder may itself lie behind a link, and the expected tab path is compared as
    // text, so the resolved form is used from the start.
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
    // A false result means the drop was not taken, and none of these may leave a tab behind.
    const QList<Case> refused{
        {"folder", {DroppedItem::fromFile(root + QStringLiteral("/src"))}, false, {}},
        {"database row", {DroppedItem::fromText(QStringLiteral("tsry-db:src/a.ts"))}, false, {}},
        {"text naming nothing", {DroppedItem::fromText(QStringLiteral("nothing.ts"))}, false, {}},
        {"web", {DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.org/a.ts")))}, false, {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.tabs().openDropped(c.items), c.handled);
        EXPECT_TRUE(model.tabs().list().isEmpty());
    }

    // Four forms in one drop: text relative to the project, a file reached through the link, a
    // file outside, which keeps its absolute path, and a missing file in the project, which still
    // gets a tab. The last item becomes the active one.
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromText(QStringLiteral("src/a.ts")),
                                   DroppedItem::fromFile(link + QStringLiteral("/b.ts")),
                                   DroppedItem::fromFile(elsewhere + QStringLiteral("/o.ts")),
                                   DroppedItem::fromFile(root + QStringLiteral("/gone.ts"))}));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("src/a.ts"), QStringLiteral("b.ts"),
                                            elsewhere + QStringLiteral("/o.ts"), QStringLiteral("gone.ts")}));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("gone.ts"));

    // Reordering: before a tab, or to the end; a missing file is refused by the move, still handled.
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromFile(root + QStringLiteral("/b.ts"))},
                                  std::optional<QString>(QStringLiteral("src/a.ts"))));
    EXPECT_EQ(tabPaths(model).first(), QStringLiteral("b.ts"));
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromFile(root + QStringLiteral("/b.ts"))},
                                  std::optional<QString>()));
    EXPECT_EQ(tabPaths(model).last(), QStringLiteral("b.ts"));
    model.tabs().closeTab(QStringLiteral("gone.ts"));
    // The same missing file that opened a tab above is refused here, because a move demands an
    // existing file. The three tabs are src/a.ts, o.ts and b.ts.
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromFile(root + QStringLiteral("/gone.ts"))},
                                  std::optional<QString>()));
    EXPECT_EQ(model.tabs().list().size(), 3);
}

TEST_F(ProjectWindowTest, ReturnToCardAndRevealFileOnBoard)
{
    touch(QStringLiteral("src/a.ts"));
    touch(QStringLiteral("src/far.ts"));
    JSONObject preset{{QStringLiteral("preset"), JSONValue(QStringLiteral("kanban"))}};
    // Card 3 sits in frame 2, which sits in the preset frame 1; card 4 stands free and node 6
    // lists the same file as text. Card 5 lies far outside the 800 by 600 canvas, for the cases
    // where the view has to move.
    const Board shown = namedBoard(
        QStringLiteral("一"), 1,
        {node(1, NodeKind::frame, {}, {0, 0, 600, 400}, preset), node(2, NodeKind::frame, 1, {20, 20, 400, 300}),
         node(3, NodeKind::fileCard, 2, {40, 40, 120, 96}, {{QStringLiteral("path"), JSONValue(QStringLiteral("src/a.ts"))}}),
         fileCard(4, QStringLiteral("src/a.ts"), {100, 450, 120, 96}),
         fileCard(5, QStringLiteral("src/far.ts"), {5000, 5000, 120, 96}), pathList(6, QStringLiteral("src/a.ts"))});
    writeOutside(shown);
    ProjectModel& model = loaded();
    BoardModel* board = model.boards().boardModel();
    board->setCanvasSize({800, 600});
    board->setViewport(CanvasViewport({0, 0}, 1));

    // No card shows the file: the editor stays.
    model.tabs().openFile(QStringLiteral("src/none.ts"));
    model.boards().returnToCard(QStringLiteral("src/none.ts"));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_TRUE(board->selection().isEmpty());

    // The first card in board order; on screen, so the view stays.
    model.tabs().openFile(QStringLiteral("src/a.ts"));
    model.boards().returnToCard(QStringLiteral("src/a.ts"));
    EXPECT_EQ(model.layout().surface(), Surface::board);
    EXPECT_EQ(board->selection(), QList<QUuid>{id(3)});
    EXPECT_EQ(model.layout().morphCard, std::make_pair(id(3), QStringLiteral("src/a.ts")));
    EXPECT_TRUE(board->focusRequest().isEmpty());
    // Card 5 at 5000, 5000 is off screen, so returning to it has to ask for focus as well as
    // select it.
    model.tabs().openFile(QStringLiteral("src/far.ts"));
    model.boards().returnToCard(QStringLiteral("src/far.ts"));
    EXPECT_EQ(board->focusRequest(), QList<QUuid>{id(5)});

    // Revealing: the preset stands for the card inside it, each item once; the surface stays.
    // (Opening retires presets, so the preset is put back as a board placed later has it.)
    board->setBoard(shown);
    model.tabs().openFile(QStringLiteral("src/a.ts"));
    // Clears the request left over from the far card; otherwise the check that revealing visible
    // items asks for none would fail.
    board->setFocusRequest({});
    board->setViewport(CanvasViewport({0, 0}, 1));
    model.boards().revealFileOnBoard(QStringLiteral("src/a.ts"));
    QList<QUuid> selected = board->selection();
    // Only the set of selected items matters here, not their order.
    std::sort(selected.begin(), selected.end());
    // Card 3 is represented by the outermost preset, id 1, although a plain frame lies between
    // them. The free card 4 and the path list 6 stand for themselves.
    EXPECT_EQ(selected, (QList<QUuid>{id(1), id(4), id(6)}));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_TRUE(board->focusRequest().isEmpty());
    model.boards().revealFileOnBoard(QStringLiteral("src/far.ts"));
    EXPECT_EQ(board->selection(), QList<QUuid>{id(5)});
    EXPECT_EQ(board->focusRequest(), QList<QUuid>{id(5)});
    // A file that no item shows leaves the previous selection alone instead of clearing it.
    model.boards().revealFileOnBoard(QStringLiteral("src/none.ts"));
    EXPECT_EQ(board->selection(), QList<QUuid>{id(5)});
}

TEST_F(ProjectWindowTest, MovedPathsCarryTabsAndBoardItemsAlong)
{
    // The folder srcx begins with the same letters as src. Its file must not follow the move, so
    // paths have to be matched by whole folder names and not by prefix.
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
    ASSERT_EQ(model.boards().boardModel()->board().id, shown.id);
    for (const char* path : {"src/b/c.ts", "srcx/d.ts", "src/a.ts"})
        model.tabs().openFile(QString::fromLatin1(path));

    // Tabs and boards are told separately, and both calls are needed. No file is renamed on disk
    // here; only the stored paths follow.
    model.tabs().pathMoved(QStringLiteral("src"), QStringLiteral("lib"));
    model.boards().pathMoved(QStringLiteral("src"), QStringLiteral("lib"));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("lib/b/c.ts"), QStringLiteral("srcx/d.ts"),
                                             QStringLiteral("lib/a.ts")}));
    EXPECT_EQ(model.tabs().list()[0].url, root + QStringLiteral("/lib/b/c.ts"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("lib/a.ts"));
    // The recent list is renamed along with the tabs and keeps its order, latest first, so closing
    // a tab after a move still finds the right neighbour.
    EXPECT_EQ(model.tabs().recentTabs(), (QStringList{QStringLiteral("lib/a.ts"), QStringLiteral("srcx/d.ts"),
                                                QStringLiteral("lib/b/c.ts")}));

    // The open board: one undoable step of the person.
    const BoardModel* board = model.boards().boardModel();
    EXPECT_EQ(board->board().nodes[0].path(), QStringLiteral("lib/a.ts"));
    ASSERT_FALSE(board->activities().isEmpty());
    EXPECT_EQ(board->activities().last().summary, QStringLiteral("ファイルの移動に追従"));
    // The other board is written at once.
    settle(model);
    const std::optional<Board> written = fileBoard(other.id);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->nodes[0].path(), QStringLiteral("lib/b/c.ts"));
    EXPECT_EQ(written->nodes[1].path(), QStringLiteral("srcx/d.ts"));
    // Rewriting the list also trims the spaces around src/a.ts and drops the blank line, while the
    // path outside the moved folder stays as it was.
    EXPECT_EQ(written->nodes[2].text(), QStringLiteral("lib/a.ts\ndocs/x.md"));

    // Trashing a folder closes its tabs; an outside change reloads what it touched.
    model.tabs().pathDeleted(QStringLiteral("lib"));
    EXPECT_EQ(tabPaths(model), QStringList{QStringLiteral("srcx/d.ts")});
    // The path other.ts has no tab and is ignored; the open file's revision goes from 0 to 1.
    model.tabs().filesChangedExternally({root + QStringLiteral("/srcx/d.ts"), root + QStringLiteral("/other.ts")});
    EXPECT_EQ(model.tabs().list()[0].revision, 1);
    model.tabs().openFile(QStringLiteral("gone.ts"));
    // A file that is not on disk cannot be loaded again, so its revision stays 0 and the open view
    // is kept.
    model.tabs().filesChangedExternally({root + QStringLiteral("/gone.ts")});
    EXPECT_EQ(model.tabs().list()[1].revision, 0);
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
    // The list is stored before each model is made, since the model starts from what is on disk.
    // Allowing removes the category and appends it, so writeFile, runCommand becomes runCommand,
    // writeFile; forbidding removes every copy, including duplicates.
    for (const Case& c : cases) {
        ASSERT_TRUE(ProjectLocalStore(root).saveAlwaysAllowed(c.stored));
        ProjectModel& model = make();
        model.sessionRecords().setAlwaysAllowed(c.category, c.allowed);
        EXPECT_EQ(model.sessionRecords().alwaysAllowed(), c.expected);
        EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), c.expected);
    }

    // The stored list behind a link, which the writer refuses: the switch holds in memory and
    // the person is told.
    const QString directory = ProjectLocalStore(root).directory();
    const QString elsewhere = folder.path() + QStringLiteral("/kept.json");
    // The rounds above left a real file under this name, and a link cannot be created where one
    // exists.
    QFile::remove(directory + QStringLiteral("/permissions.json"));
    {
        // The inner scope closes the file, so its content is on disk before the link is read.
        QFile kept(elsewhere);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(R"(["writeFile"])");
    }
    ASSERT_TRUE(QFile::link(elsewhere, directory + QStringLiteral("/permissions.json")));
    ProjectModel& model = make();
    // Reading through the link works; it is only the writing that is refused.
    ASSERT_EQ(model.sessionRecords().alwaysAllowed(), QList<P>{P::writeFile});
    model.sessionRecords().setAlwaysAllowed(P::writeFile, false);
    EXPECT_EQ(model.sessionRecords().alwaysAllowed(), QList<P>{});
    ASSERT_TRUE(model.boards().boardModel()->notice());
    EXPECT_TRUE(model.boards().boardModel()->notice()->contains(QStringLiteral("保存できませんでした")));
    // The file still holds the old list, so memory and disk now differ, which is why the person
    // needs the notice.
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
    // The changes lie 5 s after, 6 s after and 5 s before the moment the editor is entered below.
    // Only the first is both the agent's and later.
    model.boards().boardModel()->setActivities({activityAt(agent, now + 5), activityAt(person, now + 6),
                                       activityAt(agent, now - 5)});
    EXPECT_EQ(model.boards().unseenPlacements(), 0); // on the board
    model.layout().setSurface(Surface::editor);
    EXPECT_EQ(model.boards().unseenPlacements(), 1); // the agent's later change, not the person's
    model.layout().setSurface(Surface::board);
    EXPECT_EQ(model.boards().unseenPlacements(), 0);
}

} // namespace project_window_tests
