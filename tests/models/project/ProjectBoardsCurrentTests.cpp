// SPDX-License-Identifier: GPL-3.0-or-later
// What acts on the shown board: wiring and visits, references and the cards the editor flies
// to and from, the selected slide, unseen agent changes, versions and checkpoints, and facts.
#include "models/project/ProjectModelSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelHost.h"
#include "models/board/NodeState.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "services/project/BoardHistoryStore.h"

#include <QtCore/QThreadPool>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_boards_current_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Drives a loaded project through its boards object and checks what reaches the shown board, the
// window layout, the tabs, the file tree and the history on disk. A test that needs a board with
// known content writes its file first and loads afterwards, since loading decides which board is
// shown; the others start from the model that make() or loaded() gives. Results that arrive in the
// background are waited for with waitFor, settle or the thread pool before they are read. Tests
// about dates put a fake clock in place before the model is made.
class ProjectBoardsCurrentTest : public ProjectFixture {
protected:
    // Makes the parent folders first, because QFile creates a file but not its directory. A failed
    // ASSERT leaves this helper alone, so the calling test carries on without the file.
    void touch(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

// The default frame matters to the morph test, whose expected rectangles are worked out from the
// corner (100, 100) and the size 120 by 96.
BoardNode fileCard(unsigned n, const QString& path, Rect frame = {100, 100, 120, 96})
{
    return node(n, NodeKind::fileCard, {}, frame, JSONObject{{QStringLiteral("path"), JSONValue(path)}});
}

// A text node that names files through its "path" role instead of being a card; the reveal test
// expects it to be selected next to the cards for the same file.
BoardNode pathList(unsigned n, const QString& text)
{
    return node(n, NodeKind::text, {}, {0, 0, 200, 80},
                JSONObject{{QStringLiteral("role"), JSONValue(QStringLiteral("path"))},
                           {QStringLiteral("text"), JSONValue(text)}});
}

// The one nodesBefore entry is what makes the change count as non-empty. With empty set to true
// the map stays bare, and the visits test expects such an activity to be left out.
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

TEST_F(ProjectBoardsCurrentTest, PresenceFollowsTheBoardsAndTheScanFillsTheMap)
{
    touch(QStringLiteral("src/a.txt"));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.txt"))});
    writeOutside(shown);
    ProjectHandle& model = loaded();
    // The counts below are asked for under this board's id, so they would mean nothing if another
    // board were shown.
    ASSERT_EQ(model.boards().boardModel()->board().id, shown.id);
    EXPECT_EQ(model.references().count(QStringLiteral("src/a.txt"), shown.id), 1);

    // References are counted per card, not per file: a second card for the same path takes the
    // count from 1 to 2, with no wait after the edit. Deleting both cards then drops the board
    // from the file's list altogether.
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(fileCard(2, QStringLiteral("src/a.txt")))}, person));
    EXPECT_EQ(model.references().count(QStringLiteral("src/a.txt"), shown.id), 2);
    ASSERT_TRUE(model.boards().boardModel()->apply({C::delete_({id(1), id(2)})}, person));
    EXPECT_TRUE(model.references().boards(QStringLiteral("src/a.txt")).isEmpty());

    // The map comes from a background scan and may still be empty after the load, so it is waited
    // for before its text is searched.
    ASSERT_TRUE(waitFor([&] { return !model.boards().scannedMap().isEmpty(); }));
    EXPECT_TRUE(model.boards().scannedMap().contains(QStringLiteral("a.txt")))
        << model.boards().scannedMap().toStdString();
}

TEST(BoardModelVisits, UpdatesSinceLastVisitAreOthersNonEmptyChangesUpToTheOpening)
{
    BoardModel model(namedBoard(QStringLiteral("一"), 1), person, QStringLiteral("/p"), {});
    model.setOpenedAt(Date{1000});
    // With the opening at 1000 and the last visit at 300, the agent's 400 and 1000 remain. 500 is
    // the person's own, 600 is empty, 1001 comes after the opening and 200 before the visit. The
    // 1000 entry shows that the upper bound is inclusive.
    model.setActivities({activityAt(agent, 400), activityAt(person, 500), activityAt(agent, 600, true),
                         activityAt(agent, 1000), activityAt(agent, 1001), activityAt(agent, 200)});
    EXPECT_TRUE(model.updatesSinceLastVisit().isEmpty()); // never visited
    model.setLastVisit(Date{300});
    QList<double> dates;
    for (const Activity& a : model.updatesSinceLastVisit())
        dates.append(a.date.secondsSince2001);
    EXPECT_EQ(dates, (QList<double>{400, 1000}));
}

TEST_F(ProjectBoardsCurrentTest, WiringShowsTheSinceLastVisitCardOnlyWithUpdates)
{
    // The clock stands at 2000, after both the stored visit at 1000 and the agent's change at
    // 1500. It is declared before the scope that refers to it, so it is destroyed after that
    // scope.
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
    // Both boards get the same agent change, so the stored visit is what sets them apart. The
    // fingerprint is taken anew because it describes the board the undo file is saved for.
    UndoFile sameForOther = undo;
    sameForOther.fingerprint = BoardFingerprint(unvisited);
    ProjectLocalStore(root).saveUndo(sameForOther, unvisited.id);

    ProjectHandle& model = make();
    // The visit has to be in the preferences before the load opens the board, which is why make()
    // and load() are called separately here.
    preferences.setDouble(model.boards().visitKey(visited.id), 1000);
    load(model);
    ASSERT_EQ(model.boards().boardModel()->board().id, visited.id);
    EXPECT_TRUE(model.boards().boardModel()->sinceLastVisitShown());
    model.boards().switchBoard(unvisited.id);
    EXPECT_FALSE(model.boards().boardModel()->sinceLastVisitShown());
}

TEST_F(ProjectBoardsCurrentTest, FileCardsMorphIntoTheEditorAndBackWhenOnScreen)
{
    touch(QStringLiteral("src/a.txt"));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.txt"))});
    writeOutside(shown);
    ProjectHandle& model = loaded();
    BoardModel* board = model.boards().boardModel();
    const Rect canvas(10, 20, 800, 600);
    // Card frames are in board coordinates and morph frames in window coordinates. At scale 1 with
    // no offset, the card at (100, 100) on a canvas at (10, 20) starts its morph at (110, 120).
    board->setCanvasFrameInWindow(canvas);

    EXPECT_EQ(board->host().windowProvider(), nullptr);
    board->host().onOpenFile(QStringLiteral("src/a.txt")); // the board's way to open a listed file
    ASSERT_TRUE(model.layout().morph());
    EXPECT_EQ(model.layout().morph()->from, Rect(110, 120, 120, 96));
    EXPECT_EQ(model.layout().morph()->to, canvas);
    EXPECT_EQ(model.layout().morphCard, std::make_pair(id(1), QStringLiteral("src/a.txt")));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("src/a.txt"));

    // From the editor a reference opens without a morph.
    model.layout().setMorph(std::nullopt);
    // The editor is already the surface here. The morph left from the first opening is cleared
    // beforehand, or the check would find that one.
    model.boards().openReference(QStringLiteral("src/a.txt"));
    EXPECT_FALSE(model.layout().morph());

    // Back to the board: the card's centre may lie up to 40 points outside the canvas.
    struct Case {
        double offsetX;
        bool morphs;
    };
    // The card's centre lies 160 from the canvas's left edge and the canvas is 800 wide, so the
    // limit is 840. An offset of 679 puts the centre at 839, just inside; 681 puts it at 841, just
    // outside.
    for (const Case c : {Case{0, true}, Case{679, true}, Case{681, false}}) {
        SCOPED_TRACE(c.offsetX);
        model.layout().setSurface(Surface::editor);
        board->setViewport(CanvasViewport({c.offsetX, 0}, 1));
        // Cleared after the editor is set and before the switch back, so that a morph found below
        // comes from this switch. Otherwise the last case would still see the morph of the case
        // before it.
        model.layout().setMorph(std::nullopt);
        model.layout().setSurface(Surface::board);
        EXPECT_EQ(bool(model.layout().morph()), c.morphs);
        if (model.layout().morph()) {
            EXPECT_EQ(model.layout().morph()->from, canvas);
            EXPECT_EQ(model.layout().morph()->to, Rect(110 + c.offsetX, 120, 120, 96));
        }
    }
}

TEST_F(ProjectBoardsCurrentTest, ReturnToCardAndRevealFileOnBoard)
{
    touch(QStringLiteral("src/a.ts"));
    touch(QStringLiteral("src/far.ts"));
    JSONObject preset{{QStringLiteral("preset"), JSONValue(QStringLiteral("kanban"))}};
    // Three nodes refer to src/a.ts: card 3, nested through frame 2 in the preset frame 1, then
    // card 4 and the path list 6 outside it. The card for src/far.ts lies at 5000, far beyond the
    // 800 by 600 view.
    const Board shown = namedBoard(
        QStringLiteral("一"), 1,
        {node(1, NodeKind::frame, {}, {0, 0, 600, 400}, preset), node(2, NodeKind::frame, 1, {20, 20, 400, 300}),
         node(3, NodeKind::fileCard, 2, {40, 40, 120, 96}, {{QStringLiteral("path"), JSONValue(QStringLiteral("src/a.ts"))}}),
         fileCard(4, QStringLiteral("src/a.ts"), {100, 450, 120, 96}),
         fileCard(5, QStringLiteral("src/far.ts"), {5000, 5000, 120, 96}), pathList(6, QStringLiteral("src/a.ts"))});
    writeOutside(shown);
    ProjectHandle& model = loaded();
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
    model.tabs().openFile(QStringLiteral("src/far.ts"));
    model.boards().returnToCard(QStringLiteral("src/far.ts"));
    // This card is out of view, so returning to it also asks for the view to move, unlike the card
    // before it.
    EXPECT_EQ(board->focusRequest(), QList<QUuid>{id(5)});

    // Revealing: the preset stands for the card inside it, each item once; the surface stays.
    // (Opening retires presets, so the preset is put back as a board placed later has it.)
    board->setBoard(shown);
    model.tabs().openFile(QStringLiteral("src/a.ts"));
    // Drops the request for card 5 made above, so the empty check below speaks of this reveal
    // alone.
    board->setFocusRequest({});
    board->setViewport(CanvasViewport({0, 0}, 1));
    model.boards().revealFileOnBoard(QStringLiteral("src/a.ts"));
    QList<QUuid> selected = board->selection();
    // The order of the selection is not part of what is tested, so it is sorted before the
    // comparison. Frame 1 stands in for card 3, while 4 and 6 stand for themselves.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<QUuid>{id(1), id(4), id(6)}));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    EXPECT_TRUE(board->focusRequest().isEmpty());
    model.boards().revealFileOnBoard(QStringLiteral("src/far.ts"));
    EXPECT_EQ(board->selection(), QList<QUuid>{id(5)});
    EXPECT_EQ(board->focusRequest(), QList<QUuid>{id(5)});
    model.boards().revealFileOnBoard(QStringLiteral("src/none.ts"));
    // A file that no node shows leaves the previous selection as it was instead of clearing it.
    EXPECT_EQ(board->selection(), QList<QUuid>{id(5)});
}

TEST_F(ProjectBoardsCurrentTest, UnseenPlacementsCountAgentChangesSinceTheEditorWasEntered)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = make();
    const Author agent = Author::agent(QUuid::createUuid(), QStringLiteral("AI"));
    const Author person = Author::human(QStringLiteral("me"));
    const double now = clock.now().secondsSince2001;
    // Nothing advances the clock, so the editor is entered at exactly now. Of the three changes,
    // the agent's at now + 5 counts; the one at now - 5 is older than the entry, and now + 6 is
    // the person's.
    model.boards().boardModel()->setActivities({activityAt(agent, now + 5), activityAt(person, now + 6),
                                       activityAt(agent, now - 5)});
    EXPECT_EQ(model.boards().unseenPlacements(), 0); // on the board
    model.layout().setSurface(Surface::editor);
    EXPECT_EQ(model.boards().unseenPlacements(), 1); // the agent's later change, not the person's
    model.layout().setSurface(Surface::board);
    EXPECT_EQ(model.boards().unseenPlacements(), 0);
}

TEST_F(ProjectBoardsCurrentTest, SelectedSlideIsTheSlideOrDeckHoldingTheSelection)
{
    ProjectHandle& model = make();
    BoardNode deck = frame(1, std::nullopt, {0, 0, 2000, 1200});
    deck.props.insert(QStringLiteral("deck"), JSONValue(true));
    BoardNode slide = frame(2, 1, {10, 10, 960, 540});
    slide.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    BoardNode plainFrame = frame(6, std::nullopt, {3000, 0, 400, 300});
    Board b = board({deck, slide, node(3, NodeKind::note, 2, {20, 20, 120, 96}),
                     node(4, NodeKind::note, 1, {1000, 700, 120, 96}), node(5, NodeKind::note, std::nullopt, {5000, 0, 120, 96}),
                     plainFrame, node(7, NodeKind::note, 6, {3010, 10, 120, 96})});
    model.boards().boardModel()->setBoard(b);
    // The search goes up from the selected node to the nearest slide or deck: note 3 gives slide
    // 2, while note 4, lying directly on the deck, gives deck 1. Note 7's frame is neither, so it
    // gives nothing. Two selected nodes give nothing even though both lie in the same deck.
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

TEST_F(ProjectBoardsCurrentTest, ReferencesRevealFoldersAndMissingPathsBeep)
{
    ProjectHandle& model = make();
    QDir().mkpath(root + QStringLiteral("/src/deep/inner"));
    int beeps = 0;
    QObject::connect(&model.boards(), &ProjectBoards::beep, [&] { ++beeps; });
    model.boards().openReference(QStringLiteral("missing/file.txt"));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(model.fileTree().selectedPath());
    model.boards().openReference(QStringLiteral("src/deep/inner"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(model.fileTree().selectedPath(), root + QStringLiteral("/src/deep/inner"));
    // Revealing expands the folder itself and its parents below the project root; the root is not
    // in the set.
    EXPECT_EQ(model.fileTree().expanded(),
              (QSet<QString>{root + QStringLiteral("/src"), root + QStringLiteral("/src/deep"),
                             root + QStringLiteral("/src/deep/inner")}));
}

TEST_F(ProjectBoardsCurrentTest, NamedVersionsAreTrimmedToFortyCharacters)
{
    ProjectHandle& model = loaded();
    // This local hides the id() helper for the rest of the test.
    const QUuid id = model.boards().boardModel()->board().id;
    const QString family = QStringLiteral("👨‍👩‍👧");
    struct Case {
        QString given;
        std::optional<QString> stored;
    };
    // The limit counts characters as a reader sees them, not UTF-16 units. The family emoji takes
    // 8 units and the decomposed kana 2, so cutting at 40 units would leave 5 families or 20 kana
    // instead of 40. A name of nothing but white space stores no version.
    const Case cases[] = {
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral("  提案の前 \n"), QStringLiteral("提案の前")},
        {QString(41, QLatin1Char('x')), QString(40, QLatin1Char('x'))},
        {family.repeated(41), family.repeated(40)},
        {QStringLiteral("が").normalized(QString::NormalizationForm_D).repeated(45),
         QStringLiteral("が").normalized(QString::NormalizationForm_D).repeated(40)},
    };
    for (const Case& c : cases) {
        // Versions pile up on the one board from case to case, so each case compares with the
        // count just before it. The list has the newest version first.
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

TEST_F(ProjectBoardsCurrentTest, AgentEditsLeaveOneCheckpointPerBoardVersion)
{
    ProjectHandle& model = loaded();
    BoardModel* board = model.boards().boardModel();
    const QUuid id = board->board().id;
    // Checkpoints are written on the blocking-work pool, so the pool is drained before the history
    // is read; without that, a checkpoint still being written could be missed.
    const auto checkpoints = [&] {
        BlockingWork::pool().waitForDone();
        QList<BoardVersion> out;
        for (const BoardVersion& v : BoardHistoryStore(root).list(id))
            if (v.kind == BoardVersion::Kind::beforeAgent)
                out.append(v);
        return out;
    };
    ASSERT_TRUE(board->apply({C::create(node(1))}, agent)); // an empty board gets none
    EXPECT_TRUE(checkpoints().isEmpty());
    // Taken before the edit, because the checkpoint must carry the version the agent started from,
    // not the one its edit produces.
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

TEST_F(ProjectBoardsCurrentTest, VersionsOpenAsBoardsAndRestoreAsOneUndoableStep)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(1))}, person));
    model.boards().nameCurrentVersion(QStringLiteral("一つ"));
    const BoardVersion version = BoardHistoryStore(root).list(model.boards().boardModel()->board().id).first();
    // Makes the present board differ from the named version, so the restore visibly goes from two
    // nodes back to one.
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(node(2))}, person));
    const QUuid original = model.boards().boardModel()->board().id;

    model.boards().restoreVersion(version);
    EXPECT_EQ(model.boards().boardModel()->board().nodes.size(), 1);
    EXPECT_EQ(model.boards().boardModel()->activities().last().summary, QStringLiteral("バージョンを戻す"));
    // The state being replaced is put into the history first, so it is the newest entry after the
    // restore.
    EXPECT_EQ(BoardHistoryStore(root).list(original).first().kind, BoardVersion::Kind::beforeRestore);
    // The fake clock does not move by itself, so it is moved on before settling to let a waiting
    // save reach the file read next.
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
    // The opened version is a new board with its own id and file, and it starts counting at 0
    // whatever the original had reached.
    EXPECT_EQ(opened.version, 0);
    EXPECT_EQ(opened.nodes.size(), 1);
    EXPECT_TRUE(fileBoard(opened.id));
}

TEST_F(ProjectBoardsCurrentTest, GitChangesNote)
{
    EXPECT_FALSE(ProjectBoards::gitChangesNote({}));
    EXPECT_EQ(*ProjectBoards::gitChangesNote({"b.txt", "a.txt"}), QStringLiteral("変更中のファイル（Git）: a.txt b.txt"));
    QStringList many;
    // The two-digit padding makes alphabetical order match the numbers; unpadded, f10 would sort
    // before f2. Of 43 names, f00 to f39 are written out and the remaining 3 are given as a count.
    for (int i = 0; i < 43; ++i)
        many.append(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString note = *ProjectBoards::gitChangesNote(many);
    EXPECT_TRUE(note.startsWith(QStringLiteral("変更中のファイル（Git）: f00 f01 ")));
    EXPECT_TRUE(note.endsWith(QStringLiteral(" f39 …（ほか 3）"))) << note.toStdString();
}

TEST_F(ProjectBoardsCurrentTest, FactsScanAppliesTheNewestResult)
{
    ProjectHandle& model = loaded();
    QDir().mkpath(root + QStringLiteral("/src"));
    for (int i = 0; i < 3; ++i) {
        QFile f(root + QStringLiteral("/src/m%1.py").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The files are made after the load, so earlier facts may lack them. Twenty requests in a row
    // let scans overlap, and the facts must still end at the three files, which count although
    // they are empty.
    for (int i = 0; i < 20; ++i)
        model.boards().rescanFacts();
    EXPECT_TRUE(waitFor([&] { return model.boards().scannedFacts().codeFiles == 3; }));
    EXPECT_EQ(model.boards().scannedFacts().languages.value(0), QStringLiteral("Python"));
}

} // namespace project_boards_current_tests
