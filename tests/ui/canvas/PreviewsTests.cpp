// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's previews: arrangement outlines, the marquee and creation outlines with labels.
#include "ui/canvas/MarksTestSupport.h"

#include "domain/slides/SlideSize.h"
#include "ui/canvas/PreviewsLayer.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace previews_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Slot = BoardCanvasView::Slot;

// A creation tool dragging out `rect` from its top-left corner.
void drawRect(CanvasInteraction& interaction, NodeKind kind, const Rect& rect)
{
    // The phase holds two corners and no size, so the far corner is worked out: Rect(30, 30, 90,
    // 90) becomes a drag from (30, 30) to (120, 120). A width that is not finite therefore ends up
    // in the second corner.
    interaction.setPhase({Phase::Drawing{kind, rect.origin, {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}}});
}

TEST(PreviewsOutlinesTest, SortedByIdTextTransformedAndNonFiniteLeftOut)
{
    // The ids go in out of order, so the expected order can't come from insertion. The rectangle
    // with a NaN origin must be dropped without disturbing the other two.
    IdMap<Rect> preview;
    preview.insert(id(0x20), Rect(10, 10, 50, 40));
    preview.insert(id(0x3), Rect(0, 0, 20, 20));
    preview.insert(id(0x11), Rect(std::nan(""), 0, 20, 20));
    const QList<PreviewsLayer::Outline> shown = PreviewsLayer::outlines(preview, CanvasViewport({5, 7}, 2));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], (PreviewsLayer::Outline{id(0x3), QRectF(5, 7, 40, 40)}));
    // Offset plus scale times position: 5 + 2 × 10 = 25 and 7 + 2 × 10 = 27, with the size doubled
    // to 100 × 80.
    EXPECT_EQ(shown[1], (PreviewsLayer::Outline{id(0x20), QRectF(25, 27, 100, 80)}));
    // One entry is left to show, since the NaN rectangle is still in the map and still skipped.
    preview.remove(id(0x3));
    EXPECT_EQ(PreviewsLayer::outlines(preview, CanvasViewport({5, 7}, 2)).size(), 1);
}

TEST(PreviewsCreationTest, BoxFillGridAndLabelsByWhatIsDrawn)
{
    auto model = makeBoard({});
    CanvasInteraction& interaction = *model->interaction();
    const CanvasViewport viewport({10, 20}, 2);
    const QString slideLabel = QStringLiteral("スライド（") + label(SlideSize::wide) + QStringLiteral("）");
    // The fields from kind to withSkeleton are what the user draws and places, except slide, which
    // the loop uses only to work out where the label belongs. The fields from present on are the
    // expected result.
    struct Case {
        const char* name;
        NodeKind kind;
        Rect rect;
        std::optional<Rect> slide;
        std::optional<SlideSize> size;
        bool withSkeleton;
        bool present;
        QRectF box;
        bool filled;
        bool grid;
        QStringList labels;
    };
    // Boxes are in screen points, so the 30 × 30 table becomes 60 × 60 at (10, 20). The tiny drag
    // measures 0.6 on screen and is raised to 1. The 2 × 2 slide drag is 4 points on screen, which
    // is under 6, so it keeps its box but gets no size label.
    const Case cases[] = {
        {"note", NodeKind::note, {0, 0, 100, 50}, {}, {}, false, true, {10, 20, 200, 100}, true, false, {}},
        {"text: outline only", NodeKind::text, {0, 0, 100, 50}, {}, {}, false, true, {10, 20, 200, 100}, false, false, {}},
        {"table: inner lines", NodeKind::table, {0, 0, 30, 30}, {}, {}, false, true, {10, 20, 60, 60}, true, true, {}},
        {"file card: nothing", NodeKind::fileCard, {0, 0, 100, 50}, {}, {}, false, false, {}, true, false, {}},
        {"tiny drag: 1 × 1", NodeKind::note, {5, 5, 0.3, 0.3}, {}, {}, false, true, {20, 30, 1, 1}, true, false, {}},
        {"slide: the fitted rectangle and its size",
         NodeKind::frame, {0, 0, 160, 90}, Rect(0, 0, 160, 90), SlideSize::wide, false, true, {10, 20, 320, 180},
         true, false, {slideLabel}},
        {"a slide drag under 6 screen points: no slide yet",
         NodeKind::frame, {0, 0, 2, 2}, {}, SlideSize::wide, false, true, {10, 20, 4, 4}, true, false, {}},
        {"mode frame: its summary", NodeKind::frame, {0, 0, 100, 50}, {}, {}, true, true,
         {10, 20, 200, 100}, true, false, {ModeSkeleton::fitting(BoardMode::flowchart, {100, 50}).summary()}},
        {"not finite: nothing", NodeKind::note, {0, 0, INFINITY, 5}, {}, {}, false, false, {}, true, false, {}},
    };
    for (const Case& c : cases) {
        // The previews follow from the tool, what it places and the drawing phase.
        const bool mode = c.size || c.withSkeleton;
        // Tool, slide size and mode are set again on every pass, so that nothing placed by one
        // case leaks into the next. Only the slide and mode frame cases need the mode tool.
        interaction.setTool(mode ? CanvasTool::mode : CanvasTool::select);
        interaction.setPlacingSlide(c.size);
        interaction.setPlacingMode(c.withSkeleton ? std::optional(BoardMode::flowchart) : std::nullopt);
        drawRect(interaction, c.kind, c.rect);
        const std::optional<PreviewsLayer::Creation> shown = PreviewsLayer::creation(interaction, viewport);
        // A mismatch ends the test here. Past the check below, the optional is therefore known to
        // hold a value.
        ASSERT_EQ(shown.has_value(), c.present) << c.name;
        if (!shown)
            continue;
        EXPECT_EQ(shown->box, c.box) << c.name;
        EXPECT_EQ(shown->filled, c.filled) << c.name;
        EXPECT_EQ(shown->tableGrid, c.grid) << c.name;
        EXPECT_EQ(shown->labels, c.labels) << c.name;
        // Labels start 40 left of the bottom right corner and 8 below it.
        const QRectF raw(c.box.topLeft(), QSizeF(c.rect.width() * 2, c.rect.height() * 2));
        const QRectF r = c.slide ? QRectF(c.box.topLeft(), QSizeF(c.slide->width() * 2, c.slide->height() * 2)) : raw;
        EXPECT_EQ(shown->labelAt, QPointF(r.right() - 40, r.bottom() + 8)) << c.name;
    }
    // The tool and what it places are left as they were, so the missing drawing phase alone must
    // be enough to end the preview.
    interaction.setPhase({});
    EXPECT_FALSE(PreviewsLayer::creation(interaction, viewport));
}

class PreviewsLayerTest : public CanvasFixture {};

TEST_F(PreviewsLayerTest, MarqueeIsWhereThePointerWentWhateverTheZoom)
{
    // The offset and zoom are far from neutral on purpose: had the brushing corners been taken as
    // board points, the marquee would be painted far from the sampled pixels.
    board().setViewport(CanvasViewport({-300, 40}, 3));
    board().interaction()->setPhase({Phase::Brushing{{50, 60}, {150, 140}}});
    const QImage image = paint(Slot::previews);
    QColor selection = Theme::selection().light;
    QColor fill = selection;
    // Both strengths multiply the theme colour's own alpha, 6 % for the fill and 50 % for the
    // line, so the test holds for a selection colour that is itself translucent.
    fill.setAlphaF(float(selection.alphaF() * 0.06));
    QColor line = selection;
    line.setAlphaF(float(selection.alphaF() * 0.5));
    EXPECT_LE(test::distance(test::pixel(image, 100, 100), test::over(fill, Qt::white)), 2);
    // The outline, straddling the top edge, is stronger than the fill.
    EXPECT_GT(test::distance(test::pixel(image, 100, 60), Qt::white), test::distance(test::pixel(image, 100, 100), Qt::white) + 10);
    // The tolerance is wide because a line straddling the edge may cover the sampled pixel only in
    // part. The check above already tells it from the fill.
    EXPECT_LE(test::distance(test::pixel(image, 100, 60), test::over(line, Qt::white)), 50);
    // Both samples lie 10 points outside the marquee, which runs from x 50 to 150, so they must be
    // untouched paper.
    EXPECT_EQ(test::pixel(image, 40, 100), QColor(Qt::white));
    EXPECT_EQ(test::pixel(image, 160, 100), QColor(Qt::white));
}

TEST_F(PreviewsLayerTest, TableDrawingShowsTwoInnerLinesEachWayAndTextNoFill)
{
    // The rectangle runs from 30 to 120 each way, so its thirds fall at 60 and 90, and (45, 45) is
    // the middle of the first cell.
    drawRect(*board().interaction(), NodeKind::table, Rect(30, 30, 90, 90));
    QImage image = paint(Slot::previews);
    const QColor white(Qt::white);
    // Vertical lines at 60 and 90; the cells between are only lightly filled.
    EXPECT_GT(test::distance(test::pixel(image, 60, 50), white), 20);
    EXPECT_GT(test::distance(test::pixel(image, 90, 100), white), 20);
    // This one is on the horizontal line at y 60, midway between two vertical lines, so a grid
    // with vertical lines only would fail here.
    EXPECT_GT(test::distance(test::pixel(image, 45, 60), white), 20);
    EXPECT_LE(test::distance(test::pixel(image, 45, 45), white), 12);
    EXPECT_GT(test::distance(test::pixel(image, 45, 45), white), 0) << "the light fill";

    // Same rectangle and same sample points as the table, so the kind alone accounts for the
    // missing fill and lines.
    drawRect(*board().interaction(), NodeKind::text, Rect(30, 30, 90, 90));
    image = paint(Slot::previews);
    EXPECT_EQ(test::pixel(image, 45, 45), white) << "text is drawn without a fill";
    EXPECT_EQ(test::pixel(image, 60, 50), white) << "and without inner lines";
}

TEST_F(PreviewsLayerTest, HugeAndManyOutlinesPaintWithinTheStage)
{
    IdMap<Rect> preview;
    // A grid of 100 columns by 100 rows, 50 apart: n = 237 lands at (1850, 100). The integer
    // division n / 100 gives the row, and most of the grid lies beyond the painted image.
    for (unsigned n = 0; n < 10000; ++n)
        preview.insert(id(n), Rect(double(n % 100) * 50, double(n / 100) * 50, 40, 40));
    // The corners, -1e300 and 1e300, are finite, so the filter for NaN and infinity does not drop
    // this rectangle. The painting has to cope with its size.
    preview.insert(id(0xFFFFF), Rect(-1e300, -1e300, 2e300, 2e300));
    board().setArrangementPreview(preview);
    // The creation outline is drawn together with the arrangement preview. A table also has inner
    // lines to place across the same enormous span.
    drawRect(*board().interaction(), NodeKind::table, Rect(-1e300, -1e300, 2e300, 2e300));
    const QImage image = paint(Slot::previews);
    EXPECT_NE(test::pixel(image, 20, 20), QColor(Qt::white));
}

} // namespace previews_tests
