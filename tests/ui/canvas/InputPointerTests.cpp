// SPDX-License-Identifier: GPL-3.0-or-later
// Presses, drags, releases, wheel, pinch and hover of the board canvas, checked against a
// recording controller.
#include "InputTestSupport.h"
#include "domain/board/BoardFile.h"
#include "models/project/WindowLayout.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace input_pointer_tests {

using namespace wexly;
using namespace wexly::input_test;

namespace {

// Puts the recorder in the controller's place, so a test compares the exact text and order of the
// calls that input events turn into. The helpers build mouse and wheel events by hand where the
// timestamp, the pixel delta or the acceptance matters, which the QTest functions don't let a test
// set or read.
class InputPointerTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        input().setTarget(&recorder);
    }
    void sendMouse(QEvent::Type type, QPoint at, ulong time, Qt::KeyboardModifiers modifiers = {})
    {
        // Qt reports the buttons still held after the event, so a release of the sole button has
        // none.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        // Clicks are counted from timestamps. Setting them by hand makes the distance between two
        // presses exact and independent of how fast the test runs.
        event.setTimestamp(time);
        QApplication::sendEvent(view.get(), &event);
    }
    // Whether the canvas took the wheel event.
    bool wheel(QPointF at, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = {})
    {
        QWheelEvent event(at, view->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
};

// Calls name the screen point and then the board point, which is the screen point less the offset,
// divided by the scale: (300 - 100) / 2 = 100 and (150 - 50) / 2 = 50.
TEST_F(InputPointerTest, PressDragReleaseReachTheControllerWithBoardPointsAndModifiers)
{
    setViewport({100, 50}, 2);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(300, 150));
    QTest::mouseMove(view.get(), QPoint(320, 170));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(340, 190));
    // A press sends a down and at once a first drag at the same place, so the controller sees a
    // drag even when the pointer never moves. The modifiers come from each event: the move was
    // sent without any, so its drag lists none.
    EXPECT_EQ(recorder.calls, (QStringList{
                                  "down 300,150 100,50 n1 shift option",
                                  "drag 300,150 100,50 shift",
                                  "drag 320,170 110,60",
                                  "up 340,190 120,70 shift",
                              }));
    EXPECT_FALSE(input().pressed());
    EXPECT_TRUE(view->hasFocus());
}

// A press taker may claim a press before the controller hears of it. Held space goes first, so the
// view can be panned from anywhere on the canvas.
TEST_F(InputPointerTest, APressWithSpaceHeldPansEvenWhereALayerWouldTakeIt)
{
    setViewport({0, 0}, 1);
    QObject owner;
    int taken = 0;
    // Returning true claims the press. The controller then gets neither its down nor the drag and
    // up that would follow.
    input().addPressTaker(&owner, [&](Point) {
        ++taken;
        return true;
    });
    struct Case {
        bool space;
        int taken;
        QStringList calls;
    };
    const Case cases[] = {
        {false, 1, {}},
        {true, 0, {"space down", "refreshCursor", "down 40,30 40,30 n1", "drag 40,30 40,30", "up 40,30 40,30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space ? "space held" : "no space");
        recorder.calls.clear();
        taken = 0;
        if (c.space) {
            // The space key goes through the canvas like a real one, which is why "space down" and
            // "refreshCursor" come ahead of the mouse calls.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "));
            QApplication::sendEvent(view.get(), &down);
        }
        // The second row is 5 seconds later, so its press counts as a first click (n1) and not as
        // a double click at the same point.
        sendMouse(QEvent::MouseButtonPress, {40, 30}, 300000 + (c.space ? 5000 : 0));
        sendMouse(QEvent::MouseButtonRelease, {40, 30}, 300010 + (c.space ? 5000 : 0));
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(recorder.calls, c.calls);
        if (c.space) {
            // Lets go of space again; the calls have been compared by now, so this release isn't
            // in the list.
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, {});
            QApplication::sendEvent(view.get(), &up);
        }
    }
}

// Two presses with no release between them, as when another window got the release. The canvas
// makes up the missing end, so the controller's downs and ups stay in pairs.
TEST_F(InputPointerTest, APressWhoseReleaseWentElsewhereEndsBeforeTheNext)
{
    setViewport({0, 0}, 1);
    sendMouse(QEvent::MouseButtonPress, {10, 10}, 200000);
    // 9 seconds after the first, so this press starts a new count at n1.
    sendMouse(QEvent::MouseButtonPress, {90, 10}, 209000);
    sendMouse(QEvent::MouseButtonRelease, {90, 10}, 209010);
    // The made-up end carries the position of the new press, (90, 10), and comes before that
    // press's own down.
    EXPECT_EQ(recorder.calls, (QStringList{"down 10,10 10,10 n1", "drag 10,10 10,10", "up 90,10 90,10",
                                           "down 90,10 90,10 n1", "drag 90,10 90,10", "up 90,10 90,10"}));
}

// The recorder stands in for the controller here, so it is the canvas's input that closes the ask.
TEST_F(InputPointerTest, APressClosesTheInlineAsk)
{
    model->layout().setAskingInline(true);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(model->layout().askingInline());
}

// The count has to be right whether the second press arrives as a double-click event alone or as a
// press with a double-click event after it.
TEST_F(InputPointerTest, SecondClickCountsTwoHoweverThePlatformReportsIt)
{
    // Test input: a click, then a double-click event in place of the second press.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(recorder.calls, (QStringList{"down 40,40 40,40 n1", "drag 40,40 40,40", "up 40,40 40,40",
                                           "down 40,40 40,40 n2", "drag 40,40 40,40", "up 40,40 40,40"}));

    // A window system: press, release, press and the double click after it, close in time.
    recorder.calls.clear();
    sendMouse(QEvent::MouseButtonPress, {60, 60}, 100000);
    sendMouse(QEvent::MouseButtonRelease, {60, 60}, 100010);
    sendMouse(QEvent::MouseButtonPress, {61, 60}, 100100);
    // Same time and place as the press just before it. It must not count again, or the second
    // click would be reported as n3.
    sendMouse(QEvent::MouseButtonDblClick, {61, 60}, 100100);
    sendMouse(QEvent::MouseButtonRelease, {61, 60}, 100110);
    // 50 ms after the second press and sent as a plain press, yet it counts as the third click:
    // the count rests on time and place, not on the event type.
    sendMouse(QEvent::MouseButtonPress, {61, 60}, 100150);
    sendMouse(QEvent::MouseButtonRelease, {61, 60}, 100160);
    // Slow: a fresh single click.
    sendMouse(QEvent::MouseButtonPress, {61, 60}, 105000);
    sendMouse(QEvent::MouseButtonRelease, {61, 60}, 105010);
    // Keeps the last word of each down, which is the click count as long as no modifiers follow
    // it.
    QStringList downs;
    for (const QString& call : recorder.calls)
        if (call.startsWith(QLatin1String("down")))
            downs.append(call.section(QLatin1Char(' '), -1));
    // Four presses and one double-click event give four downs. The last press comes 4850 ms after
    // the one before and starts again at n1.
    EXPECT_EQ(downs, (QStringList{"n1", "n2", "n3", "n1"}));
}

// The decision about who owns a press is made when it goes down and holds until the release, so
// the moves and the release of a press left to others aren't sent either.
TEST_F(InputPointerTest, PressesLeftToTheEditorOrADatabaseSendNothing)
{
    recorder.staysInEditor = true;
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(30, 30));
    // True from the press to the release; it is what marks the pointer as the editor's in between.
    EXPECT_TRUE(input().editorPointer());
    QTest::mouseMove(view.get(), QPoint(50, 50));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_FALSE(input().editorPointer());

    // The next press is judged afresh.
    recorder.staysInEditor = false;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(30, 30));
    // One down, one drag and one up make up a full click.
    EXPECT_EQ(recorder.calls.size(), 3);

    // Database content takes presses of the select tool only.
    setViewport({0, 0}, 1);
    addDatabase();
    // Makes sure the point really lies on database content; otherwise the silence below would
    // prove nothing.
    ASSERT_TRUE(board().databaseContentContains({100, 100}));
    recorder.calls.clear();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(recorder.calls.isEmpty());
    // The click is over, so the mark for a pointer left to the database is already gone.
    EXPECT_FALSE(input().databasePointer());
    // With the hand tool the same point belongs to the canvas, so a pan can start on top of a
    // table.
    recorder.currentTool = CanvasTool::hand;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(recorder.calls.size(), 3);
}

// A move with no button down is a hover, given in board points: at scale 0.5, (100, 40) becomes
// (200, 80). Leaving the canvas ends it.
TEST_F(InputPointerTest, HoverFollowsThePointerBetweenPresses)
{
    setViewport({0, 0}, 0.5);
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 40), view->mapToGlobal(QPointF(100, 40)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(recorder.calls, (QStringList{"hover 200,80", "hoverEnded"}));
}

// The plain wheel pans and the wheel with Control zooms. The checks run on from one another, so
// each expected view starts where the last one ended.
TEST_F(InputPointerTest, WheelPansByNotchesOrPixelsAndZoomsWithCommand)
{
    setViewport({10, 20}, 1);
    // One notch is one line of 12 points.
    EXPECT_TRUE(wheel({200, 200}, {}, {0, -120}));
    EXPECT_EQ(board().viewport(), CanvasViewport({10, 8}, 1));
    // Trackpad pixels are taken as they are.
    EXPECT_TRUE(wheel({200, 200}, {3, -5}, {30, -50}));
    EXPECT_EQ(board().viewport(), CanvasViewport({13, 3}, 1));
    // The time of the move is taken from the test's clock, which stands still unless it is
    // advanced.
    EXPECT_EQ(board().viewportMovedAt, clock->clock.now());

    // Command (Control) and the wheel up zoom in by 1.01^12 about the pointer; down zooms out.
    const Point anchor{250, 150};
    // The board point under the pointer is noted before the zoom. Zooming about the pointer means
    // this point maps back to the same screen place afterwards.
    const Point under = board().viewport().toBoard(anchor);
    EXPECT_TRUE(wheel({anchor.x, anchor.y}, {}, {0, 120}, Qt::ControlModifier));
    EXPECT_NEAR(board().viewport().scale, std::pow(1.01, 12), 1e-12);
    EXPECT_NEAR(board().viewport().toScreen(under).x, anchor.x, 1e-9);
    EXPECT_NEAR(board().viewport().toScreen(under).y, anchor.y, 1e-9);
    // Two notches down divide by 1.01^24, which takes 1.01^12 to 1.01^-12.
    EXPECT_TRUE(wheel({anchor.x, anchor.y}, {}, {0, -240}, Qt::ControlModifier));
    EXPECT_NEAR(board().viewport().scale, std::pow(1.01, -12), 1e-12);
    EXPECT_NEAR(board().viewport().toScreen(under).x, anchor.x, 1e-9);
    EXPECT_NEAR(board().viewport().toScreen(under).y, anchor.y, 1e-9);

    // At the limit nothing drifts, and the step is still the canvas's.
    setViewport({5, 5}, 0.05);
    // The view is already at its smallest scale, 0.05. Had the offset been worked out from the
    // wanted scale instead of the limited one, the board would slide at each further notch.
    EXPECT_TRUE(wheel({300, 300}, {}, {0, -1200}, Qt::ControlModifier));
    EXPECT_EQ(board().viewport(), CanvasViewport({5, 5}, 0.05));
}

// A wheel's pans and zooms are stored in the board, and so written to its file, once the wheel
// has rested, as a pan's end stores the view: a reopened board starts where the wheel left it.
TEST_F(InputPointerTest, WheelPansAndZoomsAreStoredOnceTheWheelRests)
{
    setViewport({10, 20}, 1);
    // Stores the starting view, so the 20 checked below is a known stored value that the wheel has
    // not yet replaced.
    board().persistViewport();
    const QUuid id = board().board().id;
    EXPECT_TRUE(wheel({200, 200}, {}, {0, -120}));
    EXPECT_TRUE(wheel({200, 200}, {}, {0, 120}, Qt::ControlModifier));
    const CanvasViewport reached = board().viewport();
    // Without a real change the checks that the old value is still stored would say nothing.
    ASSERT_NE(reached, CanvasViewport({10, 20}, 1));
    // Stops 1 ms short of the wait.
    clock->clock.advance(CanvasInput::scrollStoreMs - 1);
    EXPECT_EQ(board().board().viewport.offsetY, 20) << "not while the wheel turns";
    // Another turn starts the wait over.
    EXPECT_TRUE(wheel({200, 200}, {}, {0, -120}));
    const CanvasViewport last = board().viewport();
    // Measured from the latest turn. Counted from the first one, the wait would long be over, so
    // the old value shows that it was started again.
    clock->clock.advance(CanvasInput::scrollStoreMs - 1);
    EXPECT_EQ(board().board().viewport.offsetY, 20);
    // This last millisecond completes the wait, and the view goes into the board.
    clock->clock.advance(1);
    EXPECT_EQ(board().board().viewport.offsetX, last.offset.width);
    EXPECT_EQ(board().board().viewport.offsetY, last.offset.height);
    EXPECT_EQ(board().board().viewport.scale, last.scale);
    // Also false while the file can't yet be read as a board, so it can be asked again and again
    // until the write is done.
    const auto written = [&] {
        const auto saved = readBoard(fileBytes(id));
        return saved && saved->viewport.offsetY == last.offset.height && saved->viewport.scale == last.scale;
    };
    EXPECT_TRUE(waitFor([&] {
        // The clock moves only when told to, so the polling has to push it on for the delayed save
        // to come due.
        clock->clock.advance(100);
        return written();
    }));
}

// Four places where a wheel doesn't pan the board: a region set aside by the layout, the whole
// canvas while the palette is open, and database content; a zoom still works over the last.
TEST_F(InputPointerTest, WheelOverExclusionsThePaletteOrDatabaseContentIsLeftAlone)
{
    setViewport({0, 0}, 1);
    const CanvasViewport before = board().viewport();
    // Covers x from 0 to 100: the wheel at 50 is declined and the one at 150 pans.
    model->layout().scrollExclusions.insert(QStringLiteral("left"), Rect{0, 0, 100, 600});
    EXPECT_FALSE(wheel({50, 50}, {0, 10}, {}));
    EXPECT_TRUE(wheel({150, 50}, {0, 10}, {}));
    model->layout().scrollExclusions.clear();
    // Undoes the pan from the accepted wheel above, so the view equals the one saved in "before".
    setViewport({0, 0}, 1);

    model->layout().openPalette(PaletteMode::all);
    EXPECT_FALSE(wheel({150, 50}, {0, 10}, {}));
    model->layout().closePalette();

    addDatabase();
    // The card takes the wheel for its own content; the canvas stays.
    EXPECT_TRUE(wheel({100, 100}, {0, 10}, {}));
    // Accepted and yet not moved: the event was used by the card and did not fall through to a
    // pan.
    EXPECT_EQ(board().viewport(), before);
    // A zoom over the same place is the canvas's.
    EXPECT_TRUE(wheel({100, 100}, {}, {0, 120}, Qt::ControlModifier));
}

// A pinch is a begin, a number of relative zoom steps and an end. Each step multiplies the scale
// by one plus its value, about the point where the pinch began.
TEST_F(InputPointerTest, PinchZoomsAboutItsStartAndStoresTheViewAtTheEnd)
{
    setViewport({40, 30}, 1);
    PinchAdapter& pinch = input().pinch();
    const Point start{200, 100};
    // Kept to check the anchor later, as in the wheel's zoom test.
    const Point under = board().viewport().toBoard(start);
    pinch.begin(start);
    // Too small to move the view yet, but not lost: it is the 1.004 in the scales checked further
    // down.
    pinch.zoom(0.004, {210, 100});
    EXPECT_EQ(board().viewport(), CanvasViewport({40, 30}, 1)) << "below the gesture's threshold";
    pinch.zoom(0.5, {260, 140});
    // The scale at the start of the pinch; it is set while the pinch is under way and empty once
    // it has ended.
    EXPECT_EQ(input().magnifyStart(), std::optional<double>(1));
    EXPECT_NEAR(board().viewport().scale, 1.004 * 1.5, 1e-12);
    pinch.zoom(1.0, {300, 180});
    // 1.004 * 1.5 * 2 = 3.012, which stays below the upper limit of 4.
    EXPECT_NEAR(board().viewport().scale, 1.004 * 3, 1e-12);
    // The anchor is where the pinch began, not where the fingers went.
    EXPECT_NEAR(board().viewport().toScreen(under).x, start.x, 1e-9);
    EXPECT_NEAR(board().viewport().toScreen(under).y, start.y, 1e-9);
    EXPECT_NE(board().board().viewport.scale, board().viewport().scale) << "stored only at the end";

    // The end stores the view in the board, so a pinch makes one stored change however many steps
    // it had.
    pinch.end();
    EXPECT_FALSE(input().magnifyStart());
    EXPECT_EQ(board().board().viewport.scale, board().viewport().scale);
    EXPECT_EQ(board().board().viewport.offsetX, board().viewport().offset.width);

    // The platform's gesture events reach the same adapter; the scale stays within 4.
    const auto send = [this](Qt::NativeGestureType type, double value) {
        // Built by hand with two fingers, because the event carries the zoom step as its value.
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(100, 100),
                                  QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), value, QPointF());
        QApplication::sendEvent(view.get(), &event);
    };
    send(Qt::BeginNativeGesture, 0);
    // A step of 9 would multiply 3.012 by 10, so the scale stops at 4.
    send(Qt::ZoomNativeGesture, 9);
    EXPECT_DOUBLE_EQ(board().viewport().scale, 4);
    send(Qt::EndNativeGesture, 0);
    EXPECT_DOUBLE_EQ(board().board().viewport.scale, 4);
}

// Checks the mapping as a plain function first and then through the view, where the cursor is
// really set.
TEST_F(InputPointerTest, PointerKindsMapToPlatformCursors)
{
    using P = CanvasInteraction::Pointer;
    const auto resize = [](std::optional<P::Corner> corner, EdgeRoute::Side side) {
        P p;
        p.kind = P::Kind::resize;
        p.corner = corner;
        p.side = side;
        return p;
    };
    const auto plain = [](P::Kind kind) {
        P p;
        p.kind = kind;
        return p;
    };
    // The rows with a corner all have the side set to top, which alone would give the vertical
    // cursor. Their diagonal shapes show that a corner goes before the side. Opposite corners
    // share a shape, as they are resized along the same diagonal.
    const std::pair<P, std::optional<Qt::CursorShape>> cases[] = {
        {plain(P::Kind::arrow), Qt::ArrowCursor},
        {plain(P::Kind::openHand), Qt::OpenHandCursor},
        {plain(P::Kind::closedHand), Qt::ClosedHandCursor},
        {plain(P::Kind::crosshair), Qt::CrossCursor},
        {plain(P::Kind::text), Qt::IBeamCursor},
        {plain(P::Kind::link), Qt::PointingHandCursor},
        {plain(P::Kind::comment), std::nullopt},
        {resize(P::Corner::topLeft, EdgeRoute::Side::top), Qt::SizeFDiagCursor},
        {resize(P::Corner::bottomRight, EdgeRoute::Side::top), Qt::SizeFDiagCursor},
        {resize(P::Corner::topRight, EdgeRoute::Side::top), Qt::SizeBDiagCursor},
        {resize(P::Corner::bottomLeft, EdgeRoute::Side::top), Qt::SizeBDiagCursor},
        {resize(std::nullopt, EdgeRoute::Side::top), Qt::SizeVerCursor},
        {resize(std::nullopt, EdgeRoute::Side::bottom), Qt::SizeVerCursor},
        {resize(std::nullopt, EdgeRoute::Side::left), Qt::SizeHorCursor},
        {resize(std::nullopt, EdgeRoute::Side::right), Qt::SizeHorCursor},
    };
    for (const auto& [pointer, shape] : cases)
        EXPECT_EQ(CanvasInput::cursorShape(pointer), shape) << int(pointer.kind);

    // The canvas follows the controller's pointer.
    interaction().setPointer(plain(P::Kind::openHand));
    // The recorder is still the input's target, so the cursor follows the board's own interaction
    // object and not the target.
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    interaction().setPointer(plain(P::Kind::comment));
    // The comment pointer has no standard shape, which is why the mapping gives none; the view
    // sets a drawn cursor instead.
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
}

} // namespace

} // namespace input_pointer_tests
