// SPDX-License-Identifier: GPL-3.0-or-later
// Display routes of edges: canvas coordinates from display frames, arrow gaps, curve arms,
// the shared turning line of orthogonal siblings and spread offsets.
#include "BoardViewTestSupport.h"

#include "domain/content/EntityMetrics.h"
#include "domain/entity/EntityColumn.h"
#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_interaction_route_tests {

using namespace wexly;
using namespace wexly::view_test;

namespace {

// The edges are assigned after makeBoard has run on the nodes, so an edge may name a node that is
// not on the board. The dangling-edge test depends on this: its edge points at uid(2) while the
// board holds just uid(1).
Board boardWith(QList<BoardNode> nodes, QList<BoardEdge> edges)
{
    Board b = makeBoard(std::move(nodes));
    b.edges = std::move(edges);
    return b;
}

// The default 100×80 size is built into the expected numbers below: a node at (x, y) has side
// midpoints at x + 50 and y + 40, with its right side at x + 100 and its bottom at y + 80.
// Changing a default shifts the expected points of most tests here.
BoardNode at(unsigned n, double x, double y, double w = 100, double h = 80)
{
    return makeNode(uid(n), NodeKind::note, std::nullopt, Rect(x, y, w, h));
}

} // namespace

TEST(CanvasInteractionRouteTests, DanglingEdgesHaveNoSidesAndNoRoute)
{
    const auto model = openModel(boardWith({at(1, 0, 0)}, {makeEdge(uid(50), uid(1), uid(2))}));
    const CanvasInteraction& interaction = *model->interaction();
    // Both calls take the edge by value of its contents and look its nodes up in the model. One
    // missing end is enough for an empty result, so callers have to test the optional before
    // reading it.
    EXPECT_EQ(interaction.sides(model->board().edges[0]), std::nullopt);
    EXPECT_EQ(interaction.route(model->board().edges[0]), std::nullopt);
}

// Canvas points are board points times the scale plus the offset. The source's right midpoint
// (100, 40) becomes (2 × 100 + 10, 2 × 40 + 20) = (210, 100), and the target's left midpoint (300,
// 40) becomes (610, 100). The arrow gap is taken off after scaling: 610 − 3 = 607, where a scaled
// gap would give 604.
TEST(CanvasInteractionRouteTests, RoutesAreInCanvasPointsWithArrowGaps)
{
    // Source (0,0 100×80), target (300,0 100×80); at scale 2 and offset (10, 20).
    BoardEdge flow = makeEdge(uid(50), uid(1), uid(2), EdgeKind::flow); // arrowhead at its end
    BoardEdge both = makeEdge(uid(51), uid(1), uid(2));
    // An arrowhead at both ends opens a gap at the start too, moving it from 210 to 213, while the
    // end stays where the flow edge has it.
    both.arrow = EdgeArrow::both;
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 300, 0)}, {flow, both}));
    model->setViewport(CanvasViewport(Size{10, 20}, 2));
    const CanvasInteraction& interaction = *model->interaction();

    // Neither edge stores a side, so the pair comes from the frames: the target lies to the right,
    // which makes right and left the facing sides.
    const auto sides = interaction.sides(flow);
    ASSERT_TRUE(sides);
    EXPECT_EQ(*sides, (std::pair{EdgeSide::right, EdgeSide::left}));

    const auto r = interaction.route(flow);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, (Point{210, 100})) << "right side of the source on the canvas, no gap";
    EXPECT_EQ(r->end, (Point{607, 100})) << "3 points before the target's left side";
    EXPECT_FALSE(r->elbow);
    EXPECT_TRUE(r->waypoints.isEmpty());

    const auto r2 = interaction.route(both);
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->start, (Point{213, 100}));
    EXPECT_EQ(r2->end, (Point{607, 100}));
}

// An arm is 0.45 times the on-screen distance between the end points, held between 12 and 140. For
// a gap of 1000 at scale 4 that is 0.45 × 4000 = 1800, cut to 140. Both arms have the same length.
TEST(CanvasInteractionRouteTests, CurveArmsFollowTheScreenLengthWithinTwelveAndOneHundredForty)
{
    const struct {
        double gap;   // board points between the facing sides
        double scale;
        double arm;
    } cases[] = {
        {10, 1, 12},      // 0.45 × 10 = 4.5 is raised to 12
        {100, 1, 45},     // 0.45 × 100
        {100, 2, 90},     // zooming in lengthens the arm with the screen length
        {1000, 4, 140},   // a long edge at high zoom keeps 140
    };
    for (const auto& c : cases) {
        const BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
        // The source is 100 wide and starts at x = 0, so placing the target at 100 + gap leaves
        // exactly the gap between the facing sides. The edge has no arrow gap that would shorten
        // it.
        const auto model = openModel(boardWith({at(1, 0, 0), at(2, 100 + c.gap, 0)}, {edge}));
        model->setViewport(CanvasViewport(Size{}, c.scale));
        const auto r = model->interaction()->route(edge);
        ASSERT_TRUE(r);
        // The arms point towards each other: control1 lies to the right of the start and control2
        // to the left of the end, hence the swapped order of the two subtractions.
        EXPECT_NEAR(r->control1.x - r->start.x, c.arm, 1e-9) << c.gap << " at " << c.scale;
        EXPECT_NEAR(r->end.x - r->control2.x, c.arm, 1e-9) << c.gap << " at " << c.scale;
    }
}

// Siblings share the line set by the nearest child, (80 + 200) / 2 = 140. Taken alone, the three
// children would turn at 140, 170 and 190, so the second and third show that the other edges on
// the board are taken into account.
TEST(CanvasInteractionRouteTests, HierarchySiblingsTurnAtOneLine)
{
    // A parent above three children; the nearest child's top is at 200, the parent's bottom at 80.
    const QList<BoardNode> nodes{at(1, 200, 0), at(2, 0, 200), at(3, 200, 260), at(4, 400, 300)};
    const QList<BoardEdge> edges{makeEdge(uid(50), uid(1), uid(2), EdgeKind::hierarchy),
                                 makeEdge(uid(51), uid(1), uid(3), EdgeKind::hierarchy),
                                 makeEdge(uid(52), uid(1), uid(4), EdgeKind::hierarchy)};
    const auto model = openModel(boardWith(nodes, edges));
    for (const BoardEdge& edge : edges) {
        const auto r = model->interaction()->route(edge);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->elbow);
        EXPECT_EQ(r->startSide, EdgeSide::bottom);
        EXPECT_EQ(r->control1.y, 140) << "halfway between 80 and 200";
        EXPECT_EQ(r->control2.y, 140);
    }
    // A lone hierarchy edge uses its own midpoint.
    const auto lone = openModel(boardWith({at(1, 200, 0), at(3, 200, 260)}, {edges[1]}));
    // This is the edge that turned at 140 above. With no siblings on the board it turns at (80 +
    // 260) / 2 = 170, so a route depends on more than its own edge and two nodes.
    const auto r = lone->interaction()->route(edges[1]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->control1.y, 170);
}

// With both ends on bottom sides there is no room between them to turn in, so the line goes below
// the lower bottom: the source ends at 300 + 80 = 380, and 380 + 24 = 404. Both nodes are centred
// on x = 50, so the horizontal leg has no length and the two control points coincide.
TEST(CanvasInteractionRouteTests, StoredSidesWinAndALoneElbowStubsOutTwentyFourPoints)
{
    // The target lies above the source, yet the stored start side is the bottom.
    BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    edge.route = EdgeRouteStyle::orthogonal;
    edge.fromSide = EdgeSide::bottom;
    edge.toSide = EdgeSide::bottom;
    const auto model = openModel(boardWith({at(1, 0, 300), at(2, 0, 0)}, {edge}));
    const auto sides = model->interaction()->sides(edge);
    ASSERT_TRUE(sides);
    EXPECT_EQ(*sides, (std::pair{EdgeSide::bottom, EdgeSide::bottom}));
    const auto r = model->interaction()->route(edge);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, (Point{50, 380}));
    EXPECT_EQ(r->control1, (Point{50, 404})) << "down 24 points, across, then up";
    EXPECT_EQ(r->control2, (Point{50, 404}));
    EXPECT_EQ(r->end, (Point{50, 80}));
}

// The three changes build on one another and none of them edits the board: they live in the node
// states and in the interaction, and route has to pick them up on its next call.
TEST(CanvasInteractionRouteTests, RoutesFollowDragOffsetsPreviewFramesAndSpreadOffsets)
{
    const BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 300, 0)}, {edge}));
    CanvasInteraction& interaction = *model->interaction();

    // The source's right midpoint moves from (100, 40) to (100, 80); the stored frame stays as it
    // was.
    model->state(uid(1))->setDragOffset(Size{0, 40});
    auto r = interaction.route(edge);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, (Point{100, 80}));

    // The preview frame replaces the stored one for routing, so the left midpoint is taken from a
    // height of 200, giving y = 100 instead of 40.
    model->state(uid(2))->setPreviewFrame(Rect(300, 0, 200, 200));
    r = interaction.route(edge);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->end, (Point{300, 100}));

    // Offsets are keyed by edge id, the start's first and the end's second. On these vertical
    // sides they change y alone: 80 − 6 = 74 and 100 + 9 = 109.
    interaction.setEdgeAnchors({{uid(50), EdgeAnchors::Offsets{-6, 9}}});
    r = interaction.route(edge);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, (Point{100, 74})) << "offsets run along the side";
    EXPECT_EQ(r->end, (Point{300, 109}));
}

TEST(CanvasInteractionRouteTests, RelationshipsRouteOrthogonallyWithoutGaps)
{
    BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    // A cardinality at one end is enough to get an elbow, with no route style set on the edge. It
    // turns halfway between the facing sides, (100 + 300) / 2 = 200, and its end lies exactly on
    // the target's side at x = 300.
    edge.toEnd = Cardinality::many;
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 300, 100)}, {edge}));
    const auto r = model->interaction()->route(edge);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->elbow);
    EXPECT_EQ(r->start, (Point{100, 40}));
    EXPECT_EQ(r->end, (Point{300, 140}));
    EXPECT_EQ(r->control1, (Point{200, 40}));
    EXPECT_EQ(r->control2, (Point{200, 140}));
}

// routeByPass serves as the reference for route: the two must agree for each edge, whether it is a
// relationship or plain, near an entity or far from one.
TEST(CanvasInteractionRouteTests, RelationshipsFanAtBothEndsAsAPassOverEveryEdgeFinds)
{
    // Entity 1 and note 2 meet by two relationships with other marks; the note's plain edge
    // to note 3 is a third mark at its side, and notes 4 and 5, far from any entity, have an
    // edge of their own.
    BoardNode entity = makeNode(uid(1), NodeKind::entity, std::nullopt, Rect(0, 0, 200, 120));
    BoardEdge many = makeEdge(uid(50), uid(1), uid(2));
    many.toEnd = Cardinality::many;
    BoardEdge one = makeEdge(uid(51), uid(1), uid(2));
    one.toEnd = Cardinality::one;
    const BoardEdge plain = makeEdge(uid(52), uid(2), uid(3));
    const BoardEdge apart = makeEdge(uid(53), uid(4), uid(5));
    const QList<BoardEdge> edges{many, one, plain, apart};
    const auto model = openModel(
        boardWith({entity, at(2, 500, 200), at(3, 900, 200), at(4, 0, 900), at(5, 400, 900)}, edges));
    const CanvasInteraction& interaction = *model->interaction();
    for (const BoardEdge& edge : edges) {
        // The check matters because two empty optionals would compare equal and pass unnoticed. It
        // also ends the test on failure, so the dereferences after the loop are reached just when
        // these routes exist.
        const auto indexed = interaction.route(edge);
        ASSERT_TRUE(indexed) << edge.id.toString().toStdString();
        EXPECT_EQ(indexed, interaction.routeByPass(edge)) << edge.id.toString().toStdString();
    }
    // The marks at the note spread the two relationships apart there.
    EXPECT_NE(interaction.route(many)->end, interaction.route(one)->end);
}

// The table of entities an elbow reads is kept through edits that keep the edges and the
// entities; each edit below leaves every route as a pass over the board finds it.
TEST(CanvasInteractionRouteTests, RelationshipsFollowEditsAsAPassOverEveryEdgeFinds)
{
    // Each line must be one that EntityColumn::fromLine can parse, since its result is
    // dereferenced without a check.
    const auto columns = [](const QStringList& lines) {
        QList<EntityColumn> out;
        for (const QString& line : lines)
            out.append(*EntityColumn::fromLine(line));
        return JSONObject{{QStringLiteral("columns"), EntityMetrics::encode(out)}};
    };
    BoardNode entity = makeNode(uid(1), NodeKind::entity, std::nullopt, Rect(0, 0, 200, 120));
    entity.props = columns({QStringLiteral("id int"), QStringLiteral("name text")});
    BoardNode other = makeNode(uid(6), NodeKind::entity, std::nullopt, Rect(1200, 0, 200, 120));
    BoardEdge many = makeEdge(uid(50), uid(1), uid(2));
    many.toEnd = Cardinality::many;
    // The edge refers to its column by name. The later step that rewrites the columns moves "name"
    // from second place to first and adds a third column, so the reference stays valid while the
    // row it stands for changes.
    many.fromColumn = QStringLiteral("name");
    BoardEdge one = makeEdge(uid(51), uid(1), uid(2));
    one.toEnd = Cardinality::one;
    BoardEdge far = makeEdge(uid(52), uid(6), uid(3));
    far.fromEnd = Cardinality::one;
    const auto model = openModel(boardWith({entity, at(2, 500, 200), at(3, 900, 200), other}, {many, one, far}));
    // Kept out of the opening board and connected by a later step. Like the edge to note 3 it
    // starts at entity 6, so the final delete concerns both.
    BoardEdge added = makeEdge(uid(53), uid(6), uid(2));
    added.toEnd = Cardinality::many;
    struct Step {
        const char* name;
        QList<BoardCommand> commands;
    };
    // The steps run in order on one model, each on the result of the one before. Entity 6 moves to
    // x 300–420, between entity 1's right side at 200 and note 2's left side at 500. It has to be
    // deleted last, because the added edge needs it.
    const Step steps[] = {
        {"a note moved", {BoardCommand::update(uid(3), std::nullopt, Rect(900, 400, 100, 80))}},
        {"an entity moved into the way", {BoardCommand::update(uid(6), std::nullopt, Rect(300, 100, 120, 200))}},
        {"an edge added", {BoardCommand::connect(added)}},
        {"an entity's columns changed", {BoardCommand::update(uid(1), columns({QStringLiteral("name text"), QStringLiteral("id int"), QStringLiteral("at date")}))}},
        {"an entity deleted with its edges", {BoardCommand::delete_({uid(6)})}},
    };
    // The reference is taken once and used through all the edits, so the same interaction has to
    // keep up with the board.
    const CanvasInteraction& interaction = *model->interaction();
    // The edges are read from the model's current board on each call, so the comparison includes a
    // newly connected edge and leaves out deleted ones.
    const auto same = [&](const char* name) {
        for (const BoardEdge& edge : model->board().edges)
            EXPECT_EQ(interaction.route(edge), interaction.routeByPass(edge)) << name << " " << edge.id.toString().toStdString();
    };
    same("as opened");
    for (const Step& step : steps) {
        EXPECT_EQ(model->act(step.commands, QStringLiteral("Edit"), false), std::nullopt) << step.name;
        same(step.name);
        // EXPECT does not stop a test, and a later step would run on a board already known to be
        // off. Returning here keeps the report to the first step that fails.
        if (HasFailure())
            return;
    }
    // A drag offset changes where the note is displayed without passing through act, so the routes
    // must follow it with no board edit to announce it.
    model->state(uid(2))->setDragOffset({0, 300});
    same("a drag offset");
}

} // namespace canvas_interaction_route_tests
