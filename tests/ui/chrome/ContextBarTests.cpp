// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelStyleChanges.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/WindowLayout.h"
#include "ui/chrome/ContextBar.h"
#include "ui/chrome/EdgeBar.h"
#include "ui/chrome/FloatingPlacement.h"
#include "ui/chrome/ProvenanceBadge.h"
#include "ui/chrome/ChromeParts.h"
#include "models/board/NodeState.h"
#include "domain/table/TableMetrics.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/chrome/TableHeaderMenu.h"
#include "models/board/BoardModelTableCursor.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace context_bar_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeEdge;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Fixture for tests that change the model and then look at the bar floating over the canvas. The
// usual order is setBoard(), a selection, turn() for the pending rebuild, and only then bar();
// read earlier, the layer may still show the previous state.
class ContextBarTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        makeView({1000, 800});
        // With no offset and a scale of 1, board and screen coordinates are the same numbers, so a
        // note at y 300 can be compared directly with a bar at 300 - 46.
        shown().setViewport(CanvasViewport({0, 0}, 1));
    }
    void setBoard(QList<BoardNode> nodes, QList<BoardEdge> edges = {})
    {
        // Starts from a copy of the shown board, so whatever is not replaced here stays, and gives
        // it the next version number.
        Board b = shown().board();
        b.nodes = std::move(nodes);
        b.edges = std::move(edges);
        b.version += 1;
        shown().setBoard(b);
        // Comes after setBoard() because the states belong to the nodes now on the board; tests
        // reach them through shown().state(id).
        shown().rebuildStates();
    }
    ContextBar& bar()
    {
        // The cast is unchecked and relies on this slot holding a ContextBar. EXPECT is used
        // because ASSERT can't return from a function that has a result.
        auto* layer = static_cast<ContextBar*>(view->layer(BoardCanvasView::Slot::contextBar));
        EXPECT_TRUE(layer);
        return *layer;
    }
    // Lets the pending rebuild run.
    static void turn() { QCoreApplication::processEvents(); }
};

} // namespace

TEST(FloatingPlacement, AboveBelowOrUnderTheTopMargin)
{
    // A bar 36 high with a gap of 10 has its top 46 above the target, and 54 is the highest top
    // allowed here. A target at 60 would give 14, so the bar goes below, at 160 + 10. In the
    // fourth case the target ends at 683, the bar would run from 693 to 729, one past 800 - 72,
    // and so it falls back to 54.
    const Rect area(0, 0, 1000, 800);
    const struct {
        const char* what;
        Rect target;
        double top;
    } cases[] = {
        {"room above", {100, 300, 200, 100}, 300 - 46},
        {"exactly 100 below the top", {100, 100, 200, 100}, 100 - 46},
        {"near the top, room below", {100, 60, 200, 100}, 160 + 10},
        {"below would end too low", {100, 60, 200, 800 - 72 - 36 - 10 - 60 + 1}, 54},
        {"filling the area", {0, 0, 1000, 800}, 54},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FloatingPlacement::top(36, c.target, area), c.top) << c.what;
    // An area lower on the screen moves the margins with it: no room above under them.
    EXPECT_DOUBLE_EQ(FloatingPlacement::top(36, Rect(0, 120, 50, 50), Rect(0, 100, 500, 500)), 180);
}

TEST(FloatingPlacement, CentresKeepEightPointsInsideTheArea)
{
    // A centre may come no nearer to a side than 8 plus half the bar's width: 208 to 792 for a 400
    // bar in a 1000 area. In a 410 area those limits cross, 208 against 202, and the middle, 205,
    // is taken. The last row's 238 is 8 plus half the width assumed before measuring.
    const struct {
        const char* what;
        double x;
        double width;
        Rect area;
        double centre;
    } cases[] = {
        {"a 400 bar by the leading side", 50, 400, {0, 0, 1000, 800}, 208},
        {"by the trailing side", 990, 400, {0, 0, 1000, 800}, 792},
        {"inside", 500, 400, {0, 0, 1000, 800}, 500},
        {"too narrow an area", 50, 400, {0, 0, 410, 800}, 205},
        {"before measuring", 10, FloatingPlacement::initialBarWidth, {100, 0, 900, 800}, 100 + 238},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ContextBarPlacement::clampedBarX(c.x, c.width, c.area), c.centre) << c.what;
    // The edge bar stays 158 points in from either side; an area of 316 or less centres it.
    EXPECT_DOUBLE_EQ(FloatingPlacement::centerX(300, Rect(980, 100, 10, 10), Rect(0, 0, 1000, 800)), 842);
    // 158 is 8 plus half of 300, so in an area 316 wide both limits meet at its middle.
    EXPECT_DOUBLE_EQ(FloatingPlacement::centerX(300, Rect(0, 100, 10, 10), Rect(0, 0, 316, 800)), 158);
}

TEST_F(ContextBarTest, TheSelectionTargetKeepsFrameLabelsClear)
{
    // A frame's label takes 22 above its top. A parent frame 60 above the note lifts the bar to
    // 200 - 22 - 46 = 132, while one 120 above leaves it at 214. With two frames, the bar lifted
    // to 132 would cover the outer label, at 128 to 150, so it rises again to 82. Frames that are
    // each other's parent must not keep the walk going for ever; the higher one, at 210, decides.
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        QList<QUuid> selection;
        double top;
    } cases[] = {
        {"a plain note", {makeNode(uid(1), NodeKind::note, {}, {150, 260, 100, 80})}, {uid(1)}, 260 - 46},
        {"a frame: 22 higher", {makeFrame(uid(1), {}, {150, 260, 300, 200})}, {uid(1)}, 260 - 22 - 46},
        {"inside a frame 60 above",
         {makeFrame(uid(2), {}, {100, 200, 400, 300}), makeNode(uid(1), NodeKind::note, uid(2), {150, 260, 100, 80})},
         {uid(1)},
         200 - 22 - 46},
        {"inside a frame 120 above",
         {makeFrame(uid(2), {}, {100, 140, 400, 400}), makeNode(uid(1), NodeKind::note, uid(2), {150, 260, 100, 80})},
         {uid(1)},
         260 - 46},
        {"two frames up",
         {makeFrame(uid(3), {}, {90, 150, 420, 400}), makeFrame(uid(2), uid(3), {100, 200, 400, 300}),
          makeNode(uid(1), NodeKind::note, uid(2), {150, 260, 100, 80})},
         {uid(1)},
         150 - 22 - 46},
        {"parents in a loop",
         {makeFrame(uid(2), uid(3), {100, 220, 400, 300}), makeFrame(uid(3), uid(2), {100, 210, 400, 300}),
          makeNode(uid(1), NodeKind::note, uid(2), {150, 260, 100, 80})},
         {uid(1)},
         210 - 22 - 46},
    };
    // Each case replaces the whole board, so the ids can be used again from one case to the next.
    for (const auto& c : cases) {
        setBoard(c.nodes);
        shown().select(c.selection);
        const std::optional<Rect> bounds = shown().selectionBounds();
        ASSERT_TRUE(bounds) << c.what;
        EXPECT_DOUBLE_EQ(ContextBarPlacement::barTop(shown(), *bounds), c.top) << c.what;
    }
}

TEST_F(ContextBarTest, ChoosesTheBarAndHidesItDuringGesturesEditsAndThePalette)
{
    // The second line ends at uid(77), which is not on the board; the last step of this test needs
    // such a line.
    setBoard({makeNode(uid(1), NodeKind::note, {}, {100, 300, 100, 80}), makeNode(uid(2), NodeKind::note, {}, {500, 300, 100, 80})},
             {makeEdge(uid(9), uid(1), uid(2)), makeEdge(uid(8), uid(1), uid(77))});
    turn();
    EXPECT_EQ(bar().which(), ContextBar::Which::none);
    EXPECT_FALSE(bar().bar());

    shown().select({uid(1)});
    turn();
    ASSERT_EQ(bar().which(), ContextBar::Which::selection);
    ASSERT_TRUE(bar().bar());
    EXPECT_EQ(bar().bar()->objectName(), QStringLiteral("selectionBar"));
    EXPECT_EQ(bar().popoverEdge(), Popover::Edge::top);
    // Its top 46 points above the note, centred on it.
    EXPECT_EQ(bar().bar()->y(), 300 - 46);
    // 150 is the middle of the note. The clamp is applied to the expected value too, because a
    // wide bar can't be centred that near the side. The tolerance of 1 covers whole-pixel
    // geometry.
    EXPECT_NEAR(bar().bar()->geometry().center().x(), ContextBarPlacement::clampedBarX(150, bar().barWidth(), shown().visibleScreenRect()), 1);
    EXPECT_EQ(bar().barWidth(), bar().bar()->width());

    // A gesture, an edit in place, the palette: no bar; afterwards it comes back.
    CanvasInteraction& i = *shown().interaction();
    // Setting the phase directly stands for a drag in progress; the default Phase below ends it.
    i.setPhase(Phase{Phase::Brushing{{0, 0}, {10, 10}}});
    turn();
    EXPECT_EQ(bar().which(), ContextBar::Which::none);
    i.setPhase(Phase{});
    turn();
    EXPECT_EQ(bar().which(), ContextBar::Which::selection);
    model->layout().openPalette(PaletteMode::all);
    turn();
    EXPECT_EQ(bar().which(), ContextBar::Which::none);
    model->layout().closePalette();
    turn();

    // The selected line's bar; a line whose end is gone falls back to the selection bar.
    shown().selectEdge(uid(9));
    turn();
    EXPECT_EQ(bar().which(), ContextBar::Which::edge);
    EXPECT_EQ(bar().bar()->objectName(), QStringLiteral("edgeBar"));
    shown().setSelectedEdgeID(uid(8));
    shown().select(QList<QUuid>{uid(1)});
    // Set once more after the select, so that the note and the broken line are both selected when
    // the rebuild runs and the bar has something to fall back to.
    shown().setSelectedEdgeID(uid(8));
    turn();
    EXPECT_EQ(bar().which(), ContextBar::Which::selection);
}

TEST_F(ContextBarTest, TheViewMovingMovesTheBarWithoutBuildingItAndChangesBuildItOncePerTurn)
{
    setBoard({makeNode(uid(1), NodeKind::note, {}, {450, 300, 100, 80})});
    shown().select({uid(1)});
    turn();
    ASSERT_TRUE(bar().bar());
    // Both values are taken after turn(), when no rebuild is pending, so later differences come
    // from the steps below.
    const int builds = bar().builds();
    const QPoint before = bar().bar()->pos();
    shown().setViewport(CanvasViewport({40, -20}, 1));
    // Checked before turn(): the bar has to follow the view within setViewport() itself, or it
    // would trail behind the canvas. The check after turn() then shows that no rebuild was queued
    // either.
    EXPECT_EQ(bar().bar()->pos(), before + QPoint(40, -20));
    turn();
    EXPECT_EQ(bar().builds(), builds);

    // Five new versions arrive without a pass of the event loop between them, so their rebuilds
    // have to merge into one.
    for (int n = 0; n < 5; ++n) {
        Board b = shown().board();
        b.version += 1;
        shown().setBoard(b);
    }
    turn();
    EXPECT_EQ(bar().builds(), builds + 1);
}

namespace {

// Kept outside the test because a Qt message handler is a plain function pointer and can't capture
// a local.
QStringList unmapped;

// Collects the messages of the symbol category and drops all others while installed. The category
// pointer may be null, so it is tested before the comparison.
void keepUnmapped(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArrayView(context.category) == "io.wexly.symbols")
        unmapped.append(message);
}

} // namespace

// Every bar drawn for every kind of item, with the tool bar and the chip: no symbol lacks its icon.
TEST_F(ContextBarTest, TheChromeDrawsOnlyMappedSymbols)
{
    // A line between two entities with a many end, beside the plain line uid(9), so that the edge
    // bar is drawn for both sorts.
    BoardEdge relation = makeEdge(uid(8), uid(6), uid(7));
    relation.fromEnd = Cardinality::many;
    setBoard({makeNode(uid(1), NodeKind::note, {}, {100, 300, 100, 80}), makeNode(uid(2), NodeKind::text, {}, {300, 300, 100, 40}),
              makeNode(uid(3), NodeKind::table, {}, {500, 300, 200, 100}), makeFrame(uid(4), {}, {100, 500, 300, 200}),
              makeNode(uid(5), NodeKind::shape, {}, {450, 500, 100, 100}), makeNode(uid(6), NodeKind::entity, {}, {600, 500, 120, 100}),
              makeNode(uid(7), NodeKind::entity, {}, {800, 500, 120, 100}), makeNode(uid(10), NodeKind::note, uid(4), {120, 520, 80, 60})},
             {makeEdge(uid(9), uid(1), uid(2)), relation});
    // The list outlives a test run, so leftovers from an earlier repeat are cleared first.
    unmapped.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepUnmapped);
    view->show();
    // turn() has to come before grab(), so that the bar for the new selection exists when it is
    // painted. The picture is thrown away; what counts is the messages logged while drawing.
    for (const QList<QUuid>& selection : QList<QList<QUuid>>{{uid(1)}, {uid(2)}, {uid(3)}, {uid(4)}, {uid(5)}, {uid(6), uid(7)}, {uid(1), uid(2)}}) {
        shown().select(selection);
        turn();
        (void)grab();
    }
    for (const unsigned edge : {9u, 8u}) {
        shown().selectEdge(uid(edge));
        turn();
        (void)grab();
    }
    // The handler applies to the whole process, so the previous one goes back before the result is
    // checked.
    qInstallMessageHandler(previous);
    EXPECT_EQ(unmapped, QStringList());
}

TEST_F(ContextBarTest, TheProvenanceBadgeMarksOneAgentPlacedNode)
{
    // Without an agent the node keeps the author that makeNode gives it, which must count as a
    // person. The nodes share one frame by default; that does no harm, as they are selected by id.
    const auto placedBy = [](unsigned n, std::optional<QString> agent, Rect frame = {200, 300, 100, 80}) {
        BoardNode node = makeNode(uid(n), NodeKind::note, std::nullopt, frame);
        if (agent)
            node.author = Author::agent(QUuid::createUuid(), *agent);
        return node;
    };
    // Author and last editor are kept apart: a later change by a person adds to the badge's detail
    // and doesn't replace the agent that placed the node.
    BoardNode edited = placedBy(5, QStringLiteral("助手"));
    edited.editedBy = Author::human(QStringLiteral("鈴木"));
    setBoard({placedBy(1, std::nullopt), placedBy(2, QStringLiteral("Claude Code")), placedBy(3, QStringLiteral("my CODEX")),
              placedBy(4, QStringLiteral("助手")), edited});
    // An empty fill means that no badge is expected. The agent names show that the match finds a
    // word inside a longer name and ignores case; a name that matches neither gets the general
    // fill.
    const struct {
        const char* what;
        QList<QUuid> selection;
        std::optional<ThemeColor> fill;
    } cases[] = {
        {"placed by a person", {uid(1)}, std::nullopt},
        {"claude in any case", {uid(2)}, AgentIdentity::claude()},
        {"codex in any case", {uid(3)}, AgentIdentity::codex()},
        {"another agent", {uid(4)}, Theme::aiFill()},
        {"two agent nodes", {uid(2), uid(3)}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        shown().select(c.selection);
        turn();
        ProvenanceBadge* badge = bar().provenanceBadge();
        // Compares only whether there is a badge. The colour check below needs both sides present,
        // so a mismatch fails here without a null pointer being followed.
        EXPECT_EQ(bool(badge), bool(c.fill)) << c.what;
        if (badge && c.fill) {
            EXPECT_EQ(badge->fillColor(), *c.fill) << c.what;
        }
    }

    // 14 left of and 10 below the corner, at any zoom, and a fixed 16 points.
    for (const double scale : {1.0, 0.5}) {
        shown().setViewport(CanvasViewport({40, 20}, scale));
        shown().select({uid(4)});
        turn();
        ProvenanceBadge* badge = bar().provenanceBadge();
        ASSERT_TRUE(badge) << scale;
        EXPECT_EQ(badge->size(), QSize(16, 16));
        // pos() is the top left corner, so half of 16 is added to reach the centre. At scale 0.5
        // the node's corner is at 40 + 100 and 20 + 150, which puts the centre at 126, 180. The 14
        // and the 10 are screen points and do not scale.
        const QPointF centre = QPointF(badge->pos()) + QPointF(8, 8);
        EXPECT_NEAR(centre.x(), 40 + 200 * scale - 14, 0.5) << scale;
        EXPECT_NEAR(centre.y(), 20 + 300 * scale + 10, 0.5) << scale;
    }

    // The detail names who changed it since.
    shown().select({uid(5)});
    turn();
    ASSERT_TRUE(bar().provenanceBadge());
    EXPECT_TRUE(HoverName::of(bar().provenanceBadge())->name().endsWith(QStringLiteral("。鈴木 が直した")));
    EXPECT_EQ(bar().provenanceBadge()->objectName(), QStringLiteral("board.provenance"));
}

TEST(TablePlacement, FormatBarAboveTheTableElseAboveOrBelowTheCells)
{
    const Rect visible(0, 0, 1000, 800);
    // The expected values are the bar's centre, not its top: 150 - 48 = 102 above the table, 170 +
    // 30 + 32 = 232 below the cells. The tall cells end at 750, which would give 782, so the limit
    // 800 - 90 = 710 holds. Sideways the bar follows the middle of the cells and, being 300 wide,
    // stays between 158 and 842.
    const struct {
        const char* what;
        Rect table;
        Rect range;
        double x;
        double y;
    } cases[] = {
        {"the table's top 150 below the area's top: 48 above it", {300, 150, 400, 300}, {400, 200, 100, 30}, 450, 102},
        {"top between 72 and 120: 32 below the cells", {300, 100, 400, 300}, {400, 170, 100, 30}, 450, 232},
        {"top under the limit, cells from 110: 32 above them", {300, 50, 400, 300}, {400, 110, 100, 30}, 450, 78},
        {"top under the limit, cells from 90: 32 below them", {300, -200, 400, 600}, {400, 90, 100, 30}, 450, 152},
        {"tall cells: kept 90 above the bottom", {300, 50, 400, 800}, {400, 60, 100, 690}, 450, 710},
        {"cells left of the area: the nearer edge, then clamped", {-500, 150, 300, 300}, {-400, 200, 100, 30}, 158, 102},
        {"cells right of the area", {1100, 150, 300, 300}, {1200, 200, 100, 30}, 842, 102},
    };
    for (const auto& c : cases) {
        const QPointF centre = ContextBarPlacement::tableFormatCentre(c.range, c.table, visible, 300);
        EXPECT_DOUBLE_EQ(centre.x(), c.x) << c.what;
        EXPECT_DOUBLE_EQ(centre.y(), c.y) << c.what;
    }
}

TEST_F(ContextBarTest, TheFormatBarTakesATablesCurrentCell)
{
    // The parts are shared by the whole program, so the factory is saved here and put back in the
    // last line.
    const auto saved = ChromeParts::shared().tableFormatBar;
    int made = 0;
    // Replaces the real format bar with a blank widget of known size and counts the calls. It
    // refers to the local counter, so it must not stay installed once the test is over.
    ChromeParts::shared().tableFormatBar = [&made](BoardModel&, const QUuid&) {
        ++made;
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("stand-in format bar"));
        bar->setFixedSize(300, 36);
        return bar;
    };
    BoardNode table = makeNode(uid(1), NodeKind::table, std::nullopt, {200, 300, 300, 120});
    table.props.insert(QStringLiteral("cells"), TableMetrics::encode(QList<QStringList>{{"a", "b"}, {"1", "2"}}));
    setBoard({table, makeNode(uid(2), NodeKind::note, std::nullopt, {600, 300, 100, 80})});

    shown().select({uid(1)});
    turn();
    EXPECT_FALSE(ContextBarPlacement::tableFormatTarget(shown())) << "no current cell";
    EXPECT_EQ(bar().which(), ContextBar::Which::selection);

    shown().state(uid(1))->setEditingCell(TableMetrics::Cell{0, 1});
    // The target is worked out from the model when asked, so these checks need no turn().
    EXPECT_EQ(ContextBarPlacement::tableFormatTarget(shown()), uid(1));
    shown().select({uid(1), uid(2)});
    EXPECT_FALSE(ContextBarPlacement::tableFormatTarget(shown())) << "two selected";
    shown().select({uid(1)});
    // Its own cell editor keeps it; another node being edited takes it away.
    shown().state(uid(1))->setIsEditing(true);
    shown().interaction()->setEditingID(uid(1));
    EXPECT_EQ(ContextBarPlacement::tableFormatTarget(shown()), uid(1));
    // The table's own state still says it is being edited, but the interaction names another node,
    // and that is enough to take the bar away. Clearing the table's flag below doesn't bring it
    // back.
    shown().interaction()->setEditingID(uid(2));
    EXPECT_FALSE(ContextBarPlacement::tableFormatTarget(shown()));
    shown().state(uid(1))->setIsEditing(false);
    EXPECT_FALSE(ContextBarPlacement::tableFormatTarget(shown())) << "editing something else";
    shown().interaction()->setEditingID(std::nullopt);

    shown().rebuildStates();
    // The cell is set again because the states have just been rebuilt. sync() then updates the bar
    // at once, without a pass of the event loop.
    shown().state(uid(1))->setEditingCell(TableMetrics::Cell{0, 1});
    bar().sync();
    ASSERT_TRUE(tableRangeRect(shown(), uid(1)));
    EXPECT_EQ(bar().which(), ContextBar::Which::table);
    ASSERT_TRUE(bar().tableBar());
    EXPECT_FALSE(bar().bar()) << "in place of the selection bar";
    // How often the bar is built is not fixed here, only that the replaced factory was used.
    EXPECT_GE(made, 1);
    ChromeParts::shared().tableFormatBar = saved;
}

TEST_F(ContextBarTest, TheHeaderMenuMarksTheTablesHeaderAndSetsEverySelectedTable)
{
    BoardNode plain = makeNode(uid(1), NodeKind::table);
    BoardNode columns = makeNode(uid(2), NodeKind::table);
    columns.props.insert(QStringLiteral("header"), QStringLiteral("column"));
    setBoard({plain, columns, makeNode(uid(3), NodeKind::note)});
    // Returns every checked title and not just the first, so the comparisons also show that
    // exactly one item is marked.
    const auto marked = [](const QList<PopUpItem>& items) {
        QStringList out;
        for (const PopUpItem& item : items) {
            if (item.checked)
                out << item.title;
        }
        return out;
    };
    // This table has no "header" value, so the mark shows the default: the top row is the heading.
    EXPECT_EQ(marked(TableHeaderMenu::items(shown(), *shown().board().node(uid(1)))), QStringList{QStringLiteral("上の行が見出し")});
    const QList<PopUpItem> items = TableHeaderMenu::items(shown(), *shown().board().node(uid(2)));
    EXPECT_EQ(marked(items), QStringList{QStringLiteral("左の列が見出し")});
    ASSERT_EQ(items.size(), 4);
    // Selected after the menu was made, so the action has to read the selection when it runs. It
    // was made for uid(2), yet it changes uid(1) as well and passes over the note.
    shown().select({uid(1), uid(2), uid(3)});
    std::get<PopUpItem::Action>(items[3].kind).run();
    EXPECT_EQ(shown().board().node(uid(1))->props.find(u"header")->string(), QStringLiteral("none"));
    EXPECT_EQ(shown().board().node(uid(2))->props.find(u"header")->string(), QStringLiteral("none"));
    EXPECT_FALSE(shown().board().node(uid(3))->props.find(u"header"));
    // The last activity carries the title of the choice, so the change can be recognised in the
    // history.
    EXPECT_EQ(shown().activities().last().summary, QStringLiteral("見出しなし"));
}

} // namespace context_bar_tests
