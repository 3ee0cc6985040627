// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/LayoutCore.h"
#include "domain/layout/LayoutTestSupport.h"
#include "domain/slides/Slides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace layout_flow_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

QList<BoardNode> row(std::initializer_list<Size> sizes)
{
    QList<BoardNode> out;
    int id = 1;
    for (const Size& s : sizes) {
        out.append(noteAt(id, s.width, s.height, 0, 0));
        ++id;
    }
    return out;
}

LayoutEngine::Placed flowOf(const QList<BoardNode>& kids, double limit, const LayoutEngine::Links& l = {},
                            LayoutAlign align = LayoutAlign::start, std::optional<double> rowGap = std::nullopt)
{
    return LayoutEngine::flow(kids, {0, 0}, limit, l, 16, align, rowGap, false);
}

} // namespace

TEST(LayoutFlow, LimitIsTheWidestChildrenSideBySide)
{
    const QList<BoardNode> kids = row({{100, 10}, {300, 10}, {200, 10}});
    EXPECT_EQ(LayoutEngine::flowLimit(kids, 3, 16), 632);
    EXPECT_EQ(LayoutEngine::flowLimit(kids, 2, 16), 516);
    EXPECT_EQ(LayoutEngine::flowLimit(kids, 10000, 16), 632);
    EXPECT_EQ(LayoutEngine::flowLimit({}, 3, 16), 0);
}

TEST(LayoutFlow, RowsWrapAtTheLimitWithLinkSpace)
{
    const QList<BoardNode> kids = row({{100, 50}, {100, 50}, {100, 50}});
    struct Case {
        LayoutEngine::Links links;
        Rect second;
        Rect third;
    };
    for (const Case& c : {Case{{}, Rect(116, 0, 100, 50), Rect(0, 66, 100, 50)},
                          // The third still wraps; the rows are 48 further apart.
                          Case{links({{2, 3}}), Rect(116, 0, 100, 50), Rect(0, 114, 100, 50)},
                          // 100 + 64 + 100 = 264 still fits.
                          Case{links({{1, 2}}), Rect(164, 0, 100, 50), Rect(0, 66, 100, 50)}}) {
        const LayoutEngine::Placed p = flowOf(kids, 300, c.links);
        EXPECT_EQ(placed(p.rects, 1), Rect(0, 0, 100, 50));
        EXPECT_EQ(placed(p.rects, 2), c.second);
        EXPECT_EQ(placed(p.rects, 3), c.third);
    }
    EXPECT_EQ(flowOf(kids, 300).contentSize, (Size{216, 116}));
    // A child wider than the limit stands alone, unshrunk.
    const LayoutEngine::Placed wide = flowOf(row({{50, 10}, {400, 10}, {50, 10}}), 300);
    EXPECT_EQ(placed(wide.rects, 2), Rect(0, 26, 400, 10));
    EXPECT_EQ(placed(wide.rects, 3), Rect(0, 52, 50, 10));
}

TEST(LayoutFlow, RowGapLabelsAndAlignment)
{
    QList<BoardNode> kids = row({{100, 50}, {100, 50}});
    EXPECT_EQ(placed(flowOf(kids, 150, {}, LayoutAlign::start, 120).rects, 2).minY(), 50 + 120);
    kids[1] = frameAt(2, Rect(0, 0, 100, 50));
    EXPECT_EQ(placed(flowOf(kids, 150).rects, 2).minY(), 50 + 16 + 28);

    const QList<BoardNode> mixed{noteAt(1, 100, 100), noteAt(2, 60, 60), node(3, NodeKind::question, Rect(0, 0, 60, 60))};
    LayoutEngine::Placed p = flowOf(mixed, 1000, {}, LayoutAlign::center);
    EXPECT_EQ(placed(p.rects, 2), Rect(116, 20, 60, 60));
    p = flowOf(mixed, 1000, {}, LayoutAlign::stretch);
    EXPECT_EQ(placed(p.rects, 2), Rect(116, 0, 60, 100));
    EXPECT_EQ(placed(p.rects, 3), Rect(192, 0, 60, 60));
}

TEST(LayoutFlow, DeckRowsKeepRoomForSpeakerNotes)
{
    const char* slide = R"({"slide":"16:9","notes":"話すこと"})";
    const QList<BoardNode> slides{frameAt(1, Rect(0, 0, 160, 90), slide), frameAt(2, Rect(0, 0, 160, 90), slide),
                                  frameAt(3, Rect(0, 0, 160, 90), slide)};
    const double band = Slides::notesBand(slides[0]);
    EXPECT_GT(band, 36);
    EXPECT_EQ(Slides::notesBand(noteAt(9, 160, 90)), 0);

    // All slides in one row; a link between two neighbours pushes the last one to a new row
    // that starts below the first row's notes band and the deck's row gap.
    const BoardNode deck = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"flow","deck":true})");
    LayoutEngine::Result r = LayoutEngine::arrange(deck, slides, {}, {}, false);
    EXPECT_EQ(placed(r.children, 3), Rect(20 + 2 * 176, 48, 160, 90));
    EXPECT_EQ(r.frame.height(), 20 + 28 + 90 + band + 20);
    r = LayoutEngine::arrange(deck, slides, {}, links({{2, 3}}), false);
    EXPECT_EQ(placed(r.children, 3), Rect(20, 48 + 90 + band + 120 + 48 + 28, 160, 90));

    const BoardNode hidden = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"flow","deck":true,"hidesNotes":true})");
    r = LayoutEngine::arrange(hidden, slides, {}, links({{2, 3}}), false);
    EXPECT_EQ(placed(r.children, 3).minY(), 48 + 90 + 120 + 48 + 28);
}

TEST(LayoutFlow, FlowFrameLimitFollowsWidthOrThreeWidest)
{
    const QList<BoardNode> kids = row({{100, 50}, {100, 50}, {100, 50}, {100, 50}});
    struct Case {
        const char* props;
        double width;
        bool given;
        int rowsOfFirst; // children in the first row
    };
    for (const Case& c : {Case{R"({"layout":"flow"})", 10, false, 3}, Case{R"({"layout":"flow"})", 600, false, 4},
                          Case{R"({"layout":"flow"})", 300, true, 2},
                          Case{R"({"layout":"flow","sizing":"fixed"})", 300, false, 2}}) {
        SCOPED_TRACE(c.props);
        const LayoutEngine::Result r =
            LayoutEngine::arrange(frameAt(100, Rect(0, 0, c.width, 10), c.props), kids, {}, {}, c.given);
        int first = 0;
        for (int id = 1; id <= 4; ++id)
            first += placed(r.children, id).minY() == 20 ? 1 : 0;
        EXPECT_EQ(first, c.rowsOfFirst);
    }
}

TEST(LayoutColumns, CountFromHeightWidthOrAspect)
{
    struct Case {
        const char* name;
        int count;
        Size size;
        std::optional<double> maxHeight;
        std::optional<double> available;
        std::vector<int> firstOfColumn; // child numbers that open a column
    };
    for (const Case& c : {
             Case{"one child", 1, {100, 100}, std::nullopt, std::nullopt, {1}},
             Case{"max height", 10, {100, 100}, 500, std::nullopt, {1, 5, 8}},
             Case{"available width", 5, {150, 100}, std::nullopt, 500, {1, 3, 5}},
             Case{"available width and height", 10, {150, 100}, 500, 350, {1, 6}},
             Case{"too narrow", 4, {150, 100}, std::nullopt, 100, {1}},
             Case{"automatic", 6, {100, 100}, std::nullopt, std::nullopt, {1, 3, 5}},
             Case{"automatic cap", 40, {100, 100}, std::nullopt, std::nullopt, {1, 11, 21, 31}},
         }) {
        SCOPED_TRACE(c.name);
        QList<BoardNode> kids;
        for (int i = 1; i <= c.count; ++i)
            kids.append(noteAt(i, c.size.width, c.size.height));
        const LayoutEngine::Placed p =
            LayoutEngine::columns(kids, {0, 0}, 16, {}, LayoutAlign::start, c.maxHeight, c.available);
        std::vector<int> opening;
        for (int i = 1; i <= c.count; ++i)
            if (placed(p.rects, i).minY() == 0)
                opening.push_back(i);
        EXPECT_EQ(opening, c.firstOfColumn);
        const double k = double(opening.size());
        EXPECT_EQ(p.contentSize.width, k * c.size.width + (k - 1) * 16);
    }
    EXPECT_EQ(LayoutEngine::columns({}, {0, 0}, 16, {}, LayoutAlign::start, 500, 500).contentSize, (Size{0, 0}));
}

TEST(LayoutColumns, FixedSpacingInsideAColumn)
{
    // The frame's gap (40) only separates columns; inside one it is 16, 44 above a labelled
    // frame, 28 above a labelled frame that opens a column, plus link space and margins.
    const QList<BoardNode> kids{frameAt(1, Rect(0, 0, 400, 50)), noteAt(2, 60, 50),
                                frameAt(3, Rect(0, 0, 400, 50)), noteAt(4, 100, 50, 0, 0, R"({"marginTop":"5"})")};
    const LayoutEngine::Placed p =
        LayoutEngine::columns(kids, {10, 10}, 40, links({{3, 4}}), LayoutAlign::center, std::nullopt, std::nullopt);
    EXPECT_EQ(placed(p.rects, 1), Rect(10, 38, 400, 50));
    EXPECT_EQ(placed(p.rects, 2), Rect(180, 104, 60, 50));
    EXPECT_EQ(placed(p.rects, 3), Rect(10, 198, 400, 50));
    EXPECT_EQ(placed(p.rects, 4), Rect(160, 248 + 16 + 48 + 5, 100, 50));
    EXPECT_EQ(p.contentSize, (Size{400, 367 - 10}));

    const LayoutEngine::Placed stretched =
        LayoutEngine::columns(kids, {0, 0}, 40, {}, LayoutAlign::stretch, std::nullopt, std::nullopt);
    EXPECT_EQ(placed(stretched.rects, 2).width(), 400);
}

TEST(LayoutColumns, BalancingTiesGoToTheLaterSplit)
{
    EXPECT_EQ(LayoutCore::balancedColumns({100, 100, 100, 100}, 16, 3), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(LayoutCore::balancedColumns(std::vector<double>(10, 100), 16, 3), (std::vector<int>{0, 4, 7}));
    EXPECT_EQ(LayoutCore::balancedColumns({100, 100}, 16, 5), (std::vector<int>{0, 1}));
    EXPECT_TRUE(LayoutCore::balancedColumns({}, 16, 2).empty());
}

TEST(LayoutColumns, FastBalancingFindsTheExhaustiveSplits)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> height(1, 12), count(1, 40);
    for (int round = 0; round < 300; ++round) {
        std::vector<double> heights(size_t(count(random)));
        for (double& h : heights)
            h = 10.0 * height(random);
        const int k = 1 + int(random() % heights.size());
        SCOPED_TRACE(round);
        EXPECT_EQ(LayoutCore::balancedColumns(heights, 16, k, 0), LayoutCore::balancedColumns(heights, 16, k, 1e300));
    }
    // Keeping only some columns' costs and searching the rest again finds the same splits.
    for (int round = 0; round < 100; ++round) {
        std::vector<double> heights(size_t(count(random)) + 1);
        for (double& h : heights)
            h = 10.0 * height(random);
        const int k = 1 + int(random() % heights.size());
        SCOPED_TRACE(round);
        for (const double limit : {0.0, 1e300}) {
            EXPECT_EQ(LayoutCore::balancedColumns(heights, 16, k, limit, 0),
                      LayoutCore::balancedColumns(heights, 16, k, limit, 1e300));
        }
    }
    // Many children in many columns.
    const std::vector<double> many(3000, 50);
    const std::vector<int> starts = LayoutCore::balancedColumns(many, 16, 1000);
    ASSERT_EQ(starts.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
}

// The search that follows only the states a best split can pass through finds the splits of
// the exhaustive search, ties included: equal blocks, blocks of no height, no gap, and heights
// of every size.
TEST(LayoutColumns, BoundedBalancingFindsTheExhaustiveSplits)
{
    std::mt19937 random(23);
    std::uniform_int_distribution<int> count(1, 48), kind(0, 4);
    for (int round = 0; round < 4000; ++round) {
        std::vector<double> heights(size_t(count(random)));
        const int shape = kind(random);
        for (double& h : heights) {
            switch (shape) {
            case 0: h = 50; break;
            case 1: h = 10.0 * double(1 + random() % 5); break;
            case 2: h = double(random() % 1000) / 7; break;
            case 3: h = double(random() % 3); break;
            default: h = 40.0 + double(random() % 90); break;
            }
        }
        const double gap = random() % 3 == 0 ? 0 : 16;
        const int k = 1 + int(random() % heights.size());
        SCOPED_TRACE(round);
        EXPECT_EQ(LayoutCore::balancedColumns(heights, gap, k, 0, 1e300),
                  LayoutCore::balancedColumns(heights, gap, k, 1e300));
    }
}

// Thousands of blocks in hundreds or thousands of columns, too many for the exhaustive search:
// the bounded search and the divide-and-conquer search over every state agree.
TEST(LayoutColumns, BoundedBalancingAgreesWithTheSearchOverEveryState)
{
    const struct {
        int count, columns;
        double gap;
    } cases[] = {{3000, 500, 16}, {3000, 1500, 16}, {2500, 2400, 16}, {3000, 40, 0}, {2000, 999, 4}};
    std::mt19937 random(29);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        std::vector<double> heights(size_t(c.count));
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = i % 7 == 0 ? 40.0 + double((i * 37) % 90) : double(1 + random() % 200);
        // Storing no splits leaves the bounded search nothing to keep, so the other one runs.
        EXPECT_EQ(LayoutCore::balancedColumns(heights, c.gap, c.columns, 0, 1e300),
                  LayoutCore::balancedColumns(heights, c.gap, c.columns, 0, 0, 1e300));
    }
    // Heights that shrink a column as it grows are left to the search over every state.
    const std::vector<double> shrinking{100, -40, 60, 30, -10, 80, 20};
    EXPECT_EQ(LayoutCore::balancedColumns(shrinking, 16, 3, 0, 1e300), LayoutCore::balancedColumns(shrinking, 16, 3, 1e300));
}

// Irregular heights in many columns, as a frame of cards balanced under a height cap, with
// storage just above what the bounded search keeps (about 242,000 splits): it is still run,
// not skipped for the banded search, so the splits stay the best ones.
TEST(LayoutColumns, BoundedBalancingStillRunsWhereItFinishes)
{
    std::vector<double> heights(2500);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = 40.0 + double((quint64(i) * 2654435761u) % 361);
    EXPECT_EQ(LayoutCore::balancedColumns(heights, 16, 959, 0, 250000, 0),
              LayoutCore::balancedColumns(heights, 16, 959, 0, 0, 1e300));
}

// The cost balancing minimises, of the columns starting at `starts`.
double balanceCost(const std::vector<double>& heights, double gap, const std::vector<int>& starts)
{
    double cost = 0;
    for (size_t j = 0; j < starts.size(); ++j) {
        const size_t end = j + 1 < starts.size() ? size_t(starts[j + 1]) : heights.size();
        double h = gap * double(end - size_t(starts[j]) - 1);
        for (size_t i = size_t(starts[j]); i < end; ++i)
            h += heights[i];
        cost += (1 + 0.02 * double(j + 1)) * h * h;
    }
    return cost;
}

// Past what the searches over every state can do in time, a search within a band of blocks
// answers: on inputs the band covers it finds the exhaustive splits, ties and shrinking heights
// included, and on large ones a split costing next to the best.
TEST(LayoutColumns, BandedBalancingStaysNearTheBest)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> count(1, 25), kind(0, 3);
    for (int round = 0; round < 2000; ++round) {
        std::vector<double> heights(size_t(count(random)));
        const int shape = kind(random);
        for (double& h : heights)
            h = shape == 0 ? 50 : shape == 1 ? 10.0 * double(1 + random() % 5) : shape == 2 ? double(random() % 1000) / 7 : double(int(random() % 200) - 60);
        const double gap = random() % 3 == 0 ? 0 : 16;
        const int k = 1 + int(random() % heights.size());
        SCOPED_TRACE(round);
        EXPECT_EQ(LayoutCore::balancedColumns(heights, gap, k, 0, 0, 0), LayoutCore::balancedColumns(heights, gap, k, 1e300));
    }

    const struct {
        int count, columns;
    } cases[] = {{3000, 500}, {3000, 40}, {2000, 1990}, {20000, 3300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<double> heights(size_t(c.count));
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = i % 7 == 0 ? 40.0 + double((i * 37) % 90) : double(1 + random() % 200);
        const std::vector<int> banded = LayoutCore::balancedColumns(heights, 16, c.columns, 0, 0, 0);
        ASSERT_EQ(banded.size(), size_t(c.columns));
        EXPECT_EQ(banded.front(), 0);
        EXPECT_TRUE(std::adjacent_find(banded.begin(), banded.end(), std::greater_equal<int>()) == banded.end());
        EXPECT_LT(banded.back(), c.count);
        if (c.count > 3000)
            continue; // the searches over every state take too long here
        const double best = balanceCost(heights, 16, LayoutCore::balancedColumns(heights, 16, c.columns, 0, 0, 1e300));
        const double near = balanceCost(heights, 16, banded);
        EXPECT_GE(near, best * (1 - 1e-12));
        EXPECT_LE(near, best * (1 + 1e-4)) << near / best - 1;
    }
}

} // namespace layout_flow_tests
