// SPDX-License-Identifier: GPL-3.0-or-later
// The kept edge routes: after every kind of change they equal a fresh computation, only the
// edges a change reaches are routed again, and the box index finds what a pass over every
// edge finds. The edges layer's kept picture: pans within a tile draw nothing, a zoom step
// draws once its render scale settles, and thin edges still show.
#include "models/board/BoardViewTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include "domain/geometry/EdgeAnchors.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "ui/canvas/BoardContentSeen.h"
#include "ui/canvas/EdgeRouteCache.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/canvas/FrameLabelsLayer.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodesLayer.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QMouseEvent>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace edge_route_cache_tests {

using namespace wexly;

namespace {

BoardNode place(unsigned n, double x, double y, NodeKind kind = NodeKind::note)
{
    return test::makeNode(test::uid(n), kind, std::nullopt, Rect(x, y, 100, 80));
}

BoardEdge edge(unsigned id, unsigned from, unsigned to, std::optional<EdgeRouteStyle> style = std::nullopt)
{
    BoardEdge e = test::makeEdge(test::uid(id), test::uid(from), test::uid(to));
    e.route = style;
    return e;
}

// Six nodes; node 1 spreads three curved ends on its right side, node 2 sends three
// right-angled edges that share a bend, node 6 is a shape whose caption moves its ends.
Board connectedBoard()
{
    BoardNode shape = place(6, 700, 300, NodeKind::shape);
    shape.props.insert(QStringLiteral("icon"), QStringLiteral("star"));
    Board b = test::makeBoard({place(1, 0, 0), place(2, 0, 300), place(3, 400, -100), place(4, 400, 100),
                               place(5, 400, 400), shape});
    b.edges = {edge(50, 1, 3), edge(51, 1, 4), edge(52, 1, 5),
               edge(53, 2, 3, EdgeRouteStyle::orthogonal), edge(54, 2, 4, EdgeRouteStyle::orthogonal),
               edge(55, 2, 5, EdgeRouteStyle::orthogonal), edge(56, 5, 6, EdgeRouteStyle::straight),
               edge(57, 4, 99)};
    return b;
}

// What every route reads, computed afresh without any kept state, at the routes' viewport:
// the board's zoom with no offset.
void expectFresh(BoardModel& model, const EdgeRouteCache& cache, const char* step)
{
    CanvasInteraction& interaction = *model.interaction();
    const CanvasViewport shownViewport = model.viewport();
    model.setViewport(CanvasViewport(Size{0, 0}, shownViewport.scale));
    const CanvasViewport& viewport = model.viewport();
    const auto rectOf = [&](const QUuid& id) -> std::optional<Rect> {
        const NodeState* state = model.state(id);
        if (!state)
            return std::nullopt;
        const Rect f = state->displayFrame();
        const Rect r = Rect(viewport.toScreen(f.origin), Size{f.width() * viewport.scale, f.height() * viewport.scale})
                           .standardized();
        return r.isFinite() ? std::optional(r) : std::nullopt;
    };
    const IdMap<EdgeAnchors::Offsets> anchors = EdgeAnchors::compute(
        model.board().edges, rectOf, [&](const BoardEdge& e) { return interaction.sides(e); });
    EXPECT_EQ(cache.anchors(), anchors) << step;
    EXPECT_EQ(interaction.edgeAnchors(), anchors) << step;
    const QList<BoardEdge>& edges = model.board().edges;
    ASSERT_EQ(cache.entries().size(), edges.size()) << step;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(cache.edges()[i], edges[i]) << step;
        EXPECT_EQ(cache.entries()[i].route, interaction.route(edges[i])) << step << " edge " << i;
    }
    model.setViewport(shownViewport);
}

} // namespace

TEST(EdgeRouteCacheTests, KeptRoutesEqualAFreshComputationAfterEveryChange)
{
    const auto model = view_test::openModel(connectedBoard());
    model->setCanvasSize(Size{1000, 700});
    EdgeRouteCache cache;
    EXPECT_EQ(cache.update(*model), 8) << "the first pass routes every edge";
    expectFresh(*model, cache, "first");
    EXPECT_EQ(cache.update(*model), 0) << "nothing changed";

    const auto frameOf = [&](unsigned n) { return model->state(test::uid(n))->node().frame; };
    const auto moveTo = [&](unsigned n, double x, double y) {
        Board b = model->board();
        for (BoardNode& node : b.nodes) {
            if (node.id == test::uid(n))
                node.frame.origin = Point{x, y};
        }
        b.version += 1;
        view_test::replaceBoard(*model, b, IdSet{test::uid(n)});
    };
    const auto editEdges = [&](const std::function<void(QList<BoardEdge>&)>& change) {
        Board b = model->board();
        change(b.edges);
        b.version += 1;
        view_test::replaceBoard(*model, b, {});
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        qsizetype mostRouted; // routes made again at most; -1 for all of them, 0 for none
    };
    const QList<Step> steps{
        {"drag a lone end", [&] { model->state(test::uid(3))->setDragOffset(Size{0, 30}); }, 4},
        {"drag an end of the shared bend", [&] { model->state(test::uid(2))->setDragOffset(Size{-20, 5}); }, 4},
        {"preview a resize", [&] { model->state(test::uid(5))->setPreviewFrame(Rect(380, 420, 200, 60)); }, 8},
        {"end the preview", [&] { model->state(test::uid(5))->setPreviewFrame(std::nullopt); }, 8},
        {"commit a move", [&] { moveTo(4, 450, frameOf(4).minY() + 60); }, 8},
        {"caption the shape",
         [&] {
             NodeState* shape = model->state(test::uid(6));
             BoardNode node = shape->node();
             node.props.insert(QStringLiteral("text"), QStringLiteral("見出し"));
             shape->setNode(node);
         },
         2},
        {"restyle an edge", [&] { editEdges([](QList<BoardEdge>& e) { e[0].route = EdgeRouteStyle::orthogonal; }); },
         8},
        {"add an edge", [&] { editEdges([](QList<BoardEdge>& e) { e.append(edge(58, 2, 6, EdgeRouteStyle::orthogonal)); }); },
         8},
        {"remove an edge of the bend", [&] { editEdges([](QList<BoardEdge>& e) { e.removeAt(3); }); }, 8},
        {"pan", [&] { model->setViewport(CanvasViewport(Size{-35, 12}, 1)); }, 0},
        {"zoom", [&] { model->setViewport(CanvasViewport(Size{-35, 12}, 0.37)); }, -1},
        {"new states", [&] { model->rebuildStates(); }, -1},
    };
    for (const Step& step : steps) {
        step.change();
        if (step.name == std::string_view("new states"))
            cache.reset();
        const qsizetype routed = cache.update(*model);
        if (step.mostRouted >= 0)
            EXPECT_LE(routed, step.mostRouted) << step.name;
        else
            EXPECT_EQ(routed, model->board().edges.size()) << step.name;
        if (step.mostRouted != 0) {
            EXPECT_GT(routed, 0) << step.name;
        }
        expectFresh(*model, cache, step.name);
        EXPECT_EQ(cache.update(*model), 0) << step.name << ": kept until the next change";
    }
}

// Routed a part at a time, the routes come out as routed at once; until the last part the
// routes kept are those of before, and a zoom between two updates routes everything again.
TEST(EdgeRouteCacheTests, RoutesMadeInPartsEqualRoutesMadeAtOnce)
{
    Board b = connectedBoard();
    for (unsigned i = 0; i < 600; ++i) {
        b.nodes.append(place(100 + i, double(i % 30) * 150, double(i / 30) * 140));
        if (i > 0)
            b.edges.append(edge(2000 + i, 100 + i, 100 + (i * 37 + 11) % 600,
                                i % 3 == 0 ? std::optional(EdgeRouteStyle::orthogonal) : std::nullopt));
    }
    const auto model = view_test::openModel(b);
    model->setCanvasSize(Size{1000, 700});
    for (double scale : {1.0, 0.4}) {
        model->setViewport(CanvasViewport(Size{0, 0}, scale));
        EdgeRouteCache atOnce;
        atOnce.update(*model);
        EdgeRouteCache inParts;
        if (scale != 1.0) {
            // Kept from the zoom before: they stay until the last part.
            model->setViewport(CanvasViewport(Size{0, 0}, 1.0));
            inParts.update(*model);
            model->setViewport(CanvasViewport(Size{0, 0}, scale));
        }
        const QList<EdgeRouteCache::Entry> before = inParts.entries();
        int calls = 1;
        while (!inParts.updateFor(*model, 1)) {
            ++calls;
            ASSERT_EQ(inParts.entries().size(), before.size()) << "kept until the last part";
            ASSERT_LT(calls, 1000);
        }
        EXPECT_GT(calls, 2) << "routed in parts";
        EXPECT_FALSE(inParts.updating());
        ASSERT_EQ(inParts.entries().size(), atOnce.entries().size());
        for (qsizetype i = 0; i < atOnce.entries().size(); ++i)
            EXPECT_EQ(inParts.entries()[i].route, atOnce.entries()[i].route) << "scale " << scale << ", edge " << i;
        EXPECT_EQ(inParts.meeting(Rect(0, 0, 900, 900)), atOnce.meeting(Rect(0, 0, 900, 900)));
        expectFresh(*model, inParts, "in parts");
    }
}

TEST(EdgeRouteCacheTests, TheBoxIndexFindsWhatAPassOverEveryEdgeFinds)
{
    Board b = connectedBoard();
    // A long edge that covers many cells, and one whose end cannot be placed.
    b.nodes.append(place(7, 20000, 9000));
    b.nodes.append(place(8, 1e300, 0));
    b.edges.append(edge(60, 1, 7));
    b.edges.append(edge(61, 1, 8));
    const auto model = view_test::openModel(b);
    EdgeRouteCache cache;
    (void)cache.update(*model);
    const QList<Rect> areas{Rect(0, 0, 1000, 700),     Rect(-5000, -5000, 40000, 20000), Rect(450, 50, 10, 10),
                            Rect(9000, 4000, 10, 10),  Rect(-900, -900, 10, 10),         Rect(100, 40, 0, 0),
                            Rect(-1e9, -1e9, 2e9, 2e9)};
    for (const Rect& area : areas) {
        QList<qsizetype> expected;
        for (qsizetype i = 0; i < cache.entries().size(); ++i) {
            const EdgeRouteCache::Entry& e = cache.entries()[i];
            if (e.shown && e.box.minX() <= area.maxX() && e.box.maxX() >= area.minX() &&
                e.box.minY() <= area.maxY() && e.box.maxY() >= area.minY())
                expected.append(i);
        }
        EXPECT_EQ(cache.meeting(area), expected) << area.minX() << "," << area.minY();
    }
    EXPECT_FALSE(cache.entries().last().shown) << "an end at an absurd distance is not drawn";
}

namespace {

class EdgesLayerPictureTest : public canvas_test::CanvasFixture {
protected:
    EdgesLayer* edges() const { return dynamic_cast<EdgesLayer*>(view->layer(BoardCanvasView::Slot::edges)); }
    void viewport(double ox, double oy, double scale) { shown().setViewport(CanvasViewport(Size{ox, oy}, scale)); }
    // The nodes and edges of `content` shown on a canvas of `size`.
    void show(const Board& content, QSize size)
    {
        Board b = shown().board();
        b.nodes = content.nodes;
        b.edges = content.edges;
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
        makeView(size);
    }
    void prepare() { show(connectedBoard(), {800, 600}); }
    // What a canvas of `size` made fresh at the board's view shows.
    QImage freshPicture(QSize size) const
    {
        BoardCanvasView fresh(*model, stageLayers());
        Appearance::set(&fresh, false);
        fresh.resize(size);
        fresh.setRenderScale(shown().viewport().scale);
        return test::grabImage(&fresh);
    }
    // What the canvas shows once the layers have finished what they draw (on workers and
    // over later turns for the large boards).
    QImage settle()
    {
        QElapsedTimer waited;
        waited.start();
        const auto nodesWorking = [&] {
            for (const BoardCanvasView::Slot slot : {BoardCanvasView::Slot::backdropNodes, BoardCanvasView::Slot::frontNodes})
                if (const auto* nodes = dynamic_cast<const NodesLayer*>(view->layer(slot)); nodes && nodes->working())
                    return true;
            return false;
        };
        // The view is never shown, so nothing paints it when a layer asks for a paint: each turn
        // paints it, as the application's loop does for a shown canvas (a layer arms the drawing
        // of the tiles it owes when it paints).
        while (((edges() && edges()->working()) || nodesWorking()) && waited.elapsed() < 120000) {
            wexly::test::awaitEvents(20);
            (void)grab();
        }
        // The node layers draw what they owe a few tiles a turn, some on timers: until the canvas
        // has held still for half a second (a busy machine's turn may bring nothing new).
        QImage shownNow = grab();
        QElapsedTimer still;
        still.start();
        while (still.elapsed() < 500 && waited.elapsed() < 240000) {
            wexly::test::awaitEvents(10);
            QImage next = grab();
            if (next != shownNow) {
                shownNow = std::move(next);
                still.restart();
            }
        }
        return shownNow;
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
};

} // namespace

TEST_F(EdgesLayerPictureTest, PansWithinATileDrawNothingAndAZoomDrawsOnceSettled)
{
    prepare();
    viewport(-30, -20, 1);
    (void)grab();
    ASSERT_TRUE(edges());
    EXPECT_EQ(edges()->redraws(), 1);

    viewport(-60, -50, 1); // within one tile
    (void)grab();
    EXPECT_EQ(edges()->redraws(), 1);

    viewport(-500, -50, 1); // across a tile border
    (void)grab();
    EXPECT_EQ(edges()->redraws(), 2);
    EXPECT_FALSE(edges()->picture().wasWhole()) << "only the tiles coming into view";

    viewport(-500, -50, 0.9);
    (void)grab();
    EXPECT_FALSE(edges()->redraws() > 2 && edges()->picture().wasWhole())
        << "a zoom step stretches the picture, drawing at most the tiles coming into view";
    const int stretched = edges()->redraws();
    view->setRenderScale(0.9);
    (void)grab();
    (void)grab();
    EXPECT_EQ(edges()->redraws(), stretched + 1) << "drawn once when the render scale settles";
    EXPECT_TRUE(edges()->picture().wasWhole());

    shown().setSelectedEdgeID(test::uid(50));
    (void)grab();
    EXPECT_EQ(edges()->redraws(), stretched + 2) << "the selected edge's look";

    shown().state(test::uid(3))->setDragOffset(Size{0, 40});
    (void)grab();
    EXPECT_EQ(edges()->redraws(), stretched + 3) << "a dragged end";
    // The kept route lies at the zoom with no offset.
    const CanvasViewport shownViewport = shown().viewport();
    shown().setViewport(CanvasViewport(Size{0, 0}, shownViewport.scale));
    EXPECT_EQ(edges()->routes().entries()[0].route, shown().interaction()->route(shown().board().edges[0]));
}

TEST_F(EdgesLayerPictureTest, TheViewStoredWithTheBoardDrawsNoEdgeAgain)
{
    prepare();
    viewport(-30, -20, 0.8);
    view->setRenderScale(0.8);
    (void)grab();
    ASSERT_TRUE(edges());
    const int drawn = edges()->redraws();
    const QImage before = grab();
    // A zoom settles by writing its view into the board, a change of the board of its own.
    shown().persistViewport();
    EXPECT_EQ(grab(), before);
    EXPECT_EQ(edges()->redraws(), drawn) << "nothing drawn changed";

    // Which changes count: anything but the stored viewport alone.
    Board b = shown().board();
    BoardContentSeen seen(b);
    struct Case {
        const char* name;
        std::function<void(Board&)> change;
        bool counts;
    };
    const QList<Case> cases{
        {"the stored viewport", [](Board& x) { x.viewport.scale *= 2; }, false},
        {"nothing", [](Board&) {}, true},
        {"a new version", [](Board& x) { x.version += 1; }, true},
        {"the viewport and a new version", [](Board& x) { x.viewport.offsetX += 5; x.version += 1; }, true},
        {"a node fewer", [](Board& x) { x.viewport.offsetX += 5; x.nodes.removeAt(x.nodes.size() - 1); }, true},
        {"an edge fewer", [](Board& x) { x.viewport.offsetX += 5; x.edges.removeLast(); }, true},
        {"another board", [](Board& x) { x.viewport.offsetX += 5; x.id = test::uid(999); }, true},
    };
    for (const Case& c : cases) {
        c.change(b);
        EXPECT_EQ(seen.changed(b), c.counts) << c.name;
    }
}

namespace {

// `count` notes scattered over 20 000 × 5 000 points, about two edges for every three nodes
// between random ones (long edges across the board), half of them labelled, some curved,
// right-angled and straight.
void scatter(Board& b, int count)
{
    QRandomGenerator random(11);
    b.nodes.clear();
    b.edges.clear();
    b.nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        b.nodes.append(place(unsigned(i + 1), random.bounded(20000) - 10000.0, random.bounded(5000) * 1.0));
        if (i > 0 && random.bounded(3) != 0) {
            BoardEdge e = edge(unsigned(0x10000000 + i), unsigned(random.bounded(i) + 1), unsigned(i + 1));
            static const std::optional<EdgeRouteStyle> styles[] = {std::nullopt, EdgeRouteStyle::curve,
                                                                   EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight};
            e.route = styles[random.bounded(4)];
            if (random.bounded(2))
                e.label = QStringLiteral("確認 %1").arg(i % 7);
            b.edges.append(e);
        }
    }
}

// A board just past the edges from which the layer routes near the view and draws on its
// worker: it takes every path a larger one takes, at a fraction of its cost under the sanitizers.
constexpr int pastWorker = 6500;

qsizetype differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return qsizetype(a.width()) * a.height();
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qsizetype out = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            out += x.pixel(column, row) != y.pixel(column, row) ? 1 : 0;
    return out;
}

} // namespace

// Zoomed by a step and left to rest there, then back to the fitted view at rest: every kept
// picture (edges, nodes) shows what a canvas made fresh at that view shows, pixel for pixel.
TEST_F(EdgesLayerPictureTest, AtRestAfterAZoomAndBackThePictureIsAFreshCanvasPicture)
{
    const QSize size(640, 400);
    for (int count : {1000, pastWorker, 100000}) {
        Board b = shown().board();
        scatter(b, count);
        if (count == pastWorker) {
            ASSERT_GT(b.edges.size(), EdgesLayer::workerEdges);
        }
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
        makeView(size);
        // 20 000 × 5 000 points fitted.
        const double scale = 600.0 / 20300;
        const CanvasViewport fitted(Size{320, 200 - 2500 * scale}, scale);
        shown().setViewport(fitted);
        view->setRenderScale(scale);
        (void)grab();
        CanvasViewport zoomed = fitted;
        zoomed.zoomBy(1.02, Point{350, 180});
        shown().setViewport(zoomed);
        (void)grab(); // stretched
        view->setRenderScale(zoomed.scale);
        (void)grab(); // at rest there
        shown().setViewport(fitted);
        (void)grab();
        view->setRenderScale(scale);
        const QImage after = grab();

        BoardCanvasView fresh(*model, stageLayers());
        Appearance::set(&fresh, false);
        fresh.resize(size);
        fresh.setRenderScale(scale);
        const QImage expected = test::grabImage(&fresh);
        EXPECT_EQ(differingPixels(after, expected), 0) << count << " nodes";
        view.reset();
    }
}

// A person's use of a large board at two views, fitted (every edge a hairline) and at 0.6
// over the middle (labels shown): at rest after a zoom step in, after a step back out and
// after a drag with the hand through the canvas's input, once the layer has finished what it
// draws (on a worker for the large boards), the canvas shows what a fresh canvas at that view
// shows, pixel for pixel.
TEST_F(EdgesLayerPictureTest, AtRestAfterZoomsAndADragThePictureIsAFreshCanvasPicture)
{
    const QSize size(640, 400);
    // 100k here takes about ten minutes under the sanitizers; the zoom test above keeps that size.
    for (int count : {1000, pastWorker}) {
        Board b = shown().board();
        scatter(b, count);
        if (count == pastWorker) {
            ASSERT_GT(b.edges.size(), EdgesLayer::workerEdges);
        }
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
        for (double scale : {600.0 / 20300, 0.6}) {
            const std::string at = std::to_string(count) + " nodes at " + std::to_string(scale);
            makeView(size);
            shown().setViewport(CanvasViewport(Size{320, 200 - 2500 * scale}, scale));
            view->setRenderScale(scale);
            (void)settle();
            const auto zoom = [&](double factor) {
                CanvasViewport v = shown().viewport();
                v.zoomBy(factor, Point{350, 180});
                shown().setViewport(v);
                (void)grab(); // stretched
                view->setRenderScale(v.scale);
                (void)grab(); // the first frame at rest
            };
            zoom(1.05);
            EXPECT_EQ(differingPixels(settle(), freshPicture(size)), 0) << at << ", zoomed in";
            zoom(1 / 1.05);
            EXPECT_EQ(differingPixels(settle(), freshPicture(size)), 0) << at << ", zoomed back out";

            shown().interaction()->setTool(CanvasTool::hand);
            const QPointF from(320, 200);
            mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            for (int i = 1; i <= 10; ++i) {
                mouse(QEvent::MouseMove, from + QPointF(-20 * i, -6 * i), Qt::NoButton, Qt::LeftButton);
                (void)grab();
            }
            mouse(QEvent::MouseButtonRelease, from + QPointF(-200, -60), Qt::LeftButton, Qt::NoButton);
            shown().interaction()->setTool(CanvasTool::select);
            EXPECT_LT(shown().viewport().offset.width, 320 - 150) << at << ": the drag panned the view";
            EXPECT_EQ(differingPixels(settle(), freshPicture(size)), 0) << at << ", dragged";
            view.reset();
        }
    }
}

// A large board at 0.6, ten zoom steps in and as many out to the kept picture's zoom, then a
// drag with the hand of 400 points to the left and one back: the routes near the tiles a pan
// brings into view are made over later turns, those tiles owed till then. Between two turns
// of that routing the view zooms away and back, which breaks it off, and a frame is shown.
// At rest after each drag the canvas shows what a fresh canvas shows, pixel for pixel.
TEST_F(EdgesLayerPictureTest, AtRestAfterADragAwayAndBackOverOwedTilesThePictureIsAFreshCanvasPicture)
{
    const QSize size(800, 400);
    Board b = shown().board();
    scatter(b, pastWorker);
    b.version += 1;
    shown().setBoard(b);
    shown().rebuildStates();
    makeView(size);
    const double scale = 0.6;
    const CanvasViewport kept(Size{400, 200 - 2500 * scale}, scale);
    shown().setViewport(kept);
    view->setRenderScale(scale);
    (void)settle();
    // Wheel notches in over the right of the canvas and out over its left, the zoom back at
    // the kept picture's: the view comes back panned by most of the canvas's width.
    CanvasViewport v = kept;
    for (int i = 0; i < 10; ++i) {
        v.zoomBy(1.2, Point{790, 200});
        shown().setViewport(v);
        (void)grab();
    }
    view->setRenderScale(v.scale);
    (void)grab();
    wexly::test::awaitEvents(20); // the routes of that zoom begun
    for (int i = 0; i < 10; ++i) {
        v.zoomBy(1 / 1.2, Point{10, 200});
        shown().setViewport(i < 9 ? v : CanvasViewport(v.offset, scale));
        (void)grab();
    }
    view->setRenderScale(scale);
    (void)grab();

    // While the routes near the view are made over later turns, a zoom away and back between
    // two of them, with a frame shown.
    int brokenOff = 0;
    const auto breakOff = [&] {
        if (!edges()->routingNear())
            return;
        const CanvasViewport at = shown().viewport();
        CanvasViewport away = at;
        away.zoomBy(1.2, Point{400, 200});
        shown().setViewport(away);
        wexly::test::awaitEvents(20);
        shown().setViewport(at);
        (void)grab();
        ++brokenOff;
    };
    breakOff();
    const double returned = shown().viewport().offset.width;
    EXPECT_LT(returned, kept.offset.width - 600);
    const auto drag = [&](double dx) {
        shown().interaction()->setTool(CanvasTool::hand);
        const QPointF from(400, 200);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 20; ++i) {
            mouse(QEvent::MouseMove, from + QPointF(dx * i / 20, 0), Qt::NoButton, Qt::LeftButton);
            (void)grab();
            breakOff();
        }
        mouse(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
        shown().interaction()->setTool(CanvasTool::select);
    };
    drag(-400);
    EXPECT_NEAR(shown().viewport().offset.width, returned - 400, 1);
    EXPECT_EQ(differingPixels(settle(), freshPicture(size)), 0) << "dragged away";
    drag(400);
    EXPECT_NEAR(shown().viewport().offset.width, returned, 1);
    EXPECT_EQ(differingPixels(settle(), freshPicture(size)), 0) << "dragged back";
    EXPECT_GT(brokenOff, 0) << "the routes near a pan were made over later turns";
}

// Edits while the picture is stretched by a zoom: an edge's colour, a note moved, a new edge
// and one taken away, then a pan across tile borders that draws tiles with what the layer kept
// from earlier tiles. Each view at rest equals a fresh canvas's, so no kept look or line shows
// an edge as it was.
TEST_F(EdgesLayerPictureTest, EditsWhileZoomedShowAtRestAsOnAFreshCanvas)
{
    prepare();
    const QSize size(800, 600);
    const CanvasViewport start(Size{-30, -20}, 1);
    shown().setViewport(start);
    view->setRenderScale(1);
    (void)grab();
    CanvasViewport zoomed = start;
    zoomed.zoomBy(1.02, Point{350, 180});
    shown().setViewport(zoomed);
    (void)grab(); // stretched

    Board b = shown().board();
    b.edges[0].color = QStringLiteral("#e03030");
    b.edges[1].width = 5;
    b.edges.removeAt(4);
    b.edges.append(edge(70, 3, 6));
    for (BoardNode& node : b.nodes) {
        if (node.id == test::uid(4))
            node.frame.origin = Point{520, 160};
    }
    b.version += 1;
    view_test::replaceBoard(shown(), b, IdSet{test::uid(4)});
    (void)grab(); // still stretched, the edits drawn at the kept zoom

    const auto expectFresh = [&](const char* step) {
        const QImage shownNow = grab();
        EXPECT_EQ(differingPixels(shownNow, freshPicture(size)), 0) << step;
    };
    view->setRenderScale(zoomed.scale);
    expectFresh("at rest after the edits");

    // A pan across tile borders after a drag of a note's end: the tiles drawn then see the
    // moved route, not the route an earlier tile of the same picture drew.
    shown().state(test::uid(3))->setDragOffset(Size{0, 60});
    (void)grab();
    CanvasViewport panned = shown().viewport();
    panned.offset = Size{panned.offset.width - 420, panned.offset.height - 260};
    shown().setViewport(panned);
    (void)grab();
    shown().state(test::uid(3))->setDragOffset(Size{0, 0});
    expectFresh("panned after a drag ended");
}

// A hovered or selected edge changes only its own look: the kept picture draws again the
// tiles that edge crosses, not the whole picture (on a large board, not a picture made anew on
// the worker, whose placing of every label and drawing of every tile held the first pans after
// an open), and at rest the canvas shows what a fresh canvas with the same hover and selection
// shows, on a small board and on one whose tiles are drawn on the worker.
TEST_F(EdgesLayerPictureTest, AHoverOrASelectionDrawsOnlyTheTilesOfTheEdgesItChanges)
{
    const QSize size(640, 400);
    const auto expectFresh = [&](const std::string& step) {
        (void)grab();
        QElapsedTimer waited;
        waited.start();
        while (edges()->working() && waited.elapsed() < 120000) {
            wexly::test::awaitEvents(20);
            (void)grab();
        }
        const QImage shownNow = grab();
        EXPECT_EQ(differingPixels(shownNow, freshPicture(size)), 0) << step;
    };
    for (int count : {0, pastWorker}) {
        Board content = connectedBoard();
        if (count > 0)
            scatter(content, count);
        show(content, size);
        const double scale = count > 0 ? 600.0 / 20300 : 1.0;
        const CanvasViewport view0 = count > 0 ? CanvasViewport(Size{320, 200 - 2500 * scale}, scale)
                                               : CanvasViewport(Size{-30, -20}, 1);
        shown().setViewport(view0);
        view->setRenderScale(scale);
        const std::string board = count > 0 ? std::to_string(count) + " notes" : "six nodes";
        expectFresh(board + ", at rest");
        // The short straight edge of the small board; on the large one an edge between two
        // notes close together, crossing few tiles.
        QUuid short_ = test::uid(56);
        if (count > 0) {
            double least = 1e9;
            for (const BoardEdge& e : shown().board().edges) {
                const NodeState* from = shown().state(e.from);
                const NodeState* to = shown().state(e.to);
                if (!from || !to)
                    continue;
                const double apart = std::hypot(from->displayFrame().midX() - to->displayFrame().midX(),
                                                from->displayFrame().midY() - to->displayFrame().midY());
                if (apart < least) {
                    least = apart;
                    short_ = e.id;
                }
            }
        }
        const int redraws = edges()->redraws();
        struct Step {
            const char* name;
            std::function<void()> change;
        };
        const QList<Step> steps{
            {"hovered", [&] { shown().interaction()->setHoveredEdgeID(short_); }},
            {"selected", [&] { shown().setSelectedEdgeID(short_); }},
            {"hovered no more", [&] { shown().interaction()->setHoveredEdgeID(std::nullopt); }},
            {"selected no more", [&] { shown().setSelectedEdgeID(std::nullopt); }},
        };
        int step = 0;
        for (const Step& s : steps) {
            s.change();
            (void)grab();
            ++step;
            EXPECT_EQ(edges()->redraws(), redraws + step) << board << ", " << s.name;
            EXPECT_FALSE(edges()->picture().wasWhole()) << board << ", " << s.name << ": only the edge's tiles";
            const qsizetype tiles = qsizetype(TilePicture::pixels(*edges()->picture().layout()).width() /
                                              TilePicture::tilePixels(*edges()->picture().layout())->width()) *
                                    (TilePicture::pixels(*edges()->picture().layout()).height() /
                                     TilePicture::tilePixels(*edges()->picture().layout())->height());
            EXPECT_LT(edges()->picture().partsDrawn() + edges()->picture().partsOwed(), tiles) << board << ", " << s.name;
            if (count > 0) {
                EXPECT_EQ(edges()->picture().partsDrawn(), 0) << board << ", " << s.name << ": the tiles on the worker";
            }
            expectFresh(board + ", " + s.name);
        }
        view.reset();
    }
}

// Notes in untitled frames of 600 × 400, as fitted on screen: each frame's tab ("フレーム", 200
// points wide at any zoom) is far wider than its frame, and reaches into the canvas while its
// frame is still outside, or after it has left. Drags with the hand in 20 moves away and back,
// across and up and down: at rest after each, every kept picture (nodes, edges, tabs) shows
// what a fresh canvas at that view shows, pixel for pixel.
TEST_F(EdgesLayerPictureTest, AtRestAfterDragsInStepsOverFramedNotesThePictureIsAFreshCanvasPicture)
{
    const QSize size(800, 400);
    Board content;
    scatter(content, pastWorker);
    // Every 10 notes go into a frame where the first of them lay, before them in drawing order.
    QList<BoardNode> nodes;
    for (qsizetype i = 0; i < content.nodes.size(); i += 10) {
        const Rect at = content.nodes[i].frame;
        BoardNode frame = test::makeNode(test::uid(unsigned(0x20000000 + i)), NodeKind::frame, std::nullopt,
                                         Rect(at.minX(), at.minY(), 600, 400));
        nodes.append(frame);
        for (qsizetype j = i; j < std::min(i + 10, content.nodes.size()); ++j) {
            BoardNode note = content.nodes[j];
            const qsizetype k = j - i;
            note.frame = Rect(at.minX() + 20 + double(k % 5) * 110, at.minY() + 20 + double(k / 5) * 75, 100, 60);
            note.parent = frame.id;
            nodes.append(note);
        }
    }
    content.nodes = nodes;
    show(content, size);
    const double scale = 780.0 / 20600;
    shown().setViewport(CanvasViewport(Size{400.25, 200.5 - 2700 * scale}, scale));
    view->setRenderScale(scale);
    (void)settle();
    const auto* labels = dynamic_cast<const FrameLabelsLayer*>(view->layer(BoardCanvasView::Slot::frameLabels));
    ASSERT_TRUE(labels);
    ASSERT_GE(labels->tabs().size(), FrameLabelsLayer::restPictureTabs) << "the tabs come from a kept picture";
    const int tabsDrawn = labels->restDraws();
    const auto drag = [&](QPointF by) {
        shown().interaction()->setTool(CanvasTool::hand);
        const QPointF from(400, 200);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 20; ++i) {
            mouse(QEvent::MouseMove, from + by * i / 20, Qt::NoButton, Qt::LeftButton);
            (void)grab();
        }
        mouse(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
        shown().interaction()->setTool(CanvasTool::select);
    };
    const struct {
        const char* what;
        QPointF by;
    } drags[] = {
        {"dragged left", {-300, 0}},
        {"dragged back right", {300, 0}},
        {"dragged right", {300, 0}},
        {"dragged back left", {-300, 0}},
        {"dragged down", {0, 100}},
        {"dragged back up", {0, -100}},
        {"dragged up", {0, -100}},
        {"dragged back down", {0, 100}},
    };
    for (const auto& d : drags) {
        const Size before = shown().viewport().offset;
        drag(d.by);
        EXPECT_NEAR(shown().viewport().offset.width, before.width + d.by.x(), 1) << d.what;
        EXPECT_NEAR(shown().viewport().offset.height, before.height + d.by.y(), 1) << d.what;
        EXPECT_EQ(differingPixels(settle(), freshPicture(size)), 0) << d.what;
    }
    EXPECT_EQ(labels->restDraws(), tabsDrawn) << "each move shifted the tabs' picture";
}

namespace {

// `count` notes scattered with their edges (long ones across the board, half labelled), every
// 25 of them gathered in an untitled frame of 600 × 400 where the first of them lay.
Board framedScatter(int count)
{
    Board content;
    scatter(content, count);
    QList<BoardNode> nodes;
    for (qsizetype i = 0; i < content.nodes.size(); i += 25) {
        const Rect at = content.nodes[i].frame;
        const BoardNode frame = test::makeNode(test::uid(unsigned(0x20000000 + i)), NodeKind::frame, std::nullopt,
                                               Rect(at.minX(), at.minY(), 600, 400));
        nodes.append(frame);
        for (qsizetype j = i; j < std::min(i + 25, content.nodes.size()); ++j) {
            BoardNode note = content.nodes[j];
            const qsizetype k = j - i;
            note.frame = Rect(at.minX() + 10 + double(k % 5) * 116, at.minY() + 10 + double(k / 5) * 76, 100, 60);
            note.parent = frame.id;
            nodes.append(note);
        }
    }
    content.nodes = nodes;
    return content;
}

} // namespace

// A board whose edges' tiles cost more than a frame's share at 100 % (long edges across it,
// labels), shown in a window as the app shows it: the pointer moved in steps onto an edge and
// left there, then off the canvas; back onto it, back down where it came from, and off again. The
// tiles a change of the edge's look leaves owed are drawn over later turns; at rest after each
// step, what the window holds (its own last frame, nothing painted for the test) is what a
// fresh canvas draws for the same board, view and pointer, pixel for pixel.
TEST_F(EdgesLayerPictureTest, AnEdgesHoverShowsAtRestAsOnAFreshCanvasWhereItsTilesAreOwed)
{
    const QSize size(800, 500);
    show(framedScatter(10000), size);
    ASSERT_GT(shown().board().edges.size(), EdgesLayer::workerEdges);
    shown().setViewport(CanvasViewport(Size{400, 250 - 2500}, 1));
    view->setRenderScale(1);
    view->show();
    // Whether a change of looks left tiles on screen to later turns, the case this is about.
    bool owedOnScreen = false;
    const auto lookAtOwed = [&] {
        owedOnScreen = owedOnScreen || (edges() && edges()->picture().owes(shown().canvasBoardRect()));
    };
    // The window's own frames only: the layers ask for them as they finish what they owe.
    const auto atRest = [&] {
        const auto working = [&] {
            if (edges() && edges()->working())
                return true;
            for (const BoardCanvasView::Slot slot : {BoardCanvasView::Slot::backdropNodes, BoardCanvasView::Slot::frontNodes})
                if (const auto* nodes = dynamic_cast<const NodesLayer*>(view->layer(slot)); nodes && nodes->working())
                    return true;
            return false;
        };
        const auto held = [&] {
            return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QElapsedTimer waited;
        waited.start();
        while (working() && waited.elapsed() < 120000) {
            wexly::test::awaitEvents(20);
            lookAtOwed();
        }
        // Until the window has held still for half a second (a busy machine's turn may bring
        // nothing new).
        QImage now = held();
        QElapsedTimer still;
        still.start();
        while (still.elapsed() < 500 && waited.elapsed() < 240000) {
            wexly::test::awaitEvents(10);
            QImage next = held();
            if (next != now) {
                now = std::move(next);
                still.restart();
            }
        }
        return now;
    };
    EXPECT_EQ(differingPixels(atRest(), freshPicture(size)), 0) << "opened";
    owedOnScreen = false;
    // A point of an edge over empty canvas, well inside the canvas.
    std::optional<QPointF> onEdge;
    for (const BoardEdge& e : shown().board().edges) {
        const std::optional<EdgeRoute> route = shown().interaction()->route(e);
        if (!route)
            continue;
        for (int k = 1; k < 20 && !onEdge; ++k) {
            const Point at = route->point(k / 20.0);
            if (at.x < 150 || at.x > size.width() - 150 || at.y < 150 || at.y > size.height() - 150)
                continue;
            const Point inBoard = shown().viewport().toBoard(at);
            if (std::none_of(shown().board().nodes.cbegin(), shown().board().nodes.cend(),
                             [&](const BoardNode& n) { return n.frame.insetBy(-20, -20).contains(inBoard); }))
                onEdge = QPointF(at.x, at.y);
        }
        if (onEdge)
            break;
    }
    ASSERT_TRUE(onEdge) << "an edge over empty canvas in view";
    // As a hand moves: a step a frame.
    const auto moveTo = [&](QPointF from, QPointF to) {
        for (int i = 1; i <= 12; ++i) {
            mouse(QEvent::MouseMove, from + (to - from) * i / 12, Qt::NoButton, Qt::NoButton);
            wexly::test::awaitEvents(16);
            lookAtOwed();
        }
    };
    const auto leave = [&] {
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(view.get(), &left);
    };
    const QPointF below = *onEdge + QPointF(-100, 100);
    moveTo(below, *onEdge);
    ASSERT_TRUE(shown().interaction()->hoveredEdgeID());
    EXPECT_EQ(differingPixels(atRest(), freshPicture(size)), 0) << "on the edge";
    leave();
    ASSERT_FALSE(shown().interaction()->hoveredEdgeID());
    EXPECT_EQ(differingPixels(atRest(), freshPicture(size)), 0) << "off the canvas";
    moveTo(below, *onEdge);
    ASSERT_TRUE(shown().interaction()->hoveredEdgeID());
    EXPECT_EQ(differingPixels(atRest(), freshPicture(size)), 0) << "on the edge again";
    moveTo(*onEdge, below);
    EXPECT_EQ(differingPixels(atRest(), freshPicture(size)), 0) << "down from the edge";
    leave();
    EXPECT_EQ(differingPixels(atRest(), freshPicture(size)), 0) << "off the canvas again";
    EXPECT_TRUE(owedOnScreen) << "no change of looks left tiles on screen owed: the board is too light for this";
}

TEST_F(EdgesLayerPictureTest, ThinEdgesStillShowAtLowZoom)
{
    prepare();
    const QColor paper = Theme::resolve(Theme::canvas(), false);
    for (double scale : {0.05, 0.12, 0.3, 1.0}) {
        viewport(100, 100, scale);
        const QImage image = grab();
        // Along the straight edge from node 5 to node 6, between the two nodes.
        const NodeState* from = shown().state(test::uid(5));
        const NodeState* to = shown().state(test::uid(6));
        const auto route = shown().interaction()->route(shown().board().edges[6]);
        ASSERT_TRUE(from && to && route);
        const Point mid = route->point(0.5);
        int darkest = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::max(darkest, test::distance(test::pixel(image, int(mid.x) + dx, int(mid.y) + dy), paper));
        }
        EXPECT_GT(darkest, 20) << "scale " << scale;
    }
}

} // namespace edge_route_cache_tests
