// SPDX-License-Identifier: GPL-3.0-or-later
// The edges layer: stroke widths and dashes per zoom and state, arrowheads, route paths and
// their trimming, label plates kept off nodes, and painted edges checked pixel by pixel.
#include "models/board/BoardViewTestSupport.h"
#include "ui/UiTestSupport.h"

#include "domain/geometry/EdgeRoute.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "ui/canvas/EdgeRoutePath.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace edges_layer_tests {

using namespace wexly;
using namespace wexly::view_test;

namespace {

// Builds a board whose edges are exactly the given list, because assigning to b.edges replaces
// whatever makeBoard put there. An edge may name a node that is not in nodes; the dangling cases
// rely on that.
Board boardWith(QList<BoardNode> nodes, QList<BoardEdge> edges)
{
    Board b = makeBoard(std::move(nodes));
    b.edges = std::move(edges);
    return b;
}

// Makes a note with no parent. With the default 100×80 size, a node at y = 0 has its side
// midpoints on y = 40, which is why most pixel checks below sample around row 40; at(1, 0, 0)
// meets its edge at (100, 40).
BoardNode at(unsigned n, double x, double y, double w = 100, double h = 80)
{
    return makeNode(uid(n), NodeKind::note, std::nullopt, Rect(x, y, w, h));
}

// Resolves the canvas colour with the same false flag that the tests pass to EdgesLayer::paint.
// The two must agree, or every background check would compare against the wrong colour.
QColor canvasColour() { return Theme::resolve(Theme::canvas(), false); }

// Paints only the edges layer, so nodes never show in the result and a pixel inside a node is
// still canvas colour unless an edge inks it. The model's canvas size is set to the image size
// before painting and stays changed afterwards, so a later call with another size must set it
// again, as this does.
QImage paintEdges(BoardModel& model, QSize size = {700, 120})
{
    model.setCanvasSize(Size{double(size.width()), double(size.height())});
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image is filled first, so anything the layer leaves alone reads as background and not as
    // transparent black.
    image.fill(canvasColour());
    QPainter painter(&image);
    EdgesLayer::paint(painter, model, false);
    // The painter has to let go of the image before it is converted. The result is not
    // premultiplied, so channel values can be compared directly.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A small tolerance lets a pixel with only a trace of antialiased ink still count as background.
// Sample points should therefore lie well on a stroke or well off it.
bool isBackground(const QImage& image, int x, int y)
{
    return test::distance(test::pixel(image, x, y), canvasColour()) <= 8;
}

// Puts the control points at one and two thirds of the way, where a cubic curve is exactly the
// straight line: from (0, 0) to (90, 0) they are (30, 0) and (60, 0). The sides are fixed to right
// and left whatever the direction, and tests that need a curve or an elbow overwrite the controls
// afterwards.
EdgeRoute straight(Point from, Point to)
{
    EdgeRoute r;
    r.start = from;
    r.end = to;
    r.control1 = {from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3};
    r.control2 = {from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3};
    r.startSide = EdgeSide::right;
    r.endSide = EdgeSide::left;
    return r;
}

} // namespace

TEST(EdgesLayerTests, StrokeWidthsFollowZoomAndSelection)
{
    const struct {
        double scale;
        std::optional<double> width;
        bool selected;
        double drawn;
    } cases[] = {
        {1, std::nullopt, false, 1.5},
        {0.35, std::nullopt, false, 0.75}, // z = 0.5
        {2, std::nullopt, false, 1.5},     // z never exceeds 1
        {0.1, std::nullopt, false, 0.6},   // z bottoms out at 0.4
        {1, std::nullopt, true, 2},
        {1, 3, true, 3.5},
        {1, 3, false, 3},
        {0.7, 1e300, false, 64},           // widths from files are capped
        {1, std::numeric_limits<double>::quiet_NaN(), false, 1.5},
    };
    for (const auto& c : cases) {
        BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
        edge.width = c.width;
        // The message prints -1 for an edge without a width of its own, which keeps that row apart
        // from those that set one.
        EXPECT_DOUBLE_EQ(EdgesLayer::baseWidth(edge, c.selected) * EdgesLayer::zoomFactor(c.scale), c.drawn)
            << c.scale << " " << c.width.value_or(-1) << " " << c.selected;
    }
}

// Thin strokes keep a least pattern: a dash stays at 4 for widths 1.5 and 0.75, and the gap
// between dots stays at 3 for width 0.75. Wider strokes stretch it, to 8 at width 3 and to a gap
// of 5.2 at width 2. A dot is a mark of almost no length, which a round cap turns into a disc.
TEST(EdgesLayerTests, DashPatterns)
{
    EXPECT_TRUE(EdgesLayer::dashPattern(EdgeDash::solid, 1.5).isEmpty());
    EXPECT_EQ(EdgesLayer::dashPattern(EdgeDash::dashed, 1.5), (QList<qreal>{4, 4}));
    EXPECT_EQ(EdgesLayer::dashPattern(EdgeDash::dashed, 0.75), (QList<qreal>{4, 4}));
    EXPECT_EQ(EdgesLayer::dashPattern(EdgeDash::dashed, 3), (QList<qreal>{8, 8}));
    EXPECT_EQ(EdgesLayer::dashPattern(EdgeDash::dotted, 0.75), (QList<qreal>{0.01, 3}));
    EXPECT_EQ(EdgesLayer::dashPattern(EdgeDash::dotted, 2), (QList<qreal>{0.01, 5.2}));
}

// At scale 1 the arms start 9 points behind the tip and 4 to either side, so a tip at (100, 50)
// gives (91, 54) and (91, 46). The order is arm, tip, arm, and three elements mean that the path
// is not closed.
TEST(EdgesLayerTests, ArrowheadIsAnOpenChevronBehindItsTip)
{
    const QPainterPath flat = EdgesLayer::arrowhead(QPointF(100, 50), 0, 1);
    ASSERT_EQ(flat.elementCount(), 3);
    EXPECT_EQ(QPointF(flat.elementAt(0)), QPointF(91, 54));
    EXPECT_EQ(QPointF(flat.elementAt(1)), QPointF(100, 50));
    EXPECT_EQ(QPointF(flat.elementAt(2)), QPointF(91, 46));

    // Turned a quarter to point down and doubled in size, the same arms lie 18 points above the
    // tip and 8 to either side. The comparison is approximate because the cosine of π/2 is not
    // exactly zero in floating point.
    const QPainterPath down = EdgesLayer::arrowhead(QPointF(0, 0), std::numbers::pi / 2, 2);
    ASSERT_EQ(down.elementCount(), 3);
    EXPECT_NEAR(down.elementAt(0).x, -8, 1e-9);
    EXPECT_NEAR(down.elementAt(0).y, -18, 1e-9);
    EXPECT_NEAR(down.elementAt(2).x, 8, 1e-9);
    EXPECT_NEAR(down.elementAt(2).y, -18, 1e-9);
}

// A level line has bounds of zero height, which must still be usable as a box. The label box grows
// the bounds by 80 points left and right and 30 up and down: 0 − 80 = −80, 10 − 30 = −20, 90 + 160
// = 250 and 0 + 60 = 60.
TEST(EdgesLayerTests, BoundsAndLabelBoxes)
{
    const EdgeRoute line = straight({0, 10}, {90, 10});
    EXPECT_EQ(EdgesLayer::bounds(line), Rect(0, 10, 90, 0));
    EXPECT_EQ(EdgesLayer::labelBox(line), Rect(-80, -20, 250, 60));

    EdgeRoute elbow = straight({0, 0}, {100, 100});
    elbow.elbow = true;
    elbow.control1 = {0, 50};
    elbow.control2 = {100, 50};
    EXPECT_EQ(EdgesLayer::bounds(elbow), Rect(0, 0, 100, 100));
}

// The trims are lengths along the path, taken from each end: 3 and 6 off a 90 point line leave it
// running from 3 to 84, which is 81 long. The pairs (20, 25) and (45, 0) both add up to 45,
// exactly half of 90, so they pin the limit at which trimming is dropped.
TEST(EdgesLayerTests, TrimmedPathsStopShortOfTheirEnds)
{
    const EdgeRoute line = straight({0, 0}, {90, 0});
    const QPainterPath both = EdgeRoutePath::trimmed(line, 3, 6);
    EXPECT_NEAR(both.pointAtPercent(0).x(), 3, 0.05);
    EXPECT_NEAR(both.pointAtPercent(1).x(), 84, 0.05);
    EXPECT_NEAR(both.length(), 81, 0.05);

    // Nothing to trim, or trims of half the length or more: the whole path.
    for (const auto& [start, end] : {std::pair{0.0, 0.0}, std::pair{20.0, 25.0}, std::pair{45.0, 0.0}}) {
        const QPainterPath whole = EdgeRoutePath::trimmed(line, start, end);
        EXPECT_NEAR(whole.length(), 90, 0.05) << start << "," << end;
    }
    // A curve keeps its shape: the trimmed start lies on the original curve.
    EdgeRoute curve = line;
    curve.control1 = {0, 60};
    curve.control2 = {90, 60};
    const QPainterPath full = EdgeRoutePath::path(curve);
    const QPainterPath cut = EdgeRoutePath::trimmed(curve, 10, 10);
    // Lengths and positions on a curve are found numerically, so this comparison allows a whole
    // point of difference where the straight line allowed 0.05.
    EXPECT_NEAR(cut.length(), full.length() - 20, 1.0);
    const QPointF first = cut.pointAtPercent(0);
    EXPECT_NEAR(QLineF(first, full.pointAtPercent(full.percentAtLength(10))).length(), 0, 0.6);
}

// Element 0 is the start of the path and element 1 is where the first straight run ends, so
// element 1 shows the corner radius directly. The radius is 10 at most and no more than half of a
// short segment: 40 points give (0, 30), and 6 points give radius 3 and (0, 3).
TEST(EdgesLayerTests, ElbowPathsRoundTheirInnerCorners)
{
    EdgeRoute elbow = straight({0, 0}, {100, 100});
    elbow.elbow = true;
    elbow.control1 = {0, 40};
    elbow.control2 = {100, 40};
    const QPainterPath path = EdgeRoutePath::path(elbow);
    // Radius 10 at both corners: the line leaves the first segment 10 points before the corner.
    ASSERT_GE(path.elementCount(), 2);
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(0, 30));
    // The corner itself is cut by r(√2 − 1) ≈ 4.1 points.
    double nearest = 1e9;
    for (int i = 0; i <= 400; ++i)
        nearest = std::min(nearest, QLineF(path.pointAtPercent(i / 400.0), QPointF(0, 40)).length());
    EXPECT_NEAR(nearest, 10 * (std::sqrt(2.0) - 1), 0.2);

    // A short first segment (6 points) gives radius 3; one of a point or less gives a sharp corner.
    elbow.control1 = {0, 6};
    elbow.control2 = {100, 6};
    EXPECT_EQ(QPointF(EdgeRoutePath::path(elbow).elementAt(1)), QPointF(0, 3));
    elbow.control1 = {0, 0.8};
    elbow.control2 = {100, 0.8};
    EXPECT_EQ(QPointF(EdgeRoutePath::path(elbow).elementAt(1)), QPointF(0, 0.8));
}

// Compares a path stroked whole with the same path after EdgeRoutePath::within has cut it to the
// surroundings of the picture. The cut must not change what the picture shows, however far the
// path runs outside it.
TEST(EdgesLayerTests, APathCutToAPictureStrokesThereAsTheWholePathDoes)
{
    const QRectF picture(0, 0, 240, 160);
    // The 8 point margin keeps the places where the path is cut outside the picture. The stroke is
    // 1.5 wide with round caps, so a cap added at a cut reaches only 0.75 points and cannot show.
    const QRectF near = picture.adjusted(-8, -8, 8, 8);
    const auto curve = [](QPointF a, QPointF c1, QPointF c2, QPointF b) {
        QPainterPath p(a);
        p.cubicTo(c1, c2, b);
        return p;
    };
    const auto polyline = [](const QList<QPointF>& points) {
        QPainterPath p(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            p.lineTo(points[i]);
        return p;
    };
    const auto both = [](QPainterPath a, const QPainterPath& b) {
        a.addPath(b);
        return a;
    };
    struct Case {
        const char* name;
        QPainterPath path;
    };
    const QList<Case> cases{
        {"a curve from far off", curve({-9000, 3000}, {-4000, 3000}, {-200, 40}, {120, 70})},
        {"a curve across and out again", curve({-3000, -500}, {100, 400}, {150, -300}, {5000, 900})},
        {"a slanted line from far off", polyline({{-7000, -2500}, {200, 130}})},
        {"a line through", polyline({{-500, 20}, {900, 140}})},
        {"an elbow that leaves and comes back",
         polyline({{20, 20}, {20, 900}, {60, 900}, {60, 40}, {3000, 40}})},
        {"two subpaths", both(polyline({{10, 10}, {200, 150}}), polyline({{-900, 150}, {400, 10}}))},
        {"inside", curve({10, 10}, {100, 140}, {140, 10}, {230, 150})},
    };
    const auto stroke = [&](const QPainterPath& path) {
        QImage image(picture.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        return image;
    };
    for (const Case& c : cases) {
        const QPainterPath part = EdgeRoutePath::within(c.path, near, 20);
        ASSERT_FALSE(part.isEmpty()) << c.name;
        // Cases whose name starts with "a curve" are exempt because the control points of a piece
        // may lie outside the area even when the piece itself does not. The exemption goes by the
        // name, so a new curve case that leaves the area needs the same prefix.
        EXPECT_TRUE(near.adjusted(-1, -1, 1, 1).contains(part.controlPointRect()) ||
                    QString(c.name).startsWith(QStringLiteral("a curve")))
            << c.name << ": only what comes near is kept";
        // Straight pieces are at most the longest length.
        QPointF last;
        for (int i = 0; i < part.elementCount(); ++i) {
            const QPainterPath::Element e = part.elementAt(i);
            if (e.isLineTo()) {
                EXPECT_LE(QLineF(last, e).length(), 20.001) << c.name;
            }
            // The last point is updated for every element, including the move that opens a new
            // subpath. The jump between two subpaths is therefore never measured as if it were a
            // line.
            last = e;
        }
        const QImage whole = stroke(c.path), cut = stroke(part);
        qint64 inkWhole = 0, inkCut = 0;
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const int a = qAlpha(whole.pixel(x, y)), b = qAlpha(cut.pixel(x, y));
                inkWhole += a;
                inkCut += b;
                worst = std::max(worst, std::abs(a - b));
            }
        }
        // Both pictures being blank would satisfy the comparisons below, so the whole path must
        // leave some ink first.
        EXPECT_GT(inkWhole, 0) << c.name;
        EXPECT_LE(worst, 64) << c.name << ": no pixel changes by more than a quarter";
        // The rasteriser's own stroke of a very long curve is coarser than that of its pieces.
        EXPECT_NEAR(double(inkCut), double(inkWhole), double(inkWhole) * 0.08) << c.name;
    }
    // Nothing near: nothing kept; an empty area keeps nothing.
    EXPECT_TRUE(EdgeRoutePath::within(polyline({{-900, -900}, {-100, -800}}), near, 20).isEmpty());
    EXPECT_TRUE(EdgeRoutePath::within(curve({500, 500}, {600, 400}, {700, 900}, {900, 900}), near, 20).isEmpty());
    EXPECT_TRUE(EdgeRoutePath::within(polyline({{10, 10}, {20, 20}}), QRectF(), 20).isEmpty());
}

// The promise tested here runs one way: when reaches says no, there must be no ink. A yes for a
// route that leaves none would only cost some drawing, so the moved routes are checked for ink
// only after a no, while the listed cases must match their expected answer exactly.
TEST(EdgesLayerTests, ARouteSaidNotToReachAnAreaLeavesNoInkThere)
{
    const QRectF area(0, 0, 240, 160);
    const auto curve = [](Point a, Point c1, Point c2, Point b) {
        EdgeRoute r = straight(a, b);
        r.control1 = c1;
        r.control2 = c2;
        return r;
    };
    const auto elbow = [](Point a, Point c1, Point c2, Point b) {
        EdgeRoute r = straight(a, b);
        r.elbow = true;
        r.control1 = c1;
        r.control2 = c2;
        return r;
    };
    struct Case {
        const char* name;
        EdgeRoute route;
        bool reaches;
    };
    // Routes whose boxes all meet the area: only the path itself tells them apart.
    const QList<Case> cases{
        {"a curve bowing round a corner", curve({-400, 80}, {-400, -400}, {120, -400}, {120, -30}), false},
        {"a curve ending just inside", curve({-400, 80}, {-400, -400}, {120, -400}, {120, 2}), true},
        {"a curve across", curve({-3000, 500}, {100, 40}, {150, 90}, {5000, -900}), true},
        {"an elbow round the area", elbow({-50, 400}, {-50, -40}, {300, -40}, {300, 400}), false},
        {"an elbow whose rounded corner dips in", elbow({-50, 400}, {-50, 1}, {300, 1}, {300, 400}), true},
        {"an elbow through", elbow({-50, 400}, {-50, 80}, {300, 80}, {300, 400}), true},
        {"a point inside", straight({100, 100}, {100, 100}), true},
    };
    // Ink of the route stroked thin over the area, leaving out the antialiased rim of a
    // path that passes just outside.
    const auto ink = [&](const EdgeRoute& route) {
        QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(EdgeRoutePath::path(route));
        painter.end();
        qint64 sum = 0;
        // Two pixels are skipped on each side, so a route running just outside the area, whose
        // soft rim may touch the border, does not count as ink.
        for (int y = 2; y < image.height() - 2; ++y) {
            for (int x = 2; x < image.width() - 2; ++x)
                sum += qAlpha(image.pixel(x, y));
        }
        return sum;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeRoutePath::reaches(c.route, area), c.reaches) << c.name;
        if (!c.reaches) {
            EXPECT_EQ(ink(c.route), 0) << c.name;
        }
        // Moved about the area, a route said not to reach it never inks it.
        for (int dx = -300; dx <= 300; dx += 75) {
            for (int dy = -300; dy <= 300; dy += 75) {
                EdgeRoute moved = c.route;
                for (Point* p : {&moved.start, &moved.control1, &moved.control2, &moved.end})
                    *p = Point{p->x + dx, p->y + dy};
                if (!EdgeRoutePath::reaches(moved, area)) {
                    EXPECT_EQ(ink(moved), 0) << c.name << " moved by " << dx << ", " << dy;
                }
            }
        }
    }
    // An empty area is reached by nothing, even though this line starts at the area's own origin.
    EXPECT_FALSE(EdgeRoutePath::reaches(straight({0, 0}, {10, 10}), QRectF()));
}

// Paints the whole canvas once, then many small windows onto it, and compares them pixel by pixel.
// An edge wrongly skipped because it seems to lie outside a window would show up as missing ink.
TEST(EdgesLayerTests, APartOfTheCanvasShowsWhatTheWholeCanvasShowsThere)
{
    // Edges of every look ending near and across the parts' borders: arrowheads at both
    // ends, relationship marks, dashes and dots, a wide one and the selected one's halo.
    const QList<BoardNode> nodes{at(1, 10, 10, 90, 60),  at(2, 300, 30, 80, 50),  at(3, 560, 20, 100, 70),
                                 at(4, 40, 260, 120, 80), at(5, 330, 300, 60, 40), at(6, 600, 280, 70, 90)};
    QList<BoardEdge> edges;
    const std::pair<unsigned, unsigned> ends[] = {{1, 2}, {2, 3}, {1, 5}, {4, 2}, {5, 6}, {3, 6}, {4, 6}, {1, 3}};
    for (unsigned i = 0; i < std::size(ends); ++i) {
        BoardEdge e = makeEdge(uid(100 + i), uid(ends[i].first), uid(ends[i].second));
        // Route styles repeat every three edges, while dashes fall on edges 1 and 5: 1 is dashed,
        // and 5 is dotted since 5 % 8 is not 1. Edge 3 is wide, and 5 and 6 carry relationship
        // marks in place of arrowheads.
        e.route = std::array{EdgeRouteStyle::curve, EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight}[i % 3];
        e.arrow = EdgeArrow::both;
        if (i % 4 == 1)
            e.dash = i % 8 == 1 ? EdgeDash::dashed : EdgeDash::dotted;
        if (i == 3)
            e.width = 7;
        if (i == 5 || i == 6) {
            e.fromEnd = Cardinality::zeroOrMany;
            e.toEnd = Cardinality::zeroOrOne;
        }
        edges.append(e);
    }
    const auto model = openModel(boardWith(nodes, edges));
    // Id 104 is the edge with index 4, from node 5 to node 6. It has no other special look, so the
    // selected state is tested by itself.
    model->setSelectedEdgeID(uid(104));
    const QSize whole(720, 420), part(110, 90);
    for (const double scale : {1.0, 0.5}) {
        model->setViewport(CanvasViewport(Size{0, 0}, scale));
        const QImage all = paintEdges(*model, whole);
        int worst = 0;
        // Steps of 19 and 17 pixels are much smaller than the window of 110 × 90, so the windows
        // overlap and their borders cut the edges, marks and arrowheads at many different places.
        for (int x0 = 0; x0 + part.width() <= whole.width(); x0 += 19) {
            for (int y0 = 0; y0 + part.height() <= whole.height(); y0 += 17) {
                // The offset is in screen pixels, not board units, so it stays −x0 and −y0 at
                // scale 0.5 too. Pixel (x, y) of the window then shows what the whole picture has
                // at (x0 + x, y0 + y).
                model->setViewport(CanvasViewport(Size{double(-x0), double(-y0)}, scale));
                const QImage shown = paintEdges(*model, part);
                for (int y = 0; y < part.height(); ++y) {
                    for (int x = 0; x < part.width(); ++x) {
                        const QRgb a = shown.pixel(x, y), b = all.pixel(x0 + x, y0 + y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                    }
                }
            }
        }
        // Wide strokes are cut into pieces at each part's border, which moves their rims a little;
        // ink left out shows as a whole pixel's difference.
        EXPECT_LE(worst, 64) << "at " << scale;
    }
}

// A label may cover the frames that enclose either end, at any depth. Node 1 lies in 11, which
// lies in 10, and node 2 lies in 12, so those three are allowed; frame 13 holds neither end and
// stays out.
TEST(EdgesLayerTests, LabelsMayLieOnTheFramesAroundTheirEndsOnly)
{
    const QList<BoardNode> nodes{makeFrame(uid(10)), makeFrame(uid(11), uid(10)), makeFrame(uid(12)),
                                 makeNode(uid(1), NodeKind::note, uid(11)), makeNode(uid(2), NodeKind::note, uid(12)),
                                 makeFrame(uid(13))};
    const BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    const auto model = openModel(boardWith(nodes, {edge}));
    EXPECT_EQ(EdgesLayer::allowed(edge, *model), (IdSet{uid(10), uid(11), uid(12)}));
    // A parent loop from a damaged file ends.
    const auto looped = openModel(boardWith({makeFrame(uid(10), uid(11)), makeFrame(uid(11), uid(10)),
                                             makeNode(uid(1), NodeKind::note, uid(10)), at(2, 0, 0)},
                                            {edge}));
    // Frames 10 and 11 are each other's parent, so the climb from node 1 must stop once it meets a
    // frame it has already seen. Node 2 has no parent and adds nothing.
    EXPECT_EQ(EdgesLayer::allowed(edge, *looped), (IdSet{uid(10), uid(11)}));
}

TEST(EdgesLayerTests, ArrowheadPixelsSitAtTheEdgesEnd)
{
    // A flow edge from (0,0 100×80) to (300,0 100×80): it ends 3 points before x = 300.
    const BoardEdge edge = makeEdge(uid(50), uid(1), uid(2), EdgeKind::flow);
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 300, 0)}, {edge}));
    const QImage image = paintEdges(*model);
    // The chevron's arms run from (288, 36) and (288, 44) to the tip (297, 40).
    EXPECT_FALSE(isBackground(image, 292, 42));
    EXPECT_FALSE(isBackground(image, 292, 37));
    EXPECT_FALSE(isBackground(image, 296, 39));
    EXPECT_TRUE(isBackground(image, 300, 40)) << "nothing past the tip";
    EXPECT_TRUE(isBackground(image, 290, 47)) << "nothing beyond the arms";
    EXPECT_TRUE(isBackground(image, 50, 40)) << "nothing inside the source node";
}

TEST(EdgesLayerTests, DashedEdgesLeaveGaps)
{
    auto countGaps = [](EdgeKind kind) {
        BoardEdge edge = makeEdge(uid(50), uid(1), uid(2), kind);
        edge.route = EdgeRouteStyle::straight;
        const auto model = openModel(boardWith({at(1, 0, 0), at(2, 400, 0)}, {edge}));
        const QImage image = paintEdges(*model);
        int gaps = 0;
        // The scan stays 10 pixels clear of both nodes, so the trimmed ends of the edge are not
        // counted as gaps. The dashes come from the edge's kind alone, since the test sets no dash
        // of its own.
        for (int x = 110; x < 390; ++x)
            gaps += isBackground(image, x, 40) ? 1 : 0;
        return gaps;
    };
    EXPECT_EQ(countGaps(EdgeKind::relation), 0);
    EXPECT_GT(countGaps(EdgeKind::reference), 20) << "a reference edge is dashed";
}

// The stroke is 4 wide and centred on y = 40, so the sampled pixel is fully covered and has the
// pure colour, with no blending at a rim. The review is still set while exporting, which shows
// that the export state is what brings the custom colour back.
TEST(EdgesLayerTests, ReviewColourWinsExceptWhileExporting)
{
    BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    edge.route = EdgeRouteStyle::straight;
    edge.width = 4;
    edge.color = QStringLiteral("#00ff00");
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 400, 0)}, {edge}));
    EXPECT_EQ(test::pixel(paintEdges(*model), 250, 40), QColor(0, 255, 0)) << "the custom colour";

    AIReview review;
    review.edges.insert(uid(50));
    model->setReview(review);
    EXPECT_LE(test::distance(test::pixel(paintEdges(*model), 250, 40), Theme::resolve(Theme::ai(), false)), 2);
    model->setExporting(true);
    EXPECT_EQ(test::pixel(paintEdges(*model), 250, 40), QColor(0, 255, 0));
}

// The width of the plate depends on the installed font, so the test measures the text in the same
// font and places its sample points relative to that. Half the text width plus 3 points of padding
// gives the distance from the label's centre to the plate's edge.
TEST(EdgesLayerTests, LabelsMoveOffNodesAndOffEachOther)
{
    // A straight edge from x = 100 to x = 600 on y = 40: the middle at 350, 0.4 at 300.
    BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    edge.route = EdgeRouteStyle::straight;
    edge.label = QStringLiteral("ab");
    const QFontMetricsF metrics(Theme::font(11, QFont::Medium));
    const double half = metrics.boundingRect(QRectF(0, 0, 240, 60), Qt::TextWordWrap | Qt::AlignCenter, *edge.label)
                            .width() / 2 + 3;
    auto lineAt = [](const QImage& image, double x, int y = 40) { return !isBackground(image, int(std::floor(x)), y); };

    const auto free = openModel(boardWith({at(1, 0, 0), at(2, 600, 0)}, {edge}));
    QImage image = paintEdges(*free);
    EXPECT_FALSE(lineAt(image, 350 - half + 1)) << "the plate cuts the line at the middle";
    EXPECT_TRUE(lineAt(image, 300 - half - 2));

    // A node over the middle pushes the label to 0.4 of the way.
    const auto blocked = openModel(boardWith({at(1, 0, 0), at(2, 600, 0), at(3, 345, 35, 10, 10)}, {edge}));
    image = paintEdges(*blocked);
    EXPECT_TRUE(lineAt(image, 350 - half + 1));
    EXPECT_FALSE(lineAt(image, 300 - half + 1));

    // Below scale 0.45 no label is drawn: the line (now at y = 17.6) runs unbroken.
    blocked->setViewport(CanvasViewport(Size{}, 0.44));
    image = paintEdges(*blocked);
    // At scale 0.44 the edge runs from x = 44 to 264, and the scan stays inside that. Steps of 3
    // pixels are finer than any plate, which has at least 6 points of padding.
    for (int x = 50; x < 260; x += 3)
        EXPECT_TRUE(lineAt(image, x, 17)) << x;
}

// With the source's side at x = 100, the bars lie at 107 and 112. The samples are taken off row
// 40, because the edge itself inks that row and would hide a missing bar or a missing space
// between the two.
TEST(EdgesLayerTests, CardinalityMarksReplaceArrowheads)
{
    BoardEdge edge = makeEdge(uid(50), uid(1), uid(2));
    edge.route = EdgeRouteStyle::straight;
    edge.toEnd = Cardinality::zeroOrMany; // crow's foot and a ring
    edge.fromEnd = Cardinality::one;      // two bars
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 300, 0)}, {edge}));
    const QImage image = paintEdges(*model);
    // Bars across the line 7 and 12 points out of the source, 5 points each way.
    EXPECT_FALSE(isBackground(image, 107, 44));
    EXPECT_FALSE(isBackground(image, 112, 36));
    EXPECT_TRUE(isBackground(image, 109, 44));
    // The crow's foot spreads 6 points at the target's side; the ring is hollow at 18 points out.
    EXPECT_FALSE(isBackground(image, 299, 45));
    EXPECT_FALSE(isBackground(image, 299, 34));
    // The edge runs along y = 40 straight through the ring's centre at 300 − 18 = 282, so this
    // pixel is background only if the ring's filling is painted over the line.
    EXPECT_TRUE(isBackground(image, 282, 40)) << "the ring's inside is filled with the canvas";
    EXPECT_FALSE(isBackground(image, 282, 36));
}

// Edges 50 and 51 are ordinary and share a source. The others are hostile to geometry code: 52
// names a node that does not exist, 53 ends at a node near the limit of double, 54 starts at a
// position that is not a number, and 55 starts at a node of no size.
TEST(EdgesLayerTests, TheLayerSpreadsEndsAndSkipsWhatCannotBeDrawn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QList<BoardNode> nodes{at(1, 0, 0), at(2, 300, 0), at(3, 300, 200), at(4, 1e300, 1e300, 1e300, 1e300),
                           at(5, nan, 0), at(6, 0, 0, 0, 0)};
    QList<BoardEdge> edges{makeEdge(uid(50), uid(1), uid(2)), makeEdge(uid(51), uid(1), uid(3)),
                           makeEdge(uid(52), uid(1), uid(99)), makeEdge(uid(53), uid(1), uid(4)),
                           makeEdge(uid(54), uid(5), uid(1)), makeEdge(uid(55), uid(6), uid(2))};
    // About a million characters of label on the edge to the huge node, and a short label on the
    // edge with the undefined position, make sure that labels get through the same bad input.
    edges[3].label = QString(1 << 20, u'長');
    edges[4].label = QStringLiteral("x");
    const auto model = openModel(boardWith(nodes, edges));
    paintEdges(*model, {700, 400});
    EXPECT_FALSE(model->interaction()->edgeAnchors().isEmpty()) << "two ends share the source's right side";

    // Only a dangling edge: nothing is drawn at all.
    const auto dangling = openModel(boardWith({at(1, 0, 0)}, {makeEdge(uid(50), uid(1), uid(2))}));
    const QImage image = paintEdges(*dangling);
    for (int x = 0; x < image.width(); x += 7) {
        for (int y = 0; y < image.height(); y += 7)
            ASSERT_TRUE(isBackground(image, x, y)) << x << "," << y;
    }
}

TEST(EdgesLayerTests, ThousandsOfLabelsPaint)
{
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 40; ++i)
        nodes.append(at(i + 1, (i % 8) * 120, (i / 8) * 120, 60, 60));
    QList<BoardEdge> edges;
    for (unsigned i = 0; i < 10000; ++i) {
        // The target differs from the source for every i: equal ones would need 6i + 3 to be a
        // multiple of 40, and that sum is odd. The pairs repeat every 40 edges, so 250 labels
        // compete for room along each one.
        BoardEdge edge = makeEdge(uid(1000 + i), uid(i % 40 + 1), uid((i * 7 + 3) % 40 + 1));
        edge.label = QStringLiteral("ラベル %1").arg(i);
        edges.append(edge);
    }
    const auto model = openModel(boardWith(nodes, edges));
    const QImage image = paintEdges(*model, {1000, 600});
    EXPECT_EQ(image.width(), 1000);
}

// A free end sits exactly at the pointer, but once a target is given the pointer no longer
// decides: the route ends 3 points before that node's side, 400 − 3 = 397. An unknown source gives
// no route.
TEST(EdgesLayerTests, TheConnectionBeingDrawnEndsAtThePointerOrBeforeTheTarget)
{
    const auto model = openModel(boardWith({at(1, 0, 0), at(2, 400, 0)}, {}));
    const auto loose = EdgesLayer::connectionRoute(*model, {uid(1), Point{300, 40}, std::nullopt});
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->start, (Point{100, 40}));
    EXPECT_EQ(loose->end, (Point{300, 40}));
    const auto snapped = EdgesLayer::connectionRoute(*model, {uid(1), Point{300, 40}, uid(2)});
    ASSERT_TRUE(snapped);
    EXPECT_EQ(snapped->end, (Point{397, 40})) << "3 points before the target's facing side";
    EXPECT_FALSE(EdgesLayer::connectionRoute(*model, {uid(9), Point{300, 40}, std::nullopt}));

    model->setCanvasSize(Size{700, 120});
    QImage image(700, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(canvasColour());
    QPainter painter(&image);
    // The board has no edges, so all ink in this picture comes from the connection being drawn.
    // Its chevron has its tip at (300, 40) and arms starting at x = 291, which puts the lower arm
    // at y ≈ 42 near x = 295.
    EdgesLayer::paint(painter, *model, false, EdgesLayer::Connecting{uid(1), Point{300, 40}, std::nullopt});
    painter.end();
    image = image.convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(isBackground(image, 200, 40));
    EXPECT_FALSE(isBackground(image, 295, 42)) << "an arrowhead at the pointer";
    EXPECT_TRUE(isBackground(image, 303, 40));
}

} // namespace edges_layer_tests
