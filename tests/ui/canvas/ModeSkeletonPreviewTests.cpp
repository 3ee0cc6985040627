// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/ModeSkeletonPreview.h"

#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include "ui/UiTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mode_skeleton_preview_tests {

using namespace wexly;
using Kind = SketchMark::Kind;

namespace {

// Checks the faint sketch of a board mode twice: as a list of marks computed from a skeleton and a
// size, and as pixels once a widget has drawn it. Small builders write the expected marks by hand,
// and expectMarks compares them with the computed ones in order, so the sequence in which marks
// are produced counts as well as their positions. The last test puts the widget on a plain host
// and samples on and beside the lines.
SketchMark line(double x1, double y1, double x2, double y2, bool dashed = false)
{
    // The kind and rect stay at SketchMark's own defaults, and expectMarks compares both, so a
    // computed line must leave them alike.
    SketchMark mark;
    mark.points = {QPointF(x1, y1), QPointF(x2, y2)};
    mark.dashed = dashed;
    return mark;
}

SketchMark box(double x, double y, double w, double h, Kind kind = Kind::box)
{
    // No points are set, so a computed box that carried any would fail the count check in
    // expectMarks.
    SketchMark mark;
    mark.kind = kind;
    mark.rect = QRectF(x, y, w, h);
    return mark;
}

ModeSkeleton skeleton(BoardMode mode, ModeDirection direction, int count, int lanes = 0)
{
    return ModeSkeleton{mode, direction, count, lanes};
}

std::string describe(const QList<SketchMark>& marks)
{
    // Text for failure messages only. std::to_string prints six decimals, so two values that
    // differ by less than that look equal here and still fail the 1e-9 comparison.
    std::string out;
    for (const SketchMark& m : marks) {
        if (m.kind == Kind::line || m.kind == Kind::path) {
            out += m.kind == Kind::line ? (m.dashed ? "dash" : "line") : "path";
            for (const QPointF& p : m.points)
                out += " (" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
        } else {
            out += m.kind == Kind::box ? "box " : "ellipse ";
            out += std::to_string(m.rect.x()) + "," + std::to_string(m.rect.y()) + " " + std::to_string(m.rect.width()) +
                   "x" + std::to_string(m.rect.height());
        }
        out += "\n";
    }
    return out;
}

void expectMarks(const QList<SketchMark>& actual, const QList<SketchMark>& expected)
{
    // Sizes are asserted before any indexing. The ASSERT leaves this function only, so a loop over
    // cases goes on to the next one.
    ASSERT_EQ(actual.size(), expected.size()) << describe(actual);
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].dashed, expected[i].dashed);
        ASSERT_EQ(actual[i].points.size(), expected[i].points.size());
        for (qsizetype k = 0; k < actual[i].points.size(); ++k) {
            EXPECT_NEAR(actual[i].points[k].x(), expected[i].points[k].x(), 1e-9) << describe(actual);
            EXPECT_NEAR(actual[i].points[k].y(), expected[i].points[k].y(), 1e-9) << describe(actual);
        }
        EXPECT_NEAR(actual[i].rect.x(), expected[i].rect.x(), 1e-9) << describe(actual);
        EXPECT_NEAR(actual[i].rect.y(), expected[i].rect.y(), 1e-9) << describe(actual);
        EXPECT_NEAR(actual[i].rect.width(), expected[i].rect.width(), 1e-9) << describe(actual);
        EXPECT_NEAR(actual[i].rect.height(), expected[i].rect.height(), 1e-9) << describe(actual);
    }
}

} // namespace

// Each mode's sketch, by the positions of its lines and boxes.
TEST(ModeSkeletonPreview, SketchesPlaceTheirLinesByMode)
{
    // Three lanes share the height under the header: (200 - 30) / 3 is about 56.7 each, which puts
    // the solid lines at about 86.7 and 143.3.
    const double third = 170.0 / 3;
    // Some positions worked out. Swimlane across, 400 wide: the steps share what is right of x =
    // 120, so 280 / 4 = 70 puts the dashed lines at 190, 260 and 330. Flowchart of count 1 has two
    // items in cells of 200; a 124 wide shape is centred at (200 - 124) / 2 = 38. Tree down, 300
    // high: children sit 8 from the bottom, 300 - 8 - 50 = 242, centred in columns of 250. Tree
    // across with four children: rows of 25 hold boxes 20 high, so the first starts at 2.5.
    const struct {
        const char* name;
        ModeSkeleton skeleton;
        QSizeF size;
        QList<SketchMark> marks;
    } cases[] = {
        {"swimlane across: lanes solid, steps dashed, header at 30",
         skeleton(BoardMode::swimlane, ModeDirection::right, 4, 3),
         {400, 200},
         {line(0, 30, 400, 30), line(0, 30 + third, 400, 30 + third), line(0, 30 + 2 * third, 400, 30 + 2 * third),
          line(190, 0, 190, 200, true), line(260, 0, 260, 200, true), line(330, 0, 330, 200, true)}},
        {"swimlane down: steps are the dashed rows, header at a fifth of a low sketch",
         skeleton(BoardMode::swimlane, ModeDirection::down, 2, 2),
         {200, 100},
         {line(0, 20, 200, 20), line(0, 60, 200, 60, true), line(60 + 70, 0, 60 + 70, 100)}},
        {"swimlane of one lane and one step: the header alone", skeleton(BoardMode::swimlane, ModeDirection::right, 1, 1),
         {300, 300}, {line(0, 30, 300, 30)}},
        {"flowchart below two items: an ellipse and a box joined",
         skeleton(BoardMode::flowchart, ModeDirection::right, 1),
         {400, 100},
         {box(38, 25, 124, 50, Kind::ellipse), box(238, 25, 124, 50), line(162, 50, 238, 50)}},
        {"flowchart down: caps of 160 and 70 bind on a large sketch",
         skeleton(BoardMode::flowchart, ModeDirection::down, 2),
         {1000, 1000},
         {box(420, 215, 160, 70, Kind::ellipse), box(420, 715, 160, 70), line(500, 285, 500, 715)}},
        {"tree of no children: the root alone at 8", skeleton(BoardMode::tree, ModeDirection::right, 0), {400, 200},
         {box(8, 75, 120, 50)}},
        {"tree down: the root at 8 from the top, children at the bottom",
         skeleton(BoardMode::tree, ModeDirection::down, 2),
         {500, 300},
         {box(190, 8, 120, 50), box(65, 242, 120, 50), line(250, 58, 125, 242), box(315, 242, 120, 50),
          line(250, 58, 375, 242)}},
        {"tree across: children share the height", skeleton(BoardMode::tree, ModeDirection::right, 4), {400, 100},
         {box(8, 40, 120, 20), box(272, 2.5, 120, 20), line(128, 50, 272, 12.5), box(272, 27.5, 120, 20),
          line(128, 50, 272, 37.5), box(272, 52.5, 120, 20), line(128, 50, 272, 62.5), box(272, 77.5, 120, 20),
          line(128, 50, 272, 87.5)}},
        {"timeline of no points: the axis alone", skeleton(BoardMode::timeline, ModeDirection::right, 0), {400, 200},
         {line(0, 24, 400, 24)}},
        {"timeline across: ticks 4 in from each point", skeleton(BoardMode::timeline, ModeDirection::right, 2), {400, 50},
         {line(0, 15, 400, 15), line(4, 10, 4, 20), line(204, 10, 204, 20)}},
        {"timeline down: the axis at 90 on a wide sketch", skeleton(BoardMode::timeline, ModeDirection::down, 2),
         {600, 400}, {line(90, 0, 90, 400), line(85, 4, 95, 4), line(85, 204, 95, 204)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectMarks(ModeSkeletonPreview::marks(c.skeleton, c.size), c.marks);
    }
}

// The entity sketch ignores direction and counts; sizes shrink with the sketch, with no
// minimum, and nothing is drawn into an empty or unreadable size.
TEST(ModeSkeletonPreview, EntityTablesAndSizeEdges)
{
    // Each table is 8 from its side and centred in height: (200 - 110) / 2 = 45, and 400 - 8 - 150
    // = 242 for the second. The line under each heading is 22 lower, at 67. The joining path turns
    // at x = 200, halfway between the edges at 158 and 242.
    const QList<SketchMark> tables = {box(8, 45, 150, 110),        line(8, 67, 158, 67),
                                      box(242, 45, 150, 110),      line(242, 67, 392, 67),
                                      SketchMark{Kind::path, {}, {{158, 79}, {200, 79}, {200, 97}, {242, 97}}, false}};
    for (const ModeSkeleton& s : {skeleton(BoardMode::er, ModeDirection::right, 0),
                                  skeleton(BoardMode::er, ModeDirection::down, 7, 3)})
        expectMarks(ModeSkeletonPreview::marks(s, {400, 200}), tables);

    // At 20 × 10 a table takes 0.38 of the width and 0.8 of the height, 7.6 × 8. The same shares
    // of 400 × 200 would be 152 × 160, where the tables above stay at 150 × 110.
    const QList<SketchMark> small = ModeSkeletonPreview::marks(skeleton(BoardMode::er, ModeDirection::right, 0), {20, 10});
    ASSERT_FALSE(small.isEmpty());
    EXPECT_NEAR(small[0].rect.width(), 7.6, 1e-9);
    EXPECT_NEAR(small[0].rect.height(), 8, 1e-9);

    // Comparisons with NaN are false, so a test for width <= 0 alone would let it through;
    // infinity passes such a test too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QSizeF size : {QSizeF(0, 100), QSizeF(100, -1), QSizeF(nan, 100), QSizeF(100, std::numeric_limits<double>::infinity())})
        EXPECT_TRUE(ModeSkeletonPreview::marks(skeleton(BoardMode::flowchart, ModeDirection::right, 3), size).isEmpty());
    // A skeleton from outside with a vast count draws a bounded number of lines.
    EXPECT_LE(ModeSkeletonPreview::marks(skeleton(BoardMode::swimlane, ModeDirection::right, 1 << 30, 1 << 30), {800, 600})
                  .size(),
              401);
}

// Drawn, the lines are the selection colour at 45 % over the background, in both looks.
TEST(ModeSkeletonPreview, DrawsFaintSelectionLinesInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const QColor background = dark ? QColor(30, 30, 30) : QColor(250, 250, 250);
        test::Host host(background, {400, 200});
        Appearance::set(&host, dark);
        // Declared after the host, its parent, so it is destroyed first and takes itself off the
        // host's list of children; the host then has nothing on the stack to delete.
        ModeSkeletonPreview preview(skeleton(BoardMode::swimlane, ModeDirection::right, 2, 2), &host);
        preview.setGeometry(0, 0, 400, 200);
        const QImage image = test::grabImage(&host);
        const QColor selection = Theme::resolve(Theme::selection(), dark);
        // The header runs across at y = 30; a line 1 wide on a whole coordinate is shared by
        // two rows of pixels, each tinted towards the selection colour.
        for (const int y : {29, 30}) {
            const QColor shown = test::pixel(image, 50, y);
            // Two checks together: the pixel must differ visibly from the background, and the
            // change must go towards the selection colour. Neither fixes the exact blend.
            EXPECT_GT(test::distance(shown, background), 8) << y;
            EXPECT_LT(test::distance(shown, selection), test::distance(background, selection)) << y;
        }
        EXPECT_LE(test::distance(test::pixel(image, 50, 10), background), 2);
        // With two lanes and two steps the lane line is at 30 + 170 / 2 = 115 and the step line at
        // 120 + 280 / 2 = 260, so this point lies just clear of both and must keep the background.
        EXPECT_LE(test::distance(test::pixel(image, 200, 120), background), 2);
    }
}

} // namespace mode_skeleton_preview_tests
