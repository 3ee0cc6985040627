// SPDX-License-Identifier: GPL-3.0-or-later
// Ripples: ring colours, the spread over time with delays, and rings that follow or restart.
#include "ui/canvas/MarksTestSupport.h"

#include "models/board/AgentPresence.h"
#include "ui/canvas/RipplesLayer.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/Motion.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ripples_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Slot = BoardCanvasView::Slot;

namespace {

// Checks the ring's colour, spread, look and list as plain functions first, then paints the layer
// and samples pixels beside the nodes. A ripple is a start date under a node's id in the board's
// presence, with an optional delay in a separate map, and the tests fill in the delays before the
// ripples. The painted rings move only when advance is called, so between two calls a ring stays
// put and a change in its pixels comes from the board or the ripples.
Author agentNamed(const char* name)
{
    // The id is the same for every agent made here, so a difference in colour can only come from
    // the name.
    return Author::agent(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-000000000002}")),
                         QString::fromUtf8(name));
}

} // namespace

TEST(RipplesTest, ColourByAuthor)
{
    EXPECT_EQ(RipplesLayer::color(person), Theme::selection());
    EXPECT_EQ(RipplesLayer::color(agentNamed("Claude Code")), AgentIdentity::claude());
    EXPECT_EQ(RipplesLayer::color(agentNamed("CLAUDE")), AgentIdentity::claude());
    EXPECT_EQ(RipplesLayer::color(agentNamed("codex")), AgentIdentity::codex());
    // An agent whose name matches neither known one falls back to the general AI colour.
    EXPECT_EQ(RipplesLayer::color(agentNamed("助手")), Theme::aiFill());
    EXPECT_EQ(RipplesLayer::color(Author::human(QStringLiteral("claude"))), Theme::selection())
        << "a person named like an agent is still a person";
}

TEST(RipplesTest, SpreadWaitsItsDelayThenEasesOutOverSevenTenths)
{
    // The expected middle value comes from the curve itself, so the test fixes the duration and
    // the delay without copying the easing's numbers.
    const Curve curve = Curve::easeOut(0.7);
    const struct {
        double elapsed;
        double delay;
        // The spread is the curve's progress at elapsed minus delay, held between 0 and 1: 0.47 -
        // 0.12 gives progress(0.35), and 0.94 - 0.24 reaches the end at 0.7. A NaN delay counts as
        // finished, so such a ring doesn't linger.
        double spread;
    } cases[] = {
        {0, 0, 0},
        {0.1, 0.12, 0},
        {0.12, 0.12, 0},
        {0.47, 0.12, curve.progress(0.35)},
        {0.7, 0, 1},
        {0.94, 0.24, 1},
        {5, 0, 1},
        {1, std::nan(""), 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RipplesLayer::spread(c.elapsed, c.delay), c.spread, 1e-9) << c.elapsed << " " << c.delay;

    // The ring starts 2 outside the node and ends 13 outside: 100 - 2 = 98 with width 50 + 4, then
    // 100 - 13 = 87 with width 50 + 26. Meanwhile the line thins from 2 to 0.5 and fades from 0.85
    // to nothing.
    const QRectF node(100, 100, 50, 40);
    const RipplesLayer::Look start = RipplesLayer::look(node, 0);
    EXPECT_EQ(start.box, QRectF(98, 98, 54, 44));
    EXPECT_DOUBLE_EQ(start.lineWidth, 2);
    EXPECT_DOUBLE_EQ(start.opacity, 0.85);
    const RipplesLayer::Look end = RipplesLayer::look(node, 1);
    EXPECT_EQ(end.box, QRectF(87, 87, 76, 66));
    EXPECT_DOUBLE_EQ(end.lineWidth, 0.5);
    EXPECT_DOUBLE_EQ(end.opacity, 0);
}

TEST(RipplesTest, RingsForLiveRipplesWithStatesInScreenPoints)
{
    // A ring needs both a node and a ripple. Node 2 has no ripple and ripple 7 has no node, so
    // only node 1 yields one, at 5 + 2 × 10 = 25 and 5 + 2 × 20 = 45.
    auto model = makeBoard({node(1, NodeKind::note, {}, {10, 20, 100, 50}), node(2)});
    model->setViewport(CanvasViewport({5, 5}, 2));
    IdMap<Date> ripples;
    ripples.insert(id(1), Date{10});
    ripples.insert(id(7), Date{10}); // no node
    model->presence().rippleDelays.insert(id(1), 0.12);
    model->presence().setRipples(ripples);
    const QList<RipplesLayer::Ring> rings = RipplesLayer::rings(*model);
    ASSERT_EQ(rings.size(), 1);
    EXPECT_EQ(rings[0].rect, QRectF(25, 45, 200, 100));
    EXPECT_DOUBLE_EQ(rings[0].delay, 0.12);
    EXPECT_EQ(rings[0].color, Theme::selection());
}

class RipplesLayerTest : public CanvasFixture {};

TEST_F(RipplesLayerTest, RingSpreadsOnTheClockAndRestartsWithANewStart)
{
    add({node(1, NodeKind::note, {}, {100, 100, 100, 60})});
    // What the model made for the creation is replaced by a ripple of our own making.
    IdMap<Date> ripples;
    // The date only marks which ripple this is: the painted ring starts at rest although nothing
    // here sets the clock to 42.
    ripples.insert(id(1), Date{42});
    board().presence().rippleDelays.clear();
    // Emptied first, so that the ring made for the creation is gone before the new one begins.
    board().presence().setRipples({});
    board().presence().setRipples(ripples);
    const QColor white(Qt::white);
    const QColor selection = Theme::selection().light;

    // At rest: 2 points outside the node.
    QImage image = paint(Slot::ripples);
    EXPECT_GT(test::distance(test::pixel(image, 98, 130), white), 60);
    // 9 points out is beyond the resting ring, and the spreading ring has not got there yet.
    EXPECT_EQ(test::pixel(image, 91, 130), white);

    // Mid-spread: the ring has moved outwards and thinned.
    advance(250);
    const double p = RipplesLayer::spread(0.25, 0);
    // The left side of the ring travels from 2 to 13 points outside x 100, hence 2 + 11 × p.
    // Rounding down names the pixel that holds it.
    const int ringX = int(std::floor(100 - (2 + 11 * p)));
    image = paint(Slot::ripples);
    EXPECT_GT(test::distance(test::pixel(image, ringX, 130), white), 8);
    EXPECT_LE(test::distance(test::pixel(image, 98, 130), white), 1) << "it left its start";
    EXPECT_LT(test::distance(test::pixel(image, ringX, 130), selection), test::distance(white, selection));

    // Spread out: nothing shows, though the entry lives on.
    advance(500);
    // 250 and 500 milliseconds make 0.75 seconds, past the 0.7 the spread takes.
    image = paint(Slot::ripples);
    for (int x = 80; x < 100; ++x)
        EXPECT_EQ(test::pixel(image, x, 130), white) << x;

    // The same start keeps the finished ring; a new start begins again.
    board().presence().setRipples(ripples);
    EXPECT_EQ(test::pixel(paint(Slot::ripples), 98, 130), white);
    // A different date under the same id is what marks a new ripple, and its ring is back at 98
    // because the clock has not moved since.
    ripples.insert(id(1), Date{43});
    board().presence().setRipples(ripples);
    EXPECT_GT(test::distance(test::pixel(paint(Slot::ripples), 98, 130), white), 60);

    // A dragged or zoomed node takes its ring along; a deleted one loses it.
    board().setViewport(CanvasViewport({0, 50}, 1));
    EXPECT_GT(test::distance(test::pixel(paint(Slot::ripples), 98, 180), white), 60);
    // The offset of 50 moves the ring from 98 to 148, and the old place must be clear.
    board().state(id(1))->setDragOffset({50, 0});
    image = paint(Slot::ripples);
    EXPECT_GT(test::distance(test::pixel(image, 148, 180), white), 60);
    EXPECT_EQ(test::pixel(image, 98, 180), white);
    ASSERT_TRUE(bool(board().apply({BoardCommand::delete_({id(1)})}, person)));
    image = paint(Slot::ripples);
    EXPECT_EQ(test::pixel(image, 148, 180), white);
}

TEST_F(RipplesLayerTest, AgentBatchDelaysHoldLaterRingsAtTheirStart)
{
    add({node(1, NodeKind::note, {}, {20, 20, 60, 40}), node(2, NodeKind::note, {}, {220, 20, 60, 40})});
    IdMap<Date> ripples;
    ripples.insert(id(1), Date{7});
    ripples.insert(id(2), Date{7});
    board().presence().setRipples({});
    board().presence().rippleDelays = {};
    // Only node 2 gets a delay. After 0.25 seconds it still has 0.05 to wait, while node 1, having
    // no entry, has been spreading from the start.
    board().presence().rippleDelays.insert(id(2), 0.3);
    board().presence().setRipples(ripples);
    advance(250);
    const QImage image = paint(Slot::ripples);
    const QColor white(Qt::white);
    EXPECT_LE(test::distance(test::pixel(image, 18, 40), white), 1) << "the first ring has moved out";
    EXPECT_GT(test::distance(test::pixel(image, 218, 40), white), 60) << "the second still waits at its start";
}

TEST_F(RipplesLayerTest, TenThousandRingsAndHugeFramesPaintBounded)
{
    QList<BoardNode> nodes;
    IdMap<Date> ripples;
    for (unsigned n = 1; n <= 10000; ++n) {
        nodes.append(node(n, NodeKind::note, {}, {double(n % 100) * 30, double(n / 100) * 30, 20, 20}));
        ripples.insert(id(n), Date{1});
    }
    // The coordinates are finite but far beyond the range of an int, so careless conversion to
    // pixels would overflow.
    nodes.append(node(20000, NodeKind::note, {}, {-1e300, -1e300, 1e300, 1e300}));
    ripples.insert(id(20000), Date{1});
    add(nodes);
    board().presence().setRipples(ripples);
    const QImage image = paint(Slot::ripples);
    // The size is that of any painted image here. What counts is that paint returns at all with
    // this many rings.
    EXPECT_EQ(image.size(), QSize(400, 300));
}

} // namespace ripples_tests
