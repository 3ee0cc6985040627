// SPDX-License-Identifier: GPL-3.0-or-later
// The edges by area: routing only the edges the index finds near an area gives the routes,
// the spread ends and the edges meeting that area that routing every edge gives, also in
// parts and after a drag, and the labels placed from those routes lie where a pass over
// every route puts them; an index kept through edits answers as one built afresh.
#include "models/board/BoardViewTestSupport.h"

#include "domain/geometry/EdgeAnchors.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/board/EdgeAreaIndex.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "ui/canvas/EdgeRouteCache.h"
#include "ui/canvas/EdgesLayer.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace edge_area_index_tests {

using namespace wexly;

namespace {

// Notes, shapes and entities over 6 000 × 2 000 points; edges between random nodes of every
// route style, half labelled, some leaving their nodes by a given side; a hub with many ends
// on one side (spread past the side), loops, and an edge to a node that is not there.
Board scattered()
{
    QRandomGenerator random(7);
    Board b = test::makeBoard({});
    const int count = 600;
    for (int i = 0; i < count; ++i) {
        const NodeKind kind = i % 23 == 0 ? NodeKind::entity : i % 17 == 0 ? NodeKind::shape : NodeKind::note;
        BoardNode node = test::makeNode(test::uid(unsigned(i + 1)), kind, std::nullopt,
                                        Rect(random.bounded(6000) - 3000.0, random.bounded(2000) * 1.0, 100, 80));
        if (kind == NodeKind::shape) {
            node.props.insert(QStringLiteral("icon"), QStringLiteral("star"));
            node.props.insert(QStringLiteral("text"), QStringLiteral("見出し"));
        }
        b.nodes.append(node);
    }
    static const std::optional<EdgeRouteStyle> styles[] = {std::nullopt, EdgeRouteStyle::curve,
                                                           EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight};
    unsigned id = 0x10000000;
    const auto add = [&](unsigned from, unsigned to) {
        BoardEdge e = test::makeEdge(test::uid(id++), test::uid(from), test::uid(to));
        e.route = styles[random.bounded(4)];
        if (random.bounded(2))
            e.label = QStringLiteral("確認 %1").arg(id % 5);
        if (random.bounded(6) == 0) {
            e.fromSide = EdgeSide::right;
            e.toSide = EdgeSide::left;
        }
        b.edges.append(e);
    };
    for (int i = 1; i < count; ++i) {
        if (random.bounded(3) != 0)
            add(unsigned(random.bounded(i) + 1), unsigned(i + 1));
    }
    for (unsigned k = 0; k < 30; ++k)
        add(5, 200 + k * 7);
    add(40, 40);
    add(41, 99999);
    return b;
}

// Routes made by routing every edge, at the model's zoom.
struct Whole {
    explicit Whole(BoardModel& model)
    {
        (void)routes.update(model);
        anchors = model.interaction()->edgeAnchors();
    }
    EdgeRouteCache routes;
    IdMap<EdgeAnchors::Offsets> anchors;
};

void expectSameNear(const EdgeRouteCache& near, const Whole& whole, const Rect& area, const std::string& at)
{
    ASSERT_EQ(near.entries().size(), whole.routes.entries().size()) << at;
    EXPECT_EQ(near.meeting(area), whole.routes.meeting(area)) << at << ": the edges meeting the area";
    for (qsizetype i : whole.routes.meeting(area)) {
        EXPECT_EQ(near.entries()[i].route, whole.routes.entries()[i].route) << at << ", edge " << i;
        EXPECT_EQ(near.entries()[i].offsets, whole.routes.entries()[i].offsets) << at << ", edge " << i;
    }
}

// Every answer of the two indexes alike: near areas at several zooms, the edges at each node
// (those of removed nodes too), the labelled edges and the nodes' rows.
void expectSameIndex(const EdgeAreaIndex& kept, const BoardModel& model, const QList<QUuid>& gone, const std::string& at)
{
    EdgeAreaIndex fresh;
    fresh.update(model);
    ASSERT_EQ(kept.size(), fresh.size()) << at;
    for (double scale : {0.05, 0.6, 2.0}) {
        for (const Rect& area : {Rect(-1000, 0, 2000, 1000), Rect(2500, 1500, 100, 100), Rect(-3100, -100, 300, 2200),
                                 Rect(-4000, -500, 8000, 3000)})
            ASSERT_EQ(kept.near(area, scale), fresh.near(area, scale))
                << at << ": near " << area.minX() << ", " << area.minY() << " at " << scale;
    }
    for (const BoardNode& node : model.board().nodes)
        ASSERT_EQ(kept.at(node.id), fresh.at(node.id)) << at << ": the edges at a node";
    for (const QUuid& id : gone)
        ASSERT_EQ(kept.at(id), fresh.at(id)) << at << ": the edges at a removed node";
    EXPECT_EQ(kept.labelled(), fresh.labelled()) << at;
    ASSERT_EQ(kept.nodes().size(), fresh.nodes().size()) << at;
    for (qsizetype row = 0; row < fresh.nodes().size(); ++row) {
        const EdgeAreaIndex::Node &a = kept.nodes()[row], &b = fresh.nodes()[row];
        ASSERT_TRUE(a.id == b.id && a.parent == b.parent && a.frame == b.frame) << at << ": node row " << row;
    }
}

} // namespace

TEST(EdgeAreaIndexTests, RoutesNearAnAreaEqualRoutesOfEveryEdgeThere)
{
    const auto model = view_test::openModel(scattered());
    model->setCanvasSize(Size{1000, 700});
    for (double scale : {0.05, 0.3, 1.0, 2.5}) {
        model->setViewport(CanvasViewport(Size{0, 0}, scale));
        const Whole whole(*model);
        EdgeAreaIndex index;
        index.update(*model);
        // Areas in the routes' coordinates: a view, a strip, a corner past the board, everything.
        const QList<Rect> areas{Rect(-400 * scale, 300 * scale, 1000, 700), Rect(-3000 * scale, 900 * scale, 6000 * scale, 40),
                                Rect(3100 * scale, -500 * scale, 300, 300), Rect(-1e6, -1e6, 2e6, 2e6)};
        EdgeRouteCache near;
        for (const Rect& area : areas) {
            const std::string at = "scale " + std::to_string(scale) + ", area at " + std::to_string(area.minX());
            EXPECT_TRUE(near.updateNear(*model, index, area, false, 0)) << at;
            expectSameNear(near, whole, area, at);
            EXPECT_FALSE(near.complete());
        }
        EXPECT_LE(near.routedCount(), model->board().edges.size());
    }
}

TEST(EdgeAreaIndexTests, PartsAndDragsRouteWhatTheWholeBoardRoutes)
{
    const auto model = view_test::openModel(scattered());
    model->setCanvasSize(Size{1000, 700});
    model->setViewport(CanvasViewport(Size{0, 0}, 0.6));
    const Rect area(-600, 200, 1400, 900);
    EdgeAreaIndex index;
    EdgeRouteCache near;
    index.update(*model);
    int calls = 1;
    while (!near.updateNear(*model, index, area, false, 1)) {
        ++calls;
        ASSERT_LT(calls, 1000);
    }
    EXPECT_GT(calls, 1) << "routed in parts";
    expectSameNear(near, Whole(*model), area, "in parts");
    const qsizetype routed = near.routedCount();
    EXPECT_TRUE(near.updateNear(*model, index, area, false, 0));
    EXPECT_EQ(near.routedCount(), routed) << "nothing new to route";

    // A drag of the hub and of a node far off: only the touched nodes' edges are placed again,
    // and the routes follow.
    const quint64 before = index.version();
    for (unsigned n : {5u, 301u}) {
        model->state(test::uid(n))->setDragOffset(Size{700, -350});
        index.touch(test::uid(n));
    }
    EXPECT_FALSE(index.current(*model)) << "a drag moves what the index holds";
    index.update(*model);
    EXPECT_TRUE(index.current(*model));
    EXPECT_NE(index.version(), before);
    EXPECT_TRUE(near.updateNear(*model, index, area, false, 0));
    expectSameNear(near, Whole(*model), area, "after a drag");

    // The index kept through the drag answers as one made afresh.
    EdgeAreaIndex fresh;
    fresh.update(*model);
    for (const Rect& board : {Rect(-1000, 0, 2000, 1000), Rect(2500, 1500, 100, 100), Rect(-4000, -500, 8000, 3000)})
        EXPECT_EQ(index.near(board, 0.6), fresh.near(board, 0.6)) << board.minX();
}

// A text fitted to its text resizes its node while the view moves: the routes away from it
// stay those made before, those at it and at its neighbours are made again, and all of them
// are those of a pass over every edge; a second change before the routes look builds anew.
TEST(EdgeAreaIndexTests, AStepOfTheIndexMakesAgainOnlyTheRoutesNearWhatChanged)
{
    const auto model = view_test::openModel(scattered());
    model->setCanvasSize(Size{1000, 700});
    model->setViewport(CanvasViewport(Size{0, 0}, 0.6));
    const Rect area(-1e6, -1e6, 2e6, 2e6);
    EdgeAreaIndex index;
    QObject::connect(&stateSignals(*model), &NodeStateSignals::stateChanged,
                     [&index](NodeState* state, int) { index.touch(state->id()); });
    EdgeRouteCache near;
    index.update(*model);
    ASSERT_TRUE(near.updateNear(*model, index, area, false, 0));
    const QList<BoardEdge>& edges = model->board().edges;
    const auto routeOf = [&](qsizetype i) { return near.entries()[i].route.operator->(); };
    QList<const EdgeRoute*> before;
    // Held, so that a route made again cannot be given the address of the one it replaces.
    QList<EdgeRouteCache::Route> held;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        before.append(routeOf(i));
        held.append(near.entries()[i].route);
    }

    // The hub and its neighbours: their routes are made again.
    const QUuid hub = test::uid(5);
    IdSet around{hub};
    for (qsizetype j : index.at(hub)) {
        around.insert(edges[j].from);
        around.insert(edges[j].to);
    }
    const Rect frame = model->board().node(hub)->frame;
    ASSERT_TRUE(model->applyUnrecorded(
        {BoardCommand::update(hub, std::nullopt, Rect(frame.origin, Size{frame.size.width + 90, frame.size.height + 40}))},
        QStringLiteral("fit")));
    index.update(*model);
    ASSERT_TRUE(index.lastPlaced().has_value());
    ASSERT_TRUE(near.updateNear(*model, index, area, false, 0));
    expectSameNear(near, Whole(*model), area, "after a resize");
    int kept = 0;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        if (!before[i])
            continue;
        const bool nearHub = around.contains(edges[i].from) || around.contains(edges[i].to);
        if (nearHub)
            EXPECT_NE(routeOf(i), before[i]) << "edge " << i << " is made again";
        else
            kept += routeOf(i) == before[i] ? 1 : 0;
    }
    EXPECT_GT(kept, edges.size() / 2) << "the routes away from the hub are kept";

    // Two changes between looks: everything is made again, alike.
    for (const unsigned n : {301u, 302u}) {
        const Rect r = model->board().node(test::uid(n))->frame;
        ASSERT_TRUE(model->applyUnrecorded({BoardCommand::update(test::uid(n), std::nullopt, r.offsetBy(40, 30))},
                                           QStringLiteral("fit")));
        index.update(*model);
    }
    ASSERT_TRUE(near.updateNear(*model, index, area, false, 0));
    expectSameNear(near, Whole(*model), area, "after two moves");
}

TEST(EdgeAreaIndexTests, LabelsFromRoutesNearTheViewLieWhereAPassOverEveryRoutePutsThem)
{
    // Labels crowd here: a plate in view may have moved for one whose edge lies out of view.
    Board b = scattered();
    for (qsizetype i = 0; i < b.edges.size(); ++i)
        b.edges[i].label = QStringLiteral("長いラベルの確認 %1").arg(i % 9);
    const auto model = view_test::openModel(b);
    model->setCanvasSize(Size{1000, 700});
    const double scale = 1.2;
    model->setViewport(CanvasViewport(Size{0, 0}, scale));
    const Whole whole(*model);
    EdgeAreaIndex index;
    index.update(*model);
    const Rect everywhere(-1e7, -1e7, 2e7, 2e7);
    const EdgesLayer::Labels all = EdgesLayer::placeLabels(*model, whole.routes, whole.routes.meeting(everywhere), scale);
    qsizetype shown = 0;
    for (const Rect& view : {Rect(-500 * scale, 200 * scale, 300, 200), Rect(1000 * scale, 900 * scale, 300, 200),
                             Rect(-2000 * scale, 1500 * scale, 300, 200)}) {
        EdgeRouteCache near;
        ASSERT_TRUE(near.updateNear(*model, index, view, true, 0));
        const EdgesLayer::Labels placed = EdgesLayer::placeLabels(*model, near, near.meeting(everywhere), scale);
        for (qsizetype i : whole.routes.meeting(view)) {
            const bool has = i < all.size() && all[i];
            ASSERT_EQ(i < placed.size() && placed[i], has) << "edge " << i;
            if (has) {
                EXPECT_EQ(placed[i]->plate, all[i]->plate) << "edge " << i << " in the view at " << view.minX();
                ++shown;
            }
        }
    }
    EXPECT_GT(shown, 10);
}

TEST(EdgeAreaIndexTests, AnIndexKeptThroughEditsAnswersAsOneBuiltAfresh)
{
    const auto model = view_test::openModel(scattered());
    model->setCanvasSize(Size{1000, 700});
    EdgeAreaIndex kept;
    // As the edge layer does: the nodes whose states an edit changed are touched.
    QObject::connect(&stateSignals(*model), &NodeStateSignals::stateChanged,
                     [&kept](NodeState* state, int) { kept.touch(state->id()); });
    kept.update(*model);
    const auto edgeAt = [&](qsizetype i) { return model->board().edges.at(i); };
    const auto edge = [](unsigned id, unsigned from, unsigned to) {
        return test::makeEdge(test::uid(id), test::uid(from), test::uid(to));
    };
    BoardNode added = test::makeNode(test::uid(5000), NodeKind::note, std::nullopt, Rect(2900, 1900, 120, 90));
    BoardEdge relabelled = edgeAt(100);
    relabelled.label = QStringLiteral("新しいラベル");
    BoardEdge unlabelled = edgeAt(101);
    unlabelled.label.reset();
    BoardEdge rewired = edgeAt(150);
    rewired.to = test::uid(333);
    const QList<QUuid> middle{edgeAt(10).id, edgeAt(11).id, edgeAt(12).id, edgeAt(300).id};
    const auto grown = [&](unsigned id, double by) {
        Rect frame = model->board().node(test::uid(id))->frame;
        frame.size.height += by;
        return BoardCommand::update(test::uid(id), {}, frame);
    };
    // As texts fitted together: many nodes a few points taller, most boxes within the cells
    // they lay in, some across a cell's border (entities left alone: one builds anew).
    QList<BoardCommand> fitted;
    for (unsigned id = 100; id < 220; ++id) {
        if ((id - 1) % 23 != 0)
            fitted.append(grown(id, double(id % 7) * 3 + 1));
    }
    struct Edit {
        const char* what;
        QList<BoardCommand> commands;
        QList<QUuid> gone;
    };
    const QList<Edit> edits{
        {"a note moved far", {BoardCommand::update(test::uid(7), {}, Rect(2800, -400, 100, 80))}, {}},
        {"a note a little taller", {grown(8, 2)}, {}},
        {"many notes a little taller", fitted, {}},
        {"the hub moved and grew", {BoardCommand::update(test::uid(5), {}, Rect(-2900, 1800, 400, 300))}, {}},
        {"an edge added at the end", {BoardCommand::connect(edge(0x20000001, 7, 250))}, {}},
        {"edges removed from the middle", {BoardCommand::disconnect(middle)}, {}},
        {"an edge's label set and another's taken away",
         {BoardCommand::updateEdge(relabelled), BoardCommand::updateEdge(unlabelled)}, {}},
        {"an edge given another end", {BoardCommand::updateEdge(rewired)}, {}},
        {"a node added with an edge to it",
         {BoardCommand::create(added), BoardCommand::connect(edge(0x20000002, 5000, 12))}, {}},
        {"a node with edges deleted", {BoardCommand::delete_({test::uid(12)})}, {test::uid(12)}},
        {"nodes deleted from the start and the middle",
         {BoardCommand::delete_({test::uid(2), test::uid(3), test::uid(260), test::uid(261)})},
         {test::uid(2), test::uid(3), test::uid(260), test::uid(261)}},
        {"a node brought to the front", {BoardCommand::bringToFront(test::uid(30))}, {}},
        {"an entity moved", {BoardCommand::update(test::uid(24), {}, Rect(100, 2400, 120, 90))}, {}},
    };
    for (const Edit& edit : edits) {
        ASSERT_EQ(model->act(edit.commands, QString::fromUtf8(edit.what)), std::nullopt) << edit.what;
        EXPECT_FALSE(kept.current(*model)) << edit.what;
        kept.update(*model);
        EXPECT_TRUE(kept.current(*model)) << edit.what;
        expectSameIndex(kept, *model, edit.gone, edit.what);
    }
    // Undone in turn, each step back answers as a fresh index too.
    for (qsizetype k = edits.size(); k-- > 0;) {
        model->undo();
        kept.update(*model);
        expectSameIndex(kept, *model, {}, std::string("undone: ") + edits[k].what);
    }
}

} // namespace edge_area_index_tests
