// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/IdHash.h"
#include "domain/edit/EditTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_command_semantics_tests {

using namespace wexly;

namespace {

using namespace edit_test;
using C = BoardCommand;

// Frame 1 holds note 2 and frame 5, which holds note 6; note 3 and text 4 are on top.
// Edge 10 runs from 2 to 3, edge 11 from 3 to 4.
Board sample()
{
    // Both tables below lean on these ids, parents and list positions. Deleting frame 1 must leave
    // 3, 4 and edge 11, and bringing 1 to the front must give 2, 3, 4, 5, 6, 1, so a change here
    // means going through the expected values again.
    return board({frame(1), node(2, NodeKind::note, 1), node(3), node(4, NodeKind::text), frame(5, 1, {10, 10, 200, 150}),
                  node(6, NodeKind::note, 5)},
                 {edge(10, 2, 3), edge(11, 3, 4)});
}

// Sets both cardinalities on a plain edge. The fields set here matter to connect: relationship(23,
// 2, 2, {}) is stored although both ends are one node, while the plain edge(20, 3, 3) is refused.
BoardEdge relationship(unsigned n, unsigned from, unsigned to, std::optional<QString> fromColumn)
{
    BoardEdge e = edge(n, from, to);
    e.fromEnd = Cardinality::many;
    e.toEnd = Cardinality::one;
    e.fromColumn = std::move(fromColumn);
    return e;
}

// Gathers the ids an activity names, including those whose entry is nullopt. The result tells
// which items were touched, not whether they exist on that side.
IdSet keys(const IdMap<std::optional<BoardNode>>& map)
{
    return {map.keyBegin(), map.keyEnd()};
}
IdSet keys(const IdMap<std::optional<BoardEdge>>& map)
{
    return {map.keyBegin(), map.keyEnd()};
}
// Turns the short test numbers into a set, so the order in an expectation does not matter: ids({4,
// 2}) equals ids({2, 4}).
IdSet ids(std::initializer_list<unsigned> ns)
{
    IdSet out;
    for (unsigned n : ns)
        out.insert(id(n));
    return out;
}

// The commands are applied as one batch, and message is the whole text the refusal must carry, id
// included.
struct RefusalCase {
    const char* name;
    QList<BoardCommand> commands;
    QString message;
};

TEST(EditCommandRefusals, EachRefusalCarriesItsMessageAndLeavesTheBoardAsItWas)
{
    // The five texts say, in order of first use: an element with the same ID exists, element not
    // found, not a frame, the ends of the line are not valid, line not found. A frame moved into
    // itself or into a frame nested in it gets the "not a frame" text. A node created under its
    // own id gets "not found", because it is not on the board yet when its parent is looked up.
    const QList<RefusalCase> cases = {
        {"create with an id in use", {C::create(node(3))}, "同じ ID の要素がある: " + id8(3)},
        {"create under a missing parent", {C::create(node(20, NodeKind::note, 0x99))}, "要素が見つからない: " + id8(0x99)},
        {"create under a note", {C::create(node(20, NodeKind::note, 3))}, "フレームではない: " + id8(3)},
        {"create under its own id", {C::create(node(20, NodeKind::frame, 20))}, "要素が見つからない: " + id8(20)},
        {"update of a missing node", {C::update(id(0x99), JSONObject{})}, "要素が見つからない: " + id8(0x99)},
        {"update into a missing frame", {C::update(id(3), {}, {}, std::optional(id(0x98)))}, "要素が見つからない: " + id8(0x98)},
        {"update into a note", {C::update(id(4), {}, {}, std::optional(id(3)))}, "フレームではない: " + id8(3)},
        {"update of a frame into itself", {C::update(id(1), {}, {}, std::optional(id(1)))}, "フレームではない: " + id8(1)},
        {"update of a frame into its nested frame",
         {C::update(id(1), {}, {}, std::optional(id(5)))},
         "フレームではない: " + id8(5)},
        {"delete of a missing node", {C::delete_({id(3), id(0x99)})}, "要素が見つからない: " + id8(0x99)},
        {"delete of a node deleted before", {C::delete_({id(3)}), C::delete_({id(3)})}, "要素が見つからない: " + id8(3)},
        {"connect of a node to itself", {C::connect(edge(20, 3, 3))}, "線の両端が正しくない"},
        {"connect to a missing node", {C::connect(edge(20, 3, 0x99))}, "線の両端が正しくない"},
        {"connect with an edge id in use", {C::connect(edge(10, 4, 3))}, "同じ ID の要素がある: " + id8(10)},
        {"connect with a self loop checked before the id", {C::connect(edge(10, 4, 4))}, "線の両端が正しくない"},
        {"updateEdge of a missing edge", {C::updateEdge(edge(0x99, 2, 3))}, "線が見つからない: " + id8(0x99)},
        {"updateEdge onto a missing node", {C::updateEdge(edge(10, 2, 0x98))}, "線の両端が正しくない"},
        {"disconnect of a missing edge", {C::disconnect({id(0x99)})}, "線が見つからない: " + id8(0x99)},
        {"disconnect of one edge twice", {C::disconnect({id(10), id(10)})}, "線が見つからない: " + id8(10)},
        {"arrange of a missing frame", {C::arrange(id(0x99), FrameLayout::grid)}, "要素が見つからない: " + id8(0x99)},
        {"arrange of a note", {C::arrange(id(3), FrameLayout::grid)}, "フレームではない: " + id8(3)},
        {"bringToFront of a missing node", {C::bringToFront(id(0x99))}, "要素が見つからない: " + id8(0x99)},
        {"pin of a missing node", {C::pin({id(3), id(0x99)}, true)}, "要素が見つからない: " + id8(0x99)},
        {"a refusal after good commands",
         {C::update(id(3), JSONObject{{"text", "新"}}), C::delete_({id(4)}), C::pin({id(0x99)}, true)},
         "要素が見つからない: " + id8(0x99)},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case keeps the cases independent of their order in the table.
        Board b = sample();
        const Board before = b;
        const auto result = b.apply(c.commands, person);
        EXPECT_EQ(refusal(result), c.message);
        // The last case gives this its weight: its update of 3 and its deletion of 4 are valid by
        // themselves, yet neither may remain once the pin of 0x99 is refused. A batch is applied
        // whole or not at all.
        EXPECT_EQ(b, before);
    }
}

struct EffectCase {
    const char* name;
    QList<BoardCommand> commands;
    // Runs after the batch was applied. The activity holds the touched items by id, as they were
    // before and after the batch, with nullopt where an item did not exist.
    std::function<void(const Board& before, const Board& after, const Activity& activity)> check;
};

TEST(EditCommandEffects, EachCommandChangesWhatItNamesAndTouchesWhatItChanged)
{
    const QList<EffectCase> cases = {
        {"create appends the node, raised to its kind's minimum",
         {C::create(node(20, NodeKind::text, {}, {5, 6, 3, -2}))},
         [](const Board&, const Board& after, const Activity& a) {
             EXPECT_EQ(after.nodes.last().id, id(20));
             // Width 3 and height -2 are both under the minimum for text, so they become 8 and 14.
             // The origin 5, 6 is kept.
             EXPECT_EQ(after.nodes.last().frame, Rect(5, 6, 8, 14));
             EXPECT_EQ(keys(a.nodesAfter), ids({20}));
             // A missing key would read as nullopt too. That 20 is really a key of nodesBefore
             // follows from the loop at the end, which compares the keys of both sides.
             EXPECT_FALSE(a.nodesBefore.value(id(20)).has_value());
         }},
        {"create keeps author, dates and pin as given",
         {C::create([] {
             BoardNode n = node(20, NodeKind::note, 1);
             // The batch is applied as person, so an author that is still agent afterwards shows
             // that create does not put the applying author in its place.
             n.author = agent;
             n.pinned = true;
             return n;
         }())},
         [](const Board&, const Board& after, const Activity&) {
             const BoardNode* n = after.node(id(20));
             ASSERT_TRUE(n);
             EXPECT_EQ(n->author, agent);
             EXPECT_TRUE(n->pinned);
             EXPECT_EQ(n->createdAt, Date{800000000});
             EXPECT_EQ(n->parent, id(1));
         }},
        {"update merges props, null removes, unnamed keys stay",
         {C::update(id(3), JSONObject{{"text", "a"}, {"color", "blue"}}),
          C::update(id(3), JSONObject{{"text", nullptr}, {"absent", nullptr}})},
         [](const Board&, const Board& after, const Activity&) {
             // The first update sets text and color, then the second takes text out again. A null
             // for a key that is not there adds nothing, so color alone is left.
             EXPECT_EQ(after.node(id(3))->props, (JSONObject{{"color", "blue"}}));
         }},
        {"update raises a given size to the minimum, by magnitude",
         {C::update(id(3), {}, Rect(7, 8, 1, 1)), C::create(node(21, NodeKind::shape)),
          C::update(id(21), {}, Rect(0, 0, -30, 10))},
         [](const Board&, const Board& after, const Activity&) {
             EXPECT_EQ(after.node(id(3))->frame, Rect(7, 8, 40, 32));
             // The width -30 counts as 30, which is large enough for a shape, so just the sign
             // goes. The origin stays at 0, 0 and is not shifted to make up for the flipped width.
             EXPECT_EQ(after.node(id(21))->frame, Rect(0, 0, 30, 10));
         }},
        {"update with an empty parent leaves the frame without moving",
         {C::update(id(2), {}, {}, std::optional<QUuid>())},
         [](const Board& before, const Board& after, const Activity& a) {
             // The parent argument is an optional inside an optional. Leaving it out keeps the
             // parent, while passing an empty inner value, as here, takes the node out of its
             // frame.
             EXPECT_FALSE(after.node(id(2))->parent.has_value());
             EXPECT_EQ(after.node(id(2))->frame, before.node(id(2))->frame);
             EXPECT_EQ(a.nodesBefore.value(id(2))->parent, id(1));
         }},
        {"update into another frame keeps the list order",
         {C::update(id(3), {}, {}, std::optional(id(5)))},
         [](const Board& before, const Board& after, const Activity&) {
             EXPECT_EQ(after.node(id(3))->parent, id(5));
             EXPECT_EQ(nodeIDs(after), nodeIDs(before));
         }},
        {"delete of a frame takes its nested nodes and their edges",
         {C::delete_({id(1)})},
         [](const Board&, const Board& after, const Activity& a) {
             EXPECT_EQ(nodeIDs(after), (QList<QUuid>{id(3), id(4)}));
             EXPECT_EQ(after.edges.size(), 1);
             // Node 6 goes too, two levels down through frame 5. Node 3 loses edge 10 but is not
             // itself recorded as touched.
             EXPECT_EQ(keys(a.nodesAfter), ids({1, 2, 5, 6}));
             EXPECT_EQ(keys(a.edgesBefore), ids({10}));
             // The removed ids stay in the map with no value, which is how the activity says they
             // are gone. Inside this loop, after is a map entry and hides the board of that name.
             for (const auto& after : a.nodesAfter)
                 EXPECT_FALSE(after.has_value());
         }},
        {"delete names an id twice and removes it once",
         {C::delete_({id(3), id(3)})},
         [](const Board&, const Board& after, const Activity& a) {
             EXPECT_FALSE(after.node(id(3)));
             EXPECT_TRUE(after.edges.isEmpty());
             EXPECT_EQ(keys(a.edgesAfter), ids({10, 11}));
         }},
        {"connect twice between the same ends does nothing the second time",
         {C::connect(edge(20, 4, 2)), C::connect(edge(21, 4, 2))},
         [](const Board&, const Board& after, const Activity& a) {
             EXPECT_EQ(after.edges.size(), 3);
             // Edge 21 leaves no trace in the activity, although the batch as a whole succeeds.
             EXPECT_EQ(keys(a.edgesAfter), ids({20}));
             EXPECT_EQ(keys(a.nodesAfter), ids({4, 2}));
         }},
        {"connect with the ends swapped stores both",
         {C::connect(edge(20, 3, 2))},
         [](const Board&, const Board& after, const Activity&) { EXPECT_EQ(after.edges.size(), 3); }},
        {"relationships from different columns are both stored; an entity may relate to itself",
         {C::connect(relationship(20, 3, 4, "a")), C::connect(relationship(21, 3, 4, "b")),
          C::connect(relationship(22, 3, 4, "a")), C::connect(relationship(23, 2, 2, {}))},
         [](const Board&, const Board& after, const Activity& a) {
             // Two edges from the sample plus 20, 21 and 23 make five. Edge 22 repeats the ends
             // and column "a" of edge 20 and is dropped without a refusal.
             EXPECT_EQ(after.edges.size(), 5);
             EXPECT_EQ(keys(a.edgesAfter), ids({20, 21, 23}));
         }},
        {"updateEdge replaces every field and touches the new ends",
         {C::updateEdge([] {
             BoardEdge e = edge(10, 4, 2, EdgeKind::flow);
             e.label = QStringLiteral("はい");
             return e;
         }())},
         [](const Board&, const Board& after, const Activity& a) {
             // The edge keeps its place in the list while its ends change from 2 and 3 to 4 and 2.
             EXPECT_EQ(after.edges[0].from, id(4));
             EXPECT_EQ(after.edges[0].label, QStringLiteral("はい"));
             // Node 3, the end that edge 10 had before, is not among the touched nodes.
             EXPECT_EQ(keys(a.nodesAfter), ids({4, 2}));
         }},
        {"disconnect after deleting an end touches only the end that is left",
         {C::delete_({id(4)}), C::connect(edge(20, 2, 3, EdgeKind::flow)), C::disconnect({id(20)})},
         [](const Board&, const Board& after, const Activity& a) {
             EXPECT_EQ(after.edges.size(), 1);
             // Deleting node 4 takes edge 11 along. Edge 20 joins 2 to 3 just as edge 10 does and
             // is still stored, so the edge kind counts when connect looks for a repeated link.
             EXPECT_EQ(keys(a.edgesAfter), ids({11, 20}));
             EXPECT_EQ(keys(a.nodesAfter), ids({4, 2, 3}));
             EXPECT_FALSE(a.edgesBefore.value(id(20)).has_value());
             EXPECT_FALSE(a.edgesAfter.value(id(20)).has_value());
         }},
        {"arrange to a mode layout writes its mode and drops band sizes",
         {C::update(id(5), JSONObject{{"laneSizes", JSONArray{1}}, {"stepSizes", JSONArray{2}}, {"mode", "tree"}}),
          C::arrange(id(5), FrameLayout::graph)},
         [](const Board&, const Board& after, const Activity&) {
             // The whole object is compared, so a leftover laneSizes or stepSizes would fail here.
             // The earlier mode "tree" is overwritten with the one that belongs to graph.
             EXPECT_EQ(after.node(id(5))->props, (JSONObject{{"layout", "graph"}, {"mode", "flowchart"}}));
         }},
        {"arrange to free removes the mode",
         {C::update(id(5), JSONObject{{"mode", "tree"}}), C::arrange(id(5), FrameLayout::free)},
         [](const Board&, const Board& after, const Activity&) {
             EXPECT_EQ(after.node(id(5))->props, (JSONObject{{"layout", "free"}}));
         }},
        {"bringToFront moves the node to the end; its nested nodes stay",
         {C::bringToFront(id(1))},
         [](const Board&, const Board& after, const Activity& a) {
             // Nodes 2 and 5 remain children of frame 1 although they now come before it in the
             // list.
             EXPECT_EQ(nodeIDs(after), (QList<QUuid>{id(2), id(3), id(4), id(5), id(6), id(1)}));
             EXPECT_EQ(keys(a.nodesAfter), ids({1}));
         }},
        {"bringToFront of the last node keeps the order and still touches it",
         {C::bringToFront(id(6))},
         [](const Board& before, const Board& after, const Activity& a) {
             EXPECT_EQ(nodeIDs(after), nodeIDs(before));
             EXPECT_EQ(keys(a.nodesAfter), ids({6}));
         }},
        {"pin touches every named node, also one already pinned",
         {C::pin({id(3)}, true), C::pin({id(3), id(4)}, true)},
         [](const Board&, const Board& after, const Activity& a) {
             EXPECT_TRUE(after.node(id(3))->pinned);
             EXPECT_TRUE(after.node(id(4))->pinned);
             EXPECT_EQ(keys(a.nodesAfter), ids({3, 4}));
         }},
        {"a node created and deleted in one batch has no value on either side",
         {C::create(node(20)), C::delete_({id(20)})},
         [](const Board& before, const Board& after, const Activity& a) {
             EXPECT_EQ(after.nodes, before.nodes);
             // The id is still recorded. With nullopt on both sides, writing either side back
             // through restore leaves the board without node 20.
             EXPECT_EQ(keys(a.nodesBefore), ids({20}));
             EXPECT_FALSE(a.nodesBefore.value(id(20)).has_value());
             EXPECT_FALSE(a.nodesAfter.value(id(20)).has_value());
         }},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = sample();
        const Board before = b;
        const auto result = b.apply(c.commands, person);
        // This must stop the test on a refusal, since the lines below dereference result.
        ASSERT_TRUE(result) << qPrintable(refusal(result));
        // The version rises by one for the batch, not for each command in it.
        EXPECT_EQ(b.version, before.version + 1);
        // Undo writes one side back and redo the other, so an id found on one side alone could not
        // be taken both ways.
        EXPECT_EQ(keys(result->nodesBefore), keys(result->nodesAfter));
        EXPECT_EQ(keys(result->edgesBefore), keys(result->edgesAfter));
        c.check(before, b, *result);
    }
}

} // namespace

} // namespace board_command_semantics_tests
