// SPDX-License-Identifier: GPL-3.0-or-later
// The echo: which nodes match, their windows in the dimming, and the compass to the rest.
#include "ui/canvas/MarksTestSupport.h"

#include "models/project/WindowLayout.h"
#include "ui/canvas/EchoLayer.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace echo_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Slot = BoardCanvasView::Slot;
using Echo = WindowLayout::Echo;

namespace {

// Checks the echo from its matching rules to its painted pixels. Matching turns an echo, either a
// path or a list of node ids, into the nodes it means; geometry turns those into windows in the
// dimming and one compass for the matches out of view. Those steps are tested as plain functions
// with exact numbers. The layer tests then set an echo on the window layout, advance the fade and
// read single pixels over a black background, where dimmed and clear places are easy to tell
// apart.
BoardNode pathText(unsigned n, const QString& text, const char* role = "path")
{
    return withProps(node(n, NodeKind::text), JSONObject{{"text", text}, {"role", role}});
}

Echo pathEcho(const QString& path)
{
    return Echo{path, {}};
}

} // namespace

TEST(EchoMatchTest, PathsAndNamedNodes)
{
    // An e followed by a combining accent, while card 6 holds the single composed letter; the two
    // must match although their code units differ.
    const QString decomposed = QStringLiteral("cafe\u0301.md");
    // Node 3 has blank lines, a tab, spaces and a CRLF, so it matches only if each line is
    // trimmed. Node 4 holds the same path under another role and must not count as a path list.
    const Board b = board({
        fileCard(1, QStringLiteral("src/a.cpp")),
        fileCard(2, QString()),
        pathText(3, QStringLiteral("  src/b.cpp \n\n\tsrc/a.cpp\r\nREADME.md")),
        pathText(4, QStringLiteral("src/a.cpp"), "body"),
        fileCard(5, QStringLiteral("src")),
        fileCard(6, QStringLiteral("caf\u00e9.md")),
        node(7, NodeKind::note),
    });
    // A path echo lists its matches in board order, whereas an echo of ids keeps its own order and
    // takes nodes of any kind, such as the plain note 7.
    const struct {
        const char* name;
        std::optional<Echo> echo;
        QList<QUuid> matched;
    } cases[] = {
        {"no echo", std::nullopt, {}},
        {"a file: cards and path lists, board order", pathEcho(QStringLiteral("src/a.cpp")), {id(1), id(3)}},
        {"one line of a path list", pathEcho(QStringLiteral("README.md")), {id(3)}},
        {"a folder does not match files inside it", pathEcho(QStringLiteral("src/")), {}},
        {"the folder's card itself", pathEcho(QStringLiteral("src")), {id(5)}},
        {"letter case counts", pathEcho(QStringLiteral("SRC/A.CPP")), {}},
        {"composed and decomposed are equal", pathEcho(decomposed), {id(6)}},
        {"an empty path matches no empty card", pathEcho(QString()), {}},
        {"named nodes keep the echo's order, unknown dropped",
         Echo{std::nullopt, {id(7), id(99), id(1)}}, {id(7), id(1)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EchoLayer::matched(c.echo, b), c.matched) << c.name;
}

TEST(EchoCompassTest, PlacedWhereTheRayLeavesTheInsetArea)
{
    const QRectF v(100, 50, 600, 400); // centre (400, 250); inset 70: x 170 ... 630, y 120 ... 380
    // In the third row the ray moves by (-100, 1000) from the centre. It meets the bottom inset,
    // 130 below, at 0.13 of the way, long before the left one, which gives (387, 380). A side
    // under 140 leaves no room between two insets of 70, so the target is clamped to the visible
    // area instead.
    const struct {
        const char* name;
        QRectF visible;
        QPointF target;
        QPointF centre;
    } cases[] = {
        {"straight right", v, {2000, 250}, {630, 250}},
        {"straight above", v, {400, -900}, {400, 120}},
        {"down and left, leaving by the bottom", v, {300, 1250}, {400 - 100 * 0.13, 380}},
        {"narrower than 140: target clamped into V", QRectF(0, 0, 120, 400), {500, 100}, {120, 100}},
        {"lower than 140 too", QRectF(0, 0, 100, 100), {-50, 500}, {0, 100}},
    };
    for (const auto& c : cases) {
        const QPointF at = EchoLayer::compassCentre(c.visible, c.target);
        EXPECT_NEAR(at.x(), c.centre.x(), 1e-9) << c.name;
        EXPECT_NEAR(at.y(), c.centre.y(), 1e-9) << c.name;
    }
    EXPECT_EQ(EchoLayer::compassLabel(1), QStringLiteral("外に 1 件"));
    EXPECT_EQ(EchoLayer::compassLabel(3), QStringLiteral("外に 3 件"));
}

TEST(EchoGeometryTest, WindowsInViewAndTheNearestOutside)
{
    auto model = makeBoard({
        node(1, NodeKind::note, {}, {10, 10, 50, 40}),     // in view
        node(2, NodeKind::note, {}, {240, 10, 50, 40}),    // partly under the right panel
        node(3, NodeKind::note, {}, {300, 10, 50, 40}),    // wholly under the right panel
        node(4, NodeKind::note, {}, {-800, 100, 50, 40}),  // off the canvas, farther
        node(5, NodeKind::note, {}, {1400, 100, 50, 40}),  // off the canvas
    });
    // At zoom 2 node 1 covers 20 to 120 across, and 6 points on each side make its window 14 to
    // 126, 112 wide. The margin is added after scaling, or it would be 12.
    model->setViewport(CanvasViewport({0, 0}, 2));
    model->setContentInsets({0, 0, 0, 300}); // V = 0 ... 500 wide
    const Rect v = model->visibleScreenRect();
    const QRectF visible(v.origin.x, v.origin.y, v.size.width, v.size.height);
    // Id 9 is not on the board, so it adds neither a window nor a count; the three outside are
    // nodes 3, 4 and 5.
    const EchoLayer::Geometry shown = EchoLayer::geometry(*model, {id(1), id(2), id(3), id(4), id(5), id(9)}, visible);
    EXPECT_EQ(shown.windows, (QList<QRectF>{QRectF(14, 14, 112, 92), QRectF(474, 14, 112, 92)}))
        << "6 points round the node at every zoom; a partly visible match keeps its whole window";
    ASSERT_TRUE(shown.compass);
    EXPECT_EQ(shown.compass->count, 3);
    // Node 3 (centre 650, 60), under the panel, is the nearest to the centre of V (250, 300).
    EXPECT_NEAR(shown.compass->angle, std::atan2(60 - 300, 650 - 250), 1e-9);

    // Ties go to the earlier match.
    auto tie = makeBoard({node(1, NodeKind::note, {}, {-1000, 250, 50, 100}), node(2, NodeKind::note, {}, {1750, 250, 50, 100})});
    // Both centres lie 1375 from the middle of the area at (400, 300), one on each side. Angle 0
    // points right to node 2, while node 1 would give half a turn.
    const EchoLayer::Geometry tied = EchoLayer::geometry(*tie, {id(2), id(1)}, QRectF(0, 0, 800, 600));
    ASSERT_TRUE(tied.compass);
    EXPECT_DOUBLE_EQ(tied.compass->angle, 0) << "node 2 comes first in the echo";
    EXPECT_TRUE(tied.windows.isEmpty());

    // Nothing visible at all: no chip.
    EXPECT_FALSE(EchoLayer::geometry(*tie, {id(1)}, QRectF(0, 0, 0, 600)).compass);
}

class EchoLayerTest : public CanvasFixture {};

TEST_F(EchoLayerTest, DimsAllButTheWindowsAndFadesWithTheEcho)
{
    add({node(1, NodeKind::note, {}, {40, 40, 100, 60}), node(2, NodeKind::note, {}, {250, 40, 100, 60})});
    const QColor black(Qt::black); // the light canvas colour shows on black
    // Works out the expected pixel: the canvas colour at 0.55 of its own opacity, laid over black.
    QColor dim = Theme::canvas().light;
    dim.setAlphaF(float(dim.alphaF() * 0.55));
    const QColor dimmed = test::over(dim, black);
    // The checks below mean little unless dimmed and undimmed pixels are clearly apart.
    ASSERT_GT(test::distance(dimmed, black), 10);

    EXPECT_EQ(test::pixel(paint(Slot::echo, black), 200, 200), black) << "no echo, no dimming";
    model->layout().setEcho(Echo{std::nullopt, {id(1)}});
    // Partway through the fade, so the pixel must differ from both ends.
    advance(60);
    const QColor halfway = test::pixel(paint(Slot::echo, black), 200, 200);
    EXPECT_GT(test::distance(halfway, black), 0);
    EXPECT_GT(test::distance(halfway, dimmed), 0);
    advance(200);
    QImage image = paint(Slot::echo, black);
    EXPECT_LE(test::distance(test::pixel(image, 200, 200), dimmed), 2);
    EXPECT_LE(test::distance(test::pixel(image, 300, 70), dimmed), 2) << "the unmatched node is dimmed";
    EXPECT_EQ(test::pixel(image, 90, 70), black) << "inside the window";
    EXPECT_EQ(test::pixel(image, 36, 70), black) << "the window reaches 6 points beyond the node";
    const QColor outline = Theme::aiFill().light;
    // The window's edge is at x 34 (40 - 6). The closest of four pixels around it is taken, so the
    // check does not depend on how the line falls on the pixel grid.
    int nearest = 255;
    for (int x = 32; x <= 35; ++x)
        nearest = std::min(nearest, test::distance(test::pixel(image, x, 70), outline));
    EXPECT_LT(nearest, test::distance(dimmed, outline) / 2) << "the outline on the window's edge";

    // Panning follows at once; dragging the node moves its window.
    board().setViewport(CanvasViewport({0, 100}, 1));
    // Painted without advancing the clock. The note's centre has moved from y 70 to 170, so its
    // old place must already be dimmed.
    image = paint(Slot::echo, black);
    EXPECT_EQ(test::pixel(image, 90, 170), black);
    EXPECT_LE(test::distance(test::pixel(image, 90, 70), dimmed), 2);

    model->layout().setEcho(std::nullopt);
    advance(200);
    EXPECT_EQ(test::pixel(paint(Slot::echo, black), 200, 250), black);
}

TEST_F(EchoLayerTest, ManyAndHugeMatchesPaintBounded)
{
    QList<BoardNode> nodes;
    QList<QUuid> ids;
    for (unsigned n = 1; n <= 10000; ++n) {
        // The integer division gives the row, so the notes fill a grid of 100 columns, most of it
        // outside the 400 by 300 canvas.
        nodes.append(node(n, NodeKind::note, {}, {double(n % 100) * 30, double(n / 100) * 30, 20, 20}));
        ids.append(id(n));
    }
    // Its far corner comes out at exactly 0, so it touches the canvas corner while its other
    // coordinates are far beyond any integer range.
    nodes.append(node(20000, NodeKind::note, {}, {-1e300, -1e300, 1e300, 1e300}));
    ids.append(id(20000));
    add(nodes);
    model->layout().setEcho(Echo{std::nullopt, ids});
    advance(200);
    // No colours are compared; what counts is that painting finishes and gives an image of the
    // canvas size.
    const QImage image = paint(Slot::echo);
    EXPECT_EQ(image.size(), QSize(400, 300));
}

} // namespace echo_tests
