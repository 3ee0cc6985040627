// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardViewTestSupport.h"

#include "services/platform/FakeClock.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_viewport_tests {

using namespace wexly;
using namespace wexly::view_test;

namespace {

// Screen and board rectangles pass through divisions by the scale, so they are compared to within
// 1e-9 and not exactly.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Everything is set before the caller attaches a signal counter, so the setup does not show up in
// the counts. openModel has already built the node states by then.
std::unique_ptr<BoardModel> modelOnCanvas(QList<BoardNode> nodes, Size canvas, CanvasViewport viewport,
                                          EdgeInsets insets = {})
{
    auto model = openModel(makeBoard(std::move(nodes)));
    model->setCanvasSize(canvas);
    model->setViewport(viewport);
    model->setContentInsets(insets);
    return model;
}

} // namespace

TEST(BoardModelViewportTests, VisibleArea)
{
    // screen is the canvas less its insets, board is that area in board coordinates and center its
    // middle there; canvasBoard is the whole canvas in board coordinates with the insets ignored.
    struct Case {
        Size canvas;
        EdgeInsets insets;
        CanvasViewport viewport;
        Rect screen;
        Rect board;
        Point center;
        Rect canvasBoard;
    };
    // Insets are top, leading, bottom, trailing. In the second row 800 - 200 - 100 leaves 500
    // wide, starting at x = 200. In the third, 500 + 400 is more than 800, so the width stops at 0
    // instead of going to -100, and at scale 0.5 the left edge 500 becomes 1000 on the board.
    const Case cases[] = {
        {{800, 600}, {}, {{100, 50}, 2}, {0, 0, 800, 600}, {-50, -25, 400, 300}, {150, 125}, {-50, -25, 400, 300}},
        {{800, 600}, {40, 200, 60, 100}, {{0, 0}, 1}, {200, 40, 500, 500}, {200, 40, 500, 500}, {450, 290}, {0, 0, 800, 600}},
        {{800, 600}, {0, 500, 0, 400}, {{0, 0}, 0.5}, {500, 0, 0, 600}, {1000, 0, 0, 1200}, {1000, 600}, {0, 0, 1600, 1200}},
        {{300, 200}, {150, 0, 150, 0}, {{0, 0}, 1}, {0, 150, 300, 0}, {0, 150, 300, 0}, {150, 150}, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        const auto model = modelOnCanvas({}, c.canvas, c.viewport, c.insets);
        expectRect(model->visibleScreenRect(), c.screen);
        expectRect(model->visibleBoardRect(), c.board);
        expectRect(model->canvasBoardRect(), c.canvasBoard);
        EXPECT_NEAR(model->visibleCenter().x, c.center.x, 1e-9);
        EXPECT_NEAR(model->visibleCenter().y, c.center.y, 1e-9);
    }
}

TEST(BoardModelViewportTests, FocusZoomsAsFarAsTheTargetNeedsAndCentresIt)
{
    const BoardNode small = makeNode(uid(1), NodeKind::note, {}, {1000, 500, 100, 80});
    const BoardNode wide = makeNode(uid(2), NodeKind::note, {}, {-3000, 0, 4000, 100});
    struct Case {
        QList<QUuid> ids;
        double scaleBefore;
        double scaleAfter;
    };
    // The leading inset of 100 leaves 900 × 700 visible, and 40 to spare on each side makes 820 ×
    // 620. The small note grows by 80 on each side to 260 × 240, which would fit at about 2.58,
    // but the fitted scale stops at 1.5. A scale below 1 rises to 1, one above 1.5 comes down, and
    // one between stays.
    const Case cases[] = {
        {{uid(1)}, 0.5, 1},       // zooms in at most to 1
        {{uid(1)}, 3, 1.5},       // comes down to the fitted 1.5
        {{uid(1)}, 1.2, 1.2},     // between 1 and the fitted scale: kept
        {{uid(1), uid(9)}, 0.5, 1}, // missing ids are left out
        // (4000 + 160) wide with 40 to spare on each side of 900 visible points.
        {{uid(2)}, 1, (900 - 80) / 4160.0},
    };
    for (const Case& c : cases) {
        const auto model = modelOnCanvas({small, wide}, {1000, 700}, {{0, 0}, c.scaleBefore}, {0, 100, 0, 0});
        std::optional<BoardModel::Animation> hint;
        // The animation has to be read while the signal is being sent: focus() offers it for the
        // length of the change, and it is empty again once the call returns.
        QObject::connect(model.get(), &BoardModel::viewportChanged, [&] { hint = model->animation(); });
        model->focus(c.ids);
        EXPECT_NEAR(model->viewport().scale, c.scaleAfter, 1e-12);
        EXPECT_EQ(model->focusRequest(), c.ids);
        // bounds() leaves out the ids the board does not have. Growing the rectangle evenly does
        // not move its centre, so the check holds for the target with or without its margin.
        const Rect target = model->board().bounds(c.ids)->insetBy(-80, -80);
        const Point centre = model->viewport().toScreen(target.center());
        // The visible area starts at x = 100 and is 900 wide, so its middle is 100 + 450 = 550;
        // vertically it is 700 / 2 = 350.
        EXPECT_NEAR(centre.x, 550, 1e-9) << "the target's centre lands in the middle of the visible area";
        EXPECT_NEAR(centre.y, 350, 1e-9);
        // A changed scale must have come with a hint. Where the scale was kept, a hint is checked
        // only if the move sent one.
        if (c.scaleBefore != c.scaleAfter || hint) {
            ASSERT_TRUE(hint.has_value());
            EXPECT_EQ(*hint, (BoardModel::Animation{BoardModel::Animation::Curve::easeInOut, 0.3}));
        }
        EXPECT_EQ(model->animation(), std::nullopt);
        EXPECT_EQ(model->board().viewport, Viewport()) << "focusing stores nothing in the board";
    }

    const auto model = modelOnCanvas({small}, {1000, 700}, {{7, 9}, 0.5});
    // A request is put in place first, so that leaving it alone can be told from clearing it. With
    // no id found on the board, focus() must touch neither the viewport nor the request.
    model->setFocusRequest({uid(1)});
    Count changes(model.get(), &BoardModel::viewportChanged);
    model->focus({uid(8), uid(9)});
    EXPECT_EQ(changes.n, 0);
    EXPECT_EQ(model->focusRequest(), QList<QUuid>{uid(1)});
}

TEST(BoardModelViewportTests, FitAllAndPersist)
{
    const auto empty = modelOnCanvas({}, {800, 600}, {{3, 4}, 0.7});
    // Without nodes there are no bounds to fit, so the viewport stays as it was and does not jump
    // to a default.
    empty->fitAll();
    EXPECT_EQ(empty->viewport(), (CanvasViewport{{3, 4}, 0.7}));

    const auto model = modelOnCanvas({makeNode(uid(1), NodeKind::note, {}, {0, 0, 100, 80}),
                                      makeNode(uid(2), NodeKind::note, {}, {100, 20, 60, 60})},
                                     {800, 600}, {{3, 4}, 0.7}, {100, 0, 0, 0});
    Count changes(model.get(), &BoardModel::viewportChanged);
    model->fitAll();
    // Scale and offset arrive in one change, so a listener does not see the new scale with the old
    // offset.
    EXPECT_EQ(changes.n, 1);
    EXPECT_EQ(model->viewport().scale, 1.5) << "small content is not blown up";
    // The notes together cover (0, 0) to (160, 80), whose centre is (80, 40). The top inset of 100
    // leaves 500 points of height below it, so that centre lands at x = 400 and y = 100 + 250 =
    // 350.
    EXPECT_NEAR(model->viewport().toScreen({80, 40}).x, 400, 1e-9);
    EXPECT_NEAR(model->viewport().toScreen({80, 40}).y, 350, 1e-9);

    QList<Board> reported;
    model->setOnChange([&](const Board& board) { reported.append(board); });
    const qint64 version = model->board().version;
    // Storing the viewport is not an edit: the board is reported once so it can be saved, but its
    // version stays and no activity is recorded.
    model->persistViewport();
    const CanvasViewport& v = model->viewport();
    EXPECT_EQ(model->board().viewport, (Viewport{v.offset.width, v.offset.height, v.scale}));
    EXPECT_EQ(model->board().version, version);
    EXPECT_TRUE(model->activities().isEmpty());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), model->board());
}

// The centre of the canvas may leave the content by at most half a canvas, measured in board
// units. At scale 1 that is 200 × 150 for this canvas, at scale 2 it is 100 × 75.
TEST(BoardModelViewportTests, ContentStaysWithinHalfACanvas)
{
    const BoardNode node = makeNode(uid(1), NodeKind::note, {}, {0, 0, 200, 100});
    struct Case {
        Size canvas;
        CanvasViewport start;
        CanvasViewport expected;
        // One signal is expected for each axis that moves: the first row corrects x alone, the
        // second x and y.
        int changes;
    };
    const Case cases[] = {
        // The canvas (400 × 300 at scale 1) is centred at (-1000, 50); the reach starts at x = -200.
        {{400, 300}, {{1200, 100}, 1}, {{400, 100}, 1}, 1},
        // Far right and below at scale 2: the centre (1100, 1075) moves onto the reach's corner (300, 175).
        {{400, 300}, {{-2000, -2000}, 2}, {{-400, -200}, 2}, 2},
        // Inside the reach: nothing moves.
        {{400, 300}, {{0, 0}, 1}, {{0, 0}, 1}, 0},
        // A canvas without size: nothing.
        {{0, 300}, {{1200, 100}, 1}, {{1200, 100}, 1}, 0},
    };
    for (const Case& c : cases) {
        const auto model = modelOnCanvas({node}, c.canvas, c.start);
        Count changes(model.get(), &BoardModel::viewportChanged);
        model->keepContentInReach();
        EXPECT_EQ(changes.n, c.changes);
        EXPECT_EQ(model->viewport(), c.expected);
    }

    // An empty board gives no content to measure the reach from, so the call just has to return
    // without trouble.
    EXPECT_NO_FATAL_FAILURE(modelOnCanvas({}, {400, 300}, {{9000, 0}, 1})->keepContentInReach());

    // The reach follows the board through its edits: kept between pan steps, not past them.
    const auto model = modelOnCanvas({node}, {400, 300}, {{0, 0}, 1});
    // This first call runs on the old board on purpose. If its reach were still used after the
    // edit, the view would count as inside and stay at (0, 0).
    model->keepContentInReach();
    EXPECT_EQ(model->viewport(), (CanvasViewport{{0, 0}, 1}));
    Board moved = model->board();
    moved.nodes[0].frame.origin = Point{5000, 0};
    // replaceBoard goes around the edit pipeline, so the test raises the version itself to make
    // this look like an edited board.
    moved.version += 1;
    replaceBoard(*model, moved, IdSet{uid(1)});
    model->keepContentInReach();
    // The canvas centre (200, 150) moves onto the new reach, which starts at x = 4800.
    EXPECT_EQ(model->viewport(), (CanvasViewport{{-4600, 0}, 1}));
}

TEST(BoardModelViewportTests, DatabaseContentArea)
{
    const auto model = openModel(makeBoard({makeNode(uid(1), NodeKind::database, {}, {0, 0, 200, 100}),
                                            makeNode(uid(2), NodeKind::note, {}, {500, 0, 200, 100})}));
    struct Case {
        Point point;
        bool inside;
    };
    // The points pin down the content area of the 200 × 100 node: it starts at (8, 28), that
    // corner included, and x = 192 is already outside, which leaves 8 points at the right and the
    // header above. The last point lies in a note, which has no such area.
    const Case cases[] = {{{20, 10}, false}, {{20, 30}, true}, {{195, 50}, false}, {{8, 28}, true},
                          {{191.9, 91.9}, true}, {{192, 50}, false}, {{520, 50}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(model->databaseContentContains(c.point), c.inside) << c.point.x << " " << c.point.y;

    // What is drawn counts: the preview while resizing, the drag offset while moving.
    model->state(uid(1))->setDragOffset({1000, 0});
    EXPECT_FALSE(model->databaseContentContains({20, 30}));
    EXPECT_TRUE(model->databaseContentContains({1020, 30}));
    // The drag offset of 1000 is still set here. The point (300, 300) is inside only if the
    // preview frame is taken as it is, without adding the offset.
    model->state(uid(1))->setPreviewFrame(Rect(0, 0, 400, 400));
    EXPECT_TRUE(model->databaseContentContains({300, 300}));
}

// Each call sets one flag and clears the other, so the origin is not forced and dismissed at the
// same time.
TEST(BoardModelViewportTests, OriginFlags)
{
    const auto model = openModel(makeBoard());
    model->showOrigin();
    EXPECT_FALSE(model->originDismissed());
    EXPECT_TRUE(model->originForced());
    model->dismissOrigin();
    EXPECT_TRUE(model->originDismissed());
    EXPECT_FALSE(model->originForced());
}

TEST(BoardModelViewportTests, NoticesLeaveAfterTheirOwnTime)
{
    FakeClock clock;
    // The scope comes before the model, so that the notice timers run on the fake clock and the
    // test never waits.
    const SharedClockScope scope(clock);
    const auto model = openModel(makeBoard());
    const QString first = QStringLiteral("保存できませんでした"), second = QStringLiteral("コピーしました");

    model->showNotice(first);
    clock.advance(1000);
    model->showNotice(second);
    EXPECT_EQ(model->notice(), second);
    // The time is now 3200 ms after the first notice and 2200 ms after the second. The first
    // notice's end must leave the newer text alone.
    clock.advance(2200); // the first notice's time is up
    EXPECT_EQ(model->notice(), second);
    clock.advance(999);
    EXPECT_EQ(model->notice(), second);
    // 2200 + 999 + 1 makes 3200 ms since the second notice, the first moment at which it may go.
    clock.advance(1);
    EXPECT_EQ(model->notice(), std::nullopt);

    // The same text twice goes 3.2 seconds after the first time.
    model->showNotice(first);
    clock.advance(1000);
    model->showNotice(first);
    clock.advance(2200);
    EXPECT_EQ(model->notice(), std::nullopt);

    // A model that is gone takes its timers with it.
    const int running = clock.activeTimerCount();
    auto gone = openModel(makeBoard());
    gone->showNotice(first);
    EXPECT_EQ(clock.activeTimerCount(), running + 1);
    gone.reset();
    EXPECT_EQ(clock.activeTimerCount(), running);
    // Goes well past the 3200 ms, so a timer left behind would fire here into a model that no
    // longer exists.
    clock.advance(5000);
}

} // namespace board_model_viewport_tests
