// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPlacement.h"

#include "domain/tours/TourTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_placement_tests {

using namespace wexly;
using namespace wexly::test;
namespace P = TourPlacement;

namespace {

// The placement functions ask a callback for a node's frame, so a caller can pass the frame on
// screen. This one gives the frame kept in the board.
Rect stored(const BoardNode& node) { return node.frame; }

// The kind is left at its default, which must remain a place stop: the same targets give no
// rectangle once a test sets narration.
TourStop placeStop(QList<QUuid> targets, std::optional<QUuid> point = {})
{
    TourStop stop;
    stop.id = QUuid::createUuid();
    stop.targets = std::move(targets);
    stop.point = point;
    return stop;
}

} // namespace

TEST(TourPlacementTest, TargetRectangles)
{
    Board board = tourBoard();
    // The far end of this edge is an id that no node on the board has.
    board.edges.append(makeEdge(uid(0xEE000009), tourA, uid(0xDEAD)));
    board.nodes.append(note(0x0BAD, QStringLiteral("壊れ"), {std::nan(""), 0, 10, 10}));
    TourStop stop = placeStop({tourA});
    EXPECT_EQ(P::targetRect(stop, board, stored), (Rect{0, 0, 100, 80}));
    // Beats' targets count; an edge frames its two ends.
    stop.beats.append(TourBeat{0, {}, TourBeat::Gesture::trace, {tourEdge}, {}, 0});
    EXPECT_EQ(P::targetRect(stop, board, stored), (Rect{0, 0, 300, 80}));
    // An edge whose far end is gone frames its near end; ids of nothing and NaN frames add nothing.
    EXPECT_EQ(P::targetRect(placeStop({uid(0xEE000009), uid(0x999), uid(0x0BAD)}), board, stored), (Rect{0, 0, 100, 80}));
    EXPECT_EQ(P::targetRect(placeStop({uid(0x999)}), board, stored), std::nullopt);
    // The shown frame wins over the stored one (a node being dragged).
    EXPECT_EQ(P::targetRect(placeStop({tourA}), board, [](const BoardNode& n) { return n.frame.offsetBy(50, 0); }),
              (Rect{50, 0, 100, 80}));
    // The stop keeps its targets and beats, so the kind alone removes the rectangle.
    stop.kind = TourStop::Kind::narration;
    EXPECT_EQ(P::targetRect(stop, board, stored), std::nullopt);
}

// The stop's point comes before its first target, and a node is aimed at through its anchor. A
// target that is an edge has no anchor, so the pointer goes to the top middle of the target
// rectangle, 24 below its top.
TEST(TourPlacementTest, PointerStart)
{
    Board board = tourBoard();
    // With a column named, the pointer aims at the middle of that row: 600 + 36 for the header +
    // 26 for the row of id + 13 for half a row = 675. Without one it falls back to the node's
    // anchor.
    board.nodes.append(entityNode(0x77, QStringLiteral("注文"), R"(["id int pk", "total int"])", {0, 600, 200, 100}));
    board.nodes.append(note(0x78, QStringLiteral("細い"), {500, 0, 30, 200}));
    const struct {
        const char* name;
        TourStop stop;
        std::optional<Point> pointer;
    } cases[] = {
        {"first target", placeStop({tourB}), Point{262, 28}},
        {"the point wins", placeStop({tourB}, tourA), Point{62, 28}},
        {"narrow node", placeStop({uid(0x78)}), Point{518, 28}},
        {"entity column", [] { TourStop s = placeStop({uid(0x77)}); s.column = QStringLiteral("total"); return s; }(),
         Point{124, 600 + 36 + 26 + 13}},
        {"entity without column", placeStop({uid(0x77)}), Point{124, 628}},
        {"edge target: the rectangle's top middle", placeStop({tourEdge}), Point{150, 24}},
        {"nothing", placeStop({uid(0x999)}), std::nullopt},
        {"narration", [] { TourStop s = placeStop({tourA}); s.kind = TourStop::Kind::narration; return s; }(), std::nullopt},
        {"summary", [] { TourStop s = placeStop({tourA}); s.kind = TourStop::Kind::summary; return s; }(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::pointer(c.stop, board, stored), c.pointer) << c.name;
}

TEST(TourPlacementTest, CameraScale)
{
    const Rect area{0, 0, 596, 496}; // 500 × 400 of room
    const struct {
        const char* name;
        Rect target;
        double current;
        double scale;
    } cases[] = {
        {"fits: the zoom stays", {0, 0, 500, 300}, 0.6, 0.6},
        {"fits but far out: zoom in by at most 1.6", {0, 0, 500, 300}, 0.5, 0.8},
        {"huge at 1: the floor", {0, 0, 50000, 50000}, 1, 0.3},
        {"huge at 0.2: stays", {0, 0, 50000, 50000}, 0.2, 0.2},
        {"tiny, too close: capped at 1.4", {0, 0, 340, 100}, 2, 1.4},
        {"tiny from far: one step", {0, 0, 10, 10}, 0.3, 0.48},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(P::flight(c.target, area, c.current, std::nullopt).scale, c.scale, 1e-9) << c.name;
}

TEST(TourPlacementTest, CameraCentreFollowsTheFocusWhenTheTargetDoesNotFit)
{
    const Rect area{100, 50, 596, 496};
    // Fits: the target's centre lands on the area's centre.
    const P::Camera fit = P::flight({0, 0, 500, 300}, area, 0.6, std::nullopt);
    // The offset is what puts a board point on the area's centre: screen = offset + scale * point.
    // The area's centre is at 398, so the width is 398 - 0.6 * 250 = 248.
    EXPECT_NEAR(fit.offset.width, area.midX() - 0.6 * 250, 1e-9);
    EXPECT_NEAR(fit.offset.height, area.midY() - 0.6 * 150, 1e-9);
    // Too big at the floor: the top-left corner without a point, the focus clamped into the target otherwise.
    const Rect huge{0, 0, 10000, 10000};
    // Half of what the room shows at scale 0.3, in board units: about 833 by 667. The camera's
    // centre has to stay this far inside the target's edges, or empty board would show.
    const double hw = 500 / 0.3 / 2, hh = 400 / 0.3 / 2;
    const P::Camera corner = P::flight(huge, area, 1, std::nullopt);
    // This gives 398 - 250 = 148, the area's left edge plus the margin of 48, so the target's own
    // corner opens the view.
    EXPECT_NEAR(corner.offset.width, area.midX() - 0.3 * hw, 1e-9);
    EXPECT_NEAR(corner.offset.height, area.midY() - 0.3 * hh, 1e-9);
    const P::Camera focused = P::flight(huge, area, 1, Point{5000, 9990});
    EXPECT_NEAR(focused.offset.width, area.midX() - 0.3 * 5000, 1e-9);
    // The focus at y 9990 is nearer to the bottom than half a view, so the centre stops at 10000 -
    // hh. Its x of 5000 is far from both sides and stays as it is.
    EXPECT_NEAR(focused.offset.height, area.midY() - 0.3 * (10000 - hh), 1e-9);
}

// The card takes 488 of the width and a margin of 24 remains on the other side, so 832 is the
// width at which 320 is left for the camera. One less and the card folds, which frees the width
// but takes 230 of the height. That height never drops below 200: 300 - 230 would leave 70.
TEST(TourPlacementTest, CameraArea)
{
    const struct {
        const char* name;
        Rect visible;
        bool place;
        std::optional<bool> folded; // none: decided by the width
        P::CardSide side;
        Rect area;
    } cases[] = {
        {"narration", {0, 0, 1200, 800}, false, std::nullopt, P::CardSide::trailing, {40, 60, 1120, 680}},
        {"831 wide folds", {0, 0, 831, 800}, true, std::nullopt, P::CardSide::trailing, {24, 100, 783, 570}},
        {"832 wide: card beside", {0, 0, 832, 800}, true, std::nullopt, P::CardSide::trailing, {24, 24, 320, 670}},
        {"docked leading: camera on the right", {0, 0, 1200, 800}, true, false, P::CardSide::leading, {488, 24, 688, 670}},
        {"folded by hand", {10, 10, 1200, 300}, true, true, P::CardSide::trailing, {34, 110, 1152, 200}},
    };
    for (const auto& c : cases) {
        // A choice made by hand wins over the width.
        const bool folded = c.folded.value_or(P::cramped(c.visible, c.place));
        EXPECT_EQ(P::cameraArea(c.visible, c.place, folded, c.side), c.area) << c.name;
    }
    // Without a place there is no card beside the target to make room for, so even 100 wide is not
    // cramped.
    EXPECT_FALSE(P::cramped({0, 0, 100, 100}, false));
}

// The spot is the card's centre, and the card is 440 wide. To the right of a hole ending at 300 it
// is 300 + 20 + 220 = 540, and level tops give y 100 + 190 = 290. When neither side has room, the
// card goes to the window's edge where it covers less of the hole, and to the right on a tie. A
// hole from 400 to 1150 is covered by 406 on the right but by 56 on the left, so left wins.
TEST(TourPlacementTest, CardSpot)
{
    const Rect v{0, 0, 1200, 800};
    // Half of this height is 190. The lowest centre is therefore 800 - 120 - 190 = 490, and the
    // highest 16 + 190 = 206.
    const double h = 380;
    const struct {
        const char* name;
        std::optional<Rect> hole;
        Rect visible;
        std::optional<P::CardDock> dock;
        Point spot;
    } cases[] = {
        {"no hole: centred, lifted", std::nullopt, v, std::nullopt, {600, 360}},
        {"room on the right", Rect{100, 100, 200, 100}, v, std::nullopt, {540, 290}},
        {"room on the left only", Rect{800, 100, 200, 100}, v, std::nullopt, {560, 290}},
        {"no room, equal cover: right", Rect{300, 100, 600, 100}, v, std::nullopt, {964, 290}},
        {"no room, more covered on the right: left", Rect{400, 100, 750, 100}, v, std::nullopt, {236, 290}},
        {"bottom kept free", Rect{100, 700, 200, 50}, v, std::nullopt, {540, 490}},
        {"top kept 16 below", Rect{100, -500, 200, 50}, v, std::nullopt, {540, 206}},
        {"docked leading", Rect{100, 100, 200, 100}, v, P::CardDock{P::CardSide::leading, 50}, {236, 240}},
        {"docked trailing", Rect{100, 100, 200, 100}, v, P::CardDock{P::CardSide::trailing, 50}, {964, 240}},
        {"under 472: both edges coincide", Rect{0, 100, 400, 100}, Rect{0, 0, 470, 800}, std::nullopt, {236, 290}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::cardSpot(c.hole, c.visible, c.dock, h), c.spot) << c.name;
}

TEST(TourPlacementTest, Docking)
{
    const Rect v{0, 20, 1000, 800};
    // The dock keeps the card's top relative to the visible area, not its centre: 400 - 150 - 20 =
    // 230. The side depends on which half the centre is in, and the exact middle counts as
    // trailing.
    EXPECT_EQ(P::dock({499, 400}, v, 300), (P::CardDock{P::CardSide::leading, 230}));
    EXPECT_EQ(P::dock({500, 400}, v, 300), (P::CardDock{P::CardSide::trailing, 230}));
    EXPECT_EQ(P::cardRect({500, 400}, 300), (Rect{280, 250, 440, 300}));
}

} // namespace tour_placement_tests
