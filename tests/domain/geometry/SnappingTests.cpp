// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/Snapping.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace snapping_tests {

using namespace wexly;
using Axis = Snapping::Axis;
using Edge = Snapping::Edge;

TEST(Snapping, NoCandidatesSnapNothing)
{
    const Snapping::Result moved = Snapping::move({0, 0, 100, 50}, {}, 8);
    EXPECT_EQ(moved.offset, (Size{0, 0}));
    EXPECT_TRUE(moved.isEmpty());
    const auto [rect, result] = Snapping::resize({0, 0, 100, 50}, Edge::max, Edge::min, {}, 8);
    EXPECT_EQ(rect, Rect(0, 0, 100, 50));
    EXPECT_TRUE(result.isEmpty());
}

TEST(Snapping, MoveOntoTheNearestEdgeWithGuideMarks)
{
    const Snapping::Result r = Snapping::move({0, 0, 100, 50}, {{3, 200, 40, 40}}, 8);
    EXPECT_EQ(r.offset, (Size{3, 0}));
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0], (Snapping::Line{Axis::x, 3, 0, 240, {200, 240, 0, 50}}));
    EXPECT_TRUE(r.gaps.isEmpty());
}

TEST(Snapping, NearestAnchorTiesKeepTheEarlierVisit)
{
    // Two candidates 4 away in opposite directions: the first one wins.
    EXPECT_EQ(Snapping::pointSnap({10}, Axis::x, {{14, 100, 10, 10}, {-4, 100, 10, 10}}, 8), 4.0);
    EXPECT_EQ(Snapping::pointSnap({10}, Axis::x, {{-4, 100, 10, 10}, {14, 100, 10, 10}}, 8), -4.0);
    // Exactly the threshold still snaps; beyond it does not.
    EXPECT_EQ(Snapping::pointSnap({0}, Axis::y, {{0, 8, 10, 10}}, 8), 8.0);
    EXPECT_EQ(Snapping::pointSnap({0}, Axis::y, {{0, 8.01, 10, 10}}, 8), std::nullopt);
}

TEST(Snapping, EqualGapOptions)
{
    struct Case {
        const char* name;
        Rect rect;
        QList<Rect> candidates;
        std::optional<double> delta;
        QList<Snapping::Gap> gaps;
    };
    const QList<Case> cases = {
        // Centring between neighbours 0..100 and 200..300: a 60-wide rect belongs at 120.
        {"centring", {117, 0, 60, 50}, {{0, 0, 100, 50}, {200, 0, 100, 50}}, 3.0,
         {{Axis::x, 100, 120, 25}, {Axis::x, 180, 200, 25}}},
        // Continuing the spacing before: 0..100, gap 20, 120..220, so the rect starts at 240.
        {"before", {236, 0, 50, 50}, {{0, 0, 100, 50}, {120, 0, 100, 50}}, 4.0,
         {{Axis::x, 100, 120, 25}, {Axis::x, 220, 240, 25}}},
        // Continuing the spacing after: 300..400, gap 30, 430..500, so the rect ends at 270.
        {"after", {175, 10, 100, 30}, {{300, 0, 100, 50}, {430, 0, 70, 50}}, -5.0,
         {{Axis::x, 270, 300, 25}, {Axis::x, 400, 430, 25}}},
        // Too wide to be centred, and no spacing to continue.
        {"too wide", {100, 0, 100, 50}, {{0, 0, 100, 50}, {200, 0, 100, 50}}, std::nullopt, {}},
        // Touching on the cross axis only: no neighbour.
        {"touching", {117, 50, 60, 50}, {{0, 0, 100, 50}, {200, 0, 100, 50}}, std::nullopt, {}},
        // Zero spacing is never continued.
        {"zero spacing", {201, 0, 50, 50}, {{0, 0, 100, 50}, {100, 0, 100, 50}}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<Snapping::GapSnap> snap = Snapping::gapSnap(Axis::x, c.rect, c.candidates, 8);
        ASSERT_EQ(snap.has_value(), c.delta.has_value()) << c.name;
        if (!snap)
            continue;
        EXPECT_DOUBLE_EQ(snap->delta, *c.delta) << c.name;
        EXPECT_EQ(snap->gaps, c.gaps) << c.name;
    }
}

TEST(Snapping, SmallestGapDeltaWinsAndTiesGoToCentring)
{
    // Centring wants +2, continuing the 20 spacing before wants +2 too: centring comes first.
    const auto snap = Snapping::gapSnap(Axis::x, {118, 0, 60, 50},
                                        {{-20, 0, 0, 50}, {0, 0, 100, 50}, {200, 0, 100, 50}}, 8);
    ASSERT_TRUE(snap);
    EXPECT_DOUBLE_EQ(snap->delta, 2);
    EXPECT_EQ(snap->gaps.first(), (Snapping::Gap{Axis::x, 100, 120, 25}));
}

TEST(Snapping, AlignmentBeatsAnEqualGapOfTheSameSize)
{
    // The gap after (200..300, 330..400) asks for −3; so does the left edge of the candidate below.
    const QList<Rect> candidates = {{200, 0, 100, 50}, {330, 0, 70, 50}, {70, 400, 40, 10}};
    const Snapping::Result r = Snapping::move({73, 0, 100, 50}, candidates, 8);
    EXPECT_EQ(r.offset.width, -3);
    ASSERT_FALSE(r.lines.isEmpty());
    EXPECT_EQ(r.lines[0].position, 70);
    // Without the aligned candidate the gap snap applies and its markers show.
    const Snapping::Result g = Snapping::move({73, 0, 100, 50}, candidates.mid(0, 2), 8);
    EXPECT_EQ(g.offset.width, -3);
    EXPECT_EQ(g.gaps.size(), 2);
}

// An alignment and an equal gap the same distance away but on opposite sides: the
// alignment still wins, whichever way it pulls.
TEST(Snapping, AlignmentBeatsAnEqualGapPullingTheOtherWay)
{
    const struct {
        const char* name;
        Rect rect;
        QList<Rect> candidates;
        double offset;
        double line;
    } cases[] = {
        // The gap after (200..300, 330..400) asks for −3; the left edge of the candidate below,
        // at 76, asks for +3.
        {"alignment right, gap left", {73, 0, 100, 50}, {{200, 0, 100, 50}, {330, 0, 70, 50}, {76, 400, 40, 10}}, 3, 76},
        // Continuing the spacing 0..20, 40..80 puts the left edge at 100 (+3); the left edge of
        // the candidate below, at 94, asks for −3.
        {"alignment left, gap right", {97, 0, 100, 50}, {{0, 0, 20, 50}, {40, 0, 40, 50}, {94, 400, 40, 10}}, -3, 94},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gap = Snapping::gapSnap(Axis::x, c.rect, c.candidates, 8);
        ASSERT_TRUE(gap);
        EXPECT_EQ(gap->delta, -c.offset);
        const Snapping::Result r = Snapping::move(c.rect, c.candidates, 8);
        EXPECT_EQ(r.offset, (Size{c.offset, 0}));
        ASSERT_FALSE(r.lines.isEmpty());
        EXPECT_EQ(r.lines[0].axis, Axis::x);
        EXPECT_EQ(r.lines[0].position, c.line);
    }
}

TEST(Snapping, GuidesOfThinRectangles)
{
    const QList<Rect> candidates = {{0, 100, 10, 10}, {0.4, 200, 10, 10}, {0.8, 300, 10, 10}};
    auto xLines = [&](const Rect& r) {
        int n = 0;
        for (const auto& line : Snapping::guides(r, std::nullopt, std::nullopt, candidates, false).lines)
            n += line.axis == Axis::x;
        return n;
    };
    EXPECT_EQ(xLines({0, 0, 0.4, 10}), 1);
    const auto lines = Snapping::guides({0, 0, 0.8, 10}, std::nullopt, std::nullopt, candidates, false).lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].position, 0);
    EXPECT_EQ(lines[1].position, 0.8);
}

TEST(Snapping, ResizeMovesOnlyTheDraggedEdge)
{
    const QList<Rect> candidates = {{205, 300, 50, 50}, {-50, 3, 40, 40}};
    const auto [rect, result] = Snapping::resize({0, 0, 200, 100}, Edge::max, std::nullopt, candidates, 8);
    EXPECT_EQ(rect, Rect(0, 0, 205, 100));
    EXPECT_EQ(result.offset, (Size{0, 0}));
    EXPECT_TRUE(result.gaps.isEmpty());
    // An x line only at the right edge; y lines wherever a y anchor coincides.
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_EQ(result.lines[0].position, 205);

    const auto [top, topResult] = Snapping::resize({0, 0, 200, 100}, std::nullopt, Edge::min, candidates, 8);
    EXPECT_EQ(top, Rect(0, 3, 200, 97));
    ASSERT_EQ(topResult.lines.size(), 1);
    EXPECT_EQ(topResult.lines[0], (Snapping::Line{Axis::y, 3, -50, 200, {-50, -10, 0, 200}}));
}

TEST(Snapping, PointSnapsEitherWay)
{
    const QList<Rect> candidates = {{100, 100, 50, 50}};
    EXPECT_EQ(Snapping::point({104, 96}, candidates, 8).first, (Point{100, 100}));
    EXPECT_EQ(Snapping::point({96, 104}, candidates, 8).first, (Point{100, 100}));
    const auto [p, result] = Snapping::point({123, 500}, candidates, 8);
    EXPECT_EQ(p, (Point{125, 500}));
    ASSERT_EQ(result.lines.size(), 1);
    // The zero-size point gets no centre mark, only its ends.
    EXPECT_EQ(result.lines[0], (Snapping::Line{Axis::x, 125, 100, 500, {125, 500, 500}}));
}

TEST(Snapping, EmptinessIgnoresTheOffset)
{
    Snapping::Result r;
    r.offset = {3, 4};
    EXPECT_TRUE(r.isEmpty());
    Snapping::Result same = r;
    EXPECT_EQ(qHash(r, 7), qHash(same, 7));
    same.gaps.append(Snapping::Gap{});
    EXPECT_FALSE(same.isEmpty());
    EXPECT_NE(r, same);
}

} // namespace snapping_tests
