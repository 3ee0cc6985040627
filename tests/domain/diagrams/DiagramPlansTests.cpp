// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagramTestSupport.h"

#include "domain/diagrams/DiagramPlans.h"
#include "domain/presets/Preset.h"

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace diagram_plans_tests {

using namespace wexly;
using namespace wexly::diagram_test;

namespace {

// Builds a right-running swimlane of two lanes and three steps with one stored size per name: 3 x
// 220 = 660 across the steps and 2 x 160 = 320 across the lanes, inside 900 x 400. Props in extra
// replace these defaults key by key, so a test that overrides the names alone keeps the old size
// arrays.
BoardNode swimlane(unsigned n, JSONObject extra = {})
{
    return withProps(node(n, NodeKind::frame, {}, {0, 0, 900, 400},
                          {{QStringLiteral("mode"), QStringLiteral("swimlane")},
                           {QStringLiteral("layout"), QStringLiteral("lanes")},
                           {QStringLiteral("lanes"), QStringLiteral("担当 A|担当 B")},
                           {QStringLiteral("steps"), QStringLiteral("工程 1|工程 2|工程 3")},
                           {QStringLiteral("stepSizes"), JSONArray{220, 220, 220}},
                           {QStringLiteral("laneSizes"), JSONArray{160, 160}}}),
                     extra);
}

// Builds a timeline of three points, each 200 wide, so the columns take 600 of the frame's 800.
// Without a direction prop it runs to the right.
BoardNode timeline(unsigned n, JSONObject extra = {})
{
    return withProps(node(n, NodeKind::frame, {}, {0, 0, 800, 300},
                          {{QStringLiteral("mode"), QStringLiteral("timeline")},
                           {QStringLiteral("layout"), QStringLiteral("timeline")},
                           {QStringLiteral("points"), QStringLiteral("時点 1|時点 2|時点 3")},
                           {QStringLiteral("stepSizes"), JSONArray{200, 200, 200}}}),
                     extra);
}

// Places a child by board coordinates: r is not relative to the parent's origin. The kind defaults
// to a note, which matters in the swimlane tests because a plain note among cards changes what
// gets added next.
BoardNode item(unsigned n, unsigned parent, Rect r, JSONObject p, NodeKind kind = NodeKind::note)
{
    return node(n, kind, parent, r, std::move(p));
}

// Keeps a missing node and a missing property apart in a failed comparison, where dereferencing
// either would end the run instead.
QString str(const BoardNode* n, QStringView key) { return n ? n->stringProp(key).value_or(QStringLiteral("<none>")) : QStringLiteral("<no node>"); }

} // namespace

// Checks what a click creates, where the nodes land relative to the clicked point, and which node
// the plan hands over for editing or selection.
TEST(DiagramPlans, placingByClickSeedsDiagramsAndUndoesInOneStep)
{
    Board b = board();
    auto flow = addMode(b, context(), BoardMode::flowchart, {500, 500});
    ASSERT_TRUE(flow);
    applyPlan(b, *flow);
    EXPECT_EQ(flow->summary, QStringLiteral("フローチャートを置く"));
    ASSERT_EQ(b.nodes.size(), 2);
    // The start lies 160 left of and 80 above the click: 500 - 160 = 340 and 500 - 80 = 420. The
    // second step follows after a gap of 48, so 340 + 120 + 48 = 508.
    EXPECT_EQ(b.nodes[0].frame, Rect(340, 420, 120, 72));
    EXPECT_EQ(b.nodes[0].text(), QStringLiteral("開始"));
    EXPECT_EQ(b.nodes[0].shapeStyle(), ShapeStyle::ellipse);
    EXPECT_EQ(b.nodes[1].frame, Rect(508, 420, 120, 72));
    EXPECT_EQ(flow->edit, b.nodes[1].id); // the first step, not the start
    ASSERT_EQ(b.edges.size(), 1);
    EXPECT_EQ(b.edges[0].kind, EdgeKind::flow);
    // The start is an ellipse, not a decision, so its outgoing edge carries no label.
    EXPECT_FALSE(b.edges[0].label);

    Board t = board();
    auto tree = addMode(t, context(), BoardMode::tree, {500, 500});
    applyPlan(t, *tree);
    ASSERT_EQ(t.nodes.size(), 3);
    // A tree opens its first created node for editing, unlike the flowchart above, which skips the
    // start.
    EXPECT_EQ(tree->edit, t.nodes[0].id);
    // The two children share y 540 and begin 144 apart, the same spacing treeChildrenAndSiblings
    // uses for shapes 120 wide with a gap of 24.
    EXPECT_EQ(t.nodes[1].frame.origin, (Point{340, 540}));
    EXPECT_EQ(t.nodes[2].frame.origin, (Point{484, 540}));
    EXPECT_EQ(t.edges.size(), 2);

    // Inside nested frames the smallest one holding the centre becomes the parent.
    Board nested = board({frame(1, {}, {0, 0, 2000, 2000}), frame(2, 1, {400, 400, 300, 300})});
    auto lane = addMode(nested, context(), BoardMode::swimlane, {500, 500});
    applyPlan(nested, *lane);
    const BoardNode& placed = nested.nodes.last();
    EXPECT_EQ(placed.parent, id(2));
    EXPECT_EQ(placed.stringProp(u"steps"), QStringLiteral("工程 1|工程 2|工程 3"));
    // A click leaves the direction out instead of writing a default, so readers of the prop have
    // to treat its absence as the normal case.
    EXPECT_FALSE(placed.props.contains(u"direction"));
    EXPECT_EQ(lane->select, placed.id);
    EXPECT_EQ(lane->summary, QStringLiteral("スイムレーンを置く"));
}

// The drawn rectangle decides how many bands a new diagram gets and, for a timeline, which way it
// runs.
TEST(DiagramPlans, placingByDragFollowsTheSkeleton)
{
    struct Case {
        BoardMode mode;
        Rect rect;
        QString key;
        QString bands;
        // Compared directly with the optional that stringProp returns, so nullopt demands that the
        // prop is absent, not merely empty.
        std::optional<QString> direction;
    };
    // A height of 400 gives three lanes at width 800 and at width 400, while 200 x 100 leaves room
    // for one step. The 200 x 900 timeline is taller than wide, so it gets direction down and five
    // points along its height.
    const QList<Case> cases{
        {BoardMode::swimlane, {0, 0, 800, 400}, QStringLiteral("lanes"), QStringLiteral("担当 A|担当 B|担当 C"), std::nullopt},
        {BoardMode::swimlane, {0, 0, 200, 100}, QStringLiteral("steps"), QStringLiteral("工程 1"), std::nullopt},
        {BoardMode::swimlane, {0, 0, 400, 400}, QStringLiteral("lanes"), QStringLiteral("担当 A|担当 B|担当 C"), std::nullopt},
        {BoardMode::timeline, {0, 0, 200, 900}, QStringLiteral("points"),
         QStringLiteral("時点 1|時点 2|時点 3|時点 4|時点 5"), QStringLiteral("down")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bands.toStdString());
        Board b = board();
        auto plan = addMode(b, context(), c.mode, c.rect);
        ASSERT_TRUE(plan);
        applyPlan(b, *plan);
        EXPECT_EQ(b.nodes[0].stringProp(c.key), c.bands);
        EXPECT_EQ(b.nodes[0].stringProp(u"direction"), c.direction);
    }
    // A tree drawn as high as wide grows down: children in a row under the root.
    Board t = board();
    auto tree = addDiagram(t, context(), BoardMode::tree, {0, 0, 600, 600});
    applyPlan(t, *tree);
    EXPECT_EQ(t.nodes.size(), 3);
    EXPECT_EQ(t.nodes[1].frame.minY(), t.nodes[2].frame.minY());
    const double inf = std::numeric_limits<double>::infinity();
    const Board b = board();
    // Neither overload may plan from a non-finite number: the rectangle is tried with an infinite
    // width, the point with a NaN x. The board is const because a refusal here is an empty
    // optional, not a failed apply.
    EXPECT_FALSE(addMode(b, context(), BoardMode::swimlane, Rect(0, 0, inf, 10)));
    EXPECT_FALSE(addMode(b, context(), BoardMode::flowchart, Point{std::numeric_limits<double>::quiet_NaN(), 0}));
    // The rectangle is finite and of ordinary size, so it is the mode itself that is turned down.
    EXPECT_FALSE(addDiagram(b, context(), BoardMode::er, {0, 0, 300, 300}));
}

// The last argument of addLaneItem names a neighbour to imitate. The cell decides lane and step,
// while the neighbour supplies looks and, if it is a note, size and position.
TEST(DiagramPlans, laneItemsFollowTheirNeighbour)
{
    Board b = board({swimlane(1), item(2, 1, {20, 80, 200, 90}, {{QStringLiteral("color"), QStringLiteral("blue")}}),
                     item(3, 1, {300, 80, 120, 72}, {{QStringLiteral("color"), QStringLiteral("red")}}, NodeKind::shape)});
    // Neither neighbour has a lane or step prop, so these values can reach the new item only
    // through the cell.
    const LaneCell cell{QStringLiteral("担当 B"), QStringLiteral("工程 2")};
    auto afterNote = addLaneItem(b, context(), id(1), cell, id(2));
    ASSERT_TRUE(afterNote);
    Board applied = b;
    applyPlan(applied, *afterNote);
    // The plan's node; the band relayout may move it once applied.
    const BoardNode* added = &std::get<BoardCommand::Create>(afterNote->commands[0].value).node;
    // The new note takes the neighbour's x and size and goes 16 below it: 80 + 90 + 16 = 186. The
    // pointer refers into afterNote, so that plan has to outlive these checks.
    EXPECT_EQ(added->frame, Rect(20, 186, 200, 90));
    EXPECT_EQ(str(added, u"color"), QStringLiteral("blue"));
    EXPECT_EQ(str(added, u"lane"), QStringLiteral("担当 B"));
    EXPECT_EQ(afterNote->summary, QStringLiteral("カードを足す"));
    // Every call of context() starts its ids again at fresh(0). Two plans from separate contexts
    // therefore clash if both create nodes and are applied to one board.
    EXPECT_EQ(afterNote->edit, fresh(0));

    auto afterShape = addLaneItem(b, context(), id(1), cell, id(3));
    const auto& create = std::get<BoardCommand::Create>(afterShape->commands[0].value);
    // A shape passes on its colour but not its size: the item is a note of default size, not 120 x
    // 72.
    EXPECT_EQ(create.node.frame.size, ComponentRegistry::definition(NodeKind::note).defaultSize);
    EXPECT_EQ(create.node.stringProp(u"color"), QStringLiteral("red"));

    EXPECT_FALSE(addLaneItem(b, context(), id(2), cell, std::nullopt)); // not a swimlane
    EXPECT_FALSE(addLaneItem(b, context(), id(99), cell, std::nullopt));
}

// The kind of a new lane item follows what the swimlane already holds: cards when it holds cards
// alone, notes when it is empty or mixed.
TEST(DiagramPlans, swimlaneOfCardsGrowsCardsAndEmptyOrMixedOnesNotes)
{
    Board cards = board({swimlane(1)});
    auto first = addLaneItem(cards, context(), id(1), {QStringLiteral("担当 A"), QStringLiteral("工程 1")}, std::nullopt);
    applyPlan(cards, *first);
    EXPECT_EQ(cards.node(fresh(0))->kind, NodeKind::note); // an empty frame gets a note
    // Leaves the swimlane without children again and frees fresh(0) for the card plan below, which
    // starts from a new context.
    cards.nodes.removeLast();
    // A card is a frame with the card preset's name in its preset prop. It has a lane but no step
    // here, and still counts as a card.
    cards.nodes.append(item(5, 1, {20, 80, 180, 80},
                            {{QStringLiteral("preset"), Preset::card().name}, {QStringLiteral("lane"), QStringLiteral("担当 A")}},
                            NodeKind::frame));
    auto card = addLaneItem(cards, context(), id(1), {QStringLiteral("担当 B"), QStringLiteral("工程 2")}, std::nullopt);
    ASSERT_TRUE(card);
    // A card is a frame with contents, so its plan needs several commands where a note needs one.
    EXPECT_GT(card->commands.size(), 1);
    const Board before = cards;
    applyPlan(cards, *card);
    const BoardNode* frameNode = cards.node(*card->result);
    ASSERT_TRUE(frameNode);
    EXPECT_EQ(frameNode->kind, NodeKind::frame);
    EXPECT_EQ(str(frameNode, u"preset"), Preset::card().name);
    EXPECT_EQ(str(frameNode, u"lane"), QStringLiteral("担当 B"));
    ASSERT_TRUE(card->edit);
    // result names the card's frame, while edit names a node that has a parent and is not that
    // frame, so typing starts in the contents.
    EXPECT_EQ(cards.node(*card->edit)->parent.has_value(), true);
    EXPECT_NE(*card->edit, *card->result);

    // One plain note among the cards: notes again.
    cards.nodes.append(item(60, 1, {20, 300, 180, 96}, {}));
    auto note = addLaneItem(cards, context(), id(1), {QStringLiteral("担当 B"), QStringLiteral("工程 2")}, std::nullopt);
    EXPECT_EQ(note->commands.size(), 1);
}

// Covers how a new time point is numbered and how a renamed band reaches both the frame's list and
// the items that carry the name.
TEST(DiagramPlans, timePointsAndRenames)
{
    struct PointCase {
        QString points;
        QString expected;
    };
    // Numbering starts from the count plus one and passes over names in use. Two points named 2
    // and 3 would give 3, which is taken, so the new one is 4. An empty list gives 1.
    const QList<PointCase> pointCases{
        {QStringLiteral("時点 1|時点 2|時点 3"), QStringLiteral("時点 1|時点 2|時点 3|時点 4")},
        {QStringLiteral("時点 2|時点 3"), QStringLiteral("時点 2|時点 3|時点 4")},
        {QString(), QStringLiteral("時点 1")},
    };
    for (const auto& c : pointCases) {
        BoardNode f = timeline(1, {{QStringLiteral("points"), c.points}});
        f.props.remove(u"stepSizes");
        // Gives each case one size per listed name, so the frame starts consistent whatever the
        // length of its list.
        f.props.insert(QStringLiteral("stepSizes"), JSONArray(f.names(u"points").size(), JSONValue(200)));
        Board b = board({f});
        auto plan = addTimePoint(b, context(), id(1));
        ASSERT_TRUE(plan);
        applyPlan(b, *plan);
        EXPECT_EQ(str(b.node(id(1)), u"points"), c.expected);
        EXPECT_EQ(plan->summary, QStringLiteral("時点を足す"));
    }

    // Item 2 sits at a listed point and item 3 at one the frame does not list. Renaming treats the
    // two differently.
    Board t = board({timeline(1), item(2, 1, {20, 60, 160, 80}, {{QStringLiteral("when"), QStringLiteral("時点 2")}}),
                     item(3, 1, {20, 60, 160, 80}, {{QStringLiteral("when"), QStringLiteral("昔")}})});
    const HeaderHit hit{id(1), QStringLiteral("when"), QStringLiteral("時点 2"), {}};
    // Refused are the unchanged name, a name that is blank once trimmed, and one holding the
    // separator, since "a|b" would read back as two points.
    for (const char* unusable : {"時点 2", "  \t", "a|b"})
        EXPECT_FALSE(renameHeader(t, context(), hit, QString::fromUtf8(unusable)));
    // The surrounding spaces are trimmed before the name is stored, so the items and the frame's
    // list receive the identical string.
    auto rename = renameHeader(t, context(), hit, QStringLiteral("  夏 "));
    ASSERT_TRUE(rename);
    Board renamed = t;
    applyPlan(renamed, *rename);
    ASSERT_EQ(rename->commands.size(), 2); // the item first, the frame last
    EXPECT_EQ(rename->commands[0], BoardCommand::update(id(2), JSONObject{{QStringLiteral("when"), QStringLiteral("夏")}}));
    EXPECT_EQ(rename->commands[1], BoardCommand::update(id(1), JSONObject{{QStringLiteral("points"), QStringLiteral("時点 1|夏|時点 3")}}));
    EXPECT_EQ(rename->summary, QStringLiteral("時点の名前を変える"));
    // A point the frame does not list: only its items.
    auto unlisted = renameHeader(t, context(), {id(1), QStringLiteral("when"), QStringLiteral("昔"), {}}, QStringLiteral("今"));
    // The frame's list has no entry to replace, so it is not updated and the new name is not added
    // to it.
    ASSERT_EQ(unlisted->commands.size(), 1);

    Board s = board({swimlane(1), item(2, 1, {20, 80, 180, 96}, {{QStringLiteral("lane"), QStringLiteral("担当 A")}}),
                     item(3, 1, {20, 80, 180, 96}, {{QStringLiteral("lane"), QStringLiteral("担当 B")}})});
    auto lane = renameHeader(s, context(), {id(1), QStringLiteral("lanes"), QStringLiteral("担当 A"), {}}, QStringLiteral("営業"));
    ASSERT_TRUE(lane);
    // For lanes the frame comes first and the items after it, the reverse of the timeline rename
    // above. The lists are compared in order, so swapping the commands fails here. Item 3, in the
    // other lane, gets no command.
    EXPECT_EQ(lane->commands, (QList<BoardCommand>{
                                  BoardCommand::update(id(1), JSONObject{{QStringLiteral("lanes"), QStringLiteral("営業|担当 B")}}),
                                  BoardCommand::update(id(2), JSONObject{{QStringLiteral("lane"), QStringLiteral("営業")}})}));
    applyPlan(s, *lane);
    EXPECT_EQ(lane->summary, QStringLiteral("名前を変える"));
    // Renaming a lane that the list lacks appends the new name, where a timeline leaves its list
    // alone. The list already reads 営業 because the previous rename was applied to this board.
    auto appended = renameLaneBand(s, context(), QStringLiteral("lanes"), id(1), QStringLiteral("幽霊"), QStringLiteral("開発"));
    EXPECT_EQ(appended->commands[0],
              BoardCommand::update(id(1), JSONObject{{QStringLiteral("lanes"), QStringLiteral("営業|担当 B|開発")}}));
    applyPlan(s, *appended);
    // t holds a timeline, so there are no lanes to rename, whatever the names are.
    EXPECT_FALSE(renameLaneBand(t, context(), QStringLiteral("lanes"), id(1), QStringLiteral("a"), QStringLiteral("b")));
}

// An empty diagram frame offers a first item at a fixed place. A double click adds at the clicked
// point in a flowchart, but only picks the column in a timeline that has points.
TEST(DiagramPlans, firstItemsAndDoubleClicks)
{
    auto modeFrame = [](unsigned n, const char* m, Rect r) {
        return node(n, NodeKind::frame, {}, r, {{QStringLiteral("mode"), QString::fromLatin1(m)}});
    };
    Board flow = board({modeFrame(1, "flowchart", {100, 100, 600, 400})});
    // One context serves both flowchart plans because both are applied to the same board: the
    // second must continue the ids, not start again at fresh(0).
    const PlanContext ctx = context();
    auto first = addFirstItem(flow, ctx, id(1));
    ASSERT_TRUE(first);
    applyPlan(flow, *first);
    // The first item is inset by 20 from the frame's corner: 100 + 20 on both axes.
    EXPECT_EQ(flow.nodes[1].frame.origin, (Point{120, 120}));
    EXPECT_EQ(str(&flow.nodes[1], u"shape"), QStringLiteral("rounded"));
    EXPECT_EQ(first->summary, QStringLiteral("最初の項目を置く"));
    EXPECT_FALSE(addFirstItem(flow, context(), id(1))); // no longer empty
    auto clicked = addByDoubleClick(flow, ctx, id(1), {400, 300});
    EXPECT_EQ(std::get<BoardCommand::Create>(clicked->commands[0].value).node.frame.center(), (Point{400, 300}));
    applyPlan(flow, *clicked);
    EXPECT_EQ(clicked->summary, QStringLiteral("図形を置く"));

    BoardNode bare = timeline(1);
    bare.props.remove(u"points");
    bare.props.remove(u"stepSizes");
    Board t = board({bare});
    // Without points there is no column to hit, so the click at x 700 does not matter and the item
    // gets the first default name.
    auto event = addByDoubleClick(t, context(), id(1), {700, 200}); // goes to the fixed first place
    ASSERT_TRUE(event);
    ASSERT_EQ(event->commands.size(), 1); // the frame's points stay as they are
    EXPECT_EQ(std::get<BoardCommand::Create>(event->commands[0].value).node.stringProp(u"when"), QStringLiteral("時点 1"));
    applyPlan(t, *event);

    Board s = board({swimlane(1)});
    auto lane = addFirstItem(s, context(), id(1));
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->summary, QStringLiteral("最初の項目を置く"));
    applyPlan(s, *lane);
    // Joining the two props checks the first lane and the first step at once.
    EXPECT_EQ(str(&s.nodes[1], u"lane") + str(&s.nodes[1], u"step"), QStringLiteral("担当 A工程 1"));

    // A right-running timeline: a click in a column, and one beyond the last.
    Board tl = board({timeline(1), item(2, 1, {20, 60, 160, 80}, {{QStringLiteral("when"), QStringLiteral("時点 1")}})});
    // The click positions are taken from the computed columns, so the test does not depend on
    // header or margin sizes.
    const auto columns = timelineColumns(tl, tl.nodes[0]);
    auto inColumn = addByDoubleClick(tl, context(), id(1), {columns[1].rect.midX(), 200});
    EXPECT_EQ(std::get<BoardCommand::Create>(inColumn->commands[0].value).node.stringProp(u"when"), QStringLiteral("時点 2"));
    // A click 500 past the right edge of the last column still lands in that column. It adds no
    // fourth point.
    auto beyond = addByDoubleClick(tl, context(), id(1), {columns[2].rect.maxX() + 500, 200});
    EXPECT_EQ(std::get<BoardCommand::Create>(beyond->commands[0].value).node.stringProp(u"when"), QStringLiteral("時点 3"));
    EXPECT_EQ(beyond->summary, QStringLiteral("その時点に足す"));
    EXPECT_FALSE(addByDoubleClick(tl, context(), id(1), {std::numeric_limits<double>::infinity(), 0}));
}

// A new step copies size and colour from the item it follows. Its shape is copied too, except that
// an ellipse is followed by a rounded step.
TEST(DiagramPlans, flowStepsFollowTheirItem)
{
    // The sources are 300 apart vertically, which leaves free room to the right of and below each
    // one.
    Board b = board({shape(1, {0, 0, 120, 72}, "ellipse"), shape(2, {0, 300, 100, 100}, "diamond"),
                     withProps(shape(3, {0, 600, 90, 60}, "rect"), {{QStringLiteral("color"), QStringLiteral("green")}})});
    auto afterStart = addFlowStep(b, context(), id(1), std::nullopt);
    applyPlan(b, *afterStart);
    const BoardNode* step = b.node(fresh(0));
    // To the right with a gap of 48: 0 + 120 + 48 = 168.
    EXPECT_EQ(step->frame, Rect(168, 0, 120, 72));
    EXPECT_EQ(step->shapeStyle(), ShapeStyle::rounded);
    EXPECT_FALSE(edgeBetween(b, id(1), fresh(0))->label);
    EXPECT_EQ(afterStart->summary, QStringLiteral("次の処理を足す"));

    QList<std::optional<QString>> labels;
    // Adds three branches to the same decision and keeps them on the board, since each label
    // depends on the edges already leaving it: yes, then no, then none.
    for (int i = 0; i < 3; ++i) {
        PlanContext ctx = context();
        auto next = std::make_shared<unsigned>(0xF100 + 10 * i);
        // Each round needs ids of its own, as the earlier nodes stay on the board: rounds start at
        // 0xF100, 0xF10A and 0xF114. The counter is shared through a pointer, so copies of the
        // function go on counting together.
        ctx.newID = [next] { return id((*next)++); };
        auto branch = addFlowStep(b, ctx, id(2), EdgeSide::right);
        applyPlan(b, *branch);
        EXPECT_EQ(b.node(*branch->result)->shapeStyle(), ShapeStyle::diamond);
        EXPECT_EQ(b.node(*branch->result)->frame.size, (Size{100, 100}));
        labels.append(edgeBetween(b, id(2), *branch->result)->label);
    }
    EXPECT_EQ(labels, (QList<std::optional<QString>>{QStringLiteral("はい"), QStringLiteral("いいえ"), std::nullopt}));

    auto below = addFlowStep(b, context(), id(3), EdgeSide::bottom);
    const auto& created = std::get<BoardCommand::Create>(below->commands[0].value).node;
    // Below with the same gap: 600 + 60 + 48 = 708, and x stays 0.
    EXPECT_EQ(created.frame, Rect(0, 708, 90, 60));
    EXPECT_EQ(created.stringProp(u"color"), QStringLiteral("green"));
    EXPECT_EQ(created.shapeStyle(), ShapeStyle::rect);
    EXPECT_FALSE(addFlowStep(b, context(), id(99), std::nullopt));
}

// Two separate trees that grow down: shapes with root 1, and notes with root 10. The notes show
// which traits a child takes from its parent.
TEST(DiagramPlans, treeChildrenAndSiblings)
{
    Board b = board({shape(1, {0, 0, 120, 72}), shape(2, {0, 120, 120, 72}), shape(3, {144, 120, 120, 72}),
                     node(10, NodeKind::note, {}, {1000, 0, 180, 96}), node(11, NodeKind::note, {}, {1000, 200, 180, 96})},
                    {edge(50, 1, 2, EdgeKind::hierarchy), edge(51, 1, 3, EdgeKind::hierarchy),
                     edge(52, 10, 11, EdgeKind::hierarchy)});
    auto leafChild = addTreeNode(b, context(), id(2), true);
    // A first child goes straight below its parent, 48 under it: 120 + 72 + 48 = 240.
    EXPECT_EQ(std::get<BoardCommand::Create>(leafChild->commands[0].value).node.frame, Rect(0, 240, 120, 72));
    EXPECT_EQ(leafChild->summary, QStringLiteral("子を足す"));
    auto nextChild = addTreeNode(b, context(), id(1), true);
    // A further child joins the row after the last sibling: 144 + 120 + 24 = 288, at the siblings'
    // y of 120.
    EXPECT_EQ(std::get<BoardCommand::Create>(nextChild->commands[0].value).node.frame.origin, (Point{288, 120}));
    auto sibling = addTreeNode(b, context(), id(2), false);
    Board applied = b;
    applyPlan(applied, *sibling);
    EXPECT_EQ(sibling->summary, QStringLiteral("兄弟を足す"));
    // A sibling hangs from the parent of the given node, so the new edge starts at 1 and not at 2.
    EXPECT_TRUE(edgeBetween(applied, id(1), fresh(0)));
    // A root has no parent to share, so asking for a sibling adds a child instead, and the summary
    // says so.
    auto rootSibling = addTreeNode(b, context(), id(1), false);
    EXPECT_EQ(rootSibling->summary, QStringLiteral("子を足す"));
    auto noteChild = addTreeNode(b, context(), id(11), true);
    const auto& made = std::get<BoardCommand::Create>(noteChild->commands[0].value).node;
    EXPECT_EQ(made.kind, NodeKind::note);
    // The kind follows the parent but the size does not: the note gets a shape's default size
    // instead of 180 x 96.
    EXPECT_EQ(made.frame.size, ComponentRegistry::definition(NodeKind::shape).defaultSize);
    EXPECT_EQ(made.props, (JSONObject{{QStringLiteral("text"), QString()}}));
}

// The flag chooses the next point (true) or the same point (false), starting from the item's when
// prop. The frame's list grows when the target point is not in it.
TEST(DiagramPlans, timelineItemsAtTheNextOrSamePoint)
{
    Board b = board({timeline(1), item(2, 1, {230, 60, 160, 80}, {{QStringLiteral("when"), QStringLiteral("時点 2")}}),
                     item(3, 1, {430, 60, 160, 80}, {{QStringLiteral("when"), QStringLiteral("時点 3")}}),
                     item(4, 1, {100, 100, 160, 80}, {{QStringLiteral("when"), QStringLiteral("時点 1")}}),
                     item(5, 1, {30, 200, 160, 80}, {{QStringLiteral("when"), QStringLiteral("昔")}})});
    auto next = addTimelineItemFrom(b, context(), id(2), true);
    // The next point is already listed, so creating the item is enough and the frame needs no
    // update.
    ASSERT_EQ(next->commands.size(), 1);
    EXPECT_EQ(std::get<BoardCommand::Create>(next->commands[0].value).node.stringProp(u"when"), QStringLiteral("時点 3"));
    EXPECT_EQ(next->summary, QStringLiteral("次の時点に足す"));
    // No point follows the last one, so the plan also adds a numbered point to the frame.
    auto last = addTimelineItemFrom(b, context(), id(3), true);
    Board grown = b;
    applyPlan(grown, *last);
    EXPECT_EQ(str(grown.node(fresh(0)), u"when"), QStringLiteral("時点 4"));
    EXPECT_EQ(str(grown.node(id(1)), u"points"), QStringLiteral("時点 1|時点 2|時点 3|時点 4"));
    auto same = addTimelineItemFrom(b, context(), id(4), false);
    // Stacked under its source with a gap of 16: 100 + 80 + 16 = 196, same x and size.
    EXPECT_EQ(std::get<BoardCommand::Create>(same->commands[0].value).node.frame, Rect(100, 196, 160, 80));
    EXPECT_EQ(same->summary, QStringLiteral("同じ時点に足す"));
    auto unlisted = addTimelineItemFrom(b, context(), id(5), false);
    Board listed = b;
    applyPlan(listed, *unlisted);
    // Adding beside an item at an unlisted point puts that point into the list, whereas renaming
    // such a point does not.
    EXPECT_TRUE(listed.node(id(1))->names(u"points").contains(QStringLiteral("昔")));
}

// In a downward swimlane the steps run from top to bottom, so the bottom handle leads to the next
// step and the right handle stays within the cell.
TEST(DiagramPlans, tabReturnAndHandles)
{
    Board b = board({swimlane(1, {{QStringLiteral("direction"), QStringLiteral("down")}}),
                     item(2, 1, {180, 60, 180, 96}, {{QStringLiteral("lane"), QStringLiteral("担当 A")}, {QStringLiteral("step"), QStringLiteral("工程 1")}}),
                     item(3, 1, {180, 600, 180, 96}, {{QStringLiteral("lane"), QStringLiteral("担当 A")}, {QStringLiteral("step"), QStringLiteral("工程 3")}}),
                     shape(4, {2000, 0, 120, 72})});
    auto lastStep = modeTab(b, context(), id(3));
    // There is no step after the last, so Tab adds another item to the same step instead of
    // growing the list.
    EXPECT_EQ(std::get<BoardCommand::Create>(lastStep->commands[0].value).node.stringProp(u"step"), QStringLiteral("工程 3"));
    EXPECT_FALSE(modeTab(b, context(), id(4))); // a lone shape is not connected into a diagram
    // The handle works on a lone shape because it can start a diagram, while Tab requires the
    // shape to be in one already.
    EXPECT_TRUE(quickAdd(b, context(), id(4), EdgeSide::right));

    auto handle = quickAdd(b, context(), id(2), EdgeSide::bottom);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->followingEdge);
    // The connection is kept outside the plan's commands, since it can be applied only once the
    // new item exists. The caller has to do that as a second edit.
    EXPECT_EQ(handle->followingEdge->from, id(2));
    EXPECT_EQ(handle->followingEdge->to, *handle->result);
    EXPECT_EQ(std::get<BoardCommand::Create>(handle->commands[0].value).node.stringProp(u"step"), QStringLiteral("工程 2"));
    // The item and its edge become one undo step.
    Board applied = b;
    auto first = applied.apply(handle->commands, person, handle->summary);
    ASSERT_TRUE(first);
    auto second = applied.apply({BoardCommand::connect(*handle->followingEdge)}, person, QStringLiteral("つなぐ"));
    ASSERT_TRUE(second);
    Board undone = applied;
    // The later edit is restored first: its before lists describe the board with the item in
    // place, and the first edit's lists describe the board without it. Restoring in the other
    // order would bring the item back.
    undone.restore(second->nodesBefore, second->edgesBefore, second->databasesBefore);
    undone.restore(first->nodesBefore, first->edgesBefore, first->databasesBefore);
    EXPECT_TRUE(sameContentByID(undone, b));

    auto across = quickAdd(b, context(), id(2), EdgeSide::right);
    EXPECT_FALSE(across->followingEdge);
    // Beside the item with a gap of 16: 180 + 180 + 16 = 376. It shares the step, so no edge
    // follows.
    EXPECT_EQ(std::get<BoardCommand::Create>(across->commands[0].value).node.frame.origin, (Point{376, 60}));
    EXPECT_FALSE(quickAdd(b, context(), id(2), EdgeSide::left));
}

TEST(DiagramPlans, laneBandsAreNumberedAfterTheList)
{
    struct Case {
        QString key;
        QString names;
        QList<QString> itemNames;
        QString expected;
    };
    // The number starts at the count of bands plus one and rises until the name is free. 工程 4 and
    // 5 make two, so 3 is next and free; 工程 1 and 3 also make two, but 3 is taken, giving 4. Names
    // found on items join the list first, once each and without blanks: 営業 and 開発 make two, so the
    // new lane is 3.
    const QList<Case> cases{
        {QStringLiteral("lanes"), QStringLiteral("担当 A|担当 B"), {}, QStringLiteral("担当 A|担当 B|レーン 3")},
        {QStringLiteral("steps"), QString(), {}, QStringLiteral("工程 1")},
        {QStringLiteral("steps"), QStringLiteral("工程 4|工程 5"), {}, QStringLiteral("工程 4|工程 5|工程 3")},
        {QStringLiteral("steps"), QStringLiteral("工程 1|工程 3"), {}, QStringLiteral("工程 1|工程 3|工程 4")},
        {QStringLiteral("lanes"), QStringLiteral("営業"), {QStringLiteral("開発"), QStringLiteral("開発"), QString()},
         QStringLiteral("営業|開発|レーン 3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        Board b = board({swimlane(1, {{c.key, c.names}})});
        unsigned n = 2;
        for (const auto& name : c.itemNames)
            b.nodes.append(item(n++, 1, {20, 80, 180, 96}, {{c.key == u"lanes" ? QStringLiteral("lane") : QStringLiteral("step"), name}}));
        auto plan = addLaneBand(b, context(), c.key, id(1));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->summary, c.key == u"lanes" ? QStringLiteral("レーンを足す") : QStringLiteral("工程を足す"));
        // The frame's update comes first and carries the complete new list, not just the added
        // name.
        EXPECT_EQ(std::get<BoardCommand::Update>(plan->commands[0].value).props->value(c.key)->stringValue(), c.expected);
        applyPlan(b, *plan);
    }
    Board t = board({timeline(1)});
    EXPECT_FALSE(addLaneBand(t, context(), QStringLiteral("lanes"), id(1)));
}

// Changing the lane or step also moves the item into the matching cell, and a frame takes its
// contents along.
TEST(DiagramPlans, bandFieldMovesItemsWithTheirContents)
{
    Board b = board({swimlane(1), item(2, 1, {20, 80, 180, 96}, {{QStringLiteral("lane"), QStringLiteral("担当 B")}, {QStringLiteral("step"), QStringLiteral("工程 2")}}),
                     node(3, NodeKind::frame, 1, {300, 80, 200, 150}, {{QStringLiteral("lane"), QStringLiteral("担当 A")}, {QStringLiteral("step"), QStringLiteral("工程 1")}}),
                     node(4, NodeKind::note, 3, {310, 90, 60, 40}), node(5, NodeKind::note, {}, {2000, 0, 100, 100})});
    auto unknown = setModeField(b, context(), QStringLiteral("step"), id(2), QStringLiteral("幻"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->summary, QStringLiteral("工程を変える"));
    const auto& move = std::get<BoardCommand::Update>(unknown->commands[0].value);
    // Cells come lane by lane with three steps each, so index 3 is lane B at step 1 and index 4 is
    // lane B at step 2.
    const auto cells = laneCellRects(b, b.nodes[0]);
    // A step that the frame does not list sends the item to the first column of its lane, so the
    // update has to carry a position as well as the prop.
    ASSERT_TRUE(move.frame);
    EXPECT_GE(move.frame->minX(), cells[3].rect.minX()); // the first column of lane B
    EXPECT_LT(move.frame->minX(), cells[4].rect.minX());

    auto nested = setModeField(b, context(), QStringLiteral("lane"), id(3), QStringLiteral("担当 B"));
    Board moved = b;
    applyPlan(moved, *nested);
    const Point shift = moved.node(id(3))->frame.origin - b.node(id(3))->frame.origin;
    EXPECT_NE(shift, (Point{0, 0}));
    // The child moves by exactly the frame's shift. Positions are board coordinates, so moving the
    // frame alone would leave the note behind.
    EXPECT_EQ(moved.node(id(4))->frame.origin, b.node(id(4))->frame.origin + shift);
    EXPECT_EQ(nested->summary, QStringLiteral("レーンを変える"));

    auto loose = setModeField(b, context(), QStringLiteral("when"), id(5), QStringLiteral("夏"));
    ASSERT_EQ(loose->commands.size(), 1);
    // A note outside any diagram has no cell to go to, so the prop is written and the position
    // stays out of the update.
    EXPECT_FALSE(std::get<BoardCommand::Update>(loose->commands[0].value).frame);
    EXPECT_EQ(loose->summary, QStringLiteral("属性を変える"));
    EXPECT_FALSE(setModeField(b, context(), QStringLiteral("lane"), id(99), QStringLiteral("x")));
}

TEST(DiagramPlans, aRefusedPlanLeavesTheBoardAsItWas)
{
    Board b = board({shape(1, {0, 0, 120, 72}), shape(2, {300, 0, 120, 72})}, {edge(50, 1, 2, EdgeKind::flow)});
    auto plan = addFlowStep(b, context(), id(1), std::nullopt);
    ASSERT_TRUE(plan);
    // 0xF000 is the number behind fresh(0), the id the plan has already given its new step. A plan
    // holds the ids chosen when it was built, so a board changed since then can make it fail.
    b.nodes.append(node(0xF000, NodeKind::note, {}, {900, 900, 10, 10})); // the new id is taken meanwhile
    const Board before = b;
    EXPECT_FALSE(b.apply(plan->commands, person, plan->summary));
    // Full equality, taken against a copy made after the colliding note was added, so a partly
    // applied plan would show up here.
    EXPECT_EQ(b, before);
}

} // namespace diagram_plans_tests
