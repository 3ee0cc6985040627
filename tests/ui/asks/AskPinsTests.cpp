// SPDX-License-Identifier: GPL-3.0-or-later
// Which waiting asks get a pin when zoomed out, which share one, and what the pins show and do.
#include "domain/core/Uuid.h"
#include "models/board/NodeState.h"
#include "ui/asks/AskPins.h"
#include "ui/asks/AskPinsLayer.h"

#include "ui/canvas/CanvasTestSupport.h"
#include "ui/design/HoverName.h"

#include <QtCore/QtNumeric>
#include <QtTest/QTest>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_pins_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

// Checks how waiting asks are grouped into pins, first on bare points and then on a canvas view.
// The point tests compare AskPins::groups with written-out tables and with a plain scan, and
// AskPins::moved with grouping afresh. The layer tests put asks on a board, set the camera, call
// turn() so that the layer catches up, and then read its spots or send it mouse events. Positions
// given to the groups are in screen points, while asks are placed in board points, so the expected
// places are the board ones times the scale.
QList<QUuid> uuids(int count)
{
    QList<QUuid> out;
    for (int i = 0; i < count; ++i)
        out.append(newUuid());
    return out;
}

// `count` candidates at places drawn from `seed`, each coordinate up to 100,000 times its scale.
QList<AskPins::Candidate> scattered(int count, quint32 seed, double scaleX, double scaleY)
{
    QList<AskPins::Candidate> out;
    const auto next = [&] {
        // A linear congruential step whose unsigned arithmetic wraps at 32 bits, so one seed gives
        // the same points on every run. The ids are new each time.
        seed = seed * 1664525u + 1013904223u;
        // Gives whole numbers from 0 to 99,999; with a scale of 1/200 the coordinate stays below
        // 500.
        return double(seed % 100000);
    };
    for (int i = 0; i < count; ++i) {
        const double x = next();
        const double y = next();
        out.append({newUuid(), Point{x * scaleX, y * scaleY}});
    }
    return out;
}

// Builds an ask whose text carries its number, so ask 5 reads "どうする 5", which the hover names show
// again. `extra` adds props such as an answer or a display style, and `createdAt` decides which
// ask is newer.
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
    // The base fixture has to be set up before the view is made. The tests rely on the 1000 by 800
    // size when they place asks inside or outside the area.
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
    // The pointer moving over the canvas with no button down, as the window delivers it.
    void moveTo(QPoint at) const
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view.get(), &move);
        turn();
    }
    // Passes over the event queue more than once, so that work queued by one pass can still run
    // before the test looks.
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
    // A candidate joins the first group whose anchor is nearer than 28, not the nearest one. In
    // the "cell border" case (10, 10) is about 24.7 from the first anchor and 14.8 from the one at
    // (-0.5, -0.5), yet it joins the first. In "no chaining" 40 lies 20 from a member but 40 from
    // the anchor, so it starts its own group. The diagonal (20, 20) is about 28.3 away and stays
    // apart.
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
        // The order of the list stands for creation order: earlier candidates become anchors
        // first.
        for (qsizetype i = 0; i < c.points.size(); ++i)
            candidates.append({ids.at(i), c.points.at(i)});
        const QList<AskPins::Group> got = AskPins::groups(candidates);
        // Stops the case here if the counts differ, since the loop below indexes both lists
        // together.
        ASSERT_EQ(got.size(), c.groups.size());
        for (qsizetype g = 0; g < got.size(); ++g) {
            QList<QUuid> expected;
            for (const int at : c.groups.at(g))
                expected.append(ids.at(at));
            EXPECT_EQ(got.at(g).ids, expected);
            // The anchor's point, never moved by its members.
            const Point anchor = c.points.at(c.groups.at(g).constFirst());
            // NaN is unequal even to itself, so the points of such groups can't be compared.
            if (std::isfinite(anchor.x)) {
                EXPECT_EQ(got.at(g).point, anchor);
            }
        }
    }
}

TEST(AskPinsTests, ThousandsOfCandidatesGroupLikeTheDirectScan)
{
    // The grid gives the same groups as looking through every group in creation order.
    const QList<AskPins::Candidate> candidates = scattered(3000, 7, 1.0 / 200, 1.0 / 300);
    // The 3000 points fall within about 500 by 333, so many candidates have several anchors in
    // reach and the order of the groups matters.
    QList<AskPins::Group> direct;
    for (const AskPins::Candidate& c : candidates) {
        AskPins::Group* found = nullptr;
        for (AskPins::Group& g : direct)
            if (std::hypot(g.point.x - c.point.x, g.point.y - c.point.y) < 28) {
                // Points into `direct`, which grows only when nothing was found, so the pointer
                // stays valid while it is used.
                found = &g;
                // Stopping at the first match is what makes the oldest group win over a nearer
                // one.
                break;
            }
        if (found)
            found->ids.append(c.id);
        else
            direct.append({{c.id}, c.point});
    }
    // Compares the order of the groups, their members and their anchor points. The points must be
    // exactly equal, since both sides take them unchanged from the candidates.
    EXPECT_EQ(AskPins::groups(candidates), direct);
}

TEST(AskPinsTests, APanMovesTheGroupsAsRegroupingWouldAndAnyOtherChangeRegroups)
{
    const QList<AskPins::Candidate> was = scattered(2000, 11, 1.0 / 97, 1.0 / 97);
    const QList<AskPins::Group> before = AskPins::groups(was);
    // Takes the list by value, so `was` stays as it is and the ids are carried over.
    const auto shifted = [](QList<AskPins::Candidate> list, double dx, double dy) {
        for (AskPins::Candidate& c : list)
            c.point = Point{c.point.x + dx, c.point.y + dy};
        return list;
    };
    // Pans across cell borders and by fractions: the kept grouping is the one made afresh.
    for (const Point d : {Point{13.7, -5.25}, Point{-28, 28}, Point{1e4 + 0.3, 0}, Point{0, 0}}) {
        SCOPED_TRACE(d.x);
        const QList<AskPins::Candidate> now = shifted(was, d.x, d.y);
        // Given the old candidates, their groups and the new candidates, moved() returns the
        // shifted groups, or nothing when the caller has to group afresh.
        const std::optional<QList<AskPins::Group>> kept = AskPins::moved(was, before, now);
        ASSERT_TRUE(kept);
        const QList<AskPins::Group> fresh = AskPins::groups(now);
        ASSERT_EQ(kept->size(), fresh.size());
        for (qsizetype g = 0; g < fresh.size(); ++g) {
            EXPECT_EQ(kept->at(g).ids, fresh.at(g).ids);
            // Shifting an anchor and shifting its candidate may round differently, so the points
            // are only nearly equal; the ids must match exactly.
            EXPECT_NEAR(kept->at(g).point.x, fresh.at(g).point.x, 1e-9);
            EXPECT_NEAR(kept->at(g).point.y, fresh.at(g).point.y, 1e-9);
        }
    }
    // Not a pan: one ask more or fewer, one other ask, one moved alone, a zoom, numbers that are none.
    struct Case {
        const char* name;
        std::function<void(QList<AskPins::Candidate>&)> change;
    };
    const QList<Case> cases = {
        {"one more", [](QList<AskPins::Candidate>& l) { l.append({newUuid(), Point{1, 1}}); }},
        {"one fewer", [](QList<AskPins::Candidate>& l) { l.removeLast(); }},
        {"another ask", [](QList<AskPins::Candidate>& l) { l[5].id = newUuid(); }},
        {"one moved alone", [](QList<AskPins::Candidate>& l) { l[7].point.x += 0.01; }},
        {"a zoom", [](QList<AskPins::Candidate>& l) {
             for (AskPins::Candidate& c : l)
                 c.point = Point{c.point.x * 1.01, c.point.y * 1.01};
         }},
        {"no number", [](QList<AskPins::Candidate>& l) { l[0].point.x = qQNaN(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a real pan by (3, 4), which would be accepted by itself, so a refusal can
        // come only from the change made next.
        QList<AskPins::Candidate> now = shifted(was, 3, 4);
        c.change(now);
        // Even 0.01 on one candidate is refused, so any tolerance for rounding has to stay below
        // that.
        EXPECT_FALSE(AskPins::moved(was, before, now));
    }
    // An empty board counts as a pan: the result holds an empty list, which is different from
    // holding no result.
    EXPECT_EQ(AskPins::moved({}, {}, {}), std::optional<QList<AskPins::Group>>(QList<AskPins::Group>{}));
}

TEST_F(AskPinsLayerTest, OnlySmallWaitingAsksInsideTheAreaGetPinsAtEachZoom)
{
    // Newest first: 3 is the newest. Widths of 340 board points.
    setNodes({ask(1, NodeKind::question, {0, 0, 340, 120}, 10), ask(2, NodeKind::action, {40, 0, 340, 80}, 20),
              ask(3, NodeKind::question, {20, 20, 340, 120}, 30),
              ask(4, NodeKind::question, {2000, 0, 340, 120}, 40, {{QStringLiteral("answer"), JSONValue(QStringLiteral("はい"))}}),
              ask(5, NodeKind::question, {2000, 1000, 340, 120}, 50, {{QStringLiteral("display"), JSONValue(QStringLiteral("comment"))}}),
              ask(6, NodeKind::action, {3000, 0, 240, 80}, 5)});
    // The groups expected at one scale, as ask numbers with the anchor first.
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
    // Ask 4 is answered and ask 5 has the comment style, so neither appears in a group. At 0.49 an
    // ask of 340 points is 166.6 wide, just under the limit. Ask 6 is narrow enough at each zoom
    // from 0.5 down, but its x of 3000 lands at 1470 for 0.49, outside the area, and comes in only
    // at 0.2, at 600.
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
        // The newest ask must come first because it is the anchor and gives the pin its place.
        for (qsizetype g = 0; g < ids.size(); ++g) {
            EXPECT_EQ(ids.at(g).constFirst(), expected.at(g).constFirst());
            EXPECT_EQ(ids.at(g).size(), expected.at(g).size());
        }
    }

    // The layer paints them, no widget each: a count on the group, the action's own hover name alone.
    shown().setViewport(CanvasViewport({0, 0}, 0.2));
    // The layer takes up the new zoom while events are processed; before that its spots may be
    // those of the old one.
    turn();
    QList<AskPinSpot> pins = layer().groupSpots();
    ASSERT_EQ(pins.size(), 2);
    // Sorted from left to right so that the checks don't depend on the layer's order: the group
    // stands near x 4, ask 6 near 600.
    std::sort(pins.begin(), pins.end(), [](const AskPinSpot& a, const AskPinSpot& b) { return a.rect.x() < b.rect.x(); });
    EXPECT_EQ(AskGroupPin::hoverText(pins.at(0).group.ids.size(), pins.at(0).action), QStringLiteral("決めることが 3 件（押すと寄る）"));
    // The group holds an action, ask 2, but a pin counts as an action only when it stands for one
    // alone.
    EXPECT_FALSE(pins.at(0).action);
    EXPECT_EQ(AskGroupPin::hoverText(pins.at(1).group.ids.size(), pins.at(1).action), QStringLiteral("AI の提案（押すと寄る）"));
    EXPECT_TRUE(pins.at(1).action);
    // The pointer is over no pin yet, so no pin widget exists.
    EXPECT_TRUE(view->findChildren<AskGroupPin*>().isEmpty());
    EXPECT_TRUE(view->findChildren<AskCommentPin*>().isEmpty());
    // The pin stands centred on the newest ask's top-left corner.
    EXPECT_LE((QRectF(pins.at(0).rect).center() - QPointF(4, 4)).manhattanLength(), 2.0);
    // The comment-style question has its own pin whatever the zoom.
    ASSERT_EQ(layer().commentSpots().size(), 1);
    // Ask 5 lies at (400, 200) on screen here and is found by its own id, not through a group.
    EXPECT_EQ(layer().commentSpots().first().id, id(5));
    EXPECT_TRUE(layer().commentSpots().first().waiting);

    // A 12-point margin: left of the area inclusive, right exclusive.
    shown().setViewport(CanvasViewport({0, 0}, 0.25));
    const Rect area = shown().visibleScreenRect();
    // Dividing by the scale of 0.25 is multiplying by 4, so the two asks land exactly 12 points
    // outside the left and right edges. The left one still counts and the right one doesn't.
    setNodes({ask(7, NodeKind::question, {(area.minX() - 12) * 4, 100, 340, 120}, 1),
              ask(8, NodeKind::question, {(area.maxX() + 12) * 4, 100, 340, 120}, 2)});
    const QList<AskPins::Group> edge = AskPins::visible(shown());
    ASSERT_EQ(edge.size(), 1);
    EXPECT_EQ(edge.first().ids, QList<QUuid>{id(7)});

    // Pressing a painted pin on the canvas moves the camera onto its asks.
    turn();
    ASSERT_EQ(layer().groupSpots().size(), 1);
    const CanvasViewport before = shown().viewport();
    // The click goes to the canvas view, since no pin widget lies there; the canvas has to find
    // the painted pin itself.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, layer().groupSpots().first().rect.center());
    // The camera may not have moved when the click returns, so this waits for a change instead of
    // checking at once.
    ASSERT_TRUE(waitFor([&] { return !(shown().viewport() == before); }, 2000));
}

TEST_F(AskPinsLayerTest, APinFollowsItsAskWhileItIsDraggedOrResizedAndAfterAPan)
{
    setNodes({ask(1, NodeKind::question, {0, 0, 340, 120}, 10)});
    shown().setViewport(CanvasViewport({0, 0}, 0.2));
    turn();
    // Gives no value unless there is exactly one pin, so a pin that vanished or doubled fails the
    // step.
    const auto pinCentre = [&] {
        const QList<AskPinSpot> spots = layer().groupSpots();
        return spots.size() == 1 ? std::optional<QPointF>(QRectF(spots.first().rect).center()) : std::nullopt;
    };
    ASSERT_TRUE(pinCentre());
    const QPointF start = *pinCentre();
    struct Step {
        const char* name;
        std::function<void()> change;
        QPointF moved; // on screen, from the start
    };
    // Kept through all the steps, which edit ask 1 but never remove it.
    NodeState* state = shown().state(id(1));
    ASSERT_TRUE(state);
    // The steps build on each other, while each offset is counted from the start. Board distances
    // shrink by the scale of 0.2: a drag of 500 gives 100, a frame at (100, 150) gives (20, 30).
    // Placing another node leaves the pin at (50, 20), because the edit before it still stands.
    // The pan is already in screen points, so (30, 40) appears unscaled.
    const QList<Step> steps = {
        {"dragged 500 board points right", [&] { state->setDragOffset(Size{500, 0}); }, {100, 0}},
        {"dropped back", [&] { state->setDragOffset(Size{0, 0}); }, {0, 0}},
        {"resized from its corner", [&] { state->setPreviewFrame(Rect{100, 150, 300, 120}); }, {20, 30}},
        {"resize ended", [&] { state->setPreviewFrame(std::nullopt); }, {0, 0}},
        {"moved by an edit", [&] { shown().act({BoardCommand::update(id(1), std::nullopt, Rect{250, 100, 340, 120})}, QStringLiteral("Edit"), false); }, {50, 20}},
        {"another node placed", [&] { shown().act({BoardCommand::create(node(9, NodeKind::note, {}, Rect{0, 0, 120, 80}))}, QStringLiteral("Edit"), false); }, {50, 20}},
        {"moved back by an edit", [&] { shown().act({BoardCommand::update(id(1), std::nullopt, Rect{0, 0, 340, 120})}, QStringLiteral("Edit"), false); }, {0, 0}},
        {"panned", [&] { shown().setViewport(CanvasViewport({30, 40}, 0.2)); }, {30, 40}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        turn();
        ASSERT_TRUE(pinCentre());
        // Allows one point in all, since pins sit on whole pixels.
        EXPECT_LE((*pinCentre() - (start + step.moved)).manhattanLength(), 1.0);
    }
}

TEST_F(AskPinsLayerTest, OnlyThePinUnderThePointerIsAWidgetWithItsHoverNameAndItsPress)
{
    setNodes({ask(1, NodeKind::question, {0, 0, 340, 120}, 10), ask(2, NodeKind::action, {40, 0, 340, 80}, 20),
              ask(6, NodeKind::action, {3000, 0, 240, 80}, 5),
              ask(5, NodeKind::question, {2000, 1000, 340, 120}, 50, {{QStringLiteral("display"), JSONValue(QStringLiteral("comment"))}})});
    shown().setViewport(CanvasViewport({0, 0}, 0.2));
    turn();
    // Finds a group's pin by its anchor, the first id, and a comment pin by its own id. Asks 1 and
    // 2 share a pin whose key is 2, the newer one.
    const auto spotOf = [&](const QUuid& key) {
        for (const AskPinSpot& spot : layer().spots())
            if ((spot.isGroup() ? spot.group.ids.constFirst() : spot.id) == key)
                return spot;
        ADD_FAILURE() << "no pin";
        return AskPinSpot{};
    };
    // Three pins for four asks: 2 with 1, 6 alone, and the comment-style 5.
    ASSERT_EQ(layer().spots().size(), 3);
    EXPECT_FALSE(layer().hoverPin());

    struct Hover {
        unsigned key;
        const char* kind;
        QString name;
    };
    const QList<Hover> hovers = {
        {2, "askGroupPin", QStringLiteral("決めることが 2 件（押すと寄る）")},
        {6, "askGroupPin", QStringLiteral("AI の提案（押すと寄る）")},
        {5, "askCommentPin", QStringLiteral("未回答の問い：どうする 5")},
    };
    for (const Hover& h : hovers) {
        SCOPED_TRACE(h.kind);
        // Read before the pointer moves, so the widget is compared with the place where the pin
        // was painted.
        const QRect rect = spotOf(id(h.key)).rect;
        moveTo(rect.center());
        QWidget* pin = layer().hoverPin();
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->objectName(), QLatin1String(h.kind));
        // The widget must cover the painted pin exactly, or the picture would jump and presses
        // would miss it.
        EXPECT_EQ(pin->geometry(), rect);
        EXPECT_EQ(pin->accessibleName(), h.name);
        // The comment pin is checked by its accessible name only.
        if (h.key != 5) {
            ASSERT_TRUE(HoverName::of(pin));
            EXPECT_EQ(HoverName::of(pin)->name(), h.name);
            const QPointF inside = QRectF(pin->rect()).center();
            // An enter event carries the position in the widget, in the window and on the screen.
            // It is sent by hand because no real pointer enters the pin.
            QEnterEvent enter(inside, pin->mapTo(view.get(), inside), pin->mapToGlobal(inside));
            QApplication::sendEvent(pin, &enter);
            EXPECT_TRUE(HoverName::of(pin)->isHovered());
        }
        // One widget at a time, whichever pin the pointer came from.
        EXPECT_EQ(view->findChildren<AskGroupPin*>().size() + view->findChildren<AskCommentPin*>().size(), 1);
    }

    // Off every pin, the widget goes.
    moveTo(QPoint(900, 700));
    // The point just moved to is far from the pins, which stand near (8, 0), (600, 0) and (400,
    // 200).
    EXPECT_FALSE(layer().hoverPin());
    EXPECT_TRUE(view->findChildren<AskCommentPin*>().isEmpty());

    // A click on the comment-style pin's widget selects its question and opens it; a second closes it.
    moveTo(spotOf(id(5)).rect.center());
    ASSERT_TRUE(layer().hoverPin());
    QTest::mouseClick(layer().hoverPin(), Qt::LeftButton, {}, layer().hoverPin()->rect().center());
    turn();
    EXPECT_EQ(shown().openAskID(), std::optional<QUuid>(id(5)));
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(5)});
    ASSERT_TRUE(layer().popover());
    // Looked up again instead of kept from before the click, since opening the question may have
    // replaced the widget. The pointer hasn't moved, so a pin must still be there.
    ASSERT_TRUE(layer().hoverPin());
    QTest::mouseClick(layer().hoverPin(), Qt::LeftButton, {}, layer().hoverPin()->rect().center());
    turn();
    EXPECT_FALSE(shown().openAskID());

    // The group's widget moves the camera onto its asks.
    moveTo(spotOf(id(2)).rect.center());
    ASSERT_TRUE(layer().hoverPin());
    // Taken after hovering and right before the press, so only the press can account for the
    // change.
    const CanvasViewport before = shown().viewport();
    QTest::mouseClick(layer().hoverPin(), Qt::LeftButton, {}, layer().hoverPin()->rect().center());
    ASSERT_TRUE(waitFor([&] { return !(shown().viewport() == before); }, 2000));
}

} // namespace ask_pins_tests
