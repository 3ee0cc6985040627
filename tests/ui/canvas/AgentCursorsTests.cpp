// SPDX-License-Identifier: GPL-3.0-or-later
// Agent identities, and where and how agent cursors show on the canvas.
#include "ui/canvas/MarksTestSupport.h"

#include "ui/canvas/AgentCursorsLayer.h"
#include "ui/design/AgentIdentity.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_cursors_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Slot = BoardCanvasView::Slot;

namespace {

Author agentNamed(const QString& name)
{
    return Author::agent(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-000000000001}")), name);
}
Author agentNamed(const char* name)
{
    return agentNamed(QString::fromUtf8(name));
}

QString sessionKey(unsigned n)
{
    return id(n).toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

TEST(AgentIdentityTest, KindIsASubstringTestIgnoringCaseWithClaudeFirst)
{
    using K = AgentIdentity::Kind;
    const struct {
        const char* name;
        K kind;
    } cases[] = {
        {"Claude", K::claude},        {"my-claude-helper", K::claude}, {"preclaudex", K::claude},
        {"CODEX", K::codex},          {"run codex now", K::codex},     {"codex + claude", K::claude},
        {"助手", K::generic},          {"", K::generic},                {"clau de", K::generic},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentIdentity::kind(agentNamed(c.name)), c.kind) << c.name;
        EXPECT_EQ(AgentIdentity::kind(Author::human(QString::fromUtf8(c.name))), c.kind) << c.name;
    }
    EXPECT_EQ(AgentIdentity::color(agentNamed("Claude")).light, QColor::fromRgbF(0.87f, 0.45f, 0.27f));
    EXPECT_EQ(AgentIdentity::color(agentNamed("Claude")).dark, QColor::fromRgbF(0.95f, 0.56f, 0.38f));
    EXPECT_EQ(AgentIdentity::color(agentNamed("CODEX")).dark, QColor::fromRgbF(0.52f, 0.72f, 1.0f));
    EXPECT_EQ(AgentIdentity::color(agentNamed("助手")), Theme::aiFill());
}

TEST(AgentCursorsPlaceTest, HandInsideTheInsetAreaChipOnItsEdgeOtherwise)
{
    const QRectF visible(0, 0, 400, 300); // inset by 10: x 10 ..< 390, y 10 ..< 290
    const struct {
        QPointF point;
        bool onScreen;
    } cases[] = {
        {{10, 10}, true},   {{200, 150}, true}, {{389.5, 289.5}, true}, {{390, 150}, false},
        {{200, 290}, false}, {{9, 150}, false},  {{200, 9}, false},      {{391, 291}, false},
    };
    for (const auto& c : cases) {
        const AgentCursorsLayer::Item item = AgentCursorsLayer::place(QStringLiteral("k"), agent, c.point, visible);
        EXPECT_EQ(item.onScreen, c.onScreen) << c.point.x() << "," << c.point.y();
        if (item.onScreen) {
            EXPECT_EQ(item.centre, c.point + QPointF(40, 14)) << "the tip lies on the cursor point";
        }
    }

    // Far up and to the left: the chip sits at the inset corner and points up-left.
    const AgentCursorsLayer::Item far = AgentCursorsLayer::place(QStringLiteral("k"), agent, {-500, -400}, visible);
    EXPECT_FALSE(far.onScreen);
    EXPECT_EQ(far.centre, QPointF(60, 40));
    EXPECT_LT(far.angle, -M_PI / 2);
    EXPECT_GT(far.angle, -M_PI);
    // Straight right of the area: clamped on the right inset line, pointing right.
    const AgentCursorsLayer::Item right = AgentCursorsLayer::place(QStringLiteral("k"), agent, {900, 150}, visible);
    EXPECT_EQ(right.centre, QPointF(340, 150));
    EXPECT_DOUBLE_EQ(right.angle, 0);
    // A panel-covered area too small for the insets keeps the chip on its middle lines.
    const AgentCursorsLayer::Item narrow =
        AgentCursorsLayer::place(QStringLiteral("k"), agent, {900, 900}, QRectF(100, 100, 50, 50));
    EXPECT_EQ(narrow.centre, QPointF(125, 125));
}

class AgentCursorsLayerTest : public CanvasFixture {};

TEST_F(AgentCursorsLayerTest, ItemsInKeyOrderMovesAnimateAndLeaversFade)
{
    QHash<QString, AgentPresence::AgentCursor> cursors;
    cursors.insert(sessionKey(2), {agentNamed("codex"), {100, 100}, Date{1}});
    cursors.insert(sessionKey(1), {agentNamed("Claude"), {2000, 100}, Date{1}});
    board().presence().setAgentCursors(cursors);
    auto* layer = dynamic_cast<AgentCursorsLayer*>(this->layer(Slot::agentCursors));
    ASSERT_TRUE(layer);
    advance(400);
    QList<AgentCursorsLayer::Item> items = layer->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].key, sessionKey(1));
    EXPECT_FALSE(items[0].onScreen) << "x 2000 lies beyond the 400-point canvas";
    EXPECT_TRUE(items[1].onScreen);
    EXPECT_DOUBLE_EQ(items[1].presence, 1);

    // A move travels on the spring from where the cursor was.
    cursors[sessionKey(2)].point = {300, 100};
    board().presence().setAgentCursors(cursors);
    EXPECT_EQ(layer->items()[1].point, QPointF(100, 100));
    advance(150);
    const double midway = layer->items()[1].point.x();
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 300);
    advance(2000);
    EXPECT_EQ(layer->items()[1].point, QPointF(300, 100));

    // Panning moves it at once: the animation is in board points.
    board().setViewport(CanvasViewport({-50, 0}, 1));
    EXPECT_EQ(layer->items()[1].point, QPointF(250, 100));

    // A removed cursor fades over 0.3 s, then is gone.
    cursors.remove(sessionKey(1));
    board().presence().setAgentCursors(cursors);
    advance(150);
    items = layer->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_GT(items[0].presence, 0);
    EXPECT_LT(items[0].presence, 1);
    advance(200);
    ASSERT_EQ(layer->items().size(), 1);
    EXPECT_EQ(layer->items()[0].key, sessionKey(2));
}

TEST_F(AgentCursorsLayerTest, HandAndChipPaintInTheAgentColour)
{
    QHash<QString, AgentPresence::AgentCursor> cursors;
    cursors.insert(sessionKey(1), {agentNamed("Claude"), {100, 100}, Date{1}});
    cursors.insert(sessionKey(2), {agentNamed("codex"), {100, 5000}, Date{1}});
    board().presence().setAgentCursors(cursors);
    advance(1000);
    const QImage image = paint(Slot::agentCursors);
    const QColor claude = AgentIdentity::claude().light;
    const QColor codex = AgentIdentity::codex().light;
    // Inside the pointer glyph, just right of and below the tip.
    EXPECT_LE(test::distance(test::pixel(image, 104, 105), claude), 8);
    // The edge chip: centred below the cursor's x on the bottom inset line (y 300 − 40).
    bool found = false;
    for (int x = 80; x < 120 && !found; ++x)
        found = test::distance(test::pixel(image, x, 260), codex) <= 8;
    EXPECT_TRUE(found);
    EXPECT_EQ(test::pixel(image, 5, 5), QColor(Qt::white));
}

TEST_F(AgentCursorsLayerTest, MegabyteNamesAndFarPointsPaintBounded)
{
    QHash<QString, AgentPresence::AgentCursor> cursors;
    cursors.insert(sessionKey(1), {agentNamed(QString(1 << 20, QLatin1Char('x'))), {10, 10}, Date{1}});
    cursors.insert(sessionKey(2), {agent, {1e300, -1e300}, Date{1}});
    cursors.insert(sessionKey(3), {agent, {std::nan(""), 0}, Date{1}});
    board().presence().setAgentCursors(cursors);
    advance(1000);
    auto* layer = dynamic_cast<AgentCursorsLayer*>(this->layer(Slot::agentCursors));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->items().size(), 2) << "a point that is not a number shows nothing";
    const QImage image = paint(Slot::agentCursors);
    // The cut name keeps the chip within its limit: nothing painted at the far right.
    EXPECT_EQ(test::pixel(image, 395, 30), QColor(Qt::white));
}

} // namespace agent_cursors_tests
