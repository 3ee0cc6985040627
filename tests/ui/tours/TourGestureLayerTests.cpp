// SPDX-License-Identifier: GPL-3.0-or-later
// The tour's overlay slot: its gesture marks, its frames and the keys of a running tour.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/TourPlayer.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/design/Theme.h"
#include "ui/tours/TourGestureLayer.h"
#include "ui/tours/TourKeys.h"
#include "ui/tours/TourOverlay.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_gesture_layer_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Slot = BoardCanvasView::Slot;

namespace {

// Runs a short tour over two notes on a fake clock and checks the overlay slot, the timing of the
// pointing gesture and where the tour's keys are taken from. Tests play the tour from pointing(),
// advance the clock by hand and read the gesture layer, the drawn pixels or the player's state.
// Speech comes from a fake with the voice off, so nothing waits for sound. The tour is ended
// before the canvas is torn down, and the speech factory is reset last.
class TourOverlayTest : public CanvasFixture {
protected:
    FakeClock clock;
    // Declared after the clock it refers to, so it is built after it and destroyed before it.
    SharedClockScope scope{clock};

    void SetUp() override
    {
        CanvasFixture::SetUp();
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        setNodes({node(1, NodeKind::note, {}, {100, 100, 200, 120}), node(2, NodeKind::note, {}, {500, 100, 200, 120})});
        shown().tour().setVoiceOn(false);
    }
    void TearDown() override
    {
        shown().tour().end(false);
        CanvasFixture::TearDown();
        SpeechSynth::setFactory(nullptr);
    }
    // A one-stop tour whose first sentence points at note 2.
    Tour pointing()
    {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.targets = {id(1)};
        stop.title = QStringLiteral("見どころ");
        stop.body = QStringLiteral("ここを見ます。次へ進みます。");
        stop.beats = {TourBeat{0, {}, TourBeat::Gesture::point, {id(2)}, {}, 0}};
        Tour tour;
        tour.id = QUuid::createUuid();
        // The same stop twice, so there is a second one to step to; the copy gets an id of its
        // own.
        tour.stops = {stop, stop};
        tour.stops[1].id = QUuid::createUuid();
        return tour;
    }
    // Looks the layer up on each call, because it exists only while a tour runs; an empty slot
    // gives null.
    TourGestureLayer* layer() const
    {
        auto* overlay = dynamic_cast<TourOverlay*>(view->layer(Slot::tourOverlay));
        return overlay ? &overlay->gestures() : nullptr;
    }
};

} // namespace

TEST_F(TourOverlayTest, TheSlotHoldsTheGestureLayerWhileATourRuns)
{
    makeView({1200, 800});
    EXPECT_EQ(layer(), nullptr);
    shown().tour().setReduceMotion(true);
    shown().tour().play(pointing());
    shown().tour().setAuto(false); // stays on its first stop
    ASSERT_NE(layer(), nullptr);
    EXPECT_FALSE(layer()->animating());
    clock.advance(400); // the reveal's first reading starts the point
    ASSERT_TRUE(shown().tour().gesture());
    EXPECT_TRUE(layer()->animating());
    EXPECT_TRUE(layer()->pointerPosition());
    // 4500 ms in all, so more than 4 s have passed since the point began at or before 400 ms.
    clock.advance(4100); // settled 4 s after it began
    EXPECT_FALSE(layer()->animating());
    shown().tour().end(false);
    EXPECT_EQ(layer(), nullptr);
}

TEST_F(TourOverlayTest, APointShowsNothingDuringTheLeadInThenOutlinesItsTarget)
{
    BoardCanvasView& canvas = makeView({1200, 800});
    canvas.show();
    shown().tour().play(pointing());
    clock.advance(1000); // the camera has flown; the beat waited for it and starts now
    ASSERT_EQ(shown().tour().beatIndex(), 0);
    // Read only after the flight, since the camera's movement changes where the note lies on
    // screen.
    const CanvasViewport v = shown().viewport();
    // A point on the outline 6 points outside note 2's left edge, halfway down.
    const Point edge = v.toScreen({500, 160});
    // The 6 is subtracted after the conversion to screen coordinates, so it does not grow or
    // shrink with the zoom.
    const QPoint at(int(std::lround(edge.x - 6)), int(std::lround(edge.y)));
    const QColor ai = Theme::resolve(Theme::aiFill(), false);
    // Compares loosely, as the outline's edge pixels are blended with what lies beneath.
    const auto outlined = [&] {
        const QColor c = grab().pixelColor(at);
        return std::abs(c.green() - ai.green()) < 40 && std::abs(c.red() - ai.red()) < 60 && c.blue() < 140;
    };
    clock.advance(400);
    EXPECT_FALSE(outlined());
    // 750 ms after the flight the outline is there, while at 400 ms it was not.
    clock.advance(350);
    EXPECT_TRUE(outlined());
}

TEST_F(TourOverlayTest, KeysGoToTheTourButNotFromTextInputsOrOtherWindows)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    column->addWidget(field);
    view = std::make_unique<BoardCanvasView>(*model, stageLayers(), &window);
    column->addWidget(view.get());
    window.resize(1200, 900);
    window.show();
    // This test builds its view inside a window instead of through makeView, so it passes on the
    // canvas size itself once the layout has set it.
    shown().setCanvasSize({double(view->width()), double(view->height())});
    QWidget other;
    other.show();

    TourPlayer& tour = shown().tour();
    tour.play(pointing());
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_FALSE(tour.playing());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(tour.index(), 0);
    // The field received both keys: Right had nothing to move over in an empty field, and Space
    // typed one blank.
    EXPECT_EQ(field->text(), QStringLiteral(" "));
    QTest::keyClick(&other, Qt::Key_Right);
    EXPECT_EQ(tour.index(), 0);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(tour.index(), 1);
    // With Control held the key is not the tour's; plain Left would have gone back to stop 0.
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(tour.index(), 1);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(tour.phase(), TourPlayer::Phase::idle);
    // Without a tour, nothing is taken.
    EXPECT_FALSE(TourKeys::takesText(view.get()));
    EXPECT_TRUE(TourKeys::takesText(field));
    // The window is also the view's parent and would delete it on leaving the test, and the
    // fixture's pointer would then delete it again. Resetting first takes it out of the window.
    view.reset();
}

} // namespace tour_gesture_layer_tests
