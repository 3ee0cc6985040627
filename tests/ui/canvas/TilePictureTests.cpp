// SPDX-License-Identifier: GPL-3.0-or-later
// The kept tile pictures of the node and edge layers: a canvas panned across tile borders,
// which keeps the tiles still shown and draws only those coming into view, shows at rest
// exactly the pixels of a canvas that drew the same view whole.
#include "models/board/BoardViewTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/CanvasViewport.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/design/Appearance.h"
#include "ui/nodes/NodesLayer.h"
#include "ui/nodes/TextFitter.h"
#include "ui/stage/StageLayers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tile_picture_tests {

using namespace wexly;
using Slot = BoardCanvasView::Slot;

namespace {

// Nodes of several kinds scattered over 3000 × 2000 points, frames holding some, and edges
// of every route style between them: dashed, wide, with arrows and labels, one selected.
Board scattered(unsigned seed, int count)
{
    QRandomGenerator random(seed);
    const NodeKind kinds[] = {NodeKind::note, NodeKind::text, NodeKind::shape, NodeKind::frame, NodeKind::note};
    QList<BoardNode> nodes;
    for (int i = 0; i < count; ++i) {
        const NodeKind kind = kinds[random.bounded(5)];
        const Rect frame(random.bounded(3000) - 1000.5, random.bounded(2000) - 700.25, 60 + random.bounded(300),
                         40 + random.bounded(200));
        BoardNode node = test::makeNode(test::uid(unsigned(i + 1)), kind, std::nullopt, frame);
        if (kind == NodeKind::note || kind == NodeKind::text)
            node.props.insert(QStringLiteral("text"), QStringLiteral("付箋 %1 tile").arg(i));
        if (kind == NodeKind::shape)
            node.props.insert(QStringLiteral("icon"), QStringLiteral("star"));
        nodes.append(node);
    }
    Board b = test::makeBoard(nodes);
    const EdgeRouteStyle styles[] = {EdgeRouteStyle::curve, EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight};
    const EdgeDash dashes[] = {EdgeDash::solid, EdgeDash::dashed, EdgeDash::dotted};
    for (int i = 0; i < count; ++i) {
        BoardEdge e = test::makeEdge(test::uid(unsigned(1000 + i)), test::uid(unsigned(random.bounded(count) + 1)),
                                     test::uid(unsigned(random.bounded(count) + 1)));
        e.route = styles[random.bounded(3)];
        if (random.bounded(3) == 0)
            e.dash = dashes[random.bounded(3)];
        if (random.bounded(4) == 0)
            e.width = 1 + random.bounded(6);
        if (random.bounded(2) == 0)
            e.label = QStringLiteral("ラベル %1").arg(i);
        if (random.bounded(3) == 0)
            e.arrow = EdgeArrow::both;
        b.edges.append(e);
    }
    return b;
}

class TilePictureTest : public canvas_test::CanvasFixture {
protected:
    void prepare(const Board& board, QSize size)
    {
        Board b = shown().board();
        b.nodes = board.nodes;
        b.edges = board.edges;
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
        if (!board.edges.isEmpty())
            shown().setSelectedEdgeID(board.edges.first().id);
        makeView(size);
    }
    void viewport(Size offset, double scale)
    {
        shown().setViewport(CanvasViewport(offset, scale));
        view->setRenderScale(scale);
    }
    const TilePicture* edgeTiles() const
    {
        const auto* layer = dynamic_cast<EdgesLayer*>(view->layer(Slot::edges));
        return layer ? &layer->picture() : nullptr;
    }
    const TilePicture* nodeTiles() const
    {
        const auto* layer = dynamic_cast<NodesLayer*>(view->layer(Slot::frontNodes));
        return layer ? &layer->picture() : nullptr;
    }
    // Until the owed tiles are drawn and two frames in turn are alike (the text nodes fitted).
    void settle();
};

// Pixels that differ between two pictures of one size.
qsizetype differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::max<qsizetype>(qsizetype(a.width()) * a.height(), 1);
    qsizetype out = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // Most rows agree whole: one comparison of the row spares its pixel loop.
        if (std::memcmp(p, q, sizeof(QRgb) * size_t(a.width())) == 0)
            continue;
        for (int x = 0; x < a.width(); ++x)
            out += p[x] != q[x];
    }
    return out;
}

} // namespace

void TilePictureTest::settle()
{
    QImage last = grab();
    for (int i = 0; i < 2000; ++i) {
        QCoreApplication::processEvents();
        const QImage now = grab();
        const bool still = differing(now, last) == 0;
        last = now;
        if (still && !nodeTiles()->hasPending() && !edgeTiles()->hasPending())
            break;
    }
}

TEST_F(TilePictureTest, APanAcrossTileBordersShowsAtRestWhatAWholeRedrawShows)
{
    struct Case {
        const char* name;
        unsigned seed;
        QSize canvas;
        double scale;
        Size step; // the pan of each frame
        int frames;
        // The zoom while panning over the first one, the render scale left as it was until
        // the end (a zoom gesture that stretches the pictures), then settled there.
        double gesture = 1;
        Size start{120.5, 90.25};
    };
    const QList<Case> cases{
        {"sideways at 100 %", 1, {400, 300}, 1, {-37, 0}, 9},
        {"downwards at 100 %", 2, {400, 300}, 1, {0, -29}, 9},
        {"diagonally back at 100 %", 3, {400, 300}, 1, {41, 23}, 8},
        {"an odd canvas size", 4, {397, 281}, 1, {-53, -17}, 8},
        {"zoomed in", 5, {400, 300}, 1.7, {-61, 13}, 7},
        {"zoomed out, labels drawn", 6, {400, 300}, 0.55, {-33, -21}, 8},
        {"far out, hairlines", 7, {400, 300}, 0.12, {-47, 9}, 8},
        {"zooming out while panning, then at rest", 8, {400, 300}, 1, {-43, -11}, 8, 0.9},
        {"zooming in while panning, then at rest", 9, {400, 300}, 0.6, {-39, 17}, 8, 1.3},
        // The pictures grow by a tile at the first step.
        {"from a view whose area lies on tile edges", 10, {640, 480}, 1, {-37, -23}, 6, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        prepare(scattered(c.seed, 90), c.canvas);
        Size offset = c.start;
        viewport(offset, c.scale);
        (void)grab();
        bool shifted = false;
        for (int i = 0; i < c.frames; ++i) {
            offset.width += c.step.width;
            offset.height += c.step.height;
            shown().setViewport(CanvasViewport(offset, c.scale * c.gesture));
            (void)grab();
            ASSERT_TRUE(edgeTiles() && nodeTiles()) << c.name;
            shifted = shifted || (edgeTiles()->partsDrawn() > 0 && !edgeTiles()->wasWhole()) ||
                      (nodeTiles()->partsDrawn() > 0 && !nodeTiles()->wasWhole());
        }
        EXPECT_TRUE(shifted) << c.name << ": some pan kept tiles";
        view->setRenderScale(c.scale * c.gesture);
        const QImage panned = grab();

        BoardCanvasView whole(*model, stageLayers());
        Appearance::set(&whole, false);
        whole.resize(c.canvas);
        whole.setRenderScale(c.scale * c.gesture);
        const QImage fresh = test::grabImage(&whole);
        EXPECT_EQ(differing(panned, fresh), 0) << c.name;
    }
}

TEST_F(TilePictureTest, APanAcrossOneBorderDrawsOnlyTheTilesComingIntoView)
{
    prepare(scattered(11, 60), {400, 300});
    viewport(Size{-30, -20}, 1);
    (void)grab();
    ASSERT_TRUE(edgeTiles() && nodeTiles());
    EXPECT_TRUE(edgeTiles()->wasWhole());
    EXPECT_TRUE(nodeTiles()->wasWhole());
    // The margin is drawn once the frame is shown (after the text nodes are fitted, which
    // redraws the pictures).
    for (int i = 0; i < 2000 && (nodeTiles()->hasPending() || edgeTiles()->hasPending()); ++i) {
        QCoreApplication::processEvents();
        (void)grab();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(nodeTiles()->hasPending());
    EXPECT_FALSE(edgeTiles()->hasPending());
    // A tile is a quarter of the canvas, 100 × 75 points: one tile to the side.
    viewport(Size{-130, -20}, 1);
    (void)grab();
    const auto* layer = dynamic_cast<NodesLayer*>(view->layer(Slot::frontNodes));
    ASSERT_TRUE(layer && layer->key());
    const qsizetype rows = qsizetype(std::lround(layer->key()->area.height() / 75));
    EXPECT_FALSE(nodeTiles()->wasWhole());
    EXPECT_EQ(nodeTiles()->partsDrawn() + nodeTiles()->partsOwed(), rows) << "one column of tiles";
    EXPECT_FALSE(edgeTiles()->wasWhole());
    EXPECT_EQ(edgeTiles()->partsDrawn() + edgeTiles()->partsOwed(), rows) << "one column of tiles";
    // Within the tiles nothing is drawn.
    viewport(Size{-150, -30}, 1);
    (void)grab();
    EXPECT_EQ(nodeTiles()->partsDrawn() + nodeTiles()->partsOwed(), rows) << "no update";
}

TEST_F(TilePictureTest, APictureLandingPixelForPixelDrawsOnlyTheTilesOnScreenFirstAndShowsWhatItShowsAtRest)
{
    struct Case {
        const char* name;
        Size offset;
        double scale;
        qsizetype first; // the tiles the first frame draws of each picture; 0 for any
    };
    // Tiles are a quarter of the canvas: 6 × 6 of them, 4 × 4 on screen when the canvas's
    // edges lie on their borders.
    const QList<Case> cases{
        {"at the origin at 100 %", {0, 0}, 1, 16},
        {"a whole tile to the side at 100 %", {-100, 75}, 1, 16},
        {"zoomed in at the origin", {0, 0}, 2, 16},
        {"at whole pixels between borders", {-30, -20}, 1, 0},
        {"at a fractional place", {-30.5, -20.25}, 1, 0},
    };
    for (const Case& c : cases) {
        prepare(scattered(31, 120), {400, 300});
        viewport(c.offset, c.scale);
        (void)grab();
        ASSERT_TRUE(edgeTiles() && nodeTiles()) << c.name;
        settle();
        EXPECT_FALSE(nodeTiles()->hasPending() || edgeTiles()->hasPending()) << c.name;
        const QImage rest = grab();
        // Away and back: the pictures at the case's view are drawn afresh.
        viewport(c.offset, c.scale * 1.5);
        (void)grab();
        viewport(c.offset, c.scale);
        const QImage first = grab();
        EXPECT_TRUE(nodeTiles()->wasWhole() && edgeTiles()->wasWhole()) << c.name;
        if (c.first > 0) {
            EXPECT_EQ(nodeTiles()->partsDrawn(), c.first) << c.name;
            EXPECT_EQ(edgeTiles()->partsDrawn(), c.first) << c.name;
            EXPECT_EQ(nodeTiles()->partsOwed(), 36 - c.first) << c.name;
            EXPECT_EQ(edgeTiles()->partsOwed(), 36 - c.first) << c.name;
        }
        EXPECT_EQ(differing(first, rest), 0) << c.name << ": the first frame is the frame at rest";
    }
}

TEST_F(TilePictureTest, ACanvasMadeOnALoadedBoardShowsItsTextNodesFittedFromItsFirstPictureAtRest)
{
    // Text nodes taller than their text, with orthogonal labelled edges leaving their bottoms:
    // a fit moves the edges' ends, so their bends and labels, as well as the nodes.
    QList<BoardNode> nodes;
    for (int i = 0; i < 3; ++i) {
        BoardNode text = test::makeNode(test::uid(unsigned(i + 1)), NodeKind::text, std::nullopt,
                                        Rect(20 + 130 * i, 20, 110, 150));
        text.props.insert(QStringLiteral("text"), QStringLiteral("text %1").arg(i));
        nodes.append(text);
        nodes.append(test::makeNode(test::uid(unsigned(i + 11)), NodeKind::shape, std::nullopt,
                                    Rect(40 + 130 * i, 230, 70, 40)));
    }
    Board board = test::makeBoard(nodes);
    for (int i = 0; i < 3; ++i) {
        BoardEdge e = test::makeEdge(test::uid(unsigned(21 + i)), test::uid(unsigned(i + 1)),
                                     test::uid(unsigned((i + 1) % 3 + 11)));
        e.route = EdgeRouteStyle::orthogonal;
        e.label = QStringLiteral("edge %1").arg(i);
        board.edges.append(e);
    }
    struct Case {
        const char* name;
        bool sizeKnown; // the board had the canvas's size before the canvas was made
    };
    const QList<Case> cases{{"the canvas reports its size", false}, {"the board already had its size", true}};
    for (const Case& c : cases) {
        view.reset();
        shown().setViewport(CanvasViewport({0, 0}, 1));
        shown().setCanvasSize(c.sizeKnown ? Size{400, 300} : Size{0, 0});
        prepare(board, {400, 300});
        settle();
        for (int i = 0; i < 3; ++i) {
            const BoardNode* text = shown().board().node(test::uid(unsigned(i + 1)));
            ASSERT_TRUE(text) << c.name;
            EXPECT_NEAR(text->frame.size.height, TextFitter::fitted(*text, text->text()).height(), 0.5) << c.name;
            EXPECT_LT(text->frame.size.height, 150) << c.name;
        }
        const QImage rest = grab();

        viewport({0, 0}, 1.5);
        settle();
        viewport({0, 0}, 1);
        settle();
        EXPECT_EQ(differing(grab(), rest), 0) << c.name << ": a zoom away and back changes nothing";

        BoardCanvasView whole(*model, stageLayers());
        Appearance::set(&whole, false);
        whole.resize(400, 300);
        EXPECT_EQ(differing(test::grabImage(&whole), rest), 0) << c.name << ": a whole redraw shows the same";
    }
}

// Texts taller than their text on a canvas zoomed out below the simple tier's scale, as zoom
// to fit leaves a large board: drawn as flat shapes there, they keep their frames; a zoom in
// to 25 % and then 100 % shows them fitted, as a canvas made at each of those views does.
TEST_F(TilePictureTest, TextsFirstShownByAZoomInFromAFittedViewAreFittedAsAFreshCanvasShowsThem)
{
    QList<BoardNode> nodes;
    for (int i = 0; i < 6; ++i) {
        BoardNode text = test::makeNode(test::uid(unsigned(i + 1)), NodeKind::text, std::nullopt,
                                        Rect(20 + 130 * (i % 3), 20 + 200 * (i / 3), 110, 150));
        text.props.insert(QStringLiteral("text"), QStringLiteral("文字 %1 text").arg(i));
        nodes.append(text);
    }
    Board board = test::makeBoard(nodes);
    for (int i = 0; i < 3; ++i) {
        BoardEdge e = test::makeEdge(test::uid(unsigned(21 + i)), test::uid(unsigned(i + 1)), test::uid(unsigned(i + 4)));
        e.route = EdgeRouteStyle::orthogonal;
        e.label = QStringLiteral("edge %1").arg(i);
        board.edges.append(e);
    }
    shown().setViewport(CanvasViewport({0, 0}, 0.1));
    shown().setCanvasSize(Size{400, 300});
    prepare(board, {400, 300});
    view->setRenderScale(0.1);
    settle();
    const auto heights = [&] {
        QList<double> out;
        for (int i = 0; i < 6; ++i)
            out.append(shown().board().node(test::uid(unsigned(i + 1)))->frame.size.height);
        return out;
    };
    EXPECT_EQ(heights(), QList<double>(6, 150)) << "flat texts are not measured";
    for (const double scale : {0.25, 1.0}) {
        SCOPED_TRACE(scale);
        viewport({0, 0}, scale);
        settle();
        for (int i = 0; i < 6; ++i) {
            const BoardNode* text = shown().board().node(test::uid(unsigned(i + 1)));
            EXPECT_NEAR(text->frame.size.height, TextFitter::fitted(*text, text->text()).height(), 0.5);
            EXPECT_LT(text->frame.size.height, 150);
        }
        const QImage rest = grab();
        BoardCanvasView whole(*model, stageLayers());
        Appearance::set(&whole, false);
        whole.resize(400, 300);
        EXPECT_EQ(differing(test::grabImage(&whole), rest), 0) << "a canvas made at this view shows the same";
    }
}

TEST_F(TilePictureTest, LabelsPlacedAsTheirTilesAreDrawnLieWhereAPassOverAllPutsThem)
{
    struct Case {
        const char* name;
        unsigned seed;
        double scale;
        Size start;
        Size step;
        int frames;
    };
    // Crowded boards of long edges: a plate near the view may depend on plates placed off it.
    const QList<Case> cases{
        {"at 100 %, panning sideways", 21, 1, {-200, -100}, {-97, 0}, 6},
        {"zoomed out, panning back up", 22, 0.6, {300, -200}, {-41, 67}, 5},
        {"zoomed in, one frame", 23, 1.7, {-900, -600}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        prepare(scattered(c.seed, 500), {400, 300});
        Size offset = c.start;
        viewport(offset, c.scale);
        (void)grab();
        for (int i = 1; i < c.frames; ++i) {
            offset.width += c.step.width;
            offset.height += c.step.height;
            shown().setViewport(CanvasViewport(offset, c.scale));
            (void)grab();
        }
        const auto* layer = dynamic_cast<EdgesLayer*>(view->layer(Slot::edges));
        ASSERT_TRUE(layer) << c.name;
        const EdgeRouteCache& routes = layer->routes();
        const EdgesLayer::Labels all =
            EdgesLayer::placeLabels(shown(), routes, routes.meeting(Rect(-1e7, -1e7, 2e7, 2e7)), c.scale);
        const EdgesLayer::Labels& placed = layer->labels();
        qsizetype shownLabels = 0;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (i >= placed.size() || !placed[i])
                continue;
            ++shownLabels;
            ASSERT_TRUE(all[i].has_value()) << c.name << ": edge " << i;
            EXPECT_EQ(placed[i]->plate, all[i]->plate) << c.name << ": edge " << i;
            EXPECT_EQ(placed[i]->text, all[i]->text) << c.name << ": edge " << i;
        }
        EXPECT_GT(shownLabels, 0) << c.name;
    }
}

// Shapes across tile borders, drawn through whatever part is asked for.
void drawShapes(QPainter& painter, const Rect&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkBlue, 3.5));
    painter.setBrush(QColor(200, 40, 90, 160));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QRectF(-310 + 97.3 * i, -170 + 41.7 * i, 130 + 11 * i, 90));
    painter.drawLine(QPointF(-400, 500), QPointF(900, -300));
}

TEST(TilePictureOwingTest, TilesOffScreenAreOwedAndThenDrawnAsAWholeRedrawDrawsThem)
{
    struct Case {
        const char* name;
        Rect shown;        // the part on screen at the first layout
        Size pan;          // then the area moves by this many tiles
        Rect shownAfter;   // the part on screen after the move
        double scale;
    };
    const QList<Case> cases{
        {"fresh, then drawn at rest", {-100, -75, 400, 300}, {0, 0}, {-100, -75, 400, 300}, 1},
        {"owed tiles carried through a pan", {-100, -75, 400, 300}, {1, 0}, {0, -75, 400, 300}, 1},
        {"a pan back and down", {-100, -75, 400, 300}, {-1, 1}, {-200, 0, 400, 300}, 1},
        {"zoomed in", {-60, -40, 200, 150}, {0, -1}, {-60, -115, 200, 150}, 2},
        {"nothing on screen", {5000, 5000, 10, 10}, {1, 1}, {5000, 5000, 10, 10}, 1},
    };
    const Size tile{100, 75};
    for (const Case& c : cases) {
        const TilePicture::Layout first{{-200, -150, 600, 450}, tile, c.scale, 1};
        TilePicture owing;
        owing.update(first, true, drawShapes, c.shown);
        const qsizetype all = 6 * 6;
        EXPECT_EQ(owing.partsDrawn() + owing.partsOwed(), all) << c.name;
        EXPECT_EQ(owing.hasPending(), owing.partsOwed() > 0) << c.name;
        EXPECT_TRUE(owing.partsOwed() > 0) << c.name << ": the margin is owed";
        TilePicture::Layout now = first;
        now.area = first.area.offsetBy(c.pan.width * tile.width, c.pan.height * tile.height);
        owing.update(now, false, drawShapes, c.shownAfter);
        owing.drawPending(drawShapes);
        EXPECT_FALSE(owing.hasPending()) << c.name;
        TilePicture whole;
        whole.update(now, true, drawShapes);
        ASSERT_EQ(owing.image().size(), whole.image().size()) << c.name;
        EXPECT_EQ(differing(owing.image(), whole.image()), 0) << c.name;
    }
}

// A view whose area lay on tile edges spans one tile fewer than one panned off them: the
// first pan grows the picture, its kept pixels staying where they are in longer rows.
TEST(TilePictureOwingTest, APictureGrownByATileShowsWhatAWholeRedrawShows)
{
    struct Case {
        const char* name;
        Rect area;         // after the growth; the first is 600 × 450 at the origin
        double scale;
        double ratio;
        std::optional<Rect> shown; // the part drawn at once, the rest owed and drawn after
    };
    const QList<Case> cases{
        {"a column to the right", {0, 0, 700, 450}, 2, 1, std::nullopt},
        {"a column to the left", {-100, 0, 700, 450}, 2, 1, std::nullopt},
        {"a row below", {0, 0, 600, 525}, 2, 1, std::nullopt},
        {"a row above and a column to the left", {-100, -75, 700, 525}, 2, 1, std::nullopt},
        {"two pixels a point, the new tiles owed", {0, -75, 700, 525}, 1, 2, Rect{100, 0, 400, 300}},
    };
    const Size tile{100, 75};
    for (const Case& c : cases) {
        TilePicture grown;
        grown.update({{0, 0, 600, 450}, tile, c.scale, c.ratio}, true, drawShapes);
        const TilePicture::Layout now{c.area, tile, c.scale, c.ratio};
        grown.update(now, false, drawShapes, c.shown);
        EXPECT_FALSE(grown.wasWhole()) << c.name << ": the kept tiles stay";
        grown.drawPending(drawShapes);
        TilePicture whole;
        whole.update(now, true, drawShapes);
        ASSERT_EQ(grown.image().size(), whole.image().size()) << c.name;
        EXPECT_EQ(differing(grown.image(), whole.image()), 0) << c.name;
        // Grown again, shrunk and panned on, it still is.
        const TilePicture::Layout on{c.area.offsetBy(tile.width, 0), tile, c.scale, c.ratio};
        grown.update(on, false, drawShapes);
        whole.update(on, true, drawShapes);
        EXPECT_EQ(differing(grown.image(), whole.image()), 0) << c.name << ", panned on";
        const TilePicture::Layout back{{0, 0, 600, 450}, tile, c.scale, c.ratio};
        grown.update(back, false, drawShapes);
        whole.update(back, true, drawShapes);
        EXPECT_EQ(differing(grown.image(), whole.image()), 0) << c.name << ", back to the first size";
    }
}

TEST(TilePictureOwingTest, OwedTilesAreDrawnATileOrAFewATurnUntilThePictureIsWhole)
{
    const TilePicture::Layout layout{{-200, -150, 600, 450}, {100, 75}, 1, 1};
    TilePicture owing;
    owing.update(layout, true, drawShapes, Rect{-100, -75, 400, 300});
    const qsizetype owed = owing.partsOwed();
    ASSERT_EQ(owed, 36 - 16);
    // Tiles slower than a turn's share of time.
    int calls = 0;
    const TilePicture::Draw slow = [&calls](QPainter& painter, const Rect& part) {
        ++calls;
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < 12) {
        }
        drawShapes(painter, part);
    };
    QObject owner;
    owing.drawPendingLater(owner, [&slow]() -> std::optional<TilePicture::Draw> { return slow; });
    EXPECT_EQ(calls, 0) << "nothing before the frame is shown";
    QCoreApplication::processEvents();
    EXPECT_GE(calls, 1);
    EXPECT_LT(calls, owed) << "one turn leaves the rest for later turns";
    for (int i = 0; i < 2000 && owing.hasPending(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(owing.hasPending());
    EXPECT_EQ(calls, owed);
    TilePicture whole;
    whole.update(layout, true, drawShapes);
    EXPECT_EQ(differing(owing.image(), whole.image()), 0);
}

TEST(TilePictureOwingTest, PicturesOwingTilesInOneTurnShareItsBudget)
{
    // Three pictures owe tiles of 3 ms each, each drawing its own share of a turn: the first
    // two spend the turn's budget, so that the third draws only the one tile every turn allows.
    const TilePicture::Layout layout{{-200, -150, 600, 450}, {100, 75}, 1, 1};
    std::array<TilePicture, 3> pictures;
    std::array<int, 3> calls{};
    std::array<TilePicture::Draw, 3> draws;
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].update(layout, true, drawShapes, Rect{-100, -75, 400, 300});
        ASSERT_EQ(pictures[i].partsOwed(), 20);
        draws[i] = [&calls, i](QPainter& painter, const Rect& part) {
            ++calls[i];
            QElapsedTimer spent;
            spent.start();
            while (spent.nsecsElapsed() < 3'000'000) {
            }
            drawShapes(painter, part);
        };
    }
    // What an earlier test left posted is delivered first.
    QCoreApplication::processEvents();
    QObject owner;
    for (size_t i = 0; i < pictures.size(); ++i)
        pictures[i].drawPendingLater(owner, [&draws, i]() -> std::optional<TilePicture::Draw> { return draws[i]; });
    QCoreApplication::processEvents();
    EXPECT_GE(calls[0], 1);
    EXPECT_GE(calls[1], 1);
    EXPECT_EQ(calls[2], 1) << "the turn's budget was spent before the third picture's part";
    for (int i = 0; i < 2000 && std::any_of(pictures.cbegin(), pictures.cend(), [](const TilePicture& p) {
                        return p.hasPending();
                    });
         ++i)
        QCoreApplication::processEvents();
    TilePicture whole;
    whole.update(layout, true, drawShapes);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_FALSE(pictures[i].hasPending()) << i;
        EXPECT_EQ(calls[i], 20) << i;
        EXPECT_EQ(differing(pictures[i].image(), whole.image()), 0) << i;
    }
}

} // namespace tile_picture_tests

namespace tile_picture_tests {

namespace {

// A canvas once its owed tiles are drawn and two frames in turn are alike.
QImage settled(BoardCanvasView& canvas)
{
    const auto owing = [&canvas] {
        for (const Slot slot : {Slot::frontNodes, Slot::backdropNodes, Slot::edges}) {
            const CanvasLayer* layer = canvas.layer(slot);
            if (const auto* nodes = dynamic_cast<const NodesLayer*>(layer); nodes && nodes->picture().hasPending())
                return true;
            if (const auto* edges = dynamic_cast<const EdgesLayer*>(layer); edges && edges->picture().hasPending())
                return true;
        }
        return false;
    };
    QImage last = test::grabImage(&canvas);
    for (int i = 0; i < 2000; ++i) {
        QCoreApplication::processEvents();
        const QImage now = test::grabImage(&canvas);
        const bool still = differing(now, last) == 0;
        last = now;
        if (still && !owing())
            break;
    }
    return last;
}

} // namespace

// Zoomed in until the pictures are drawn at the new zoom, then back: at rest the canvas shows
// what a canvas made then on the same board shows, as it did before the zoom.
TEST_F(TilePictureTest, AZoomInAndBackShowsAtRestWhatAFreshCanvasShows)
{
    struct Case {
        const char* name;
        unsigned seed;
        QSize canvas;
        Size offset;
        double scale;
        double zoom;
    };
    const QList<Case> cases{
        {"at the origin, to 150 %", 31, {400, 300}, {0, 0}, 1, 1.5},
        {"a whole tile to the side", 6, {400, 300}, {-100, 75}, 1, 1.5},
        {"at a fractional place", 31, {400, 300}, {-30.5, -20.25}, 1, 1.5},
        {"zoomed out, then in past the kept margin", 8, {400, 300}, {40, 10}, 0.5, 1.7},
        {"a large canvas", 8, {1440, 900}, {-100, 75}, 1, 1.5},
    };
    const auto freshly = [this](QSize size, double renderScale) {
        BoardCanvasView whole(*model, stageLayers());
        Appearance::set(&whole, false);
        whole.resize(size);
        whole.setRenderScale(renderScale);
        return settled(whole);
    };
    for (const Case& c : cases) {
        prepare(scattered(c.seed, 120), c.canvas);
        viewport(c.offset, c.scale);
        const QImage before = settled(*view);
        EXPECT_EQ(differing(before, freshly(c.canvas, c.scale)), 0) << c.name << ": before the zoom";
        const Point centre{c.canvas.width() / 2.0, c.canvas.height() / 2.0};
        CanvasViewport v = shown().viewport();
        v.zoomTo(c.scale * c.zoom, centre);
        shown().setViewport(v);
        (void)grab();
        view->setRenderScale(v.scale);
        (void)settled(*view);
        v.zoomTo(c.scale, centre);
        shown().setViewport(v);
        (void)grab();
        view->setRenderScale(v.scale);
        const QImage back = settled(*view);
        ASSERT_TRUE(nodeTiles() && edgeTiles()) << c.name;
        EXPECT_EQ(differing(back, freshly(c.canvas, c.scale)), 0) << c.name << ": back at rest";
    }
}

} // namespace tile_picture_tests

namespace tile_picture_tests {

namespace {

// Translucent shapes, so that an item drawn twice or left out shows; some smooth, some not,
// some text, each setting what it needs of the painter as the node views do.
constexpr qsizetype stepItems = 40;
void drawItem(QPainter& painter, qsizetype i, int shift)
{
    const double x = -300 + 31.7 * double(i) + shift, y = -160 + 13.3 * double((i * 7) % 40);
    painter.setRenderHint(QPainter::Antialiasing, i % 3 != 0);
    painter.setPen(QPen(QColor(20, 40, 120, 180), 1.5 + double(i % 4)));
    painter.setBrush(QColor(200, 40 + int(i) * 4, 90, 110));
    if (i % 5 == 0) {
        painter.drawText(QPointF(x, y), QStringLiteral("段 %1").arg(i));
    } else if (i % 2 == 0) {
        painter.drawRoundedRect(QRectF(x, y, 140, 70), 12, 12);
    } else {
        painter.drawEllipse(QRectF(x, y, 120 + double(i), 90));
    }
}

// The items drawn whole, and in steps that stop once a turn is spent.
TilePicture::Draw itemsWhole(int shift)
{
    return [shift](QPainter& painter, const Rect&) {
        for (qsizetype i = 0; i < stepItems; ++i)
            drawItem(painter, i, shift);
    };
}

TilePicture::Draw itemsInSteps(int shift, int* calls = nullptr)
{
    return TilePicture::Draw::inSteps([shift, calls](QPainter& painter, const Rect&, TilePicture::Turn& turn) {
        if (calls)
            ++*calls;
        for (qsizetype i = turn.from; i < stepItems; ++i) {
            drawItem(painter, i, shift);
            if (i + 1 < stepItems && turn.spent()) {
                turn.stopped = i + 1;
                return;
            }
        }
    });
}

// Whether every owed tile's pixels are clear: a tile shows only once it is drawn whole.
bool owedAreClear(const TilePicture& picture)
{
    const TilePicture::Layout& layout = *picture.layout();
    const QSize tile = *TilePicture::tilePixels(layout);
    const qint64 x0 = qint64(std::round(layout.area.minX() / layout.tile.width));
    const qint64 y0 = qint64(std::round(layout.area.minY() / layout.tile.height));
    const QImage& image = picture.image();
    for (const TilePicture::Tile& t : picture.pending()) {
        const int px = int(t.x - x0) * tile.width(), py = int(t.y - y0) * tile.height();
        for (int y = py; y < py + tile.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + px;
            // Clear when its first pixel is and every pixel equals the one before it (one
            // comparison of memory, where a test of each pixel took most of the case's time).
            if (line[0] != 0 || std::memcmp(line, line + 1, sizeof(QRgb) * size_t(tile.width() - 1)) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Owed tiles drawn in steps over many turns, a few items a turn (one, with the least budget),
// put in place only once whole: at the end the picture is the whole drawing's, pixel for pixel.
TEST(TilePictureStepsTest, TilesDrawnInStepsOverManyTurnsAreTheTilesDrawnWhole)
{
    struct Case {
        const char* name;
        qint64 turnNs; // each turn's time
        double scale;
        double ratio;
        std::optional<Rect> first; // what is on screen at the first update
    };
    const QList<Case> cases{
        {"an item a turn", 1, 1, 1, Rect{-100, -75, 400, 300}},
        {"an item a turn, zoomed in on a dense screen", 1, 2, 2, Rect{-60, -40, 200, 150}},
        {"a little time a turn", 200'000, 1, 1, std::nullopt},
        {"all owed, zoomed out", 1, 0.4, 1, Rect{5000, 5000, 10, 10}},
    };
    for (const Case& c : cases) {
        const TilePicture::Layout layout{{-200, -150, 600, 450}, {100, 75}, c.scale, c.ratio};
        TilePicture whole;
        whole.update(layout, true, itemsWhole(0));
        ASSERT_FALSE(whole.image().isNull()) << c.name;

        TilePicture steps;
        ASSERT_TRUE(steps.owe(layout, c.first)) << c.name;
        const qsizetype tiles = steps.partsOwed();
        int calls = 0;
        const TilePicture::Draw draw = itemsInSteps(0, &calls);
        int turns = 0;
        while (steps.hasPending() && turns < 100000) {
            steps.drawPendingFor(c.turnNs, draw);
            if (++turns % 8 == 1) {
                ASSERT_TRUE(owedAreClear(steps)) << c.name << ": a tile stopped in its drawing shows nothing yet";
            }
        }
        EXPECT_FALSE(steps.hasPending()) << c.name;
        if (c.turnNs == 1) {
            EXPECT_GE(turns, tiles * 2) << c.name << ": the turns stopped within tiles";
        }
        EXPECT_EQ(differing(steps.image(), whole.image()), 0) << c.name;
    }
}

// A drawing in steps stopped within a tile, then a change: the tile is drawn again from its
// first item with the new drawing, never the old items under the new ones.
TEST(TilePictureStepsTest, AChangeWhileATileIsStoppedDrawsItAgainFromItsStart)
{
    const TilePicture::Layout layout{{-200, -150, 600, 450}, {100, 75}, 1, 1};
    struct Case {
        const char* name;
        std::function<void(TilePicture&, const TilePicture::Draw&)> change;
    };
    const QList<Case> cases{
        {"the tiles meeting a change drawn again",
         [](TilePicture& p, const TilePicture::Draw& draw) { ASSERT_TRUE(p.redraw({Rect{-200, -150, 600, 450}}, draw)); }},
        {"the picture drawn anew",
         [&layout](TilePicture& p, const TilePicture::Draw& draw) { p.update(layout, true, draw, Rect{-100, -75, 10, 10}); }},
        {"a pan by a tile",
         [&layout](TilePicture& p, const TilePicture::Draw& draw) {
             TilePicture::Layout moved = layout;
             moved.area = layout.area.offsetBy(100, 0);
             p.update(moved, false, draw, Rect{5000, 5000, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        TilePicture picture;
        ASSERT_TRUE(picture.owe(layout, Rect{-100, -75, 400, 300})) << c.name;
        const TilePicture::Draw before = itemsInSteps(0);
        // Far enough into the first tile that what it drew shows.
        for (int i = 0; i < 24; ++i)
            picture.drawPendingFor(1, before);
        ASSERT_TRUE(picture.hasPending()) << c.name;
        // The items moved: what the next turns draw is the new state.
        const TilePicture::Draw after = itemsInSteps(37);
        c.change(picture, after);
        for (int turns = 0; picture.hasPending() && turns < 100000; ++turns)
            picture.drawPendingFor(1, after);
        TilePicture whole;
        whole.update(*picture.layout(), true, itemsWhole(37));
        EXPECT_EQ(differing(picture.image(), whole.image()), 0) << c.name;
    }
}

// Frames drawing their tiles within a budget, owing the rest: a picture stopped in its drawing
// at every turn still ends as the whole drawing, the tiles shown first.
TEST(TilePictureStepsTest, AFrameDrawsTheShownTilesWithinItsBudgetAndOwesTheRestShownFirst)
{
    const TilePicture::Layout layout{{-200, -150, 600, 450}, {100, 75}, 1, 1};
    const Rect shown{-100, -75, 400, 300};
    TilePicture picture;
    int calls = 0;
    const TilePicture::Draw draw = itemsInSteps(0, &calls);
    picture.update(layout, true, draw, shown, 1);
    EXPECT_EQ(calls, 1) << "one item of one tile within the least budget";
    ASSERT_TRUE(picture.owes(shown));
    EXPECT_TRUE(owedAreClear(picture));
    // The tiles on screen come before the margin's.
    bool margin = false;
    for (const TilePicture::Tile& t : picture.pending()) {
        const bool onScreen = shown.intersects(TilePicture::tileRect(layout, t));
        EXPECT_FALSE(onScreen && margin) << "a shown tile after the margin's";
        margin = margin || !onScreen;
    }
    int frames = 0;
    while (picture.owes(shown) && frames < 100000) {
        picture.drawPending(draw, shown, 1);
        if (++frames % 8 == 1) {
            ASSERT_TRUE(owedAreClear(picture));
        }
    }
    EXPECT_GT(frames, 16);
    picture.drawPending(draw);
    EXPECT_FALSE(picture.hasPending());
    TilePicture whole;
    whole.update(layout, true, itemsWhole(0));
    EXPECT_EQ(differing(picture.image(), whole.image()), 0);
}

// Notes changed on a board of many: only the tiles where they were and are drawn again, and at
// rest the canvas shows what a fresh canvas shows.
TEST_F(TilePictureTest, EditsOfAFewNotesRedrawOnlyTheirTilesAndShowAtRestWhatAFreshCanvasShows)
{
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 300; ++i) {
        BoardNode note = test::makeNode(test::uid(i + 1), NodeKind::note, std::nullopt,
                                        Rect(double(i % 20) * 70 - 400, double(i / 20) * 60 - 300, 56, 44));
        note.props.insert(QStringLiteral("text"), QStringLiteral("付箋 %1").arg(i));
        nodes.append(note);
    }
    Board board = test::makeBoard(nodes);
    const QSize size(800, 600);
    prepare(board, size);
    viewport({20, 40}, 1);
    (void)settled(*view);
    const qsizetype tiles = qsizetype(nodeTiles()->image().width() / (size.width() / 4)) *
                            (nodeTiles()->image().height() / (size.height() / 4));
    ASSERT_GE(tiles, 36);

    struct Case {
        const char* name;
        std::function<void(Board&)> edit;
        unsigned touched;
    };
    const QList<Case> cases{
        {"a note moved to another tile",
         [](Board& b) { b.nodes[45].frame.origin = Point{b.nodes[45].frame.minX() + 230, b.nodes[45].frame.minY() + 150}; },
         46},
        {"a note's text", [](Board& b) { b.nodes[101].props.insert(QStringLiteral("text"), QStringLiteral("新しい")); }, 102},
        {"a note grown", [](Board& b) { b.nodes[160].frame.size = Size{180, 120}; }, 161},
    };
    for (const Case& c : cases) {
        Board b = shown().board();
        c.edit(b);
        b.version += 1;
        view_test::replaceBoard(shown(), b, IdSet{test::uid(c.touched)});
        (void)grab();
        const TilePicture& picture = *nodeTiles();
        EXPECT_LE(picture.partsDrawn() + picture.partsOwed(), 8) << c.name << " of " << tiles << " tiles";
        BoardCanvasView fresh(*model, stageLayers());
        Appearance::set(&fresh, false);
        fresh.resize(size);
        fresh.setRenderScale(1);
        EXPECT_EQ(differing(settled(*view), test::grabImage(&fresh)), 0) << c.name;
    }
}

// A board stored at 100 % over some of its texts, fitted on screen and saved: the texts the
// view showed are stored fitted, those it never drew (zoomed out, they were flat shapes)
// keep the frames they had.
using namespace wexly::project_test;

class FittedBoardSaveTest : public ProjectFixture {};

TEST_F(FittedBoardSaveTest, ABoardFittedAndSavedHoldsNoSizeChangeForTextsNeverDrawn)
{
    QList<BoardNode> nodes;
    const QUuid shownText = QUuid::createUuid(), farText = QUuid::createUuid();
    for (const auto& [id, rect] : {std::pair{shownText, Rect(20, 20, 110, 150)}, std::pair{farText, Rect(6000, 4000, 110, 150)}}) {
        BoardNode text = test::makeNode(id, NodeKind::text, std::nullopt, rect);
        text.props.insert(QStringLiteral("text"), QStringLiteral("文字 text"));
        nodes.append(text);
    }
    Board stored = namedBoard(QStringLiteral("大"), 1, nodes);
    stored.viewport = Viewport{0, 0, 1};
    writeOutside(stored);
    ProjectHandle& model = loaded();
    BoardModel* board = shownBoard(model);
    ASSERT_TRUE(board && board->board().id == stored.id);
    BoardCanvasView view(model, stageLayers());
    view.resize(400, 300);
    view.show();
    settle(model);
    board->fitAll();
    ASSERT_LT(board->viewport().scale, 0.2);
    settle(model);
    const BoardNode* near = board->board().node(shownText);
    ASSERT_TRUE(near);
    EXPECT_LT(near->frame.size.height, 150) << "the text shown at 100 % was fitted";
    EXPECT_EQ(board->board().node(farText)->frame, Rect(6000, 4000, 110, 150));
    ASSERT_TRUE(waitFor([&] {
        const std::optional<Board> file = fileBoard(stored.id);
        return file && file->node(shownText) && file->node(shownText)->frame == near->frame;
    })) << "the fit was saved";
    const std::optional<Board> file = fileBoard(stored.id);
    ASSERT_TRUE(file && file->node(farText));
    EXPECT_EQ(file->node(farText)->frame, Rect(6000, 4000, 110, 150));
}

} // namespace tile_picture_tests
