// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagramTestSupport.h"

#include "domain/diagrams/DiagramDrops.h"

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace diagram_drops_tests {

using namespace wexly;
using namespace wexly::diagram_test;

namespace {

// Follows diagram nodes through deletion and dragging: which connections close the gap, which
// target lies under the pointer, and which label and commands that target leads to. Boards are
// built from numbered nodes and edges, and connections() turns the resulting commands back into
// those numbers, so expectations stay short strings. Some command lists are also applied to a copy
// of the board, which shows that the board accepts them in that order. Flow edges and hierarchy
// edges follow different rules throughout.
BoardEdge labelled(BoardEdge e, const char* label)
{
    e.label = QString::fromUtf8(label);
    return e;
}

// The connections a command list makes, as "from>to:label" with the node numbers.
QStringList connections(const QList<BoardCommand>& commands)
{
    QStringList out;
    // Only connects and disconnects reach the output; other commands in the list are passed over.
    // Output order is command order, which the comparisons rely on.
    for (const auto& c : commands) {
        // The number sits in characters 6 and 7 of the UUID text as two hex digits: node 10 is
        // "0a" and edge 50 is "32". Test numbers must therefore stay below 256.
        if (const auto* connect = std::get_if<BoardCommand::Connect>(&c.value)) {
            out.append(QStringLiteral("%1>%2:%3")
                           .arg(connect->edge.from.toString(QUuid::WithoutBraces).mid(6, 2).toInt(nullptr, 16))
                           .arg(connect->edge.to.toString(QUuid::WithoutBraces).mid(6, 2).toInt(nullptr, 16))
                           .arg(connect->edge.label.value_or(QString())));
            EXPECT_EQ(connect->edge.author, person);
            // A connection made by these functions starts plain. Only a label may be taken over
            // from an old edge, not its route, side, colour or arrow.
            EXPECT_FALSE(connect->edge.route || connect->edge.fromSide || connect->edge.color || connect->edge.arrow);
        } else if (const auto* disconnect = std::get_if<BoardCommand::Disconnect>(&c.value)) {
            // One disconnect gives one entry with its ids in the given order, so "-51,52" is a
            // single command and differs from "-51" followed by "-52".
            QStringList ids;
            for (const auto& id : disconnect->ids)
                ids.append(QString::number(id.toString(QUuid::WithoutBraces).mid(6, 2).toInt(nullptr, 16)));
            out.append(QStringLiteral("-") + ids.join(u','));
        }
    }
    return out;
}

} // namespace

TEST(DiagramDrops, deletionRepairs)
{
    // Nodes 1..9 are shapes in a row; edges are numbered from 50.
    QList<BoardNode> shapes;
    // Shapes are 120 wide and placed every 200, so they do not overlap.
    for (unsigned n = 1; n <= 9; ++n)
        shapes.append(shape(n, {double(n) * 200, 0, 120, 72}));
    struct Case {
        const char* name;
        QList<BoardEdge> edges;
        // The order is part of the case: {3, 2} lists the later step first.
        QList<unsigned> removed;
        QStringList expected;
    };
    // A removed flow step joins its predecessors to its successors with the label of the incoming
    // edge, so "x" survives and the label after the decision is lost. Removed neighbours are
    // skipped over: without 2 and 3, step 1 leads straight to 4. No edge is made where one exists
    // or where a node would join itself. In a tree, children move up to the nearest parent that
    // stays; a root's children get none. Loops among the removed nodes must not keep the search
    // going.
    const QList<Case> cases{
        {"middle step", {labelled(edge(50, 1, 2, EdgeKind::flow), "a"), edge(51, 2, 3, EdgeKind::flow)}, {2}, {QStringLiteral("1>3:a")}},
        {"two steps, either order", {edge(50, 1, 2, EdgeKind::flow), edge(51, 2, 3, EdgeKind::flow), edge(52, 3, 4, EdgeKind::flow)}, {3, 2}, {QStringLiteral("1>4:")}},
        {"decision", {labelled(edge(50, 1, 4, EdgeKind::flow), "x"), labelled(edge(51, 4, 5, EdgeKind::flow), "はい"), edge(52, 4, 6, EdgeKind::flow)},
         {4}, {QStringLiteral("1>5:x"), QStringLiteral("1>6:x")}},
        {"already joined", {edge(50, 1, 2, EdgeKind::flow), edge(51, 2, 3, EdgeKind::flow), edge(52, 1, 3, EdgeKind::flow)}, {2}, {}},
        {"loop", {edge(50, 1, 2, EdgeKind::flow), edge(51, 2, 1, EdgeKind::flow)}, {2}, {}},
        {"tree middle", {edge(50, 1, 2, EdgeKind::hierarchy), edge(51, 2, 3, EdgeKind::hierarchy), edge(52, 2, 4, EdgeKind::hierarchy)},
         {2}, {QStringLiteral("1>3:"), QStringLiteral("1>4:")}},
        {"tree root", {edge(50, 1, 2, EdgeKind::hierarchy)}, {1}, {}},
        {"node and parent", {edge(50, 1, 2, EdgeKind::hierarchy), edge(51, 2, 3, EdgeKind::hierarchy), edge(52, 3, 4, EdgeKind::hierarchy)},
         {3, 2}, {QStringLiteral("1>4:")}},
        {"removed loop of ancestors", {edge(50, 2, 3, EdgeKind::hierarchy), edge(51, 3, 2, EdgeKind::hierarchy), edge(52, 3, 4, EdgeKind::hierarchy)},
         {2, 3}, {}},
        {"flow cycle through removed", {edge(50, 1, 2, EdgeKind::flow), edge(51, 2, 3, EdgeKind::flow), edge(52, 3, 2, EdgeKind::flow), edge(53, 3, 4, EdgeKind::flow)},
         {2, 3}, {QStringLiteral("1>4:")}},
        {"not in a diagram", {edge(50, 1, 2, EdgeKind::dependency)}, {2, 77}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Board b = board(shapes, c.edges);
        QList<QUuid> ids;
        for (unsigned n : c.removed)
            ids.append(id(n));
        const auto repairs = modeDeletionRepairs(b, context(), ids);
        EXPECT_EQ(connections(repairs), c.expected);
        // The repairs go with the deletion as one activity.
        Board applied = b;
        auto commands = repairs;
        // Only ids that exist on the board go into the deletion. The count is used as a prefix
        // length, so unknown ids must stand last: {2, 77} counts 1 and leaves {2}.
        commands.append(BoardCommand::delete_(ids.mid(0, std::count_if(ids.cbegin(), ids.cend(), [&](const QUuid& i) { return b.node(i); }))));
        EXPECT_TRUE(applied.apply(commands, person, QStringLiteral("消す")).hasValue());
    }
    // Items of band frames are left alone.
    Board band = board({node(1, NodeKind::frame, {}, {0, 0, 600, 300}, {{QStringLiteral("mode"), QStringLiteral("timeline")}}),
                        node(2, NodeKind::note, 1), node(3, NodeKind::note)},
                       {edge(50, 3, 2, EdgeKind::flow), edge(51, 2, 3, EdgeKind::flow)});
    EXPECT_TRUE(modeDeletionRepairs(band, context(), {id(2)}).isEmpty());
}

TEST(DiagramDrops, targetsUnderThePointer)
{
    // A tree 1 -> 2 -> 3, with 4 over 2 later in board order; a flowchart 10 -> 11 and 12 -> 13.
    Board b = board({shape(1, {0, 0, 100, 60}), shape(2, {0, 100, 100, 60}), shape(3, {0, 200, 100, 60}), shape(4, {50, 100, 100, 60}),
                     shape(5, {0, 400, 100, 60}), frame(6, {}, {-50, 500, 400, 400}), node(7, NodeKind::note, {}, {0, 950, 100, 60}),
                     shape(10, {1000, 0, 100, 60}), shape(11, {1300, 0, 100, 60}), shape(12, {1000, 100, 100, 60}),
                     shape(13, {1300, 100, 100, 60}), shape(14, {1000, 500, 100, 60}), shape(15, {1150, 600, 100, 60}), shape(16, {5000, 5000, 100, 60}),
                     node(20, NodeKind::frame, {}, {3000, 0, 500, 500}, {{QStringLiteral("mode"), QStringLiteral("swimlane")}}),
                     shape(21, {3010, 10, 100, 60}, "rounded", 20)},
                    {edge(50, 1, 2, EdgeKind::hierarchy), edge(51, 2, 3, EdgeKind::hierarchy), edge(52, 4, 5, EdgeKind::hierarchy),
                     edge(53, 10, 11, EdgeKind::flow), edge(54, 12, 13, EdgeKind::flow), edge(55, 14, 10, EdgeKind::flow),
                     edge(56, 15, 16, EdgeKind::flow), edge(57, 21, 4, EdgeKind::hierarchy), edge(58, 3, 15, EdgeKind::hierarchy)});
    // Drags one item with the pointer at p. Scale is the zoom, and most cases leave it at 1.
    auto drop = [&](unsigned item, Point p, double scale = 1) { return diagramDrop(b, p, {id(item)}, scale); };
    // The point lies in both 2, which spans x from 0 to 100, and 4, which spans 50 to 150. At x =
    // 10 below, only 2 is left.
    EXPECT_EQ(drop(5, {60, 120}), ModeDrop::treeParent(id(4))); // the later of two overlapping nodes
    EXPECT_EQ(drop(5, {10, 120}), ModeDrop::treeParent(id(2)));
    // Node 3 lies below 1 in the tree, so making it the parent would close a loop.
    EXPECT_EQ(drop(1, {10, 210}), std::nullopt);                  // its own grandchild
    EXPECT_EQ(drop(5, {0, 600}), std::nullopt);                   // a frame
    EXPECT_EQ(drop(5, {10, 960}), std::nullopt);                  // a note outside any tree
    // Item 5 alone finds a parent at this very point; dragged together with 3 it finds no target.
    EXPECT_EQ(diagramDrop(b, {60, 120}, {id(5), id(3)}, 1), std::nullopt);
    EXPECT_EQ(drop(21, {10, 120}), std::nullopt);                 // an item of a band frame
    // The point is exactly on edge 53, and item 15 has a flow edge as well, but its hierarchy edge
    // rules out insertion into a flow.
    EXPECT_EQ(drop(15, {1200, 30}), std::nullopt);                // a tree member gets only tree parents

    // Edge 53 runs along y = 30 between x = 1100 and 1300; 54 along y = 130.
    EXPECT_EQ(drop(14, {1200, 40}), ModeDrop::flowInsert(id(53)));
    EXPECT_EQ(drop(14, {1200, 41}), std::nullopt);
    // Scale 0.1 gives a reach of 100. At y = 80 both edges are 50 away; at 81 edge 54 is nearer,
    // 49 against 51.
    EXPECT_EQ(drop(14, {1200, 80}, 0.1), ModeDrop::flowInsert(id(53))); // equal distance: the earlier
    EXPECT_EQ(drop(14, {1200, 81}, 0.1), ModeDrop::flowInsert(id(54)));
    // The reach is 20 at scale 0.5, so 50 is the last hit. At scale 2 it is 5, so y = 36 misses by
    // one and 34 hits.
    EXPECT_EQ(drop(14, {1200, 50}, 0.5), ModeDrop::flowInsert(id(53)));
    EXPECT_EQ(drop(14, {1200, 51}, 0.5), std::nullopt);
    EXPECT_EQ(drop(14, {1200, 36}, 2), std::nullopt);
    EXPECT_EQ(drop(14, {1200, 34}, 2), ModeDrop::flowInsert(id(53)));
    // Dividing by 0.005 would give a reach of 2000, yet a distance of 930 hits and 1030 does not:
    // the reach stops growing at very small scales.
    EXPECT_EQ(drop(14, {1200, -900}, 0.005), ModeDrop::flowInsert(id(53)));
    EXPECT_EQ(drop(14, {1200, -1000}, 0.005), std::nullopt);
    // The distance to edge 53 is zero, but it starts at the dragged item. Edge 54 is 100 away and
    // out of reach.
    EXPECT_EQ(drop(10, {1200, 30}), std::nullopt);                // its own edge is never the target
    // Comparisons with NaN are false, so a bad scale or position could slip through a plain
    // distance test. The first two cases use a point right on edge 53, where the distance itself
    // would be accepted.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(drop(14, {1200, 30}, nan), std::nullopt);
    EXPECT_EQ(drop(14, {1200, 30}, std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(drop(14, {nan, 30}), std::nullopt);
}

TEST(DiagramDrops, labelsAndCommands)
{
    // Node 1 is the only one with a text. Node 7 has two tree parents, 6 and 1, through edges 53
    // and 54; nodes 3, 4 and 5 form a second flow.
    Board b = board({withProps(shape(1, {0, 0, 100, 60}), {{QStringLiteral("text"), QStringLiteral("受付")}}), shape(2, {300, 0, 100, 60}),
                     shape(3, {0, 300, 100, 60}), shape(4, {300, 300, 100, 60}), shape(5, {600, 300, 100, 60}),
                     shape(6, {0, 600, 100, 60}), shape(7, {300, 600, 100, 60})},
                    {labelled(edge(50, 1, 2, EdgeKind::flow), "はい"), edge(51, 3, 4, EdgeKind::flow), edge(52, 4, 5, EdgeKind::flow),
                     edge(53, 6, 7, EdgeKind::hierarchy), edge(54, 1, 7, EdgeKind::hierarchy)});
    struct LabelCase {
        ModeDrop drop;
        QString expected;
    };
    const QList<LabelCase> labels{
        {ModeDrop::lane(id(9), {QStringLiteral("営業"), QString()}), QStringLiteral("「営業」×「未分類」へ")},
        {ModeDrop::point(id(9), QString()), QStringLiteral("「時点」へ")},
        {ModeDrop::treeParent(id(1)), QStringLiteral("「受付」の子にする")},
        {ModeDrop::flowInsert(id(50)), QStringLiteral("「受付」と「") + b.displayName(id(2)) + QStringLiteral("」の間に入れる")},
        {ModeDrop::flowInsert(id(99)), QStringLiteral("流れの間に入れる")},
    };
    for (const auto& c : labels)
        EXPECT_EQ(modeDropLabel(b, c.drop), c.expected);
    // Node 9 is not on this board; these accessors report only what the drop itself carries. Lane
    // and point drops have a frame and preview the arrangement, tree and flow drops do not.
    EXPECT_EQ(ModeDrop::lane(id(9), {}).frame(), id(9));
    EXPECT_TRUE(ModeDrop::point(id(9), {}).previewsArrangement());
    EXPECT_FALSE(ModeDrop::treeParent(id(9)).frame());
    EXPECT_FALSE(ModeDrop::flowInsert(id(9)).previewsArrangement());

    const auto lane = modeDropCommands(b, context(), ModeDrop::lane(id(9), {QStringLiteral("営業"), QString()}), {id(2), id(3)});
    ASSERT_EQ(lane.size(), 2);
    // Each dragged item gets its own update in the order given, so index 1 belongs to node 3. An
    // empty step is written as an empty string and not left out.
    EXPECT_EQ(std::get<BoardCommand::Update>(lane[1].value).props,
              (JSONObject{{QStringLiteral("lane"), QStringLiteral("営業")}, {QStringLiteral("step"), QString()}}));
    EXPECT_TRUE(modeDropCommands(b, context(), ModeDrop::point(id(9), QStringLiteral("a")), {}).isEmpty());

    // Tree parents: the present only parent emits nothing; two parents are replaced by one.
    EXPECT_EQ(connections(modeDropCommands(b, context(), ModeDrop::treeParent(id(6)), {id(3), id(7)})),
              (QStringList{QStringLiteral("6>3:"), QStringLiteral("-53,54"), QStringLiteral("6>7:")}));
    // Edge 53 already joins 6 to 7, but with a second parent present both edges go and one new
    // edge is made.
    EXPECT_EQ(connections(modeDropCommands(b, context(), ModeDrop::treeParent(id(6)), {id(7)})),
              (QStringList{QStringLiteral("-53,54"), QStringLiteral("6>7:")}));
    Board single = b;
    // Edge 54 is last in the list, so removing it leaves 6 as the only parent of 7 and there is
    // nothing to do.
    single.edges.removeLast();
    EXPECT_TRUE(modeDropCommands(single, context(), ModeDrop::treeParent(id(6)), {id(7)}).isEmpty());

    // Inserting a step without flow edges, and one taken out of another chain.
    EXPECT_EQ(connections(modeDropCommands(b, context(), ModeDrop::flowInsert(id(50)), {id(6)})),
              (QStringList{QStringLiteral("-50"), QStringLiteral("1>6:はい"), QStringLiteral("6>2:")}));
    // Step 4 first leaves its own chain: 3 is joined to 5 and edges 51 and 52 go. Then edge 50 is
    // replaced by 1 to 4 and 4 to 2, and the label stays on the first half.
    const auto moved = modeDropCommands(b, context(), ModeDrop::flowInsert(id(50)), {id(4)});
    EXPECT_EQ(connections(moved), (QStringList{QStringLiteral("3>5:"), QStringLiteral("-51,52"), QStringLiteral("-50"),
                                               QStringLiteral("1>4:はい"), QStringLiteral("4>2:")}));
    Board applied = b;
    EXPECT_TRUE(applied.apply(moved, person, QStringLiteral("動かす")).hasValue());
    // With an unknown target edge nothing happens at all; step 4 is not even detached from its old
    // chain.
    EXPECT_TRUE(modeDropCommands(b, context(), ModeDrop::flowInsert(id(99)), {id(4)}).isEmpty());
    // Node 6 has only a hierarchy edge, so there is no flow to take it out of.
    EXPECT_TRUE(flowDetach(b, context(), id(6), {}).isEmpty());
}

} // namespace diagram_drops_tests
