// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/HarnessRun.h"

#include "app/harness/VisualProbe.h"
#include "domain/board/Activity.h"
#include "domain/content/EntityMetrics.h"
#include "domain/slides/BoardSlides.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasGesture.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "models/project/WindowState.h"
#include "services/platform/FakeClock.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_probe_tests {

using namespace wexly;
using namespace wexly::project_test;
using wexly::harness_test::HarnessRun;
using wexly::harness_test::logLines;

namespace {

// Activities are appended in order, so a test that notes the size before a step and passes it here
// gets just the entries that step recorded. When nothing was recorded the loop does not run and
// the list is empty.
QStringList summaries(const BoardModel& board, qsizetype from)
{
    QStringList out;
    for (qsizetype i = from; i < board.activities().size(); ++i)
        out.append(board.activities()[i].summary);
    return out;
}

// Keeps the board's order. A frame has its words in the "title" property, the other kinds in their
// text. A node without words still adds an empty string, so the size of the list is also the
// number of nodes of that kind.
QStringList texts(const Board& board, NodeKind kind)
{
    QStringList out;
    for (const BoardNode& node : board.nodes) {
        if (node.kind == kind)
            out.append(node.kind == NodeKind::frame ? node.stringProp(u"title").value_or(QString()) : node.text());
    }
    return out;
}

// Returns the first match in board order, which matters where a probe ran twice and left equal
// texts. The pointer goes into the given board's list, so keep that board in a local and take a
// new pointer once its nodes change.
const BoardNode* withText(const Board& board, const QString& text)
{
    for (const BoardNode& node : board.nodes) {
        if (node.text() == text || node.stringProp(u"title") == text)
            return &node;
    }
    return nullptr;
}

} // namespace

// Tests run harness steps by name through script(), move the fake clock by hand to the moment a
// step is due, and then compare the live board, the saved file and the debug log. Since time moves
// only through advance(), a wait can be checked to the millisecond.
class BoardProbes : public HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        scope.emplace(clock);
    }
    void TearDown() override
    {
        // The base tears down first, while the clock scope is still in place. Resetting the scope
        // earlier would take the fake clock away from whatever the base still has to stop.
        HarnessRun::TearDown();
        scope.reset();
    }
    BoardModel& boardOf(ProjectHandle& model) { return *model.boards().boardModel(); }
    // The board as its file holds it once the writes have landed.
    Board saved(ProjectHandle& model)
    {
        // The order counts: advancing by the save bound makes a waiting write due, settle() lets
        // it land, and only then is the file read.
        clock.advance(ProjectBoards::saveBoundMs);
        settle(model);
        // With no readable board file the result is an empty Board, so the caller's count checks
        // fail with a clear message instead of a crash here.
        const std::optional<Board> b = fileBoard(boardOf(model).board().id);
        return b.value_or(Board());
    }

    FakeClock clock;
    // Optional so that the scope can begin after the base set-up and end after the base tear-down,
    // not with the fixture object itself.
    std::optional<SharedClockScope> scope;
};

TEST_F(BoardProbes, SeedsPlaceDecksAsTheProbeAgentAndFitEveryDeck)
{
    // This deck spans x from -2000 to -1600, far from what the step places, so a viewport fitted
    // to the new deck alone would differ from the expected one.
    BoardNode old = frame(1, {}, Rect(-2000, -1000, 400, 300));
    old.props.insert("deck", JSONValue(true));
    ProjectHandle& model = loadedWith({old});
    BoardModel& board = boardOf(model);
    // The same size is passed to fit() below. The two must stay equal or the viewport comparison
    // loses its meaning.
    board.setCanvasSize(Size{1200, 800});
    const qsizetype activities = board.activities().size();

    script(model, "demoSlides");
    const Board after = saved(model);
    // The old deck is one of the 14 nodes, so the step itself adds 13.
    ASSERT_EQ(after.nodes.size(), 14);
    EXPECT_EQ(texts(after, NodeKind::shape), (QStringList{"受付", "説明", "試す"}));
    EXPECT_EQ(texts(after, NodeKind::note), (QStringList{"条件は 3 つ", "一人 15 分", "記録は自動で残す"}));
    const BoardNode* deck = withText(after, "週次の報告");
    ASSERT_TRUE(deck);
    EXPECT_TRUE(deck->author.isAgent());
    EXPECT_EQ(deck->author.asAgent()->name, QStringLiteral("確かめ"));
    EXPECT_EQ(slides(after).size(), 3);
    EXPECT_EQ(withText(after, "受付")->parent, withText(after, "流れ")->id);
    // The whole deck with its slides and contents is recorded as a single entry, not one per node.
    EXPECT_EQ(summaries(board, activities).size(), 1);
    // Both decks, the old one far to the left included, are in view.
    CanvasViewport fitted;
    QList<QUuid> ids;
    for (const BoardNode& d : decks(board.board()))
        ids.append(d.id);
    // The expected viewport is rebuilt from the live board with the same fit call. The bounds can
    // be dereferenced because the list holds at least the two decks.
    fitted.fit(*board.board().bounds(ids), Size{1200, 800}, 80);
    EXPECT_EQ(board.viewport(), fitted);

    // Only the exact "dark" places the dark deck.
    struct Case {
        QString step;
        QString title;
        QString theme;
    };
    const Case cases[] = {
        {"demoHTMLDeck:dark", "暗い資料", "dark"},
        {"demoHTMLDeck:Dark", "明るい資料", "light"},
        {"demoHTMLDeck:1", "明るい資料", "light"},
        {"demoHTMLDeck", "明るい資料", "light"},
    };
    for (const Case& c : cases) {
        script(model, c.step);
        // A new deck is appended, so it is the last node. The reference is taken again in each
        // turn because the next step grows the list.
        const BoardNode& last = board.board().nodes.last();
        EXPECT_EQ(last.stringProp(u"title"), c.title) << c.step.toStdString();
        EXPECT_EQ(last.stringProp(u"theme"), c.theme) << c.step.toStdString();
        // Unlike the deck from demoSlides, this one stands alone, with no slide nodes below it.
        EXPECT_TRUE(board.board().children(last.id).isEmpty());
    }
}

TEST_F(BoardProbes, TableProbeSelectsFormatsAndFillsCellsThenWritesItsLine)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});

    // A variant holding control characters shows them escaped: its entry stays one line.
    const struct {
        // Goes into the script unchanged after the colon, control characters included.
        QString variant;
        // What the log entry prints for it. The last case needs its explicit length of 7 bytes,
        // because the second byte is a null that would otherwise end the string: o, null, d,
        // carriage return, line feed, e, delete.
        QString shown;
    } cases[] = {{"cells", "cells"}, {"big", "big"}, {"odd", "odd"},
                 {QString::fromUtf8("o\0d\r\ne\x7f", 7), "o\\u0000d\\u000d\\u000ae\\u007f"}};
    for (const auto& [variant, shown] : cases) {
        // The "big" turn leaves the board zoomed, so each turn starts again from the default
        // viewport. Otherwise "odd" would be compared with a zoom it never made.
        board.setViewport(CanvasViewport());
        // With the old log gone, the single line expected below can only come from this turn.
        QFile::remove(logPath());
        // Clearing first leaves the new table as the only node, which the last() lookup and the
        // node count of 1 rely on.
        script(model, "clearBoard,tableProbe:" + variant);
        // "big" zooms before the task: 2.6 about (600, 420).
        CanvasViewport expected;
        if (variant == u"big")
            expected.zoomTo(2.6, Point{600, 420});
        EXPECT_EQ(board.viewport(), expected);
        // The canvas measures the table as it shows it.
        const BoardNode table = board.board().nodes.last();
        fitSize(board, table.id, TableMetrics::size(table.props));
        flushFits(board);
        // The step writes its line at 600 ms. Stopping at 599 and then adding 1 checks both sides
        // of that limit, so a shorter or a longer wait fails.
        clock.advance(599);
        EXPECT_FALSE(QFile::exists(logPath()));
        clock.advance(1);
        const QStringList lines = logLines(logPath());
        ASSERT_EQ(lines.size(), 1);
        // The pairs are row and column counted from 0: (1,1)-(3,2) means rows 1 to 3 and columns 1
        // to 2, the same cells whose fill is checked below.
        EXPECT_TRUE(lines[0].startsWith("[tableProbe] " + shown + " range=(1,1)-(3,2) editing=false runs="))
            << lines[0].toStdString();
        // Rows 1 to 3, columns 1 and 2 are yellow; the rest is not.
        const Board after = saved(model);
        ASSERT_EQ(after.nodes.size(), 1);
        EXPECT_EQ(after.nodes[0].kind, NodeKind::table);
        const TableMetrics::Rows fills = TableMetrics::fills(after.nodes[0].props);
        // The loop goes over 20 cells, of which 3 × 2 = 6 must be yellow. Row 0, column 0 and the
        // cells past the range are visited too, so a range shifted or widened by one is caught.
        for (qsizetype r = 0; r < 5; ++r) {
            for (qsizetype c = 0; c < 4; ++c) {
                const bool inRange = r >= 1 && r <= 3 && c >= 1 && c <= 2;
                // The fills may have fewer rows or columns than the loop visits. A missing entry
                // reads as an empty string, which counts as not yellow.
                const QString fill = r < fills.size() && c < fills[r].size() ? fills[r][c] : QString();
                EXPECT_EQ(fill == u"yellow", inRange) << variant.toStdString() << " " << r << "," << c;
            }
        }
    }

    // "partial" double-clicks the cell "映る" at 0.6 s and looks 0.7 s later: with no window
    // the responder is none, nothing is formatted, and the result line follows.
    QFile::remove(logPath());
    script(model, "clearBoard,tableProbe:partial");
    const BoardNode table = board.board().nodes.last();
    fitSize(board, table.id, TableMetrics::size(table.props));
    flushFits(board);
    // The two waits add up, 600 + 700 = 1300 ms, and both log lines are written only at the end of
    // the second. At 1299 there is still no file.
    clock.advance(1299);
    EXPECT_FALSE(QFile::exists(logPath()));
    clock.advance(1);
    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "[tableProbe] responder=nil editors=0");
    EXPECT_TRUE(lines[1].startsWith("[tableProbe] partial range=")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" runs=nil")) << lines[1].toStdString();
    // The step must leave no task behind, since a waiting one could still act on the board after
    // the test's checks.
    EXPECT_EQ(DebugSnapshot::runningTasks(), 0);
}

TEST_F(BoardProbes, ListAndTextProbesWithoutTheirWindowSaySoAndTypeNothing)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});

    script(model, "listProbe");
    clock.advance(700);
    EXPECT_EQ(logLines(logPath()), QStringList{"[listProbe] 書く欄が無い"});
    // The two text boxes are placed before the step looks for a field to type in, so they are
    // there although the typing never happens.
    EXPECT_EQ(texts(board.board(), NodeKind::text).size(), 2);

    // Without an argument a text box is placed and left in editing, and nothing is logged.
    QFile::remove(logPath());
    script(model, "textClick");
    // An assertion, because the next line dereferences the editing id.
    ASSERT_TRUE(board.interaction()->editingID());
    EXPECT_EQ(board.board().node(*board.interaction()->editingID())->kind, NodeKind::text);
    // Five seconds go well past the waits of the variant with an argument, so the missing log
    // shows that nothing was scheduled, not merely that it is late.
    clock.advance(5000);
    EXPECT_FALSE(QFile::exists(logPath()));

    // No window is named by --project here: the editor is not found, nothing is typed, no
    // preview arrives within the 40 checks, and the empty box is gone when left.
    board.interaction()->endEditing();
    script(model, "textClick:hello");
    clock.advance(400);
    QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[windows] ["));
    EXPECT_EQ(lines[1], "[text] 入力欄が見つからない");
    // The 40 checks are 50 ms apart, 2000 ms in all. After 1999 ms the log still has two lines,
    // and the last millisecond brings the third.
    clock.advance(40 * 50 - 1);
    EXPECT_EQ(logLines(logPath()).size(), 2);
    clock.advance(1);
    // value(2) gives an empty string when the line is missing, so the comparison fails normally
    // instead of reading out of range.
    EXPECT_EQ(logLines(logPath()).value(2), "[text] 編集中 preview=- 届いた=false");
    clock.advance(500);
    // Left empty, the box is what the canvas leaves of it: gone, or an empty text.
    const QString last = logLines(logPath()).value(3);
    // Only the x of the frame is compared. The y is left open, and either outcome for the box is
    // accepted.
    EXPECT_TRUE(last == u"[text] 消えた" || last.startsWith(u"[text] text= frame=(420.0, ")) << last.toStdString();
    EXPECT_EQ(DebugSnapshot::runningTasks(), 0);
}

// The line reports the nodes before, right after placing and after leaving, then the history
// before and after. The first two are fixed here as 2 and 3, the others are filled in from the
// board.
TEST_F(BoardProbes, TextEmptyCountsNodesAndHistoryAroundAnAbandonedBox)
{
    ProjectHandle& model = loadedWith({node(1), node(2)});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    const qsizetype history = board.activities().size();
    script(model, "textEmpty");
    // The box is on the board at once, before any time has passed, which is the "3" in the middle
    // of the log line.
    EXPECT_EQ(board.board().nodes.size(), 3);
    clock.advance(600);
    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 1);
    // Each arg() fills the lowest placeholder still open, so the order of the three calls must
    // follow %1, %2, %3. The bare 2 and 3 in the text are not placeholders.
    EXPECT_EQ(lines[0], QStringLiteral("[text-empty] 要素 2 → 置いた直後 3 → 離れた後 %1、履歴 %2 → %3")
                            .arg(board.board().nodes.size())
                            .arg(history)
                            .arg(board.activities().size()));
}

TEST_F(BoardProbes, EdgeAndEntityProbesAddConnectedContentEachRun)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    const qsizetype activities = board.activities().size();
    // Each edgeProbe adds a full set of its own: four shapes and four edges. Two runs give eight
    // of each, with the labels repeated in the same order.
    script(model, "select:0,edgeProbe,edgeProbe");
    Board after = saved(model);
    EXPECT_EQ(texts(after, NodeKind::shape), (QStringList{"受付", "確認", "案内", "終了", "受付", "確認", "案内", "終了"}));
    ASSERT_EQ(after.edges.size(), 8);
    EXPECT_EQ(after.edges[1].label, QStringLiteral("いいえ"));
    EXPECT_EQ(after.edges[1].route, EdgeRouteStyle::orthogonal);
    EXPECT_EQ(after.edges[3].kind, EdgeKind::relation);
    // One history entry per run, although a run adds eight things.
    EXPECT_EQ(summaries(board, activities), (QStringList{"線", "線"}));
    EXPECT_TRUE(board.selection().isEmpty());

    // "edge" selects the posts → users relation a second later; unknown variants hover.
    script(model, "erProbe:edge");
    // Edges 0 to 7 belong to the two edgeProbe runs, so 8 is the first one of erProbe. It is
    // copied because later steps add more edges to the list.
    const BoardEdge relation = board.board().edges[8];
    EXPECT_EQ(relation.fromColumn, QStringLiteral("author_id"));
    EXPECT_EQ(relation.toEnd, Cardinality::one);
    EXPECT_EQ(withText(board.board(), "posts")->id, relation.from);
    clock.advance(999);
    EXPECT_EQ(board.selectedEdgeID(), std::nullopt);
    clock.advance(1);
    EXPECT_EQ(board.selectedEdgeID(), relation.id);
    // The edge is selected on its own: selecting it leaves no node selected.
    EXPECT_TRUE(board.selection().isEmpty());

    script(model, "erProbe:Edge");
    clock.advance(1000);
    // Counted from the end, because the board also holds the nodes of the earlier runs and "users"
    // occurs more than once. Here it is the third last node.
    const BoardNode& users = board.board().nodes[board.board().nodes.size() - 3];
    EXPECT_EQ(users.stringProp(u"title"), QStringLiteral("users"));
    EXPECT_EQ(board.selection(), QList<QUuid>{users.id});
    // Each entity is as large as its title and columns measure.
    for (const BoardNode& node : board.board().nodes) {
        // The shapes left by edgeProbe are on the same board and are not sized by EntityMetrics.
        if (node.kind != NodeKind::entity)
            continue;
        const Size measured = EntityMetrics::size(node.props);
        EXPECT_EQ(node.frame.size.width, measured.width) << node.stringProp(u"title").value_or(QString()).toStdString();
        EXPECT_EQ(node.frame.size.height, measured.height) << node.stringProp(u"title").value_or(QString()).toStdString();
    }

    const qsizetype before = board.board().nodes.size();
    script(model, "erProbe:sql");
    EXPECT_EQ(board.board().nodes.size(), before + 4);
    // The file must show the same growth as the live board, so the four nodes are saved and not
    // just displayed.
    EXPECT_EQ(saved(model).nodes.size(), before + 4);
}

TEST_F(BoardProbes, CardProbeRetiresEveryPresetAndLeavesNoHistory)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    // The second run shows that the probe adds to what is there: the first run's cards stay, and
    // the history is empty again.
    for (int run = 0; run < 2; ++run) {
        script(model, "cardProbe");
        // Nodes were added, yet neither an activity nor a redo entry is left, so the probe's
        // changes cannot be undone one by one.
        EXPECT_TRUE(board.activities().isEmpty());
        EXPECT_TRUE(board.redoStack().isEmpty());
        EXPECT_TRUE(board.selection().isEmpty());
        qsizetype titles = 0;
        for (const BoardNode& node : board.board().nodes) {
            // find() gives a null pointer for a missing key, so this demands that no node still
            // carries a "preset" property, the older run's nodes included.
            EXPECT_EQ(node.props.find(u"preset"), nullptr);
            // Each node on the board also has its state object, which shows that board and states
            // were kept in step.
            EXPECT_NE(board.state(node.id), nullptr);
            titles += node.text() == u"決済" ? 1 : 0;
        }
        // One such card per run: 1 after the first, 2 after the second.
        EXPECT_EQ(titles, run + 1);
    }
}

TEST_F(BoardProbes, BandProbePlacesNotesIntoLanesAndTimePoints)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    script(model, "bandProbe,bandProbe");
    const Board after = saved(model);
    // Both runs add the same two frames, in the same order. The lookups below find the first run's
    // nodes, as withText returns the first match.
    EXPECT_EQ(texts(after, NodeKind::frame), (QStringList{"申し込み", "予定", "申し込み", "予定"}));
    const BoardNode* lane = withText(after, "申し込み");
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->stringProp(u"mode"), QStringLiteral("swimlane"));
    // The notes are real children of the lane frame and the time frame, not just drawn over them.
    EXPECT_EQ(withText(after, "書く")->parent, lane->id);
    EXPECT_EQ(withText(after, "始める")->parent, withText(after, "予定")->id);
    EXPECT_TRUE(board.selection().isEmpty());
}

TEST_F(BoardProbes, ConnectionProbesDriveFromThePorts)
{
    ProjectHandle& model = loadedWith({node(1)});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    CanvasInteraction& interaction = *board.interaction();
    // One card: nothing to connect.
    script(model, "connectDrag,connectEmpty,hoverPort,connectFrame");
    // The probes find no second card and return without opening a gesture or setting a hover.
    EXPECT_TRUE(interaction.isIdle());
    EXPECT_EQ(interaction.hoveredID(), std::nullopt);

    script(model, "clearBoard,demoFrames,hoverPort");
    const auto cards = VisualProbe::twoCards(board);
    ASSERT_TRUE(cards);
    EXPECT_EQ(interaction.hoveredID(), cards->first.id);
    EXPECT_EQ(interaction.hoveredPort(), EdgeRoute::Side::right);

    // Into empty board from the left card, and onto the free frame from the loose note: the
    // line is left drawn, nothing is connected yet.
    for (const bool toFrame : {false, true}) {
        // Each turn rebuilds the scene, so no line or phase from the turn before can pass for this
        // one's result.
        script(model, "clearBoard,demoFrames");
        // The id is read after the rebuild and before the step, so it names the node the line must
        // start from: the loose note for the frame case, the left card for the empty one.
        const QUuid from = toFrame ? VisualProbe::loose(board)->id : VisualProbe::twoCards(board)->first.id;
        script(model, toFrame ? "connectFrame" : "connectEmpty");
        // as() gives null in any other phase. The pointer is valid only while this phase lasts, so
        // it is read before the release below.
        const Phase::Connecting* connecting = interaction.phase().as<Phase::Connecting>();
        ASSERT_TRUE(connecting) << toFrame;
        EXPECT_EQ(connecting->from, from) << toFrame;
        EXPECT_TRUE(board.board().edges.isEmpty());
        // Lets go far from the scene, which ends the open gesture before the next script clears
        // the board.
        interaction.mouseUp(Point{0, 0}, Point{-5000, -5000}, false);
    }
    script(model, "clearBoard,demoFrames");
    const qsizetype edges = board.board().edges.size();
    script(model, "connectDrag");
    ASSERT_TRUE(interaction.phase().as<Phase::Connecting>());
    // Held over the right card, not yet connected to it.
    EXPECT_EQ(interaction.phase().as<Phase::Connecting>()->target, VisualProbe::twoCards(board)->second.id);
    // The count from before the drag still holds: the edge is made by the release, not by hovering
    // over the target.
    EXPECT_EQ(board.board().edges.size(), edges);
    // A release takes the same spot twice, in screen and in board coordinates. toScreen() derives
    // the first from the second, so the pair agrees under whatever viewport is set.
    interaction.mouseUp(board.viewport().toScreen(Point{460, 488}), Point{460, 488}, false);
    // Whatever the release above made goes; the demonstration frames come back.
    script(model, "clearBoard,demoFrames");
    // Taken before connectDone, so that the edge's ends can be compared with these two cards.
    const auto fresh = VisualProbe::twoCards(board);
    ASSERT_TRUE(fresh);

    script(model, "connectDone");
    Board after = saved(model);
    ASSERT_FALSE(after.edges.isEmpty());
    // Exactly one edge on the cleared scene, so last() below can only be the one connectDone made.
    ASSERT_EQ(after.edges.size(), 1);
    EXPECT_EQ(after.edges.last().from, fresh->first.id);
    EXPECT_EQ(after.edges.last().to, fresh->second.id);
    EXPECT_TRUE(interaction.isIdle());

    const qsizetype activities = board.activities().size();
    script(model, "portClick,portClick");
    // filter() matches parts of strings. Two clicks must give two notes and two history entries:
    // the second click does not reuse the first one's note.
    EXPECT_EQ(texts(board.board(), NodeKind::note).filter("最初の考え").size(), 2);
    EXPECT_EQ(summaries(board, activities).filter("確認用").size(), 2);
    EXPECT_TRUE(interaction.isIdle());
}

TEST_F(BoardProbes, SnapAndResizeProbesHoldTheirGestureOpen)
{
    struct Case {
        // The distance is judged in view points: 5 board points are 5 at scale 1, 2.5 at 0.5 and
        // 10 at 2. Only the 10 is beyond the limit of 8.
        double scale;
        bool snaps;
    };
    // 5 points off the reference: within 8 view points at scale 1 and 0.5, not at 2.
    const Case cases[] = {{1, true}, {0.5, true}, {2, false}};
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    for (const Case& c : cases) {
        // Set before the step, because the step opens the drag and the snap is worked out at the
        // scale in force then.
        board.setViewport(CanvasViewport(Size{0, 0}, c.scale));
        script(model, "snapMove");
        ASSERT_EQ(board.board().nodes.size(), 3);
        const Phase::Translating* moving = board.interaction()->phase().as<Phase::Translating>();
        ASSERT_TRUE(moving);
        EXPECT_EQ(moving->primary, board.board().nodes[1].id);
        // No snap at all and a snap without lines both count as not snapping. The first operand
        // also guards the dereference.
        EXPECT_EQ(board.interaction()->snap() && !board.interaction()->snap()->isEmpty(), c.snaps) << c.scale;
        // Nothing is committed while the gesture is open.
        EXPECT_EQ(board.board().nodes[1].frame, Rect(640, 420, 180, 96));
        // The scale differs per turn, so the screen point is computed from the board point and not
        // written out.
        board.interaction()->mouseUp(board.viewport().toScreen(Point{730, 353}), Point{730, 353}, false);
        script(model, "clearBoard");
    }

    // The last turn ends at scale 2. The nested frames are checked in the default viewport.
    board.setViewport(CanvasViewport());
    script(model, "nestFrames");
    const Board& b = board.board();
    ASSERT_EQ(b.nodes.size(), 5);
    // The tree is 0 → {1, 4} and 1 → {2, 3}: two levels of frames below the outer one.
    EXPECT_EQ(b.nodes[1].parent, b.nodes[0].id);
    EXPECT_EQ(b.nodes[2].parent, b.nodes[1].id);
    EXPECT_EQ(b.nodes[3].parent, b.nodes[1].id);
    EXPECT_EQ(b.nodes[4].parent, b.nodes[0].id);
    EXPECT_EQ(board.selection(), QList<QUuid>{b.nodes[0].id});
    EXPECT_FALSE(board.interaction()->isIdle());
    const Phase::Translating* moving = board.interaction()->phase().as<Phase::Translating>();
    ASSERT_TRUE(moving);
    EXPECT_TRUE(moving->ids.contains(b.nodes[0].id));

    // Ends the drag left open by nestFrames before sideResize opens a gesture of its own. The
    // viewport was reset above, so the same numbers serve for screen and board.
    board.interaction()->mouseUp(Point{860, 600}, Point{860, 600}, false);
    script(model, "sideResize");
    const BoardNode& note = board.board().nodes.last();
    EXPECT_EQ(note.text(), QStringLiteral("辺で広げる"));
    EXPECT_EQ(board.selection(), QList<QUuid>{note.id});
    const Phase::Resizing* resizing = board.interaction()->phase().as<Phase::Resizing>();
    ASSERT_TRUE(resizing);
    EXPECT_EQ(resizing->id, note.id);
    // The frame as it was when the gesture began, from which the resizing is measured.
    EXPECT_EQ(resizing->startFrame, Rect(400, 400, 200, 120));
}

TEST_F(BoardProbes, CommentProbeLeavesItsScenePerVariant)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    CommentState& comments = board.comments();
    const qsizetype activities = board.activities().size();

    script(model, "commentProbe");
    Board after = saved(model);
    // Each run of the probe adds three threads, whatever the variant. The final count at the end
    // of this test builds on that.
    ASSERT_EQ(after.comments.size(), 3);
    const BoardComment& first = after.comments[0];
    ASSERT_EQ(first.messages.size(), 3);
    EXPECT_EQ(first.messages[1].author.asAgent()->name, QStringLiteral("Wexly AI"));
    EXPECT_EQ(first.messages[2].author, Author::human("Vey"));
    EXPECT_EQ(first.target, withText(after, "月額プラン")->id);
    EXPECT_EQ(first.anchor, (Point{1, 0}));
    EXPECT_EQ(after.comments[1].target, withText(after, "決済")->id);
    EXPECT_EQ(after.comments[2].target, std::nullopt);
    EXPECT_EQ(withText(after, "決済")->author, Author::human("Vey"));
    EXPECT_EQ(comments.openCommentID(), first.id);
    // The placed nodes make one entry, and the three threads add none of their own.
    EXPECT_EQ(summaries(board, activities), QStringList{"置く"});

    // A capital letter is no variant: the first thread of the board opens again.
    script(model, "commentProbe:Tool");
    EXPECT_EQ(board.board().comments.size(), 6);
    // The second run adds its own three threads, but the one that opens is still the first on the
    // board, from the first run.
    EXPECT_EQ(comments.openCommentID(), first.id);
    EXPECT_EQ(board.interaction()->tool(), CanvasTool::select);
    script(model, "commentProbe:tool");
    EXPECT_EQ(board.interaction()->tool(), CanvasTool::comment);

    script(model, "commentProbe:work");
    // Work and answering each append one more thread after the usual three, so it is the last. It
    // is copied because later runs add to the list.
    const BoardComment work = board.board().comments.last();
    EXPECT_EQ(work.text(), QStringLiteral("返金はどこで扱う？"));
    EXPECT_EQ(work.work, QStringLiteral("決済の枠に返金の流れを図で足す"));
    EXPECT_EQ(work.messages.size(), 2);
    EXPECT_EQ(comments.openCommentID(), work.id);

    script(model, "commentProbe:answering");
    const QUuid answering = board.board().comments.last().id;
    EXPECT_TRUE(board.board().comments.last().isAskingAI());
    EXPECT_TRUE(comments.answeringComments().contains(answering));
    EXPECT_EQ(comments.openCommentID(), answering);

    // The payment frame already has its open thread; the probe still opens a new draft at the
    // frame's top-right, no thread open beside it.
    script(model, "commentProbe:compose");
    // The newest run's payment frame is the last node. The older frames have the same text, so a
    // search by text would find the wrong one.
    const BoardNode payment = board.board().nodes.last();
    EXPECT_EQ(board.selection(), QList<QUuid>{payment.id});
    ASSERT_TRUE(comments.commentDraft());
    EXPECT_EQ(comments.commentDraft()->target, payment.id);
    EXPECT_EQ(comments.commentDraft()->point, (Point{payment.frame.maxX(), payment.frame.minY()}));
    EXPECT_EQ(comments.openCommentID(), std::nullopt);
    // Six runs with three threads each, plus one from work and one from answering: 20. The draft
    // from compose is not a comment yet and is not counted.
    EXPECT_EQ(saved(model).comments.size(), 3 * 6 + 2);
}

TEST_F(BoardProbes, EchoSelectShapeDrawFrameAndPalette)
{
    BoardNode card = node(2, NodeKind::fileCard);
    card.props.insert("path", JSONValue("README.md"));
    // With a second file card and a second shape on the board, the checks show that echo and
    // selectShape take the first of their kind.
    BoardNode other = node(4, NodeKind::fileCard);
    other.props.insert("path", JSONValue("index.html"));
    ProjectHandle& model =
        loadedWith({node(1), card, node(3, NodeKind::shape), other, node(5, NodeKind::shape)});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    // Starts with another node selected, so the switch to the shape after one second can be seen.
    board.select(QList<QUuid>{id(1)});

    // The order in the script is not the order of effect: palette acts at once, selectShape at
    // 1000 ms and echo at 1500 ms.
    script(model, "echo,selectShape,palette");
    EXPECT_EQ(model.layout().paletteMode(), PaletteMode::all);
    clock.advance(999);
    EXPECT_EQ(board.selection(), QList<QUuid>{id(1)});
    clock.advance(1);
    EXPECT_EQ(board.selection(), QList<QUuid>{id(3)});
    EXPECT_EQ(model.layout().echo(), std::nullopt);
    clock.advance(500);
    ASSERT_TRUE(model.layout().echo());
    EXPECT_EQ(model.layout().echo()->path, QStringLiteral("README.md"));

    script(model, "drawFrame");
    EXPECT_EQ(board.interaction()->tool(), CanvasTool::frame);
    EXPECT_FALSE(board.interaction()->isIdle());
    // Counted while the drag is still open. The frame becomes a node only on release, which must
    // add exactly one.
    const qsizetype frames = texts(board.board(), NodeKind::frame).size();
    board.interaction()->mouseUp(board.viewport().toScreen(Point{640, 700}), Point{640, 700}, false);
    EXPECT_EQ(texts(board.board(), NodeKind::frame).size(), frames + 1);
}

} // namespace board_probe_tests
