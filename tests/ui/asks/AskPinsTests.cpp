// SPDX-License-Identifier: GPL-3.0-or-later
// Which waiting asks get a pin when zoomed out, which share one, and what the pins show and do.
#include "domain/core/Uuid.h"
#include "ui/asks/AskPins.h"
#include "ui/asks/AskPinsLayer.h"

#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QtNumeric>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_pins_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

QList<QUuid> uuids(int count)
{
    QList<QUuid> out;
    for (int i = 0; i < count; ++i)
        out.append(newUuid());
    return out;
}

BoardNode ask(unsigned n, NodeKind kind, Rect frame, double createdAt, JSONObject extra = {})
{
    BoardNode out = node(n, kind, {}, frame);
    out.props.insert(QStringLiteral("text"), QStringLiteral("どうする %1").arg(n));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.props.insert(it->first, it->second);
    out.createdAt = Date{createdAt};
    return out;
}

class AskPinsLayerTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        makeView({1000, 800});
        view->show();
    }
    AskPinsLayer& layer() const
    {
        auto* found = static_cast<AskPinsLayer*>(view->layer(BoardCanvasView::Slot::askPins));
        EXPECT_TRUE(found);
        return *found;
    }
    static void turn()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST(AskPinsTests, GroupsJoinTheFirstAnchorNearerThanTwentyEightPoints)
{
    struct Case {
        const char* name;
        QList<Point> points;
        QList<QList<int>> groups; // members by input position
    };
    const QList<Case> cases = {
        {"none", {}, {}},
        {"exactly 28 apart stay apart", {{0, 0}, {28, 0}}, {{0}, {1}}},
        {"27.9 apart share", {{0, 0}, {27.9, 0}}, {{0, 1}}},
        {"no chaining through members", {{0, 0}, {20, 0}, {40, 0}}, {{0, 1}, {2}}},
        {"diagonal distance, not per axis", {{0, 0}, {20, 20}}, {{0}, {1}}},
        {"the first group in creation order wins", {{0, 0}, {40, 0}, {20, 0}}, {{0, 2}, {1}}},
        {"across a cell border", {{27.5, 27.5}, {28.5, 28.5}, {-0.5, -0.5}, {10, 10}}, {{0, 1, 3}, {2}}},
        {"not finite points each stand alone", {{qQNaN(), 0}, {qQNaN(), 0}}, {{0}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QUuid> ids = uuids(int(c.points.size()));
        QList<AskPins::Candidate> candidates;
        for (qsizetype i = 0; i < c.points.size(); ++i)
            candidates.append({ids.at(i), c.points.at(i)});
        const QList<AskPins::Group> got = AskPins::groups(candidates);
        ASSERT_EQ(got.size(), c.groups.size());
        for (qsizetype g = 0; g < got.size(); ++g) {
            QList<QUuid> expected;
            for (const int at : c.groups.at(g))
                expected.append(ids.at(at));
            EXPECT_EQ(got.at(g).ids, expected);
            // The anchor's point, never moved by its members.
            const Point anchor = c.points.at(c.groups.at(g).constFirst());
            if (std::isfinite(anchor.x)) {
                EXPECT_EQ(got.at(g).point, anchor);
            }
        }
    }
}

TEST(AskPinsTests, ThousandsOfCandidatesGroupLikeTheDirectScan)
{
    // The grid gives the same groups as looking through every group in creation order.
    QList<AskPins::Candidate> candidates;
    quint32 seed = 7;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed % 100000) / 100.0;
    };
    for (int i = 0; i < 3000; ++i) {
        const double x = next();
        const double y = next();
        candidates.append({newUuid(), Point{x / 2, y / 3}});
    }
    QList<AskPins::Group> direct;
    for (const AskPins::Candidate& c : candidates) {
        AskPins::Group* found = nullptr;
        for (AskPins::Group& g : direct)
            if (std::hypot(g.point.x - c.point.x, g.point.y - c.point.y) < 28) {
                found = &g;
                break;
            }
        if (found)
            found->ids.append(c.id);
        else
            direct.append({{c.id}, c.point});
    }
    EXPECT_EQ(AskPins::groups(candidates), direct);
}

TEST_F(AskPinsLayerTest, OnlySmallWaitingAsksInsideTheAreaGetPinsAtEachZoom)
{
    // Newest first: 3 is the newest. Widths of 340 board points.
    setNodes({ask(1, NodeKind::question, {0, 0, 340, 120}, 10), ask(2, NodeKind::action, {40, 0, 340, 80}, 20),
              ask(3, NodeKind::question, {20, 20, 340, 120}, 30),
              ask(4, NodeKind::question, {2000, 0, 340, 120}, 40, {{QStringLiteral("answer"), JSONValue(QStringLiteral("はい"))}}),
              ask(5, NodeKind::question, {2000, 1000, 340, 120}, 50, {{QStringLiteral("display"), JSONValue(QStringLiteral("comment"))}}),
              ask(6, NodeKind::action, {3000, 0, 240, 80}, 5)});
    struct Zoom {
        double scale;
        QList<QList<unsigned>> groups;
    };
    // At 0.5 an ask of 340 points is exactly 170 on screen: no pin.
    const QList<Zoom> zooms = {
        {1, {}},
        {0.5, {}},
        {0.49, {{3, 1, 2}}},
        {0.2, {{3, 2, 1}, {6}}},
    };
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(z.scale);
        shown().setViewport(CanvasViewport({0, 0}, z.scale));
        const QList<AskPins::Group> got = AskPins::visible(shown());
        QList<QList<QUuid>> ids;
        for (const AskPins::Group& g : got)
            ids.append(g.ids);
        QList<QList<QUuid>> expected;
        for (const QList<unsigned>& g : z.groups) {
            QList<QUuid> one;
            for (const unsigned n : g)
                one.append(id(n));
            expected.append(one);
        }
        // Membership is a set per anchor at the larger zooms; compare anchors and sizes.
        ASSERT_EQ(ids.size(), expected.size());
        for (qsizetype g = 0; g < ids.size(); ++g) {
            EXPECT_EQ(ids.at(g).constFirst(), expected.at(g).constFirst());
            EXPECT_EQ(ids.at(g).size(), expected.at(g).size());
        }
    }

    // The layer shows them: a count on the group, the action's own hover name alone.
    shown().setViewport(CanvasViewport({0, 0}, 0.2));
    turn();
    QList<AskGroupPin*> pins = layer().groupPins();
    ASSERT_EQ(pins.size(), 2);
    std::sort(pins.begin(), pins.end(), [](AskGroupPin* a, AskGroupPin* b) { return a->group().point.x < b->group().point.x; });
    EXPECT_EQ(pins.at(0)->hoverText(), QStringLiteral("決めることが 3 件（押すと寄る）"));
    EXPECT_FALSE(pins.at(0)->isAction());
    EXPECT_EQ(pins.at(1)->hoverText(), QStringLiteral("AI の提案（押すと寄る）"));
    EXPECT_TRUE(pins.at(1)->isAction());
    // The pin stands centred on the newest ask's top-left corner.
    EXPECT_LE((QRectF(pins.at(0)->geometry()).center() - QPointF(4, 4)).manhattanLength(), 2.0);
    // The comment-style question has its own pin whatever the zoom.
    ASSERT_EQ(layer().commentPins().size(), 1);
    EXPECT_EQ(layer().commentPins().first()->accessibleName(), QStringLiteral("未回答の問い：どうする 5"));

    // A 12-point margin: left of the area inclusive, right exclusive.
    shown().setViewport(CanvasViewport({0, 0}, 0.25));
    const Rect area = shown().visibleScreenRect();
    setNodes({ask(7, NodeKind::question, {(area.minX() - 12) * 4, 100, 340, 120}, 1),
              ask(8, NodeKind::question, {(area.maxX() + 12) * 4, 100, 340, 120}, 2)});
    const QList<AskPins::Group> edge = AskPins::visible(shown());
    ASSERT_EQ(edge.size(), 1);
    EXPECT_EQ(edge.first().ids, QList<QUuid>{id(7)});

    // Pressing a pin moves the camera onto its asks.
    turn();
    ASSERT_EQ(layer().groupPins().size(), 1);
    const CanvasViewport before = shown().viewport();
    layer().groupPins().first()->click();
    ASSERT_TRUE(waitFor([&] { return !(shown().viewport() == before); }, 2000));
}

} // namespace ask_pins_tests
