// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/ShapeReport.h"

#include "domain/content/TextMeasurer.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/BoardBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace shape_report_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Text measured by fixed advances, so that fitting checks do not depend on fonts.
class ReportTest : public ::testing::Test {
protected:
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

} // namespace

TEST_F(ReportTest, NothingTouchedGivesTheEmptyReport)
{
    BoardBuilder b;
    b.note(1, {0, 0, 100, 100});
    b.note(2, {50, 50, 100, 100});
    EXPECT_EQ(ShapeReport::make(b.board, {}), ShapeReport());
    EXPECT_EQ(ShapeReport::make(b.board, idSet({7, 8})), ShapeReport());
    b.note(3, {0, 0, 10, 10}, 99); // its parent is missing
    EXPECT_EQ(ShapeReport::make(b.board, idSet({3})), ShapeReport());
}

TEST_F(ReportTest, OuterFrameSummaries)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 800, 400}, std::nullopt, R"({"title":"計画"})");
    b.frame(2, {20, 40, 300, 300}, 1);
    b.frame(3, {40, 80, 200, 200}, 2);
    b.frame(4, {400, 40, 300, 300}, 1, R"({"preset":"card"})"); // a box: no level of its own
    b.frame(5, {420, 80, 200, 100}, 4, R"({"role":"group"})");
    b.note(6, {60, 120, 100, 100}, 3);
    b.note(7, {60, 240, 100, 30}, 3);
    b.add(8, NodeKind::text, {450, 200, 100, 20}, 4, R"({"role":"title","text":"見出し"})");
    b.add(9, NodeKind::shape, {450, 240, 40, 40}, 5);
    b.note(10, {1000, 0, 100, 100});
    b.frame(11, {1000, 200, 200, 200});

    const ShapeReport r = ShapeReport::make(b.board, idSet({6, 7, 10, 11}));
    ASSERT_EQ(r.outers.size(), 2); // two touched notes share one outer frame
    // Frames without preset or role: 2, 3. Depth through plain frames: 1 > 2 > 3.
    EXPECT_EQ(r.outers[0], (ShapeReport::Outer{QStringLiteral("計画"), {800, 400}, 2, 2, 1, 2, 1, false}));
    EXPECT_EQ(r.outers[1], (ShapeReport::Outer{QStringLiteral("（名前なし）"), {200, 200}, 0, 0, 0, 0, 0, false}));
    EXPECT_EQ(r.looseTopLevel, 1); // the note; the touched frame is no loose item
    EXPECT_EQ(r.notes, 3);
    EXPECT_EQ(r.boxes, 1);
}

TEST_F(ReportTest, OverlapsAndCollisions)
{
    BoardBuilder b;
    for (int i = 0; i < 5; ++i) {
        b.note(1 + i, {double(i) * 300, 0, 100, 100}, std::nullopt, R"({"text":"前"})");
        b.note(11 + i, {double(i) * 300 + 50, 50, 100, 100}, std::nullopt,
               QStringLiteral(R"({"text":"新%1"})").arg(i).toUtf8().constData());
    }
    b.note(20, {0, 500, 100, 100}, std::nullopt, R"({"text":"同じ"})");
    b.note(21, {60, 500, 100, 100}, std::nullopt, R"({"text":"同じ"})");
    b.note(22, {120, 500, 100, 100}, std::nullopt, R"({"text":"同じ"})");
    const ShapeReport five = ShapeReport::make(b.board, idSet({11, 12, 13, 14, 15}));
    EXPECT_EQ(five.overlaps, 5);
    ASSERT_EQ(five.collisions.size(), 3);
    EXPECT_EQ(five.collisions[0].placed, QStringLiteral("新0"));
    EXPECT_EQ(five.collisions[0].existing, QStringLiteral("前"));
    // Clear of the note underneath and its 12 of clearance: two steps of 32 to the right.
    EXPECT_EQ(five.collisions[0].free, (Point{114, 50}));

    // Two touched items lying on each other: an overlap, no collision. With the same name
    // only the first of them reports its collision.
    const ShapeReport same = ShapeReport::make(b.board, idSet({20, 21}));
    EXPECT_EQ(same.overlaps, 2); // 20-21 and 21-22
    ASSERT_EQ(same.collisions.size(), 1);
    EXPECT_EQ(same.collisions[0].placed, QStringLiteral("同じ"));
}

// Piles and crowds: every overlapping pair counted once, whether the pile lies on the board or
// in a frame, and thousands of siblings side by side overlap nowhere. Before the pairs were
// counted without a string per pair, three thousand stacked notes took over a gigabyte.
TEST_F(ReportTest, OverlapsInPilesAndCrowds)
{
    struct Case {
        const char* name;
        int count;
        bool inFrame;
        bool stacked;
        int overlaps;
    };
    const Case cases[] = {
        {"three thousand notes on one spot", 3000, false, true, 3000 * 2999 / 2},
        {"three thousand notes on one spot in a frame", 3000, true, true, 3000 * 2999 / 2},
        {"twenty thousand notes side by side in a frame", 20000, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardBuilder b;
        if (c.inFrame)
            b.frame(1, {0, 0, 200.0 * c.count, 400});
        IdSet touched;
        for (int i = 0; i < c.count; ++i) {
            const double x = c.stacked ? 10 : 10 + 200.0 * i;
            b.note(10 + i, {x, 10, 100, 100}, c.inFrame ? std::optional(1) : std::nullopt);
            touched.insert(plainUid(10 + i));
        }
        const ShapeReport r = ShapeReport::make(b.board, touched);
        EXPECT_EQ(r.overlaps, c.overlaps);
        EXPECT_TRUE(r.collisions.isEmpty());
        EXPECT_EQ(r.notes, c.count);
    }

    // A frame's children: a chain of three overlaps in two pairs; the loose one in none.
    BoardBuilder b;
    b.frame(1, {0, 0, 1000, 400});
    b.note(2, {0, 0, 100, 100}, 1);
    b.note(3, {60, 0, 100, 100}, 1);
    b.note(4, {120, 0, 100, 100}, 1);
    b.note(5, {500, 0, 100, 100}, 1);
    EXPECT_EQ(ShapeReport::make(b.board, idSet({2})).overlaps, 2);
}

TEST_F(ReportTest, CollisionsInsideSlidesAreMeasuredFromTheSlide)
{
    BoardBuilder b;
    b.frame(1, {1000, 1000, 960, 540}, std::nullopt, R"({"slide":"16:9"})");
    b.note(2, {1100, 1100, 100, 100}, 1, R"({"text":"前"})");
    b.note(3, {1150, 1100, 100, 100}, 1, R"({"text":"新"})");
    const ShapeReport r = ShapeReport::make(b.board, idSet({3}));
    ASSERT_EQ(r.collisions.size(), 1);
    EXPECT_EQ(r.collisions[0].free, (Point{214, 100}));
    EXPECT_EQ(r.warnings.last(), QStringLiteral("今回の「新」が、前からある「前」に重なっている。上に置く意図でなければ、"
                                                "空いている所（例：x 214・y 100）へ動かす"));
}

TEST_F(ReportTest, OutOfBoundsAndLabelClashes)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 600, 400});
    b.note(2, {500, 100, 200, 100}, 1);       // sticks out right
    b.frame(3, {20, 20, 200, 200}, 1);         // its label reaches above the parent
    b.frame(4, {300, 250, 200, 100}, 1);       // label covered by the note below
    b.note(5, {320, 200, 50, 30}, 1);
    b.frame(6, {20, 260, 100, 100}, 1, R"({"label":false})");
    const ShapeReport r = ShapeReport::make(b.board, idSet({2}));
    EXPECT_EQ(r.outOfBounds, 1);
    EXPECT_EQ(r.labelClashes, 2);
}

TEST_F(ReportTest, RoomyFrames)
{
    struct Case {
        double width;
        double childRight; // the child's right edge, from the frame's left edge
        bool sibling;      // another top-level frame of nearly the same width
        std::optional<int> spare;
    };
    const Case cases[] = {
        {1200, 580, false, std::nullopt}, // 1200 − 580 − 20 = 600: not beyond
        {1200, 579, false, 601},
        {2000, 980, false, std::nullopt}, // half the width is 1000
        {2000, 979, false, 1001},
        {1200, 100, true, std::nullopt},
    };
    for (const Case& c : cases) {
        BoardBuilder b;
        b.frame(1, {0, 0, c.width, 400}, std::nullopt, R"({"title":"広い"})");
        b.note(2, {c.childRight - 100, 20, 100, 100}, 1);
        if (c.sibling)
            b.frame(3, {0, 1000, c.width + 8, 100});
        const ShapeReport r = ShapeReport::make(b.board, idSet({2}));
        if (!c.spare) {
            EXPECT_TRUE(r.roomyFrames.isEmpty()) << c.width << " " << c.childRight;
            continue;
        }
        ASSERT_EQ(r.roomyFrames.size(), 1);
        EXPECT_EQ(r.roomyFrames[0], (ShapeReport::Roomy{QStringLiteral("広い"), *c.spare}));
    }
}

TEST_F(ReportTest, UnevenColumnsAndGrids)
{
    struct Case {
        const char* props;
        int uneven;
    };
    const Case cases[] = {
        {R"({"layout":"column"})", 1},
        {R"({"layout":"grid"})", 1},
        {R"({"layout":"column","align":"start"})", 0},
        {R"({"layout":"column","align":7})", 0},
        {R"({"layout":"row"})", 0},
        {R"({"layout":"column","preset":"list"})", 0},
    };
    for (const Case& c : cases) {
        BoardBuilder b;
        b.frame(1, {0, 0, 400, 400}, std::nullopt, c.props);
        b.note(2, {20, 20, 200, 100}, 1);
        b.note(3, {20, 140, 209, 100}, 1);
        b.add(4, NodeKind::question, {20, 260, 300, 100}, 1); // not stretchable
        EXPECT_EQ(ShapeReport::make(b.board, idSet({2})).unevenFrames, c.uneven) << c.props;
    }
}

TEST_F(ReportTest, LongLinesAndAspectAdvice)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 100, 301}, std::nullopt, R"({"title":"縦"})");
    b.frame(2, {200, 0, 100, 300}, std::nullopt, R"({"title":"ちょうど"})");
    b.frame(3, {400, 0, 100, 900}, std::nullopt, R"({"title":"資料","deck":true})");
    b.frame(4, {600, 0, 1000, 200}, std::nullopt, R"({"title":"横"})");
    const QString sixty(60, u'a');
    b.add(5, NodeKind::text, {600, 300, 1200, 40}, std::nullopt,
          QStringLiteral(R"({"text":"%1"})").arg(sixty).toUtf8().constData());
    b.add(6, NodeKind::text, {600, 400, 1200, 40}, std::nullopt,
          QStringLiteral(R"({"text":"%1b"})").arg(sixty).toUtf8().constData());
    b.add(7, NodeKind::text, {600, 500, 1200, 40}, std::nullopt,
          QStringLiteral(R"({"text":"%1b","fontSize":16})").arg(sixty).toUtf8().constData()); // 75 per point
    const ShapeReport r = ShapeReport::make(b.board, idSet({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(r.longLines, 1);
    const QStringList expected{
        QStringLiteral("「縦」は縦に長い（1:3.0）。実寸での読みやすさを確認する。手順など意味のある縦の順序は維持してよい"),
        QStringLiteral("「横」は横に長い（5.0:1）。実寸での読みやすさを確認する。順序や対応関係を保ったまま、段に分ける・"
                       "折り返すなどで横に広げすぎない形を考える"),
        QStringLiteral("文字 1 件は一行がとても長い（60 字を大きく越える）。人は行を目で追うので、読みやすい長さで"
                       "折り返すか、段に分けると読みやすい"),
    };
    EXPECT_EQ(r.warnings, expected);
}

TEST_F(ReportTest, EdgeLabelsAndCrossings)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 1000, 400}, std::nullopt, R"({"title":"流れ"})");
    b.note(2, {40, 40, 100, 100}, 1);
    b.note(3, {440, 40, 100, 100}, 1);  // right in the way of 2 -> 4
    b.note(4, {840, 40, 100, 100}, 1);
    b.note(5, {40, 240, 100, 100}, 1);
    b.note(6, {170, 240, 100, 100}, 1); // 30 from note 5: no room for a label
    b.frame(7, {0, 600, 600, 300});
    b.note(8, {20, 700, 100, 100}, 7);
    b.edge(30, 2, 4, EdgeKind::flow);                                 // through note 3
    b.edge(31, 5, 6, EdgeKind::flow, QStringLiteral("はい"));          // cramped label
    b.edge(32, 2, 3, EdgeKind::flow, QStringLiteral(""));             // empty label: never cramped
    b.edge(33, 1, 8, EdgeKind::relation);                             // into its own frame only
    b.edge(34, 2, 99, EdgeKind::flow, QStringLiteral("x"));           // missing end: skipped
    const ShapeReport r = ShapeReport::make(b.board, idSet({2}));
    EXPECT_EQ(r.crossingEdges, 1);
    EXPECT_EQ(r.crampedEdgeLabels, 1);
}

TEST_F(ReportTest, LoopingParentsEnd)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 400, 400}, 2);
    b.frame(2, {10, 10, 400, 400}, 1);
    b.note(3, {20, 20, 100, 100}, 1);
    b.note(4, {500, 0, 100, 100});
    b.edge(10, 3, 4);
    const ShapeReport r = ShapeReport::make(b.board, idSet({3, 4}));
    EXPECT_EQ(r.looseTopLevel, 1);
    EXPECT_TRUE(r.outers.isEmpty());
}

TEST_F(ReportTest, FramesThatAreNotFiniteStillGiveAReport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    BoardBuilder b;
    b.frame(1, {0, 0, inf, 400}, std::nullopt, R"({"title":"無限"})");
    b.note(2, {nan, 10, 100, 100}, 1);
    b.note(3, {20, 20, 100, nan}, 1);
    b.note(4, {1e300, -1e300, 1e300, 1e300});
    b.edge(10, 2, 3, EdgeKind::flow, QStringLiteral("ラベル"));
    b.edge(11, 3, 4);
    const ShapeReport r = ShapeReport::make(b.board, idSet({1, 2, 3, 4}));
    ASSERT_EQ(r.outers.size(), 1);
    EXPECT_EQ(r.looseTopLevel, 1);
    EXPECT_TRUE(r.text().startsWith(QStringLiteral("形:\n")));
}

} // namespace shape_report_tests
