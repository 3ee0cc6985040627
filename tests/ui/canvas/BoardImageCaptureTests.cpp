// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "ui/canvas/BoardImageCapture.h"
#include "ui/stage/StageLayers.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_image_capture_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using BoardImageCapture::Plan;

// Checks that exporting a board area as a picture sizes it correctly, draws what the canvas would
// show and leaves the canvas as it was. The plan test is plain arithmetic, while the fixture tests
// run a real canvas under a fake clock, because a reply may come at once or only after the picture
// wait. The fixture's capture helper covers both by advancing the clock when no reply has come.
// The last test goes through the project model, where the outcome also depends on an installed
// canvas, on what the person is doing and on which board is asked for.
TEST(BoardImageCapturePlan, regionScaleAndSize)
{
    // Each row fills either plan or error. Bounds grow by the margin and outward to whole points,
    // so 10.5 to 110.5 becomes 10 to 111, 101 wide. No side passes 16384 pixels: 20000 points at 3
    // drop to 16384 / 20000 = 0.8192, and the height of 81.92 becomes 82. A scale under 0.25 is
    // refused, whether asked for (0.2) or forced by the limit, as 65537 points would need. A zero
    // or NaN width is empty even with a margin around it.
    const struct {
        Rect bounds;
        double pixelsPerPoint;
        double margin;
        std::optional<Plan> plan;
        std::optional<BoardExportError> error;
    } cases[] = {
        {{0, 0, 1000, 500}, 2, 32, Plan{{-32, -32, 1064, 564}, 2, 2128, 1128}, {}},
        {{10.5, 10.5, 100, 100}, 1, 0, Plan{{10, 10, 101, 101}, 1, 101, 101}, {}},
        {{100, 144, 800, 656}, 1, 32, Plan{{68, 112, 864, 720}, 1, 864, 720}, {}},
        {{0, 0, 20000, 100}, 3, 0, Plan{{0, 0, 20000, 100}, 0.8192, 16384, 82}, {}},
        {{0, 0, 65536, 10}, 1, 0, Plan{{0, 0, 65536, 10}, 0.25, 16384, 3}, {}},
        {{0, 0, 65537, 10}, 1, 0, {}, BoardExportError::tooLarge},
        {{0, 0, 10, 10}, 0.2, 0, {}, BoardExportError::tooLarge},
        {{0, 0, 0, 10}, 1, 32, {}, BoardExportError::empty},
        {{0, 0, std::nan(""), 10}, 1, 32, {}, BoardExportError::empty},
        {{1e300, 0, 10, 10}, 1, 32, {}, BoardExportError::tooLarge},
        {{0, 0, 1e300, 10}, 1, 32, {}, BoardExportError::tooLarge},
        {{0, 0, 10, 10}, std::nan(""), 0, {}, BoardExportError::tooLarge},
    };
    for (const auto& c : cases) {
        const Expected<Plan, BoardExportError> got = BoardImageCapture::plan(c.bounds, c.pixelsPerPoint, c.margin);
        if (c.plan) {
            // Stops the test here, since the lines below read through got; the width tells which
            // row failed.
            ASSERT_TRUE(got) << c.bounds.width();
            EXPECT_EQ(got->region, c.plan->region);
            EXPECT_DOUBLE_EQ(got->scale, c.plan->scale);
            EXPECT_EQ(got->pixelWidth, c.plan->pixelWidth) << c.bounds.width();
            EXPECT_EQ(got->pixelHeight, c.plan->pixelHeight) << c.bounds.width();
        } else {
            ASSERT_FALSE(got) << c.bounds.width();
            EXPECT_EQ(got.error(), *c.error);
        }
    }
}

class BoardImageCaptureTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // From here the picture wait passes only when a test advances this clock.
        clockScope = std::make_unique<SharedClockScope>(clock);
        // Notes 1 and 2 together span 40 to 460 by 40 to 260, the 420 by 220 area captured below.
        // Note 3 starts at y 300, past the margin's end at 292, so it stays out of that picture.
        setNodes({textNode(1, {40, 40, 160, 90}, QStringLiteral("一つ目")), textNode(2, {260, 120, 200, 140}, QStringLiteral("二つ目")),
                  textNode(3, {-120, 300, 180, 80}, QStringLiteral("三つ目"))});
    }
    void TearDown() override
    {
        // The base destroys the canvas first, while the fake clock is still the shared one.
        CanvasFixture::TearDown();
        clockScope.reset();
    }
    static BoardNode textNode(unsigned n, Rect frame, const QString& text)
    {
        return node(n, NodeKind::note, {}, frame, JSONObject{{QStringLiteral("text"), JSONValue(text)}});
    }
    // Runs one capture through the clock's wait; the reply it gave.
    std::optional<RenderResult> capture(BoardCanvasView* canvas, Rect bounds, double scale, double margin)
    {
        // Still empty on return if even the wait brought no reply, which differs from a reply
        // holding an error.
        std::optional<RenderResult> answer;
        BoardImageCapture::capture(canvas, bounds, scale, margin, [&](RenderResult result) { answer = result; });
        if (!answer)
            clock.advance(BoardImageCapture::pictureWaitMs);
        return answer;
    }

    // Declared before the scope that is built on it, so it is destroyed after it.
    FakeClock clock;
    std::unique_ptr<SharedClockScope> clockScope;
};

// Mean difference per colour channel on the 0 to 255 scale, ignoring alpha. One pixel in ten that
// is off by 30 in red alone gives 30 / (3 * 10) = 1. The loops run over a's size, so a must not be
// empty and b must be at least as large.
double difference(const QImage& a, const QImage& b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            total += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return total / (3.0 * a.width() * a.height());
}

TEST_F(BoardImageCaptureTest, thePictureIsTheCanvasAtThatViewportAndTheCanvasComesBack)
{
    BoardCanvasView& canvas = makeView({700, 500});
    canvas.show();
    // An offset, a zoom and a selection that the capture itself does not use, so a missing restore
    // shows up below.
    const CanvasViewport before({37, -21}, 0.8);
    shown().setViewport(before);
    shown().select(QList<QUuid>{id(1), id(2)});
    const double renderScale = canvas.renderScale();

    const std::optional<RenderResult> taken = capture(&canvas, {40, 40, 420, 220}, 1, 32);
    ASSERT_TRUE(taken && *taken) << (taken ? taken->error().toStdString() : std::string("no reply"));
    const QImage picture = taken->value().convertToFormat(QImage::Format_ARGB32);
    // 420 + 2 * 32 by 220 + 2 * 32. The picture starts at (8, 8) on the board, so pixel (112, 77)
    // is (120, 85), the centre of note 1, and (2, 2) lies in the margin.
    EXPECT_EQ(picture.size(), QSize(484, 284));
    // The first note's paper, not the canvas behind it.
    EXPECT_NE(picture.pixelColor(112, 77), picture.pixelColor(2, 2));
    EXPECT_EQ(shown().viewport(), before);
    EXPECT_EQ(shown().selection(), (QList<QUuid>{id(1), id(2)}));
    EXPECT_FALSE(shown().exporting());
    EXPECT_EQ(canvas.renderScale(), renderScale);
    EXPECT_EQ(canvas.size(), QSize(700, 500));
    EXPECT_EQ(shown().canvasSize(), (Size{700, 500}));

    // The same area as the person would see it with nothing selected, at that viewport.
    shown().clearSelection();
    shown().setExporting(true);
    // The offset is added after scaling, so the area's corner at 40 lands on 32, just inside the
    // margin as in the picture.
    shown().setViewport(CanvasViewport({-8, -8}, 1));
    canvas.setRenderScale(1);
    // The 700 by 500 canvas holds the whole area, so one grab cropped at the top left is enough.
    const QImage reference = grab().copy(0, 0, 484, 284);
    shown().setExporting(false);
    EXPECT_LT(difference(picture, reference), 1.0);

    // A canvas held smaller than the picture draws it in tiles that meet without seams.
    canvas.setMaximumSize(150, 110);
    // The maximum size keeps the canvas from growing to 484 by 284, so at scale 1 it takes at
    // least four tiles across and three down. The board is told the new size by hand, as makeView
    // does.
    canvas.resize(150, 110);
    shown().setCanvasSize({150, 110});
    const std::optional<RenderResult> tiled = capture(&canvas, {40, 40, 420, 220}, 1, 32);
    ASSERT_TRUE(tiled && *tiled);
    EXPECT_LT(difference(tiled->value().convertToFormat(QImage::Format_ARGB32), picture), 1.0);
    EXPECT_EQ(canvas.size(), QSize(150, 110));
    EXPECT_EQ(shown().canvasSize(), (Size{150, 110}));
}

TEST_F(BoardImageCaptureTest, refusalsLeaveTheCanvasAsItWas)
{
    BoardCanvasView& canvas = makeView({400, 300});
    canvas.show();
    const CanvasViewport before({5, 6}, 1.5);
    shown().setViewport(before);
    shown().select(QList<QUuid>{id(3)});
    const struct {
        BoardCanvasView* canvas;
        Rect bounds;
        double scale;
        Size canvasSize;
        BoardExportError error;
    } cases[] = {
        {&canvas, {0, 0, 0, 50}, 1, {400, 300}, BoardExportError::empty},
        {nullptr, {0, 0, 50, 50}, 1, {400, 300}, BoardExportError::noWindow},
        // The window is looked for before the scale is tested.
        {nullptr, {0, 0, 1e6, 50}, 1, {400, 300}, BoardExportError::noWindow},
        {&canvas, {0, 0, 1e6, 50}, 1, {400, 300}, BoardExportError::tooLarge},
        {&canvas, {0, 0, 50, 50}, 0.1, {400, 300}, BoardExportError::tooLarge},
        // A canvas that panels leave only 40 points of.
        {&canvas, {0, 0, 50, 50}, 1, {400, 40}, BoardExportError::noWindow},
    };
    for (const auto& c : cases) {
        // Set anew for each row, because the last row's 40 point height is itself a reason to
        // refuse.
        shown().setCanvasSize(c.canvasSize);
        const std::optional<RenderResult> answer = capture(c.canvas, c.bounds, c.scale, 32);
        ASSERT_TRUE(answer);
        ASSERT_FALSE(*answer);
        EXPECT_EQ(answer->error(), message(c.error));
        EXPECT_EQ(shown().viewport(), before);
        EXPECT_EQ(shown().selection(), QList<QUuid>{id(3)});
        EXPECT_FALSE(shown().exporting());
    }
    // A canvas that goes during the wait answers that there is no window.
    auto doomed = std::make_unique<BoardCanvasView>(*model, stageLayers());
    std::optional<RenderResult> answer;
    // Undoes the last row's size, which would give the same noWindow error at once and never reach
    // the wait.
    shown().setCanvasSize({400, 300});
    BoardImageCapture::capture(doomed.get(), {0, 0, 50, 50}, 1, 32, [&](RenderResult result) { answer = result; });
    // Shows that the capture is under way. The fixture's helper is not used here because it would
    // run the wait before the canvas could be destroyed.
    EXPECT_TRUE(shown().exporting());
    doomed.reset();
    clock.advance(BoardImageCapture::pictureWaitMs);
    ASSERT_TRUE(answer && !*answer);
    EXPECT_EQ(answer->error(), message(BoardExportError::noWindow));
    EXPECT_FALSE(shown().exporting());
    EXPECT_EQ(shown().viewport(), before);
}

TEST_F(BoardImageCaptureTest, theProjectModelDrawsTheShownBoardOnlyWhenThePersonLeavesItBe)
{
    BoardCanvasView& canvas = makeView({700, 500});
    canvas.show();
    ProjectModel& project = model->root();
    // Sends the same area through whichever function it is given; with the 32 point margin it
    // comes to 864 by 720, larger than the 700 by 500 canvas.
    const auto render = [&](const std::function<void(const Rect&, double, RenderReply)>& function) {
        std::optional<RenderResult> answer;
        function({100, 144, 800, 656}, 1, [&](RenderResult result) { answer = result; });
        if (!answer)
            clock.advance(BoardImageCapture::pictureWaitMs);
        return answer;
    };
    const auto renderImage = [&](const Rect& r, double s, RenderReply reply) {
        project.renderBoardImage(r, s, std::move(reply));
    };
    // Nothing is installed yet, so the model has no canvas to ask, although one is shown.
    EXPECT_EQ(render(renderImage)->error(), message(BoardExportError::noWindow));
    BoardImageCapture::install(canvas);
    const std::optional<RenderResult> drawn = render(renderImage);
    ASSERT_TRUE(drawn && *drawn);
    EXPECT_EQ(drawn->value().size(), QSize(864, 720));
    // The canvas drew it at the picture's size and is back at its own.
    EXPECT_EQ(canvas.size(), QSize(700, 500));
    EXPECT_EQ(shown().canvasSize(), (Size{700, 500}));

    const QString busy = message(BoardRenderError::busy);
    // Panning, editing and another surface each make the board busy on their own, so each is
    // undone before the next is tried. The board surface must also be back before the agent's
    // drawings below.
    shown().interaction()->setPhase({CanvasInteraction::Phase::Panning{}});
    EXPECT_EQ(render(renderImage)->error(), busy);
    shown().interaction()->setPhase({});
    shown().interaction()->setEditingID(id(1));
    EXPECT_EQ(render(renderImage)->error(), busy);
    shown().interaction()->setEditingID(std::nullopt);
    model->layout().setSurface(Surface::editor);
    EXPECT_EQ(render(renderImage)->error(), busy);
    model->layout().setSurface(Surface::board);

    // The agent's function draws only the board it works on.
    const auto agent = project.agentRenderFunction();
    const auto forBoard = [&](const QUuid& board) {
        // The board is captured by value because the returned function outlives this call's
        // parameter; agent is captured by reference and lives to the end of the test.
        return [&, board](const Rect& r, double s, RenderReply reply) { agent(board, r, s, std::move(reply)); };
    };
    EXPECT_EQ(render(forBoard(QUuid::createUuid()))->error(), message(BoardRenderError::notShown));
    const std::optional<RenderResult> own = render(forBoard(shown().board().id));
    ASSERT_TRUE(own && *own);
    EXPECT_EQ(own->value().size(), QSize(864, 720));
}

} // namespace board_image_capture_tests
