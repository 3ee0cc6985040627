// SPDX-License-Identifier: GPL-3.0-or-later
// The node layers: their snapped area, level of detail, cached picture and what shows where.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/SlidePictures.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "ui/canvas/CanvasInput.h"
#include "services/platform/FakeClock.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodesLayer.h"
#include "services/tools/SlideWebRenderer.h"
#include "support/EventWait.h"

#include <QtCore/QPointer>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace nodes_layer_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Slot = BoardCanvasView::Slot;

TEST(NodeLayerArea, SnapsOutwardsToQuarterCanvasTiles)
{
    struct Case {
        const char* name;
        Size canvas;
        Rect boardRect; // the canvas in board coordinates
        double r;
        std::optional<Rect> expected;
    };
    const QList<Case> cases{
        // Raw area -100..500 × -75..375 lies on tile borders: six tiles each way.
        {"on borders", {400, 300}, {0, 0, 400, 300}, 1, Rect{-100, -75, 600, 450}},
        // Off the borders: seven tiles each way.
        {"off borders", {400, 300}, {30, 20, 400, 300}, 1, Rect{-100, -75, 700, 525}},
        // A pan that keeps the raw edges inside the same tiles keeps the area.
        {"pan within a tile", {400, 300}, {60, 50, 400, 300}, 1, Rect{-100, -75, 700, 525}},
        // Across a tile border the area shifts by one tile.
        {"pan across a border", {400, 300}, {140, 50, 400, 300}, 1, Rect{0, -75, 700, 525}},
        // At render scale 0.5 the canvas covers twice the board and so do the tiles.
        {"half render scale", {400, 300}, {0, 0, 400, 300}, 0.5, Rect{-400, -300, 1200, 900}},
        {"no width", {0, 300}, {0, 0, 0, 300}, 1, std::nullopt},
        {"no size", {0, 0}, {0, 0, 0, 0}, 1, std::nullopt},
        {"negative", {-5, 300}, {0, 0, 400, 300}, 1, std::nullopt},
        {"not finite", {std::numeric_limits<double>::infinity(), 300}, {0, 0, 400, 300}, 1, std::nullopt},
        {"no scale", {400, 300}, {0, 0, 400, 300}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Rect> area = nodeLayerArea(c.canvas, c.boardRect, c.r);
        EXPECT_EQ(area, c.expected) << c.name;
    }
}

TEST(NodeLayerDetail, TiersFollowTheViewportScale)
{
    struct Case {
        double scale;
        bool exporting;
        QSet<QString> off;
        LevelOfDetail expected; // simple, pictures, sharp
    };
    const QSet<QString> none;
    const QSet<QString> thumbs{QStringLiteral("thumbs")};
    const QSet<QString> sharp{QStringLiteral("sharp")};
    const QList<Case> cases{
        {0.1, false, none, {true, true, true}},     {0.19, false, none, {true, true, true}},
        {0.2, false, none, {false, true, true}},    {0.5, false, none, {false, true, true}},
        {0.75, false, none, {false, false, true}},  {2, false, none, {false, false, true}},
        {0.1, true, none, {true, true, true}},      {0.2, true, none, {false, false, true}},
        {0.5, true, none, {false, false, true}},    {0.1, false, thumbs, {true, false, true}},
        {0.5, false, thumbs, {false, false, true}}, {1, false, sharp, {false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelOfDetail(c.scale, c.exporting, c.off), c.expected) << c.scale << " " << c.exporting;
}

// A zoom step keeps the scale the picture was drawn at while the render scale has not settled
// at the zoom and the zoom stays within what the picture's area covers; at rest, or beyond,
// the settled rule.
TEST(NodeLayerRenderScale, ZoomStepsKeepThePictureUntilRest)
{
    struct Case {
        double scale, settled;
        std::optional<double> kept;
        double expected;
    };
    const QList<Case> cases{
        {0.5, 1, std::nullopt, 0.5},  // no picture: the zoom, below the settled scale's margin
        {0.9, 1, std::nullopt, 1},    // within the margin: the settled scale
        {0.5001, 1, 0.5, 0.5},        // a step from the kept picture: stretched
        {0.45, 1, 0.5, 0.5},          // out within its margin
        {0.39, 1, 0.5, 0.39},         // out past what its area covers: drawn at the zoom
        {0.6, 1, 0.5, 0.5},           // in by a little
        {0.7, 1, 0.5, 0.7},           // in past the margin: the settled rule
        {0.5001, 0.5001, 0.5, 0.5001}, // at rest: drawn anew at the zoom
        {2, 1, 1, 1},                 // the settled scale and the kept one agree
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(keptRenderScale(c.scale, c.settled, c.kept), c.expected) << c.scale << " " << c.settled;
}

namespace {

class NodesLayerTest : public CanvasFixture {
protected:
    BoardCanvasView& prepare(QList<BoardNode> nodes, QSet<QString> off = {})
    {
        setNodes(std::move(nodes));
        BoardCanvasView& canvas = makeView();
        canvas.setOff(off);
        return canvas;
    }
    NodesLayer* front() const { return dynamic_cast<NodesLayer*>(view->layer(Slot::frontNodes)); }
    NodesLayer* backdrop() const { return dynamic_cast<NodesLayer*>(view->layer(Slot::backdropNodes)); }
    void viewport(double ox, double oy, double scale) { shown().setViewport(CanvasViewport(Size{ox, oy}, scale)); }
    QColor at(int x, int y) const { return test::pixel(grab(), x, y); }
    // Until the front layer owes no tile, for at most `ms`.
    void awaitRest(int ms = 60000) const
    {
        QElapsedTimer waited;
        waited.start();
        while (front()->working() && waited.elapsed() < ms)
            wexly::test::awaitEvents(20);
    }
    // The canvas once the front layer owes no tile: a frame over many nodes draws its tiles
    // within a budget, so on a busy machine a change takes more than one frame to show
    // everywhere (the tiles still owed keep their old pixels meanwhile).
    QImage grabAtRest() const
    {
        QImage image = grab();
        QElapsedTimer waited;
        waited.start();
        while (front() && front()->working() && waited.elapsed() < 60000) {
            wexly::test::awaitEvents(20);
            image = grab();
        }
        return image;
    }
    // What a canvas made now shows of the same board at `renderScale`.
    QImage freshCanvas(double renderScale)
    {
        BoardCanvasView other(*model, stageLayers());
        Appearance::set(&other, false);
        other.resize(view->size());
        other.setRenderScale(renderScale);
        return test::grabImage(&other);
    }
    static QColor noteFill() { return Theme::resolve(Theme::noteFill(QStringLiteral("yellow")), false); }
    static bool near(const QColor& a, const QColor& b) { return test::distance(a, b) <= 6; }
};

} // namespace

TEST_F(NodesLayerTest, NoteFillsLandAtTheirScreenPosition)
{
    BoardCanvasView& canvas = prepare({node(1, NodeKind::note, {}, {100, 100, 120, 96})});
    viewport(0, 0, 1);
    EXPECT_TRUE(near(at(160, 190), noteFill()));
    EXPECT_FALSE(near(at(90, 190), noteFill()));
    EXPECT_FALSE(near(at(160, 205), noteFill()));

    // Zoomed in before the render scale settles: the picture drawn at 1 is stretched.
    viewport(-150, -200, 2); // the note spans (50, 0)..(290, 192) on screen
    ASSERT_TRUE(front());
    EXPECT_TRUE(near(at(60, 180), noteFill()));
    EXPECT_FALSE(near(at(40, 180), noteFill()));
    EXPECT_FALSE(near(at(300, 100), noteFill()));
    EXPECT_EQ(front()->key()->renderScale, 1);
    canvas.setRenderScale(2);
    EXPECT_TRUE(near(at(60, 180), noteFill()));
    EXPECT_EQ(front()->key()->renderScale, 2);

    // Zoomed out: r follows s at once.
    viewport(0, 0, 0.5); // the note spans (50, 50)..(110, 98)
    EXPECT_TRUE(near(at(80, 90), noteFill()));
    EXPECT_FALSE(near(at(80, 102), noteFill()));
    EXPECT_EQ(front()->key()->renderScale, 0.5);
}

TEST_F(NodesLayerTest, BackdropTakesPlainFramesAndLiveNodesDrawOutsideTheLayers)
{
    BoardNode preset = frame(3, {}, {0, 0, 50, 50});
    preset.props.insert(QStringLiteral("preset"), QStringLiteral("kanban"));
    prepare({frame(2, {}, {0, 0, 300, 250}), preset, node(1, NodeKind::note, {}, {100, 100, 120, 96})});
    viewport(0, 0, 1);
    (void)grab();
    ASSERT_TRUE(front() && backdrop());
    EXPECT_EQ(backdrop()->key()->ids, QList<QUuid>{id(2)});
    EXPECT_EQ(front()->key()->ids, (QList<QUuid>{id(3), id(1)}));

    // The note being edited in place is live: out of the picture, drawn straight.
    shown().interaction()->setEditingID(id(1));
    EXPECT_EQ(view->liveIDs(), QList<QUuid>{id(1)});
    const QImage image = grab();
    EXPECT_EQ(front()->key()->ids, QList<QUuid>{id(3)});
    EXPECT_TRUE(near(test::pixel(image, 160, 190), noteFill()));
}

TEST_F(NodesLayerTest, HoverAndSelectionKeepThePictureWhileContentRedrawsIt)
{
    BoardCanvasView& canvas = prepare({node(1, NodeKind::note, {}, {100, 100, 120, 96}), node(2)});
    viewport(-30, -20, 1);
    (void)grab();
    ASSERT_TRUE(front());
    EXPECT_EQ(front()->redraws(), 1);
    const Rect area = front()->key()->area;

    NodeState* state = shown().state(id(1));
    ASSERT_TRUE(state);
    state->setIsHovered(true);
    state->setIsSelected(true);
    shown().interaction()->setHoveredID(id(1));
    (void)grab();
    EXPECT_EQ(front()->redraws(), 1) << "hover and selection are drawn by the overlays";

    viewport(-60, -50, 1); // a pan within one tile
    (void)grab();
    EXPECT_EQ(front()->redraws(), 1);
    EXPECT_EQ(front()->key()->area, area);

    viewport(-140, -50, 1); // across a tile border
    (void)grab();
    EXPECT_EQ(front()->redraws(), 2);
    EXPECT_EQ(front()->key()->area.minX(), area.minX() + 100);

    BoardNode changed = state->node();
    changed.props.insert(QStringLiteral("text"), QStringLiteral("新しい文"));
    state->setNode(changed);
    (void)grab();
    EXPECT_EQ(front()->redraws(), 3) << "a text change shows";

    Appearance::set(&canvas, true);
    (void)grab();
    EXPECT_EQ(front()->redraws(), 4) << "the appearance changes every colour";
    (void)grab();
    EXPECT_EQ(front()->redraws(), 4);
}

TEST_F(NodesLayerTest, SwitchesLeaveOutOrUncacheTheNodes)
{
    prepare({node(1, NodeKind::note, {}, {100, 100, 120, 96})}, {QStringLiteral("nodes")});
    viewport(0, 0, 1);
    EXPECT_FALSE(near(at(160, 190), noteFill()));
    EXPECT_EQ(front(), nullptr);

    view->setOff(QSet<QString>{QStringLiteral("sharp")});
    EXPECT_TRUE(near(at(160, 190), noteFill())) << "painted straight";
    ASSERT_TRUE(front());
    EXPECT_EQ(front()->redraws(), 0);
    EXPECT_FALSE(front()->key());
}

TEST_F(NodesLayerTest, SimpleBodiesBelowOneFifthAndExportingDetail)
{
    const QColor textFill = test::over(
        [] {
            QColor c = Theme::resolve(Theme::ink(), false);
            c.setAlphaF(c.alphaF() * 0.18f);
            return c;
        }(),
        Theme::resolve(Theme::canvas(), false));
    prepare({node(1, NodeKind::text, {}, {0, 0, 2000, 1000})}, {QStringLiteral("grid")});
    // Over the flat canvas colour the simple text body shows as ink at 0.18.
    auto sample = [&] {
        test::Host host(Qt::white, {400, 300});
        view->setParent(&host);
        view->move(0, 0);
        view->show();
        const QColor colour = test::pixel(test::grabImage(&host), 50, 50);
        view->setParent(nullptr);
        return colour;
    };
    viewport(0, 0, 0.1);
    EXPECT_LT(test::distance(sample(), textFill), 8) << "simple body below 0.2";
    EXPECT_TRUE(front()->key()->detail.simple);
    viewport(0, 0, 0.2);
    EXPECT_GT(test::distance(sample(), textFill), 8) << "full content from 0.2";
    EXPECT_FALSE(front()->key()->detail.simple);
    EXPECT_TRUE(front()->key()->detail.pictures);

    shown().setExporting(true);
    viewport(0, 0, 0.5);
    (void)grab();
    EXPECT_FALSE(front()->key()->detail.pictures) << "exports draw full content from 0.2";
    viewport(0, 0, 0.1);
    (void)grab();
    EXPECT_TRUE(front()->key()->detail.simple);
    EXPECT_TRUE(front()->key()->detail.pictures);
}

TEST_F(NodesLayerTest, BadFramesAndHugeTextsPaintInBoundedTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString huge(1'000'000, u'長');
    BoardNode giantTitle = frame(5, {}, {0, 0, 300, 40});
    giantTitle.props.insert(QStringLiteral("title"), huge);
    BoardNode giantText = node(6, NodeKind::note, {}, {300, 0, 100, 60});
    giantText.props.insert(QStringLiteral("text"), huge + QStringLiteral("\n") + huge);
    BoardNode everywhere = node(7, NodeKind::shape, {}, {-1e300, -1e300, 2e300, 2e300});
    everywhere.props.insert(QStringLiteral("text"), huge);
    prepare({everywhere, node(2, NodeKind::note, {}, {1e300, 1e300, 1e300, 1e300}),
             node(3, NodeKind::note, {}, {50, 50, 0, 0}), node(4, NodeKind::note, {}, {nan, 0, 10, nan}), giantTitle,
             giantText, node(1, NodeKind::note, {}, {100, 100, 120, 96})});
    viewport(0, 0, 1);
    EXPECT_TRUE(near(at(160, 190), noteFill()));
    viewport(0, 0, 0.05);
    (void)grab();
    viewport(-1e6, -1e6, 4);
    (void)grab();
    ASSERT_TRUE(front());
    EXPECT_GE(front()->redraws(), 3);
}

TEST_F(NodesLayerTest, PixelRatioRedrawsAtTheNewDensity)
{
    prepare({node(1, NodeKind::note, {}, {100, 100, 120, 96})});
    viewport(0, 0, 1);
    (void)grab();
    ASSERT_TRUE(front());
    EXPECT_EQ(front()->redraws(), 1);

    QImage dense(800, 600, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::white);
    view->render(&dense);
    EXPECT_EQ(front()->redraws(), 2);
    EXPECT_TRUE(near(test::pixel(dense, 320, 380), noteFill()));
    EXPECT_FALSE(near(test::pixel(dense, 320, 400), noteFill()));
    view->render(&dense);
    EXPECT_EQ(front()->redraws(), 2);
}

TEST_F(NodesLayerTest, ExportingKeepsTheNodesAndDropsTheNotice)
{
    prepare({node(1, NodeKind::note, {}, {100, 100, 120, 96}), node(2, NodeKind::database, {}, {250, 50, 100, 80})});
    viewport(0, 0, 1);
    shown().setNotice(QStringLiteral("書き出しています"));
    ASSERT_TRUE(view->layer(Slot::notice));
    shown().setExporting(true);
    EXPECT_EQ(view->layer(Slot::notice), nullptr);
    EXPECT_TRUE(near(at(160, 190), noteFill()));
    // Databases are always live: drawn straight over the layers, never in them.
    EXPECT_EQ(view->liveIDs(), QList<QUuid>{id(2)});
    EXPECT_EQ(front()->key()->ids, QList<QUuid>{id(1)});
    EXPECT_TRUE(near(at(300, 90), Theme::resolve(Theme::surface(), false)));
}

} // namespace nodes_layer_tests

namespace nodes_layer_tests {

TEST_F(NodesLayerTest, ZoomedOutSlidesDrawFromTheirPicturesInPlaceOfWhatTheyHold)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    BoardNode slide = frame(2, {}, {0, 0, 960, 540});
    slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    prepare({slide, node(1, NodeKind::note, 2, {100, 100, 120, 96})});
    SlidePictures& pictures = shown().slidePictures();
    viewport(0, 0, 0.3);
    (void)grab();
    ASSERT_TRUE(front());
    // No picture yet: the note is drawn live while the picture is drawn on the next turn.
    EXPECT_EQ(front()->key()->ids, QList<QUuid>{id(1)});
    clock.advance(0);
    ASSERT_FALSE(pictures.slideThumbnail(id(2)).isNull());
    EXPECT_EQ(pictures.slideThumbnail(id(2)).width(), 576); // tier 0.6 on a screen of ratio 1

    const QImage image = grab();
    EXPECT_TRUE(front()->key()->ids.isEmpty());
    // The note, from the picture, on a slide whose frame draws no surface of its own.
    EXPECT_TRUE(near(test::pixel(image, 48, 44), noteFill()));

    // Working inside the slide draws it live again; zoomed in, pictures are off.
    shown().setSelection({id(1)});
    (void)grab();
    EXPECT_EQ(front()->key()->ids, QList<QUuid>{id(1)});
    shown().setSelection({});
    viewport(0, 0, 0.8);
    (void)grab();
    EXPECT_EQ(front()->key()->ids, QList<QUuid>{id(1)});
    clock.advance(1000);
    EXPECT_FALSE(pictures.isDrawing());
}

namespace {

// A web renderer whose one picture comes when the test says, and tells its watchers.
class LateWebRenderer final : public SlideWebRenderer {
public:
    std::optional<SlideWebOutput> output(const SlideRenderKey&) override { return stored; }
    void render(const SlideRenderKey&, std::function<void(std::optional<SlideWebOutput>)> done) override { done(stored); }
    std::optional<SlideWebOutput> anyOutput(const QString&, int, int, DeckTheme, DeckAccent) const override { return stored; }
    void watch(QObject* context, std::function<void()> changed) override { watchers.append({context, std::move(changed)}); }
    void arrive(const QColor& fill)
    {
        SlideWebOutput made;
        made.image = QImage(960, 540, QImage::Format_ARGB32);
        made.image.fill(fill);
        stored = made;
        for (const auto& [context, changed] : watchers)
            if (context)
                changed();
    }
    std::optional<SlideWebOutput> stored;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
};

} // namespace

// The deck opens zoomed out, before the web renderer has drawn its HTML slide: the picture
// that comes later is shown without a zoom, as a fresh canvas shows it.
TEST_F(NodesLayerTest, AnHTMLSlidesPictureThatComesLaterIsShownWhereItStands)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    BoardNode slide = frame(2, {}, {0, 0, 960, 540});
    slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    slide.props.insert(QStringLiteral("html"), QStringLiteral("<h1>題</h1>"));
    LateWebRenderer renderer;
    setNodes({slide, node(1, NodeKind::note, {}, {1200, 100, 120, 96})});
    shown().setSlideRenderer(&renderer);
    makeView();
    viewport(0, 0, 0.3);
    const QColor red(220, 30, 30);
    EXPECT_FALSE(near(at(144, 81), red));
    clock.advance(0);
    renderer.arrive(red);
    EXPECT_TRUE(near(at(144, 81), red)) << "the slide stays as it was before its picture came";
    // A pan keeps it.
    viewport(10, 0, 0.3);
    EXPECT_TRUE(near(at(154, 81), red));
    shown().setSlideRenderer(nullptr);
    clock.advance(1000);
}

TEST_F(NodesLayerTest, EdgesInsideAPicturedSlideAreLeftToItsPicture)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    BoardNode slide = frame(2, {}, {0, 0, 960, 540});
    slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    prepare({slide, node(1, NodeKind::note, 2, {100, 100, 120, 96}), node(3, NodeKind::note, 2, {600, 100, 120, 96}),
             node(4, NodeKind::note, {}, {1200, 100, 120, 96})});
    Board b = shown().board();
    b.edges = {edge(50, 1, 3), edge(51, 3, 4)};
    b.version += 1;
    shown().setBoard(b);
    shown().rebuildStates();
    // The edge layer alone: how much ink it puts on a column of the canvas around a row.
    const auto inkAt = [this](int x, int y) {
        QImage alone(view->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        {
            QPainter painter(&alone);
            view->layer(Slot::edges)->paint(painter);
        }
        int most = 0;
        for (int dy = -4; dy <= 4; ++dy)
            most = std::max(most, qAlpha(alone.pixel(x, y + dy)));
        return most;
    };
    viewport(0, 0, 0.3);
    (void)grab();
    // Before the picture exists, both edges are drawn live.
    EXPECT_GT(inkAt(123, 44), 0);
    clock.advance(0);
    ASSERT_FALSE(shown().slidePictures().slideThumbnail(id(2)).isNull());
    (void)grab();
    EXPECT_EQ(inkAt(123, 44), 0) << "the edge between two nodes of the slide is in its picture";
    EXPECT_GT(inkAt(288, 44), 0) << "an edge leaving the slide is not";
    clock.advance(1000);
}

} // namespace nodes_layer_tests

namespace nodes_layer_tests {

namespace {

// Pixels that differ between two pictures; every pixel when their sizes differ.
qsizetype differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::max<qsizetype>(qsizetype(a.width()) * a.height(), 1);
    qsizetype out = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            out += a.pixel(x, y) != b.pixel(x, y);
    return out;
}

// Rows of notes of several colours far out, where they are filled as plain rectangles, with
// a styled one among them and a shape and a text node, which their views draw.
QList<BoardNode> farOutBoard()
{
    const char* colors[] = {"yellow", "blue", "pink", "green"};
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 240; ++i) {
        BoardNode n = node(i + 1, NodeKind::note, {}, {double(i % 30) * 203.3 - 1500, double(i / 30) * 117.7 - 400, 180, 96});
        n.props.insert(QStringLiteral("color"), QString::fromLatin1(colors[i % 4]));
        nodes.append(n);
    }
    nodes[20].props.insert(QStringLiteral("style"), JSONValue(JSONObject{{QStringLiteral("opacity"), JSONValue(0.4)}}));
    nodes.append(node(300, NodeKind::shape, {}, {-1600, 600, 900, 300}));
    nodes.append(node(301, NodeKind::text, {}, {2000, 600, 700, 200}));
    return nodes;
}

} // namespace

// A deck's slides get their pictures one by one as the view rests or moves: each arrival draws
// again only the tiles of the slides whose picture came, and the canvas is then the one a
// fresh canvas draws of the same view, also after a pan, working inside a slide and back.
TEST_F(NodesLayerTest, PicturesComingOneByOneRedrawTheirSlidesTilesAsAFreshCanvasShowsThem)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    QList<BoardNode> nodes;
    for (unsigned s = 0; s < 24; ++s) {
        const double x = (s % 6) * 1000.0, y = (s / 6) * 580.0;
        BoardNode slide = frame(100 + s, {}, {x, y, 960, 540});
        slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
        nodes.append(slide);
        BoardNode note = node(200 + s, NodeKind::note, 100 + s, {x + 60, y + 200, 220, 140});
        note.props.insert(QStringLiteral("color"), s % 2 ? QStringLiteral("blue") : QStringLiteral("yellow"));
        nodes.append(note);
        BoardNode text = node(300 + s, NodeKind::text, 100 + s, {x + 40, y + 30, 600, 80});
        text.props.insert(QStringLiteral("text"), QStringLiteral("第 %1 章").arg(s + 1));
        nodes.append(text);
    }
    prepare(nodes);
    view->resize(640, 360);
    SlidePictures& pictures = shown().slidePictures();
    const auto freshly = [this] {
        BoardCanvasView other(*model, stageLayers());
        Appearance::set(&other, false);
        other.resize(view->size());
        return test::grabImage(&other);
    };
    viewport(8, 8, 0.15);
    QImage before = grab();
    ASSERT_TRUE(front() && backdrop());
    const int redraws = front()->redraws() + backdrop()->redraws();
    qsizetype pictured = 0;
    int showing = 0;
    for (int turn = 0; turn < 8; ++turn) {
        clock.advance(turn == 0 ? 0 : SlidePictures::turnMs);
        ASSERT_EQ(pictures.slideThumbs().size(), turn + 1);
        const QImage after = grab();
        // Slides in the margin past the canvas's edge come too.
        showing += differing(before, after) > 0;
        EXPECT_EQ(differing(after, freshly()), 0) << turn;
        // One slide's tiles, not the area's.
        EXPECT_LT(front()->picture().partsDrawn() + front()->picture().partsOwed(), 5) << turn;
        EXPECT_LT(backdrop()->picture().partsDrawn() + backdrop()->picture().partsOwed(), 5) << turn;
        before = after;
        pictured = pictures.slideThumbs().size();
    }
    EXPECT_GE(showing, 4);
    EXPECT_EQ(front()->redraws() + backdrop()->redraws(), redraws) << "no whole redraw";

    // A pan within the kept area, then more pictures.
    viewport(-40, -30, 0.15);
    (void)grab();
    for (int turn = 0; turn < 3; ++turn) {
        clock.advance(SlidePictures::turnMs);
        EXPECT_EQ(differing(grab(), freshly()), 0) << "panned " << turn;
    }
    EXPECT_GT(pictures.slideThumbs().size(), pictured);
    // Working inside a pictured slide draws it live again; done, its picture comes back.
    shown().setSelection({id(200)});
    (void)grab();
    shown().setSelection({});
    EXPECT_EQ(differing(grab(), freshly()), 0) << "left";
    clock.advance(1000);
    EXPECT_EQ(differing(grab(), freshly()), 0) << "at rest";
    clock.advance(60000);
}

// Far out, flat notes are filled from what the layer fetched of them once for its tiles: the
// picture is the one their views draw one by one, and it follows each change of a note
// (through its state, as the board tells it) as a fresh canvas shows it.
TEST_F(NodesLayerTest, FarOutNotesFilledFromTheirFetchedPlacesShowWhatTheirViewsDrawAndFollowTheirChanges)
{
    prepare(farOutBoard());
    viewport(160, 120, 0.05);
    const QImage tiled = grab();
    ASSERT_TRUE(front() && front()->key());
    EXPECT_GE(front()->key()->ids.size(), 240);
    const auto freshly = [this](const QSet<QString>& off, bool dark) {
        BoardCanvasView other(*model, stageLayers());
        Appearance::set(&other, dark);
        other.setOff(off);
        other.resize(view->size());
        return test::grabImage(&other);
    };
    // With "sharp" off every node view paints straight onto the canvas. (A pinned note's
    // rounded corner is drawn a level or two apart there.)
    EXPECT_EQ(differing(tiled, freshly({QStringLiteral("sharp")}, false)), 0);

    struct Case {
        const char* name;
        std::function<void(NodeState&)> change;
        unsigned node;
    };
    const auto edited = [](std::function<void(BoardNode&)> edit) {
        return [edit](NodeState& state) {
            BoardNode n = state.node();
            edit(n);
            state.setNode(n);
        };
    };
    const QList<Case> cases{
        {"recoloured", edited([](BoardNode& n) { n.props.insert(QStringLiteral("color"), QStringLiteral("gray")); }), 5},
        {"resized", edited([](BoardNode& n) { n.frame.size = Size{400, 250}; }), 40},
        {"moved", edited([](BoardNode& n) { n.frame.origin.x += 63; }), 70},
        {"styled", edited([](BoardNode& n) {
             n.props.insert(QStringLiteral("style"), JSONValue(JSONObject{{QStringLiteral("opacity"), JSONValue(0.3)}}));
         }), 100},
        {"unstyled", edited([](BoardNode& n) { n.props.remove(QStringLiteral("style")); }), 21},
        {"pinned", edited([](BoardNode& n) { n.pinned = true; }), 11},
        {"dragged", [](NodeState& state) { state.setDragOffset(Size{0, 90}); }, 130},
        {"resized in a preview", [](NodeState& state) { state.setPreviewFrame(Rect{300, 300, 600, 500}); }, 160},
    };
    for (const Case& c : cases) {
        const QImage before = grabAtRest();
        NodeState* state = shown().state(id(c.node));
        ASSERT_TRUE(state) << c.name;
        c.change(*state);
        const QImage after = grabAtRest();
        EXPECT_GT(differing(before, after), 0) << c.name << ": the change shows";
        EXPECT_EQ(differing(after, freshly({}, false)), 0) << c.name;
    }
    // A zoom a little further out draws every tile anew from the same notes.
    viewport(160, 120, 0.0501);
    (void)grab();
    viewport(160, 120, 0.05);
    EXPECT_EQ(differing(grabAtRest(), freshly({}, false)), 0) << "zoomed and back";
    Appearance::set(view.get(), true);
    EXPECT_EQ(differing(grabAtRest(), freshly({}, true)), 0) << "dark";
}

// Each change comes right after a zoom has drawn a new picture over many nodes, whose states
// are followed from its sheet: the change shows as a fresh canvas shows it, also one that comes
// after changes the pictures do not show (a note's hover).
TEST_F(NodesLayerTest, ChangesRightAfterAZoomsNewPictureShowAsAFreshCanvasShowsThem)
{
    prepare(farOutBoard());
    const auto zoomTo = [this](double scale) {
        viewport(160, 120, scale);
        view->setRenderScale(scale);
        return grabAtRest();
    };
    (void)zoomTo(0.05);
    ASSERT_TRUE(front() && front()->key());
    ASSERT_GE(front()->key()->ids.size(), 200);
    const auto fresh = [this] { return freshCanvas(shown().viewport().scale); };
    struct Case {
        const char* name;
        unsigned node;
        std::function<void(NodeState&)> change;
        bool shows; // whether the canvas changes
    };
    const auto moved = [](double dx) {
        return [dx](NodeState& state) {
            BoardNode n = state.node();
            n.frame.origin.x += dx;
            state.setNode(n);
        };
    };
    const QList<Case> cases{
        {"moved", 70, moved(150), true},
        {"dragged", 130, [](NodeState& state) { state.setDragOffset(Size{0, 120}); }, true},
        {"hovered, then moved", 40, [&](NodeState& state) {
             state.setIsHovered(true);
             moved(-200)(state);
         }, true},
        {"moved back", 70, moved(-150), true},
        {"a shape selected", 300, [](NodeState& state) { state.setIsSelected(true); }, false},
        {"the shape moved", 300, moved(400), true},
    };
    double scale = 0.05;
    for (const Case& c : cases) {
        // A new render scale each time: a new picture whose states nothing has changed yet.
        scale = scale == 0.05 ? 0.062 : 0.05;
        const QImage before = zoomTo(scale);
        NodeState* state = shown().state(id(c.node));
        ASSERT_TRUE(state) << c.name;
        c.change(*state);
        const QImage after = grabAtRest();
        if (c.shows) {
            EXPECT_GT(differing(before, after), 0) << c.name << ": the change shows";
        }
        EXPECT_EQ(differing(after, fresh()), 0) << c.name;
    }
}

// A zoom settling over many nodes: the first frame at rest shows the kept picture stretched,
// the new one is drawn over the next turns and then shows what a fresh canvas shows; an edit
// meanwhile shows at once.
TEST_F(NodesLayerTest, ASettledZoomOverManyNodesShowsTheKeptPictureUntilTheNewOneIsDrawn)
{
    prepare(farOutBoard());
    viewport(160, 120, 0.05);
    view->setRenderScale(0.05);
    (void)grab();
    ASSERT_TRUE(front() && front()->key());
    ASSERT_GE(front()->key()->ids.size(), 200);
    const auto fresh = [this] { return freshCanvas(shown().viewport().scale); };
    const auto zoom = [this](double factor) {
        CanvasViewport v = shown().viewport();
        v.zoomBy(factor, Point{200, 150});
        shown().setViewport(v);
        const QImage stretched = grab();
        view->setRenderScale(v.scale);
        return stretched;
    };
    const int drawn = front()->redraws();
    const QImage stretched = zoom(1.05);
    EXPECT_EQ(differing(grab(), stretched), 0) << "the first frame at rest shows the kept picture";
    EXPECT_EQ(front()->redraws(), drawn);
    EXPECT_TRUE(front()->working());
    awaitRest();
    EXPECT_FALSE(front()->working());
    EXPECT_EQ(front()->redraws(), drawn + 1);
    EXPECT_EQ(differing(grab(), fresh()), 0) << "at rest";

    (void)zoom(1 / 1.05);
    (void)grab();
    ASSERT_TRUE(front()->working());
    NodeState* state = shown().state(id(40));
    ASSERT_TRUE(state);
    BoardNode n = state->node();
    n.frame.origin.x += 400;
    state->setNode(n);
    EXPECT_EQ(differing(grabAtRest(), fresh()), 0) << "an edit while the new picture is on its way";
}

// A zoom out over many nodes past what the kept picture covers: each step's frame shows the
// kept picture stretched and the new one is started after it, kept through the steps it covers;
// at rest the canvas shows what a fresh one shows.
TEST_F(NodesLayerTest, AZoomOutPastTheKeptPictureStartsTheNewOneAfterItsFrame)
{
    prepare(farOutBoard());
    viewport(160, 120, 0.1);
    view->setRenderScale(0.1);
    (void)grab();
    awaitRest();
    ASSERT_TRUE(front() && front()->key());
    ASSERT_GE(front()->key()->ids.size(), 200);
    const double kept = front()->key()->renderScale;
    const int drawn = front()->redraws();
    const auto step = [this](double factor) {
        CanvasViewport v = shown().viewport();
        v.zoomBy(factor, Point{200, 150});
        shown().setViewport(v);
        return v.scale;
    };
    // Past the kept picture's margin.
    const double first = step(1 / 1.3);
    const QImage stretched = grab();
    EXPECT_FALSE(front()->nextKey()) << "no new picture begun in the step's frame";
    EXPECT_TRUE(front()->working());
    EXPECT_EQ(front()->key()->renderScale, kept);
    // The picture on its way, or swapped in once drawn.
    const auto latest = [this] { return (front()->nextKey() ? front()->nextKey() : front()->key())->renderScale; };
    wexly::test::awaitEvents(0);
    EXPECT_DOUBLE_EQ(latest(), first) << "begun in the turn after the frame";
    // A step it still covers goes on with it.
    (void)step(1 / 1.1);
    (void)grab();
    EXPECT_DOUBLE_EQ(latest(), first);
    wexly::test::awaitEvents(0);
    EXPECT_DOUBLE_EQ(latest(), first);
    EXPECT_LE(front()->redraws(), drawn + 1);

    view->setRenderScale(shown().viewport().scale);
    const QImage rest = grabAtRest();
    EXPECT_FALSE(front()->working());
    EXPECT_DOUBLE_EQ(front()->key()->renderScale, shown().viewport().scale);
    EXPECT_EQ(differing(rest, freshCanvas(shown().viewport().scale)), 0) << "at rest";
    EXPECT_GT(differing(stretched, rest), 0);
}

// The picture on its way draws in the turns after the frames a moving view owes, not before
// them in the same turn, which input waits behind whole; a view that keeps moving still gets
// it drawn, a frame waited for at most, and at rest the canvas shows what a fresh one shows.
TEST_F(NodesLayerTest, ThePictureOnItsWayGivesItsTurnToTheFrameAMovedViewOwes)
{
    prepare(farOutBoard());
    viewport(160, 120, 0.1);
    view->setRenderScale(0.1);
    (void)grab();
    awaitRest();
    CanvasViewport v = shown().viewport();
    v.zoomBy(1 / 1.3, Point{200, 150});
    shown().setViewport(v);
    (void)grab();
    wexly::test::awaitEvents(0);
    ASSERT_TRUE(front() && front()->nextKey()) << "begun in the turn after the frame";
    const auto owed = [this] { return front()->nextPicture().pending().size(); };
    // A pixel there and back, so that a painted frame keeps the area of the picture on its way.
    int pans = 0;
    const auto pan = [this, &pans] {
        CanvasViewport moved = shown().viewport();
        moved.offset.width += pans++ % 2 ? -1 : 1;
        shown().setViewport(moved);
    };
    qsizetype was = owed();
    ASSERT_GT(was, 2);
    // Each step: whether the view moves, whether its frame is painted, and whether the turn
    // that follows draws tiles.
    struct Step {
        bool moves;
        bool painted;
        bool draws;
        const char* what;
    };
    const Step steps[] = {
        {true, false, false, "the frame owed first"},
        {false, false, true, "one frame waited for at most"},
        {true, true, true, "the frame painted"},
        {true, false, false, "the next move's frame first again"},
        {true, false, true, "a view that keeps moving"},
    };
    for (const Step& step : steps) {
        if (!front()->nextKey())
            break;
        if (step.moves)
            pan();
        if (step.painted)
            (void)grab();
        ASSERT_TRUE(front()->nextKey()) << step.what;
        was = owed();
        wexly::test::awaitEvents(0);
        if (step.draws)
            EXPECT_TRUE(!front()->nextKey() || owed() < was) << step.what;
        else
            EXPECT_EQ(owed(), was) << step.what;
    }
    view->setRenderScale(shown().viewport().scale);
    EXPECT_EQ(differing(grabAtRest(), freshCanvas(shown().viewport().scale)), 0) << "at rest";
}

// A zoom over many nodes into full detail or back out of it: until the new picture is drawn
// over later turns the kept one is shown stretched, as after a settled zoom; at rest the
// canvas shows what a fresh one shows.
TEST_F(NodesLayerTest, AZoomIntoAnotherDetailOverManyNodesDrawsTheNewPictureOverLaterTurns)
{
    // Close enough that the view holds them all in full detail too.
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 400; ++i)
        nodes.append(node(i + 1, NodeKind::note, {}, {double(i % 20) * 60, double(i / 20) * 40, 50, 30}));
    prepare(nodes);
    // The board's middle (600, 400) in the view's.
    const Point middle{view->width() / 2.0, view->height() / 2.0};
    viewport(middle.x - 30, middle.y - 20, 0.05);
    view->setRenderScale(0.05);
    (void)grab();
    ASSERT_TRUE(front() && front()->key());
    ASSERT_GE(front()->key()->ids.size(), 400);
    for (const double factor : {5.0, 0.2}) {
        SCOPED_TRACE(factor);
        const bool simpleBefore = front()->key()->detail.simple;
        const int drawn = front()->redraws();
        CanvasViewport v = shown().viewport();
        v.zoomBy(factor, middle);
        shown().setViewport(v);
        view->setRenderScale(v.scale);
        (void)grab();
        EXPECT_EQ(front()->redraws(), drawn) << "the kept picture is shown meanwhile";
        EXPECT_TRUE(front()->working());
        awaitRest(120000);
        ASSERT_FALSE(front()->working());
        EXPECT_NE(front()->key()->detail.simple, simpleBefore);
        EXPECT_GE(front()->key()->ids.size(), 400);
        EXPECT_EQ(differing(grab(), freshCanvas(v.scale)), 0) << "at rest";
    }
}

// A file card shows its file's text, and a missing file's card says so; its button opens the file
// and names itself; path chips name their paths, a missing one as missing.
TEST_F(NodesLayerTest, FileCardsShowTheirFilesAndTheirButtonOpensThem)
{
    QDir().mkpath(root + QStringLiteral("/src"));
    QFile file(root + QStringLiteral("/src/app.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int alpha_beta_gamma_delta;\nint beta_gamma_delta_alpha;\nint gamma_delta_alpha_beta;\n");
    file.close();
    BoardCanvasView& canvas = prepare({
        node(1, NodeKind::fileCard, {}, {20, 20, 260, 160}, JSONObject{{QStringLiteral("path"), QStringLiteral("src/app.c")}}),
        node(2, NodeKind::fileCard, {}, {300, 20, 260, 160}, JSONObject{{QStringLiteral("path"), QStringLiteral("gone.c")}}),
        node(3, NodeKind::text, {}, {20, 220, 260, 44},
             JSONObject{{QStringLiteral("role"), QStringLiteral("path")}, {QStringLiteral("text"), QStringLiteral("src/app.c\nmissing.md")}}),
        node(4, NodeKind::fileCard, {}, {300, 190, 260, 100}, JSONObject{{QStringLiteral("path"), QStringLiteral("../outside.c")}}),
    });
    canvas.resize(600, 300);
    shown().setCanvasSize({600, 300});
    viewport(0, 0, 1);
    // The excerpt's lines are drawn below the header of the card whose file is there, and not
    // on the card of the missing file, which says so in its middle instead.
    const QImage picture = grab();
    const QColor ground = test::pixel(picture, 270, 120);
    const auto marked = [&](QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test::distance(test::pixel(picture, x, y), ground) > 40 ? 1 : 0;
        return count;
    };
    EXPECT_GT(marked(QRect(32, 62, 200, 40)), 40) << "the file's lines";
    EXPECT_LT(marked(QRect(312, 62, 200, 20)), 5) << "no lines of a missing file";
    EXPECT_GT(marked(QRect(312, 100, 236, 30)), 40) << "the missing file's words";

    const auto help = [&](double x, double y) { return canvas.input().helpAt(Point{x, y}).value_or(QString()); };
    EXPECT_EQ(help(280 - 15, 35), QStringLiteral("エディタで開く"));
    EXPECT_EQ(help(100, 100), QString()) << "the card's body names nothing";
    EXPECT_EQ(help(100, 230), QStringLiteral("src/app.c"));
    EXPECT_EQ(help(100, 254), QStringLiteral("missing.md（見つかりません）"));

    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(280 - 15, 35));
    EXPECT_EQ(model->root().tabs().activeTabPath(), std::optional<QString>(QStringLiteral("src/app.c")));
    // A path that leads out of the project opens nothing.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(560 - 15, 205), 600);
    EXPECT_EQ(model->root().tabs().list().size(), 1);

    // The navigator's file gets the dark outline.
    const QColor edge = test::pixel(grab(), 20, 100);
    model->root().fileTree().setSelectedPath(root + QStringLiteral("/src/app.c"));
    QCoreApplication::processEvents();
    EXPECT_GT(test::distance(test::pixel(grab(), 20, 100), edge), 20);
}

// A zoom over many nodes that crosses into other bodies before the render scale follows it
// shows the kept picture stretched and draws nothing new (the new bodies at the old scale
// were the whole area in full detail at a few pixels a node); once the scale follows, the
// canvas comes to what a fresh canvas shows.
TEST_F(NodesLayerTest, AZoomIntoOtherBodiesOverManyNodesWaitsForTheRenderScale)
{
    prepare(farOutBoard());
    viewport(160, 120, 0.1);
    view->setRenderScale(0.1);
    (void)grab();
    ASSERT_TRUE(front() && front()->key());
    ASSERT_GE(front()->key()->ids.size(), 200);
    ASSERT_TRUE(front()->key()->detail.simple);
    awaitRest();
    ASSERT_FALSE(front()->working()) << "the margin of the first picture";
    const int drawn = front()->redraws();
    CanvasViewport v = shown().viewport();
    v.zoomBy(2.5, Point{200, 150});
    shown().setViewport(v);
    ASSERT_FALSE(levelOfDetail(v.scale, false, {}).simple);
    (void)grab();
    EXPECT_EQ(front()->redraws(), drawn) << "crossing into full bodies before the scale settles";
    EXPECT_TRUE(front()->key()->detail.simple);
    EXPECT_FALSE(front()->working()) << "no picture of the new bodies at the old scale";

    view->setRenderScale(v.scale);
    (void)grab();
    awaitRest();
    EXPECT_FALSE(front()->working());
    EXPECT_FALSE(front()->key()->detail.simple);
    EXPECT_EQ(differing(grab(), freshCanvas(v.scale)), 0) << "at rest";
}

} // namespace nodes_layer_tests
