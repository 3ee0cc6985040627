// SPDX-License-Identifier: GPL-3.0-or-later
// What lies under a point: the hit chain from handles to frames, ports and quick-add buttons,
// table borders, edges at every zoom, connection targets, entity rows and relationship routes.
#include "BoardViewTestSupport.h"

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardLookup.h"
#include "domain/content/EntityMetrics.h"
#include "domain/entity/Cardinality.h"
#include "domain/entity/EntityColumn.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_hit_tests {

using namespace wexly;
using namespace wexly::view_test;
using Side = EdgeRoute::Side;

namespace {

// Each point at the given distances across the middle of every piece of a route sampled on
// screen: the probes that find an edge's hit band from both sides.
void forEachPointAcross(const EdgeRoute& route, std::initializer_list<double> distances,
                        const std::function<void(Point)>& probe)
{
    const QList<Point> samples = route.sampled(4);
    for (qsizetype k = 0; k + 1 < samples.size(); ++k) {
        const Point a = samples[k], b = samples[k + 1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (!(len > 0))
            continue;
        const Point across{-(b.y - a.y) / len, (b.x - a.x) / len};
        for (const double d : distances)
            probe({(a.x + b.x) / 2 + across.x * d, (a.y + b.y) / 2 + across.y * d});
    }
}

BoardNode note(unsigned n, Rect frame) { return makeNode(uid(n), NodeKind::note, std::nullopt, frame); }

// The topmost node of any kind under a point, by a pass down the drawing order.
const NodeState* topmostByPass(const BoardModel& model, Point p)
{
    const QList<QUuid>& ordered = model.orderedIDs();
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        const NodeState* state = model.state(ordered.at(i));
        if (state && state->displayFrame().contains(p))
            return state;
    }
    return nullptr;
}

std::unique_ptr<BoardModel> canvas(QList<BoardNode> nodes, double scale = 1, QList<BoardEdge> edges = {})
{
    Board board = makeBoard(std::move(nodes));
    board.edges = std::move(edges);
    auto model = openModel(board);
    model->setCanvasSize({1000, 800});
    model->setViewport(CanvasViewport({0, 0}, scale));
    return model;
}

BoardNode entity(unsigned n, const QStringList& lines, Rect frame)
{
    QList<EntityColumn> columns;
    for (const QString& line : lines)
        columns.append(*EntityColumn::fromLine(line));
    return withProp(makeNode(uid(n), NodeKind::entity, std::nullopt, frame), QStringLiteral("columns"),
                    EntityMetrics::encode(columns));
}

BoardEdge relation(unsigned n, unsigned from, const QString& fromColumn, unsigned to, const QString& toColumn,
                   std::optional<Cardinality> fromEnd = std::nullopt)
{
    BoardEdge edge = makeEdge(uid(n), uid(from), uid(to));
    edge.fromColumn = fromColumn;
    edge.toColumn = toColumn;
    edge.fromEnd = fromEnd.value_or(Cardinality::one);
    edge.toEnd = Cardinality::many;
    return edge;
}

} // namespace

TEST(CanvasHitTests, HandlesOfTheSelectionFirstAndNotInsideSmallNodes)
{
    struct Case {
        const char* name;
        double height;
        Point p;
        Hit expected;
    } cases[] = {
        {"29 tall: inside wins near a corner", 29, {101, 101}, Hit::node(uid(1))},
        {"30 tall: the corner within 10", 30, {101, 101}, Hit::resizeHandle(uid(1), Handle::ofCorner(Corner::topLeft))},
        {"exactly 10 off in both directions", 30, {90, 90}, Hit::resizeHandle(uid(1), Handle::ofCorner(Corner::topLeft))},
        {"10.01 off is no corner", 30, {89.99, 95}, Hit::none()},
        {"bottom right", 30, {300, 130}, Hit::resizeHandle(uid(1), Handle::ofCorner(Corner::bottomRight))},
        {"the right side bar", 80, {303, 140}, Hit::resizeHandle(uid(1), Handle::ofSide(Side::right))},
        {"the top side bar", 80, {200, 96}, Hit::resizeHandle(uid(1), Handle::ofSide(Side::top))},
        {"29 tall: the side bar outside still", 29, {303, 114}, Hit::resizeHandle(uid(1), Handle::ofSide(Side::right))},
    };
    for (const Case& c : cases) {
        auto model = canvas({note(1, {100, 100, 200, c.height})});
        model->select(QList<QUuid>{uid(1)});
        EXPECT_EQ(model->interaction()->hitTest(c.p), c.expected) << c.name;
    }

    // A preset card resizes in width only: side bars left and right, no corners.
    auto model = canvas({withProp(makeFrame(uid(1), {}, {100, 100, 200, 80}), QStringLiteral("preset"),
                                  JSONValue(QStringLiteral("card")))});
    model->select(QList<QUuid>{uid(1)});
    const CanvasInteraction& i = *model->interaction();
    EXPECT_EQ(i.hitTest({100, 100}), Hit::node(uid(1)));
    EXPECT_EQ(i.hitTest({98, 140}), Hit::resizeHandle(uid(1), Handle::ofSide(Side::left)));
    EXPECT_EQ(i.hitTest({302, 140}), Hit::resizeHandle(uid(1), Handle::ofSide(Side::right)));
    EXPECT_EQ(i.hitTest({200, 98}), Hit::none()) << "no top bar on a preset";
}

TEST(CanvasHitTests, PortsOfTheHoveredNodeReachOutsideAndThreePointsIn)
{
    for (double scale : {1.0, 0.5, 2.0}) {
        auto model = canvas({note(1, {100, 100, 200, 100})}, scale);
        CanvasInteraction& i = *model->interaction();
        i.setHoveredID(uid(1));
        const double u = 1 / scale;
        // The right port at (300, 150).
        EXPECT_EQ(i.hitTest({300 + 11.19 * u, 150}), Hit::port(uid(1), Side::right)) << scale;
        EXPECT_EQ(i.hitTest({300 + 11.3 * u, 150}), Hit::none()) << scale;
        EXPECT_EQ(i.hitTest({300 - 2.9 * u, 150}), Hit::port(uid(1), Side::right)) << scale;
        EXPECT_EQ(i.hitTest({300 - 4 * u, 150}), Hit::node(uid(1))) << "well inside: the node" << scale;
        i.setTool(CanvasTool::hand);
        EXPECT_EQ(i.hitTest({300 + 5 * u, 150}), Hit::none()) << "no ports for the hand tool";
    }

    // Ports need 28 screen points on the smaller side, at any zoom.
    struct Size28 {
        double side;
        double scale;
        bool shows;
    } sizes[] = {{28, 1, true}, {27.9, 1, false}, {56, 0.5, true}, {55.8, 0.5, false}, {14, 2, true}};
    for (const Size28& c : sizes) {
        auto model = canvas({note(1, {0, 0, 100, c.side})}, c.scale);
        EXPECT_EQ(model->interaction()->showsPorts(*model->state(uid(1))), c.shows) << c.side << " " << c.scale;
    }
}

TEST(CanvasHitTests, QuickAddButtonsFromAZoomOfOneThirdAndAHandleBandAroundTheSelection)
{
    BoardNode flow = withProp(makeFrame(uid(10), {}, {0, 0, 1000, 600}), QStringLiteral("mode"),
                              JSONValue(QStringLiteral("flowchart")));
    BoardNode item = makeNode(uid(1), NodeKind::shape, uid(10), {100, 100, 200, 100});
    for (const auto& [scale, shows] : {std::pair{0.35, true}, std::pair{0.349, false}}) {
        auto model = canvas({flow, item}, scale);
        EXPECT_EQ(model->interaction()->plusSides(uid(1)).isEmpty(), !shows) << scale;
    }
    auto model = canvas({flow, item});
    CanvasInteraction& i = *model->interaction();
    const QList<Side> plus = i.plusSides(uid(1));
    ASSERT_FALSE(plus.isEmpty());
    const Side side = plus.first();
    const Rect r = model->state(uid(1))->displayFrame();
    const Point q = i.plusPoint(side, r);
    EXPECT_EQ(i.hitTest(q), Hit::node(uid(10))) << "not hovered, not selected: no button, the frame under it";
    model->select(QList<QUuid>{uid(10)});
    model->select(QList<QUuid>{uid(1)});
    // Selected alone, the item offers its buttons 13 screen points out.
    ASSERT_EQ(model->selection(), QList<QUuid>{uid(1)});
    EXPECT_EQ(i.hitTest(q), Hit::port(uid(1), side));
    // A selected item that is not hovered offers its buttons, never its plain ports.
    const Side other = side == Side::right ? Side::left : Side::top;
    EXPECT_FALSE(i.hitTest(i.plusPoint(other, r)).as<Hit::Port>());
}

TEST(CanvasHitTests, TableBordersOfTheOnlySelectedTable)
{
    const JSONObject props{{"cells", JSONValue(JSONArray{JSONValue(JSONArray{JSONValue("a"), JSONValue("b"), JSONValue("c")}),
                                                        JSONValue(JSONArray{JSONValue("d"), JSONValue("e"), JSONValue("f")}),
                                                        JSONValue(JSONArray{JSONValue("g"), JSONValue("h"), JSONValue("i")})})}};
    BoardNode table = makeNode(uid(1), NodeKind::table, std::nullopt, {0, 0, 300, 120});
    table.props = props;
    auto model = canvas({table});
    model->select(QList<QUuid>{uid(1)});
    CanvasInteraction& i = *model->interaction();
    const NodeState& state = *model->state(uid(1));
    const QList<double> widths = TableMetrics::columnWidths(state.node().props, 300);
    const QList<double> heights = TableMetrics::rowHeights(state.node().props, widths);
    ASSERT_EQ(widths.size(), 3);
    ASSERT_EQ(heights.size(), 3);
    EXPECT_EQ(i.hitTest({widths[0] + 3, 60}), Hit::tableColumn(uid(1), 0));
    EXPECT_EQ(i.hitTest({widths[0] + widths[1], 60}), Hit::tableColumn(uid(1), 1));
    EXPECT_EQ(i.hitTest({150, heights[0]}), Hit::tableRow(uid(1), 0));
    EXPECT_EQ(i.hitTest({150, heights[0] + heights[1] + 4}), Hit::tableRow(uid(1), 1));
    EXPECT_NE(i.hitTest({150, heights[0] + heights[1] + heights[2]}), Hit::tableRow(uid(1), 2)) << "not after the last";
    EXPECT_NE(i.hitTest({-1, heights[0]}), Hit::tableRow(uid(1), 0)) << "1 left of the table";

    BoardNode single = makeNode(uid(2), NodeKind::table, std::nullopt, {0, 0, 300, 120});
    single.props = JSONObject{{"cells", JSONValue(JSONArray{JSONValue(JSONArray{JSONValue("a")})})}};
    auto one = canvas({single});
    one->select(QList<QUuid>{uid(2)});
    for (double x = -4; x <= 304; x += 1)
        EXPECT_FALSE(one->interaction()->hitTest({x, 10}).as<Hit::TableColumn>()) << x;
}

TEST(CanvasHitTests, NodesBeforeEdgesBeforeFramesAndEdgesWithinSixScreenPoints)
{
    // Notes 1 and 2 joined by edge 50; frame 3 behind them; note 4 over the edge's middle.
    for (double scale : {0.25, 1.0, 3.0}) {
        auto model = canvas({makeFrame(uid(3), {}, {-500, -500, 3000, 2000}), note(1, {0, 0, 100, 80}),
                             note(2, {600, 0, 100, 80})},
                            scale, {makeEdge(uid(50), uid(1), uid(2))});
        CanvasInteraction& i = *model->interaction();
        const double u = 1 / scale;
        EXPECT_EQ(i.hitTest({350, 40 + 6 * u}), Hit::edge(uid(50))) << scale;
        EXPECT_EQ(i.hitTest({350, 40 + 6.5 * u}), Hit::node(uid(3))) << "beyond 6 screen points: the frame" << scale;
        i.setTool(CanvasTool::hand);
        EXPECT_EQ(i.hitTest({350, 40}), Hit::node(uid(3))) << "the hand tool hits no edge";
    }
    auto model = canvas({makeFrame(uid(3), {}, {0, 0, 1000, 800}), makeFrame(uid(4), {}, {100, 100, 200, 200}),
                         makeFrame(uid(5), {}, {600, 100, 200, 200}), makeFrame(uid(6), {}, {600, 100, 200, 200}),
                         note(1, {300, 0, 100, 80})},
                        1, {makeEdge(uid(50), uid(1), uid(1))});
    const CanvasInteraction& i = *model->interaction();
    EXPECT_EQ(i.hitTest({150, 150}), Hit::node(uid(4))) << "the smaller of nested frames";
    EXPECT_EQ(i.hitTest({650, 150}), Hit::node(uid(5))) << "equal areas: the lower in z-order";
    EXPECT_EQ(i.hitTest({350, 40}), Hit::node(uid(1)));
}

TEST(CanvasHitTests, PartsOfAPresetCardReportTheCardUntilItIsEntered)
{
    BoardNode card = withProp(makeFrame(uid(1), {}, {0, 0, 300, 200}), QStringLiteral("preset"),
                              JSONValue(QStringLiteral("card")));
    BoardNode title = withProp(makeNode(uid(2), NodeKind::text, uid(1), {20, 20, 200, 30}), QStringLiteral("role"),
                               JSONValue(QStringLiteral("title")));
    auto model = canvas({card, title});
    const CanvasInteraction& i = *model->interaction();
    EXPECT_EQ(i.hitTest({30, 30}), Hit::node(uid(1)));
    model->select(QList<QUuid>{uid(1)});
    EXPECT_EQ(i.hitTest({30, 30}), Hit::node(uid(2)));
}

TEST(CanvasHitTests, ConnectionTargetsReachEightScreenPointsAndSkipTheSourcesFrames)
{
    BoardNode outer = makeFrame(uid(10), {}, {0, 0, 600, 400});
    BoardNode inner = makeFrame(uid(11), {}, {700, 0, 300, 300});
    BoardNode source = makeNode(uid(1), NodeKind::note, uid(10), {50, 50, 100, 80});
    BoardNode other = makeNode(uid(2), NodeKind::note, uid(10), {300, 50, 100, 80});
    for (double scale : {1.0, 0.5}) {
        auto model = canvas({outer, inner, source, other}, scale);
        const CanvasInteraction& i = *model->interaction();
        const double u = 1 / scale;
        EXPECT_EQ(i.connectTarget({300 - 8 * u, 90}, uid(1)), uid(2)) << scale;
        EXPECT_EQ(i.connectTarget({500, 300}, uid(1)), std::nullopt) << "its own frame never counts";
        EXPECT_EQ(i.connectTarget({800, 100}, uid(1)), uid(11)) << "a neighbouring frame does";
        EXPECT_EQ(i.connectTarget({100, 90}, uid(1)), std::nullopt);
    }
}

TEST(CanvasHitTests, EntityRowsPortsAndKeySlots)
{
    auto model = canvas({entity(1, {QStringLiteral("id int pk"), QStringLiteral("name text"), QStringLiteral("owner int")},
                                {100, 100, 200, 120})});
    CanvasInteraction& i = *model->interaction();
    // Rows start 36 below the top, 26 each.
    struct Case {
        Point p;
        std::optional<CanvasInteraction::EntityHover> expected;
    } cases[] = {
        {{120, 150}, CanvasInteraction::EntityHover{uid(1), 0, true}},
        {{126, 150}, CanvasInteraction::EntityHover{uid(1), 0, false}},
        {{200, 190}, CanvasInteraction::EntityHover{uid(1), 2, false}},
        {{200, 110}, CanvasInteraction::EntityHover{uid(1), std::nullopt, false}},
        {{87, 190}, CanvasInteraction::EntityHover{uid(1), 2, false}},
        {{85.9, 190}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(i.entityHit(c.p), c.expected) << c.p.x << " " << c.p.y;
    const NodeState& state = *model->state(uid(1));
    EXPECT_EQ(i.ports(state).first().point, (Point{100, 118})) << "the title bar's middle";
    i.updateEntityLights(CanvasInteraction::EntityHover{uid(1), 2, false});
    EXPECT_EQ(i.ports(state).last().point, (Point{300, 100 + 36 + 2 * 26 + 13})) << "the hovered row's middle";
}

TEST(CanvasHitTests, RelationshipRoutesBracketFanOutAndDetour)
{
    const QStringList columns{QStringLiteral("id int pk"), QStringLiteral("ref int")};
    // Stacked tables: a bracket 28 right of the farther right edge.
    {
        auto model = canvas({entity(1, columns, {0, 0, 200, 100}), entity(2, columns, {50, 300, 200, 100})}, 1,
                            {relation(50, 1, QStringLiteral("id"), 2, QStringLiteral("ref"))});
        const auto r = model->interaction()->route(model->board().edges.first());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->startSide, Side::right);
        EXPECT_EQ(r->endSide, Side::right);
        EXPECT_EQ(r->control1.x, 250 + 28);
    }
    // Three relations at one row with marks many, one, many: ±6; five marks: 5.85 apart.
    {
        QList<BoardEdge> edges;
        const Cardinality marks[] = {Cardinality::many, Cardinality::one, Cardinality::many};
        for (unsigned n = 0; n < 3; ++n)
            edges.append(relation(50 + n, 1, QStringLiteral("id"), 2 + n, QStringLiteral("ref"), marks[n]));
        auto model = canvas({entity(1, columns, {0, 0, 200, 100}), entity(2, columns, {500, 0, 200, 100}),
                             entity(3, columns, {500, 200, 200, 100}), entity(4, columns, {500, 400, 200, 100})},
                            1, edges);
        const double row = 36 + 13;
        const auto many = model->interaction()->route(edges[0]);
        const auto one = model->interaction()->route(edges[1]);
        ASSERT_TRUE(many && one);
        EXPECT_NEAR(many->start.y, row - 6, 1e-9);
        EXPECT_NEAR(one->start.y, row + 6, 1e-9);
    }
    {
        QList<BoardEdge> edges;
        QList<BoardNode> nodes{entity(1, columns, {0, 0, 200, 100})};
        const Cardinality marks[] = {Cardinality::one, Cardinality::many, Cardinality::zeroOrOne, Cardinality::zeroOrMany};
        for (unsigned n = 0; n < 4; ++n) {
            nodes.append(entity(2 + n, columns, {500, 200.0 * n, 200, 100}));
            edges.append(relation(50 + n, 1, QStringLiteral("id"), 2 + n, QStringLiteral("ref"), marks[n]));
        }
        BoardEdge unmarked = relation(60, 1, QStringLiteral("id"), 2, QStringLiteral("id"));
        unmarked.fromEnd.reset();
        edges.append(unmarked);
        auto model = canvas(nodes, 1, edges);
        QList<double> ys;
        for (const BoardEdge& e : edges)
            ys.append(model->interaction()->route(e)->start.y);
        std::sort(ys.begin(), ys.end());
        for (qsizetype k = 1; k < ys.size(); ++k)
            EXPECT_NEAR(ys[k] - ys[k - 1], 5.85, 1e-9);
    }
    // A third table between them: the line runs 18 above all tables in the span; a tie goes above.
    {
        auto model = canvas({entity(1, columns, {0, 0, 200, 100}), entity(2, columns, {600, 0, 200, 100}),
                             entity(3, columns, {300, -50, 100, 200})},
                            1, {relation(50, 1, QStringLiteral("id"), 2, QStringLiteral("id"))});
        const auto r = model->interaction()->route(model->board().edges.first());
        ASSERT_TRUE(r);
        ASSERT_EQ(r->waypoints.size(), 4);
        EXPECT_EQ(r->waypoints[1].y, -50 - 6 - 18);
    }
}

TEST(CanvasHitTests, TheBucketsAnswerAsTheChainDoes)
{
    // Overlapping notes, nested frames, a huge and a NaN frame, edges criss-crossing, at three
    // zooms and offsets, before and after a move and a preview.
    QList<BoardNode> nodes{makeFrame(uid(900), {}, {-300, -300, 2600, 1800}), makeFrame(uid(901), uid(900), {100, 100, 600, 400}),
                           note(902, {1e300, 0, 1e300, 1e300}), note(903, {std::nan(""), 0, 10, 10})};
    QList<BoardEdge> edges;
    for (unsigned n = 0; n < 120; ++n) {
        const double x = double(n * 97 % 1900), y = double(n * 61 % 1300);
        nodes.append(note(n + 1, {x, y, 60.0 + n % 5 * 40, 40.0 + n % 3 * 30}));
        if (n)
            edges.append(makeEdge(uid(1000 + n), uid(n), uid(n * 7 % 120 + 1)));
    }
    auto model = canvas(nodes, 1, edges);
    CanvasInteraction& i = *model->interaction();
    const auto compare = [&](const char* when) {
        int differences = 0;
        for (int k = 0; k < 1500; ++k) {
            const Point p{double(k * 131 % 2300) - 150, double(k * 71 % 1500) - 150};
            differences += i.hitTest(p) != i.hitTestChain(p);
            differences += i.topmostAt(p) != topmostByPass(*model, p);
        }
        EXPECT_EQ(differences, 0) << when;
    };
    for (const CanvasViewport& v : {CanvasViewport({0, 0}, 1), CanvasViewport({-200, 50}, 0.4), CanvasViewport({30, -70}, 2.5)}) {
        model->setViewport(v);
        compare("at rest");
    }
    model->state(uid(5))->setDragOffset({300, 120});
    model->state(uid(9))->setPreviewFrame(Rect(500, 500, 400, 300));
    compare("after a move and a preview");
    model->select(QList<QUuid>{uid(9)});
    i.setTool(CanvasTool::connect);
    compare("with a selection and the connect tool");
}

// The buckets are kept through edits and drags: after each edit below the hover answers as a
// fresh model of the board does, at three zooms, and as the pass over every node does; edits
// that go by with no look between them (a node dropped and another made with its id) too.
TEST(CanvasHitTests, TheBucketsFollowEditsAsAFreshBuild)
{
    QList<BoardNode> nodes{makeFrame(uid(900), {}, {-200, -200, 1700, 1300}), makeFrame(uid(901), uid(900), {100, 100, 500, 400})};
    for (unsigned n = 0; n < 60; ++n)
        nodes.append(note(n + 1, {double(n * 97 % 1300), double(n * 61 % 900), 60.0 + n % 5 * 40, 40.0 + n % 3 * 30}));
    auto model = canvas(nodes);
    CanvasInteraction& i = *model->interaction();
    const CanvasViewport views[] = {CanvasViewport({0, 0}, 1), CanvasViewport({-200, 50}, 0.4), CanvasViewport({30, -70}, 2.5)};
    const auto compare = [&](const std::string& when) {
        const auto fresh = openModel(model->board());
        fresh->setCanvasSize({1000, 800});
        fresh->select(model->selection());
        int differences = 0;
        for (const CanvasViewport& v : views) {
            model->setViewport(v);
            fresh->setViewport(v);
            for (int k = 0; k < 600; ++k) {
                const Point p{double(k * 131 % 1700) - 200, double(k * 71 % 1300) - 200};
                const Hit kept = i.hitTest(p);
                differences += kept != fresh->interaction()->hitTest(p) || kept != i.hitTestChain(p);
                // The topmost node of any kind, frames too, as the pass finds it.
                differences += i.topmostAt(p) != topmostByPass(*model, p);
            }
        }
        EXPECT_EQ(differences, 0) << when;
    };
    const auto act = [&](QList<BoardCommand> commands) {
        EXPECT_EQ(model->act(commands, QStringLiteral("Edit"), false), std::nullopt);
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool look = true; // whether the hover looks before the next edit
    };
    const Step steps[] = {
        {"a note moved onto others", [&] { act({BoardCommand::update(uid(3), std::nullopt, Rect(200, 150, 300, 200))}); }},
        {"a note resized", [&] { act({BoardCommand::update(uid(4), std::nullopt, Rect(10, 10, 700, 40))}); }},
        {"a note added over others", [&] { act({BoardCommand::create(note(70, {250, 250, 400, 300}))}); }},
        {"a note brought to the front", [&] { act({BoardCommand::bringToFront(uid(5))}); }},
        {"a note taken into a frame", [&] { act({BoardCommand::update(uid(7), std::nullopt, std::nullopt, uid(901))}); }},
        {"a text fit", [&] {
             fitSize(*model, uid(8), Size{420, 260});
             flushFits(*model);
         }},
        {"a note deleted", [&] { act({BoardCommand::delete_({uid(9)})}); }, false},
        {"another made with its id elsewhere", [&] { act({BoardCommand::create(note(9, {900, 700, 300, 200}))}); }},
        {"a frame added", [&] { act({BoardCommand::create(makeFrame(uid(902), std::nullopt, {800, 500, 500, 400}))}); }},
        {"a frame moved and another deleted", [&] {
             act({BoardCommand::update(uid(902), std::nullopt, Rect(0, 0, 300, 300))});
             act({BoardCommand::delete_({uid(901)})});
         }},
        {"an undo", [&] { model->undo(); }},
        {"a selection", [&] { model->select(QList<QUuid>{uid(10)}); }},
    };
    compare("as opened");
    for (const Step& step : steps) {
        step.edit();
        if (!step.look)
            continue;
        compare(step.name);
        if (HasFailure())
            return;
    }
    // During a drag of the selected note and a resize preview of another, beside the pass.
    model->setViewport(views[0]);
    const Point from = model->state(uid(10))->displayFrame().center();
    i.mouseDown(from, from, 1, false, false);
    for (int k = 1; k <= 4; ++k) {
        const Point to{from.x + 90.0 * k, from.y + 40.0 * k};
        i.mouseDragged(to, to, false);
        int differences = 0;
        for (int n = 0; n < 400; ++n) {
            const Point p{double(n * 131 % 1700) - 200, double(n * 71 % 1300) - 200};
            differences += i.hitTest(p) != i.hitTestChain(p);
            differences += i.topmostAt(p) != topmostByPass(*model, p);
        }
        EXPECT_EQ(differences, 0) << "drag step " << k;
    }
    i.cancel();
    model->state(uid(11))->setPreviewFrame(Rect(-100, -100, 900, 700));
    int differences = 0;
    for (int n = 0; n < 400; ++n) {
        const Point p{double(n * 131 % 1700) - 200, double(n * 71 % 1300) - 200};
        differences += i.hitTest(p) != i.hitTestChain(p);
    }
    EXPECT_EQ(differences, 0) << "a preview";
}

// Frames are found through cells of their own: titles along their top edges (a long title on
// a narrow frame, a nested frame's that shrinks and goes when zoomed out), the notes band below
// a slide (none for a slide of a deck that hides them), the innermost frame under the point, a
// group, a frame with no title, a NaN and a huge frame. Probed densely around every top edge and
// below every slide at four zooms, the buckets answer as the pass does, also after edits that
// change what those read, each time as a fresh model of the board does.
TEST(CanvasHitTests, FrameTitlesNotesBandsAndInnerFramesAnswerAsThePassThroughEdits)
{
    const auto titled = [](unsigned n, std::optional<QUuid> parent, Rect frame, const QString& title) {
        return withProp(makeFrame(uid(n), parent, frame), QStringLiteral("title"), title);
    };
    const auto slide = [](unsigned n, std::optional<QUuid> parent, Rect frame, const QString& notes) {
        BoardNode node = makeFrame(uid(n), parent, frame);
        node.props = Slides::props(SlideSize::wide, QStringLiteral("スライド %1").arg(n), FrameLayout::free);
        node.props.insert(QStringLiteral("notes"), notes);
        return node;
    };
    BoardNode deck = withProp(makeFrame(uid(20), std::nullopt, {900, 500, 800, 500}), QStringLiteral("title"),
                              QStringLiteral("デッキ"));
    deck.props = Slides::deckProps(QStringLiteral("デッキ"));
    deck.props.insert(QStringLiteral("hidesNotes"), true);
    QList<BoardNode> nodes{
        titled(1, std::nullopt, {0, 0, 320, 220}, QStringLiteral("企画")),
        titled(2, uid(1), {40, 70, 160, 110}, QStringLiteral("内側の枠")),
        titled(3, std::nullopt, {420, 0, 16, 180}, QStringLiteral("とても長い題の細い枠 with a long title")),
        slide(4, std::nullopt, {0, 420, 320, 180}, QStringLiteral("話すこと\n二行目\n三行目\n四行目")),
        deck,
        slide(21, uid(20), {940, 560, 320, 180}, QStringLiteral("隠れたノート")),
        withProp(makeFrame(uid(5), std::nullopt, {600, -260, 200, 160}), QStringLiteral("role"), QStringLiteral("group")),
        makeFrame(uid(6), std::nullopt, {600, 100, 180, 120}),
        makeFrame(uid(7), std::nullopt, {std::nan(""), 0, 100, 100}),
        titled(8, std::nullopt, {-5e5, -5e5, 1e6, 1e6}, QStringLiteral("全体")),
        note(30, {60, 90, 60, 40}),
        note(31, {640, 130, 60, 40}),
    };
    auto model = canvas(nodes);
    CanvasInteraction& i = *model->interaction();
    const CanvasViewport views[] = {CanvasViewport({400, 300}, 0.05), CanvasViewport({-100, 60}, 0.4),
                                    CanvasViewport({80, 120}, 1), CanvasViewport({-60, -900}, 2.5)};
    int titles = 0, bands = 0;
    const auto compare = [&](const std::string& when) {
        const auto fresh = openModel(model->board());
        fresh->setCanvasSize({1000, 800});
        int differences = 0;
        for (const CanvasViewport& v : views) {
            model->setViewport(v);
            fresh->setViewport(v);
            QList<Point> probes;
            for (const BoardNode& node : model->board().nodes) {
                const Rect f = node.frame;
                if (node.kind != NodeKind::frame || !f.isFinite() || f.width() > 1e5)
                    continue;
                // Screen points spread over the band along the top edge and the one below the
                // bottom edge.
                const Point top = v.toScreen(f.origin);
                const double w = f.width() * v.scale, h = f.height() * v.scale;
                const double x0 = top.x - 40, span = std::max(w, 40.0) + 48;
                for (int k = 0; k < 90; ++k)
                    probes.append(v.toBoard({x0 + span * (k * 37 % 89) / 89.0, top.y - 30 + 36 * (k * 23 % 31) / 31.0}));
                for (int k = 0; k < 30; ++k)
                    probes.append(v.toBoard({x0 + span * (k * 13 % 29) / 29.0, top.y + h + (180 * v.scale + 12) * k / 30.0}));
            }
            for (int k = 0; k < 100; ++k)
                probes.append(v.toBoard({double(k * 131 % 1000), double(k * 71 % 800)}));
            for (const Point& p : std::as_const(probes)) {
                const Hit kept = i.hitTest(p), pass = i.hitTestChain(p);
                differences += kept != pass || kept != fresh->interaction()->hitTest(p);
                titles += pass.as<Hit::FrameLabel>() != nullptr;
                if (const Hit::Node* hit = pass.as<Hit::Node>())
                    if (const BoardNode* node = model->board().node(hit->id); node && isSlide(*node) && p.y > node->frame.maxY())
                        ++bands;
            }
        }
        EXPECT_EQ(differences, 0) << when;
    };
    const auto act = [&](QList<BoardCommand> commands) {
        EXPECT_EQ(model->act(commands, QStringLiteral("Edit"), false), std::nullopt);
    };
    const auto props = [&](unsigned n, const QString& key, JSONValue value) {
        JSONObject changed = model->board().node(uid(n))->props;
        changed.insert(key, std::move(value));
        act({BoardCommand::update(uid(n), changed)});
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    const Step steps[] = {
        {"a title made longer", [&] { props(1, QStringLiteral("title"), QStringLiteral("企画の長い長い題 and more words")); }},
        {"a frame moved", [&] { act({BoardCommand::update(uid(6), std::nullopt, Rect(300, 700, 240, 140))}); }},
        {"a frame made a slide", [&] { props(6, QStringLiteral("slide"), QStringLiteral("16:9")); }},
        {"a slide's notes made longer", [&] { props(4, QStringLiteral("notes"), QStringLiteral("一\n二\n三\n四\n五\n六\n七\n八")); }},
        {"the deck shows its notes", [&] { props(20, QStringLiteral("hidesNotes"), false); }},
        {"a frame added over others", [&] { act({BoardCommand::create(titled(9, std::nullopt, {20, 20, 500, 700}, QStringLiteral("新しい枠")))}); }},
        {"a group made a frame", [&] { props(5, QStringLiteral("role"), QStringLiteral("")); }},
        {"a frame deleted", [&] { act({BoardCommand::delete_({uid(2)})}); }},
        {"an undo", [&] { model->undo(); }},
    };
    compare("as opened");
    for (const Step& step : steps) {
        step.edit();
        compare(step.name);
        if (HasFailure())
            return;
    }
    // The probes met titles and bands, not only frames and empty canvas.
    EXPECT_GT(titles, 300);
    EXPECT_GT(bands, 100);
}

TEST(CanvasHitTests, EdgeHitsNearTheirRoutesAnswerAsThePassAtEveryZoomAndAfterEdits)
{
    // Edges of every route style and arrow, siblings leaving one node (right-angled trunks),
    // a loop, long edges across the board and a relationship between entities, probed just
    // inside and just outside the six-point reach across each route, zoomed far out and in,
    // then after edits that add, move and remove: the index of board areas kept through the
    // zooms and edits finds exactly the edge a pass over every edge finds.
    const QStringList columns{QStringLiteral("id int pk"), QStringLiteral("ref int")};
    QList<BoardNode> nodes{entity(700, columns, {2600, 0, 200, 100}), entity(701, columns, {3200, 600, 200, 100})};
    QList<BoardEdge> edges;
    for (unsigned n = 0; n < 40; ++n)
        nodes.append(note(n + 1, {double(n % 8) * 300, double(n / 8) * 250, 80.0 + n % 3 * 30, 50}));
    const EdgeRouteStyle styles[] = {EdgeRouteStyle::curve, EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight};
    const EdgeArrow arrows[] = {EdgeArrow::none, EdgeArrow::end, EdgeArrow::start, EdgeArrow::both};
    for (unsigned n = 0; n < 60; ++n) {
        BoardEdge edge = makeEdge(uid(1000 + n), uid(n % 40 + 1), uid(n < 12 ? 20 + n : (n * 13 + 7) % 40 + 1));
        // The first twelve leave note 1 by right angles: siblings sharing a trunk.
        edge.route = n < 12 ? EdgeRouteStyle::orthogonal : styles[n % 3];
        if (n < 12)
            edge.from = uid(1);
        edge.arrow = arrows[n % 4];
        edges.append(edge);
    }
    edges.append(makeEdge(uid(1100), uid(7), uid(7)));
    edges.append(relation(1101, 700, QStringLiteral("id"), 701, QStringLiteral("ref")));
    // Curves whose ends both leave the same way: their arms bulge out of their ends' frames, as
    // far as the ends are apart allows; and straight lines so.
    const std::pair<Side, Side> away[] = {{Side::top, Side::top}, {Side::left, Side::left}, {Side::bottom, Side::bottom}};
    for (unsigned n = 0; n < 6; ++n) {
        nodes.append(note(50 + 2 * n, {double(n) * 500, 2000, 60, 40}));
        nodes.append(note(51 + 2 * n, {double(n) * 500 + 150 + n * 40, double(2000 + n % 2 * 90), 60, 40}));
        BoardEdge edge = makeEdge(uid(1110 + n), uid(50 + 2 * n), uid(51 + 2 * n));
        edge.route = n < 5 ? EdgeRouteStyle::curve : EdgeRouteStyle::straight;
        edge.fromSide = away[n % 3].first;
        edge.toSide = away[n % 3].second;
        edges.append(edge);
    }
    auto model = canvas(nodes, 1, edges);
    CanvasInteraction& i = *model->interaction();
    const auto compare = [&](const std::string& when) {
        int edgeHits = 0, differences = 0;
        for (const BoardEdge& edge : model->board().edges) {
            const std::optional<EdgeRoute> r = i.routeByPass(edge);
            if (!r)
                continue;
            forEachPointAcross(*r, {0.0, 5.5, -5.9, 6.3, -12.0}, [&](Point screen) {
                const Point p = model->viewport().toBoard(screen);
                const Hit indexed = i.hitTest(p), pass = i.hitTestChain(p);
                edgeHits += pass.as<Hit::Edge>() != nullptr;
                differences += indexed != pass;
            });
        }
        EXPECT_GT(edgeHits, 60) << when;
        EXPECT_EQ(differences, 0) << when;
    };
    const auto atZooms = [&](const std::string& when) {
        for (const CanvasViewport& v :
             {CanvasViewport({-20, 5}, 0.012), CanvasViewport({-200, 50}, 0.05), CanvasViewport({40, -90}, 0.3),
              CanvasViewport({-900, -300}, 4)}) {
            model->setViewport(v);
            compare(when + " at " + std::to_string(v.scale));
        }
    };
    atZooms("as opened");
    // A drag's offset and a resize preview move the routes without an edit.
    model->state(uid(1))->setDragOffset({120, 300});
    model->state(uid(20))->setPreviewFrame(Rect(900, 900, 300, 200));
    atZooms("while a node is dragged and another previewed");
    model->state(uid(1))->setDragOffset({0, 0});
    model->state(uid(20))->setPreviewFrame(std::nullopt);
    // Edits: a note moved far, an edge added across the board, an edge removed, a node removed,
    // a curve made right-angled and a right-angled edge made a curve.
    Board board = model->board();
    board.nodes[2].frame = Rect(4000, 2000, 100, 60);
    board.edges[12].route = EdgeRouteStyle::orthogonal;
    board.edges[2].route = EdgeRouteStyle::curve;
    board.edges.append(makeEdge(uid(1200), uid(40), uid(3)));
    board.edges.removeAt(5);
    board.edges.removeIf([](const BoardEdge& e) { return e.from == uid(9) || e.to == uid(9); });
    board.nodes.removeIf([](const BoardNode& n) { return n.id == uid(9); });
    ++board.version;
    replaceBoard(*model, board, {uid(3), uid(9), uid(40)});
    atZooms("after edits");
}

// The edge index of the hover is kept through edits that add and delete nodes: after each edit
// below, the edges near their routes are found as a fresh model of the board finds them and as
// the pass over every edge does, zoomed out and in; edits that go by with no look between them
// (a node dropped while its edge stays, then made again with its id elsewhere) too.
TEST(CanvasHitTests, TheEdgeIndexFollowsNodesAddedAndDeletedAsAFreshBuild)
{
    QList<BoardNode> nodes;
    QList<BoardEdge> edges;
    for (unsigned n = 0; n < 36; ++n)
        nodes.append(note(n + 1, {double(n % 6) * 320, double(n / 6) * 260, 90.0 + n % 3 * 30, 60}));
    const EdgeRouteStyle styles[] = {EdgeRouteStyle::curve, EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight};
    for (unsigned n = 0; n < 40; ++n) {
        BoardEdge edge = makeEdge(uid(1000 + n), uid(n % 36 + 1), uid((n * 11 + 5) % 36 + 1));
        edge.route = styles[n % 3];
        edges.append(edge);
    }
    auto model = canvas(nodes, 1, edges);
    CanvasInteraction& i = *model->interaction();
    const auto compare = [&](const std::string& when) {
        const auto fresh = openModel(model->board());
        fresh->setCanvasSize({1000, 800});
        int edgeHits = 0, differences = 0;
        for (const CanvasViewport& v : {CanvasViewport({300, 200}, 0.05), CanvasViewport({-40, 30}, 0.4), CanvasViewport({-700, -400}, 3)}) {
            model->setViewport(v);
            fresh->setViewport(v);
            for (const BoardEdge& edge : model->board().edges) {
                const std::optional<EdgeRoute> r = i.routeByPass(edge);
                if (!r)
                    continue;
                forEachPointAcross(*r, {0.0, 5.5, -12.0}, [&](Point screen) {
                    const Point p = v.toBoard(screen);
                    const Hit kept = i.hitTest(p), pass = i.hitTestChain(p);
                    edgeHits += pass.as<Hit::Edge>() != nullptr;
                    differences += kept != pass || kept != fresh->interaction()->hitTest(p);
                });
            }
        }
        EXPECT_GT(edgeHits, 100) << when;
        EXPECT_EQ(differences, 0) << when;
    };
    const auto act = [&](QList<BoardCommand> commands) {
        EXPECT_EQ(model->act(commands, QStringLiteral("Edit"), false), std::nullopt);
    };
    const auto edge = [](unsigned n, unsigned from, unsigned to) { return makeEdge(uid(n), uid(from), uid(to)); };
    // Writes the board with `change` made, outside the edit pipeline.
    const auto replaced = [&](const std::function<void(Board&)>& change, const IdSet& touched) {
        Board board = model->board();
        change(board);
        ++board.version;
        replaceBoard(*model, board, touched);
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool look = true; // whether the hover looks before the next edit
    };
    const Step steps[] = {
        {"a note added with edges to others", [&] {
             act({BoardCommand::create(note(50, {700, 900, 120, 60})), BoardCommand::connect(edge(1050, 50, 3)),
                  BoardCommand::connect(edge(1051, 12, 50))});
         }},
        {"a note with its edges deleted", [&] { act({BoardCommand::delete_({uid(5)})}); }},
        {"an undo", [&] { model->undo(); }},
        {"a redo", [&] { model->redo(); }},
        {"notes added at once, one moved", [&] {
             act({BoardCommand::create(note(51, {-300, 400, 100, 60})), BoardCommand::create(note(52, {2100, -200, 100, 60})),
                  BoardCommand::connect(edge(1052, 51, 52)), BoardCommand::update(uid(8), std::nullopt, Rect(900, 1500, 100, 60))});
         }},
        {"a note dropped, its edge left", [&] {
             replaced([](Board& b) { b.nodes.removeIf([](const BoardNode& n) { return n.id == uid(9); }); }, {uid(9)});
         }, false},
        {"a note made with its id far away", [&] {
             replaced([&](Board& b) { b.nodes.append(note(9, {-900, 1800, 140, 80})); }, {uid(9)});
         }},
        {"a note deleted", [&] { act({BoardCommand::delete_({uid(20)})}); }, false},
        {"another made with its id and an edge", [&] {
             act({BoardCommand::create(note(20, {1800, 1400, 120, 60})), BoardCommand::connect(edge(1053, 20, 1))});
         }},
    };
    compare("as opened");
    for (const Step& step : steps) {
        step.edit();
        if (!step.look)
            continue;
        compare(step.name);
        if (HasFailure())
            return;
    }
}

TEST(CanvasHitTests, TheMarqueeAnswersAsThePassOverTheBoard)
{
    // Loose notes; a frame with notes and a frame inside it; a preset card with a part; a
    // huge and a NaN frame; then boards the buckets leave to the pass: a parent loop, a
    // missing parent, a repeated id.
    QList<BoardNode> nodes{makeFrame(uid(900), {}, {-300, -300, 1600, 1200}), makeFrame(uid(901), uid(900), {100, 100, 600, 400}),
                           withProp(makeFrame(uid(905), {}, {1500, 0, 400, 300}), QStringLiteral("preset"), JSONValue(QStringLiteral("list"))),
                           withProp(makeNode(uid(906), NodeKind::text, uid(905), {1520, 20, 200, 30}), QStringLiteral("role"),
                                    JSONValue(QStringLiteral("item"))),
                           note(902, {1e300, 0, 1e300, 1e300}), note(903, {std::nan(""), 0, 10, 10})};
    for (unsigned n = 0; n < 90; ++n) {
        BoardNode child = note(n + 1, {double(n * 97 % 1900) - 200, double(n * 61 % 1300) - 200, 80, 60});
        if (n % 3 == 0)
            child.parent = uid(n % 2 ? 900 : 901);
        nodes.append(child);
    }
    const auto compare = [](BoardModel& model, const char* board) {
        int differences = 0;
        for (int k = 0; k < 400; ++k) {
            const Rect r{double(k * 131 % 2300) - 400, double(k * 71 % 1500) - 400, double(k * 37 % 1700),
                         double(k * 53 % 1300)};
            differences += model.interaction()->brushHits(r) != model.brushHits(r);
        }
        const Rect everything{-1e6, -1e6, 2e6, 2e6};
        EXPECT_EQ(model.interaction()->brushHits(everything), model.brushHits(everything)) << board;
        EXPECT_EQ(differences, 0) << board;
    };
    {
        auto model = canvas(nodes);
        compare(*model, "a plain board");
        EXPECT_FALSE(model->interaction()->brushHits({0, 0, 700, 500}).isEmpty());
    }
    struct Bad {
        const char* name;
        std::function<void(QList<BoardNode>&)> spoil;
    };
    const Bad bad[] = {
        {"a parent loop", [](QList<BoardNode>& list) { list[0].parent = uid(901); }},
        {"a missing parent", [](QList<BoardNode>& list) { list[10].parent = uid(4444); }},
        {"a repeated id", [](QList<BoardNode>& list) { list.append(note(5, {0, 0, 5000, 5000})); }},
    };
    for (const Bad& b : bad) {
        QList<BoardNode> spoilt = nodes;
        b.spoil(spoilt);
        auto model = canvas(spoilt);
        compare(*model, b.name);
    }
    // 10,000 frames deep: the walk up is taken once per frame.
    QList<BoardNode> deep;
    for (unsigned n = 0; n < 10000; ++n)
        deep.append(makeFrame(uid(n + 1), n ? std::optional(uid(n)) : std::nullopt, {double(n) * 0.01, 0, 5000, 5000}));
    deep.append(makeNode(uid(20000), NodeKind::note, uid(10000), {200, 200, 50, 50}));
    auto model = canvas(deep);
    EXPECT_EQ(model->interaction()->brushHits({150, 150, 100, 100}), QList<QUuid>{uid(20000)});
}

TEST(CanvasHitTests, RelationshipElbowsAnswerAsThePassOverTheBoard)
{
    // Entities on a grid with relations across it (fan-outs, brackets and detours), a wide
    // entity across the grid, a NaN entity and a relation to a missing one, at three zooms and
    // during a move.
    const QStringList columns{QStringLiteral("id int pk"), QStringLiteral("owner int"), QStringLiteral("ref int")};
    QList<BoardNode> nodes;
    for (unsigned n = 0; n < 40; ++n)
        nodes.append(entity(n + 1, columns, {double(n % 8) * 300, double(n / 8) * 260, 200, 150}));
    nodes.append(entity(99, columns, {std::nan(""), 0, 200, 150}));
    // A wide one across the gap under the first row, starting far left of what it blocks.
    nodes.append(entity(98, columns, {-400, 170, 2600, 80}));
    QList<BoardEdge> edges;
    const Cardinality marks[] = {Cardinality::one, Cardinality::many, Cardinality::zeroOrMany};
    for (unsigned n = 0; n < 90; ++n)
        edges.append(relation(500 + n, n % 40 + 1, QStringLiteral("id"), (n * 7 + 3) % 40 + 1,
                              n % 2 ? QStringLiteral("owner") : QStringLiteral("ref"), marks[n % 3]));
    edges.append(relation(700, 1, QStringLiteral("id"), 99, QStringLiteral("ref")));
    edges.append(relation(701, 2, QStringLiteral("id"), 4242, QStringLiteral("ref")));
    auto model = canvas(nodes, 1, edges);
    const CanvasInteraction& i = *model->interaction();
    const auto compare = [&](const char* when) {
        int differences = 0, detours = 0;
        for (const BoardEdge& e : model->board().edges) {
            const std::optional<EdgeRoute> r = i.route(e), pass = i.routeByPass(e);
            // The relation to the NaN entity runs nowhere either way.
            const auto lost = [](const std::optional<EdgeRoute>& route) {
                return route && !(Rect{route->start, Size{0, 0}}.isFinite() && Rect{route->end, Size{0, 0}}.isFinite());
            };
            differences += !(r == pass || (lost(r) && lost(pass)));
            detours += r && !r->waypoints.isEmpty();
        }
        EXPECT_EQ(differences, 0) << when;
        EXPECT_GT(detours, 0) << when;
    };
    for (const CanvasViewport& v : {CanvasViewport({0, 0}, 1), CanvasViewport({-200, 50}, 0.4), CanvasViewport({30, -70}, 2.5)}) {
        model->setViewport(v);
        compare("at rest");
    }
    model->state(uid(12))->setDragOffset({140, 90});
    compare("during a move");
}

TEST(CanvasHitTests, RelationshipElbowsOnAFieldOfEntitiesAnswerAsThePassOverTheBoard)
{
    // Enough entities that a detour's band is answered by the walk from the top and the bottom
    // and a long segment by the scan along x: a 30 × 20 field of unevenly sized entities,
    // entities of one height side by side (ties at the band's edge), a tall one far out, and
    // relations between far and near ends, at two zooms.
    const QStringList columns{QStringLiteral("id int pk"), QStringLiteral("ref int")};
    QList<BoardNode> nodes;
    for (unsigned n = 0; n < 600; ++n)
        nodes.append(entity(n + 1, columns,
                            {double(n % 30) * 260 + double(n * 37 % 50), double(n / 30) * 230 + double(n * 53 % 60),
                             120 + double(n * 13 % 90), 100 + double(n * 29 % 70)}));
    for (unsigned n = 0; n < 8; ++n)
        nodes.append(entity(800 + n, columns, {double(n) * 900, -300, 150, 120}));
    nodes.append(entity(900, columns, {3000, -2000, 100, 9000}));
    QList<BoardEdge> edges;
    for (unsigned n = 0; n < 160; ++n) {
        const unsigned from = n * 97 % 600 + 1, to = n % 4 ? (n * 389 + 11) % 600 + 1 : from % 599 + 2;
        edges.append(relation(2000 + n, from, QStringLiteral("id"), to, QStringLiteral("ref")));
    }
    edges.append(relation(2500, 800, QStringLiteral("id"), 807, QStringLiteral("ref")));
    edges.append(relation(2501, 900, QStringLiteral("id"), 301, QStringLiteral("ref")));
    auto model = canvas(nodes, 1, edges);
    const CanvasInteraction& i = *model->interaction();
    for (const CanvasViewport& v : {CanvasViewport({0, 0}, 1), CanvasViewport({-900, 300}, 0.3)}) {
        model->setViewport(v);
        int differences = 0, detours = 0;
        for (const BoardEdge& e : model->board().edges) {
            const std::optional<EdgeRoute> r = i.route(e);
            differences += !(r == i.routeByPass(e));
            detours += r && !r->waypoints.isEmpty();
        }
        EXPECT_EQ(differences, 0) << v.scale;
        EXPECT_GT(detours, 20) << v.scale;
    }
}

} // namespace canvas_hit_tests
