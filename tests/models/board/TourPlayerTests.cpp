// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TourPlayer.h"

#include "models/board/BoardModelTours.h"
#include "models/board/NodeState.h"
#include "models/board/TourPlayerTestSupport.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_player_tests {

using namespace wexly;
using namespace wexly::model_test;
using Phase = TourPlayer::Phase;
using Key = TourPlayer::Key;

using TourPlayerTest = TourFixture;

// Playing a tour with no stops must change nothing. The space key comes back as not handled, and
// after 2 s, longer than a flight to a stop takes, the camera still stands where it was.
TEST_F(TourPlayerTest, AnEmptyTourLeavesTheIdlePlayerIdleWithoutKeys)
{
    const CanvasViewport before = model->viewport();
    player().play(tourOf({}));
    EXPECT_EQ(player().phase(), Phase::idle);
    EXPECT_FALSE(player().keysInstalled());
    EXPECT_FALSE(player().handleKey(Key::space));
    advance(2);
    EXPECT_EQ(model->viewport(), before);
}

TEST_F(TourPlayerTest, PlayFliesToTheStopAndEndFliesBackInSixTenths)
{
    // The start scale sets the number expected below: 0.5 × 1.6 = 0.8. The offset differs from the
    // stop's view too, so both flights can be seen.
    const CanvasViewport start({10, 20}, 0.5);
    model->setViewport(start);
    player().play(threeStops());
    EXPECT_EQ(player().phase(), Phase::playing);
    EXPECT_TRUE(player().keysInstalled());
    EXPECT_TRUE(player().autoPlay());
    // Two samples bracket the flight out: at 0.4 s the camera has left the start, and by 0.9 s it
    // is taken to have landed.
    advance(0.4);
    EXPECT_NE(model->viewport(), start); // on its way
    advance(0.5);
    const CanvasViewport atStop = model->viewport();
    // The stop's note fills the camera area beside the card at a scale zoomed in by at most 1.6.
    EXPECT_DOUBLE_EQ(atStop.scale, 0.8);
    // Note 1 covers 0 to 120 by 0 to 96, so this is its centre. It has to land at least 40 points
    // inside the camera area.
    const Point shown = atStop.toScreen({60, 48});
    EXPECT_TRUE(player().cameraArea().insetBy(40, 40).contains(shown));

    player().end(true);
    EXPECT_EQ(player().phase(), Phase::idle);
    EXPECT_FALSE(player().keysInstalled());
    // Halfway through the 0.6 s return the camera is still off the start; at 0.61 s it must match
    // the start exactly, not nearly.
    advance(0.3);
    EXPECT_NE(model->viewport(), start);
    advance(0.31);
    EXPECT_EQ(model->viewport(), start);
    // A second end has no camera to go back to.
    model->setViewport(atStop);
    player().end(true);
    advance(1);
    EXPECT_EQ(model->viewport(), atStop);
}

TEST_F(TourPlayerTest, EndWithoutRestoreLeavesTheCameraWhereTheTourLeftIt)
{
    player().play(threeStops());
    advance(1);
    const CanvasViewport atStop = model->viewport();
    // Ending without restoring still clears the tour and auto-play; only the return flight is left
    // out. The 1 s wait is longer than that flight, so a camera sent back would show.
    player().end(false);
    advance(1);
    EXPECT_EQ(model->viewport(), atStop);
    EXPECT_FALSE(player().tour());
    EXPECT_FALSE(player().autoPlay());
}

TEST_F(TourPlayerTest, KeysOfATour)
{
    // Each row gives the keys pressed in order and the state after the last one. Three stops have
    // indexes 0 to 2, so two presses of right reach the last stop and the third goes past it. That
    // ends the tour, unless more stops are still being written. An ended tour keeps its last
    // index, hence 2 with the idle phase.
    const struct {
        const char* name;
        bool stillWriting;
        QList<Key> keys;
        Phase phase;
        qsizetype index;
        bool autoPlay;
    } cases[] = {
        {"right arrow moves on", false, {Key::right}, Phase::playing, 1, true},
        {"left on the first stays", false, {Key::left}, Phase::playing, 0, true},
        {"space pauses", false, {Key::space}, Phase::playing, 0, false},
        {"space twice plays on", false, {Key::space, Key::space}, Phase::playing, 0, true},
        {"right past the last ends", false, {Key::right, Key::right, Key::right}, Phase::idle, 2, false},
        {"right past the last while written waits", true, {Key::right, Key::right, Key::right}, Phase::playing, 2, true},
        {"escape ends", false, {Key::escape}, Phase::idle, 0, false},
    };
    for (const auto& c : cases) {
        // A new model brings a new player, so a pause or an index from one row can't leak into the
        // next.
        make(6);
        player().play(threeStops(), c.stillWriting);
        // Every key counts as handled while the tour plays, even left on the first stop, where the
        // index does not change.
        for (Key key : c.keys)
            EXPECT_TRUE(player().handleKey(key)) << c.name;
        EXPECT_EQ(player().phase(), c.phase) << c.name;
        EXPECT_EQ(player().index(), c.index) << c.name;
        EXPECT_EQ(player().autoPlay(), c.autoPlay) << c.name;
    }
}

TEST_F(TourPlayerTest, WhileWritingSpaceAndArrowsAreSwallowedAndEscapeCloses)
{
    player().beginWriting(QStringLiteral("在庫の話"), TourPlan::Scope::board());
    EXPECT_EQ(player().phase(), Phase::writing);
    EXPECT_EQ(player().phaseText(), QStringLiteral("在庫の話"));
    // Handled here means taken without effect: the phase stays writing after all three keys.
    // Escape alone closes, and once the player is idle the same key is no longer taken.
    for (Key key : {Key::space, Key::left, Key::right})
        EXPECT_TRUE(player().handleKey(key));
    EXPECT_EQ(player().phase(), Phase::writing);
    EXPECT_TRUE(player().handleKey(Key::escape));
    EXPECT_EQ(player().phase(), Phase::idle);
    EXPECT_FALSE(player().handleKey(Key::escape));
}

TEST_F(TourPlayerTest, APressPausesAndASecondPressDoesNotResume)
{
    player().play(threeStops());
    player().touched();
    EXPECT_FALSE(player().playing());
    // A touch only ever pauses and is not a toggle like space. The 30 s that follow would cover
    // many text-mode stops, so an index of 0 shows that no timer is left running.
    player().touched();
    EXPECT_FALSE(player().playing());
    advance(30);
    EXPECT_EQ(player().index(), 0);
}

TEST_F(TourPlayerTest, TextModeAdvancesAndRestsOnTheLastStop)
{
    player().play(threeStops());
    // "短い文。": one sentence of 4 characters, no beats: 2.43 s a stop.
    advance(2.3);
    EXPECT_EQ(player().index(), 0);
    EXPECT_EQ(player().shownSentences(), 1);
    // This brings the clock to 2.5 s, just past the first stop's 2.43 s.
    advance(0.2);
    EXPECT_EQ(player().index(), 1);
    // Three stops of 2.43 s end at about 7.3 s and the clock now reads 7.5 s, so the last stop's
    // wait is over too. The tour then stays open with auto-play off and the progress back at zero.
    advance(5);
    EXPECT_EQ(player().index(), 2);
    EXPECT_EQ(player().phase(), Phase::playing);
    EXPECT_FALSE(player().autoPlay());
    EXPECT_DOUBLE_EQ(player().progress(), 0);
}

TEST_F(TourPlayerTest, TheLastWrittenStopWaitsForTheNextOne)
{
    player().beginWriting(QStringLiteral("書いている"), TourPlan::Scope::board());
    // The flag says that more stops may come. Playing the first one takes over from the writing
    // phase and ends the scan, which is why no scanned node remains.
    player().play(tourOf({place({1})}), true);
    EXPECT_EQ(player().phase(), Phase::playing);
    EXPECT_FALSE(player().scanID());
    advance(3);
    EXPECT_TRUE(player().waitingForNext());
    // A stop that arrives while the player waits is shown at once, without another wait or a key
    // press.
    player().append(place({2}));
    EXPECT_FALSE(player().waitingForNext());
    EXPECT_EQ(player().index(), 1);
    // The stream ends while it waits on the last stop: the tour rests there, paused.
    advance(3);
    EXPECT_TRUE(player().waitingForNext());
    player().finishWriting();
    EXPECT_FALSE(player().autoPlay());
    EXPECT_EQ(player().phase(), Phase::playing);
    EXPECT_EQ(player().count(), 2);
}

TEST_F(TourPlayerTest, AtMostTwelveStopsAndNoneAfterTheEnd)
{
    QList<TourStop> many;
    for (int i = 0; i < 14; ++i)
        many.append(place({1}));
    player().play(tourOf(many.mid(0, 1)), true);
    // One stop came with the tour and 13 are appended: 11 of them fill it up to 12, and the last
    // two are dropped without an error.
    for (int i = 1; i < 14; ++i)
        player().append(many[i]);
    EXPECT_EQ(player().count(), 12);
    player().end(false);
    // After the end there is no tour to append to, so the count stays 0 and no new tour begins.
    player().append(place({1}));
    EXPECT_EQ(player().count(), 0);
}

TEST_F(TourPlayerTest, LeaveThenResumeReturnsToTheStopUnlessATargetWentAway)
{
    player().play(threeStops());
    player().go(2);
    player().leave();
    EXPECT_EQ(player().phase(), Phase::idle);
    ASSERT_TRUE(player().canResume());
    // Resuming uses up the resume point, so the tour has to be left again before the second half
    // of the test.
    player().resume();
    EXPECT_EQ(player().phase(), Phase::playing);
    EXPECT_EQ(player().index(), 2);
    EXPECT_FALSE(player().resumePoint());

    player().leave();
    // Note 3 belongs to the stop at index 1, not to the one at index 2 where the tour was left. A
    // missing target anywhere in the tour is thus enough to refuse the resume.
    ASSERT_FALSE(model->act({C::delete_({id(3)})}, QStringLiteral("消す")));
    EXPECT_FALSE(player().canResume());
    player().resume();
    EXPECT_EQ(player().phase(), Phase::idle);
}

TEST_F(TourPlayerTest, BeatsWaitForTheCameraUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        make(6);
        // Set after the model is rebuilt, because the setting belongs to the player that was just
        // made.
        player().setReduceMotion(reduced);
        TourStop stop = place({1});
        stop.beats.append(TourBeat{0, QStringLiteral("短い"), TourBeat::Gesture::point, {id(2)}, {}, 0});
        player().play(tourOf({stop}));
        advance(0.5); // the reveal's first reading came at 0.38 s
        // At 0.5 s the text has reached the beat but the camera is still flying. With reduced
        // motion there is no flight to wait for, so the beat has already begun; otherwise it
        // begins by 0.91 s.
        EXPECT_EQ(player().beatIndex().has_value(), reduced) << reduced;
        advance(0.41);
        EXPECT_EQ(player().beatIndex(), 0) << reduced;
        ASSERT_TRUE(player().gesture());
        // The first gesture starts at the stop's pointer start.
        EXPECT_EQ(player().gesture()->from, (Point{74.4, 28})) << reduced;
    }
}

TEST_F(TourPlayerTest, SettlingIsForTheNewestGestureOnly)
{
    TourStop stop = place({1}, QStringLiteral("一つ目の文。二つ目の文。"));
    stop.beats.append(TourBeat{0, {}, TourBeat::Gesture::point, {id(1)}, {}, 0});
    stop.beats.append(TourBeat{1, {}, TourBeat::Gesture::point, {id(2)}, {}, 0});
    // Without a camera flight the first beat starts with the reveal at 0.38 s, which keeps the
    // times below simple.
    player().setReduceMotion(true);
    player().play(tourOf({stop}));
    // Pausing stops only the move to the next stop; sentences and their beats still go on.
    player().setAuto(false);
    advance(0.39);
    ASSERT_EQ(player().beatIndex(), 0);
    // The second sentence follows 0.85 s after the first, at 1.23 s, and the clock now reads 1.24
    // s.
    advance(0.85);
    ASSERT_EQ(player().beatIndex(), 1);
    // The first gesture would have settled 4 s after it began; the second one, 4 s after its own start.
    advance(3.2);
    EXPECT_FALSE(player().gestureSettled());
    advance(1);
    EXPECT_TRUE(player().gestureSettled());
}

TEST_F(TourPlayerTest, NarrationStopsKeepTheCameraAndCentreTheCard)
{
    const CanvasViewport start({5, 5}, 1);
    model->setViewport(start);
    TourStop stop = place({1});
    // The stop still has a target, so it is the kind alone that keeps the camera still. The card
    // stands at half the canvas width, 1200 / 2 = 600, and the gesture starts from the origin.
    stop.kind = TourStop::Kind::narration;
    stop.beats.append(TourBeat{0, {}, TourBeat::Gesture::point, {id(2)}, {}, 0});
    player().play(tourOf({stop}));
    advance(1);
    EXPECT_EQ(model->viewport(), start);
    EXPECT_EQ(player().cardSpot(), (Point{600, 360}));
    ASSERT_TRUE(player().gesture());
    EXPECT_EQ(player().gesture()->from, (Point{0, 0}));
}

TEST_F(TourPlayerTest, CardHeightChangesOverFourPointsPlaceTheCardAgain)
{
    player().play(threeStops());
    advance(1);
    ASSERT_TRUE(player().cardSpot());
    const Point spot = *player().cardSpot();
    player().setCardHeight(384);
    EXPECT_EQ(player().cardSpot(), spot);
    // This is 5.5 points above the height just set, so over the four-point step.
    player().setCardHeight(389.5);
    EXPECT_NE(player().cardSpot(), spot);
    // After the person panned, nothing moves.
    const std::optional<Point> placed = player().cardSpot();
    // A viewport move dated after the present moment stands for the person's pan. The height of
    // 300 is then 89.5 points off and would otherwise place the card again.
    model->viewportMovedAt = Date{clock.now().secondsSince2001 + 1};
    player().setCardHeight(300);
    EXPECT_EQ(player().cardSpot(), placed);
}

// The card's height arrives while the camera still zooms in: the card is placed for the
// viewport the flight ends at, the same spot as once it has landed.
TEST_F(TourPlayerTest, ACardPlacedDuringTheFlightStandsWhereItWillAfterIt)
{
    model->setViewport(CanvasViewport({400, 300}, 0.3));
    player().play(tourOf({place({4})}));
    advance(0.1);
    player().setCardHeight(420);
    ASSERT_TRUE(player().cardSpot());
    const Point during = *player().cardSpot();
    advance(2);
    // If the zoom had not changed, the two spots would agree whatever viewport the card was placed
    // for, and the comparison below would prove nothing.
    ASSERT_NE(model->viewport().scale, 0.3);
    // Asks for the card to be placed again, now from the landed viewport.
    player().visibleAreaChanged();
    EXPECT_EQ(player().cardSpot(), during);
}

TEST_F(TourPlayerTest, DockingAndFolding)
{
    player().play(threeStops());
    advance(1);
    player().dockCard({100, 300});
    ASSERT_TRUE(player().cardDock());
    EXPECT_EQ(player().cardSide(), TourPlayer::CardSide::leading);
    // The card does not keep the dropped x of 100 but is held further in from the left edge.
    EXPECT_EQ(player().cardSpot()->x, 236);
    // The camera moved to the right of the docked card.
    advance(1);
    const Rect area = player().cameraArea();
    EXPECT_EQ(area.maxX(), 1200 - 24);
    player().undockCard();
    EXPECT_FALSE(player().cardDock());
    player().setCardFolded(true);
    // A folded card takes no side of the canvas: the area runs from 24 to 1176, so 1200 less a
    // margin of 24 on both sides.
    EXPECT_EQ(player().cameraArea(), (Rect{24, 100, 1152, 570}));
    player().end(false);
    EXPECT_FALSE(player().cardFolded());
    EXPECT_FALSE(player().cardSpot());
}

TEST_F(TourPlayerTest, ScanVisitsTheFirstFortyEveryFiftyTwoHundredths)
{
    make(50);
    player().beginWriting(QStringLiteral("全体"), TourPlan::Scope::board());
    EXPECT_EQ(player().scanned(), 1);
    EXPECT_EQ(player().scanID(), id(1));
    // The first node is visited at once, so 38 steps make 39 visits.
    advance(0.52 * 38);
    EXPECT_EQ(player().scanned(), 39);
    advance(0.52);
    EXPECT_EQ(player().scanned(), 40);
    EXPECT_EQ(player().scanID(), id(40));
    // The count stops at 40 while the scan itself goes round to the first node again. Notes 41 to
    // 50 are never visited.
    advance(0.52);
    EXPECT_EQ(player().scanned(), 40);
    EXPECT_EQ(player().scanID(), id(1));
    // The scan framed the board in the visible rectangle.
    EXPECT_LT(model->viewport().scale, 0.2);
    player().fail(QStringLiteral("書けませんでした"));
    EXPECT_EQ(player().phase(), Phase::failed);
    EXPECT_EQ(player().phaseText(), QStringLiteral("書けませんでした"));
    EXPECT_FALSE(player().scanID());
    EXPECT_FALSE(player().stillWriting());
}

TEST_F(TourPlayerTest, WritingAboutNothingMovesNothing)
{
    make(0);
    const CanvasViewport start({3, 4}, 1);
    model->setViewport(start);
    // With nothing to frame or scan the camera stays put, yet the writing phase and its keys work
    // as usual.
    player().beginWriting(QStringLiteral("空"), TourPlan::Scope::board());
    advance(2);
    EXPECT_EQ(player().phase(), Phase::writing);
    EXPECT_TRUE(player().keysInstalled());
    EXPECT_EQ(player().scanned(), 0);
    EXPECT_EQ(model->viewport(), start);
    // The scope's nodes and their children: a frame's child comes right after it.
    model->setBoard(board({frame(1), node(2, NodeKind::note, 1, {10, 10, 50, 50}), node(3)}));
    player().beginWriting(QStringLiteral("枠"), TourPlan::Scope::nodes({id(1)}));
    // One step goes from the frame to its child. Note 3 is outside the scope.
    advance(0.52);
    EXPECT_EQ(player().scanID(), id(2));
    EXPECT_EQ(player().scanned(), 2);
}

TEST_F(TourPlayerTest, ReceivedToursReplaceEachOtherAndStayAfterPlaying)
{
    player().receive(threeStops(), QStringLiteral("Claude Code"));
    // Hiding the first tour's banner shows that the second receipt brings it back by itself.
    player().setReceivedBannerShown(false);
    const Tour second = tourOf({place({2})});
    player().receive(second, QStringLiteral("Codex"));
    EXPECT_TRUE(player().receivedBannerShown());
    EXPECT_EQ(player().received()->from, QStringLiteral("Codex"));
    // Playing hides the banner but keeps the received tour, so it can be played again.
    player().playReceived();
    EXPECT_FALSE(player().receivedBannerShown());
    EXPECT_EQ(player().tour()->stops, second.stops);
    EXPECT_TRUE(player().received());
}

TEST_F(TourPlayerTest, ChangesToursOfTheReviewAndOfRecentWork)
{
    // Nothing awaits review: no tour, nothing acknowledged.
    startChangesTour(*model);
    EXPECT_EQ(player().phase(), Phase::idle);

    // A change by another agent is what puts an activity up for review; starting the tour
    // acknowledges it and empties the list.
    ASSERT_TRUE(model->apply({C::create(node(20, NodeKind::note, {}, {0, 400, 120, 96}))}, otherAgent));
    ASSERT_FALSE(model->review().activityIDs.isEmpty());
    startChangesTour(*model);
    EXPECT_EQ(player().phase(), Phase::playing);
    EXPECT_EQ(player().tour()->subject, QStringLiteral("AI の変更"));
    EXPECT_TRUE(model->review().activityIDs.isEmpty());
    player().end(false);

    // Exactly 7 days old is no longer recent; the person's own edits count.
    ASSERT_FALSE(model->act({moveTo(1, 40)}, QStringLiteral("動かす")));
    QList<Activity> history = model->activities();
    ASSERT_EQ(history.size(), 2);
    const double now = clock.now().secondsSince2001;
    // Seven days are 7 × 86400 = 604800 s. The agent's change sits exactly on the limit and drops
    // out; the person's move is half a second younger and stays.
    history[0].date = Date{now - 604800};
    history[1].date = Date{now - 604799.5};
    model->setActivities(history);
    ASSERT_EQ(recentActivities(*model).size(), 1);
    EXPECT_EQ(recentActivities(*model).first().id, history[1].id);
    startRecentChangesTour(*model);
    ASSERT_TRUE(player().tour());
    EXPECT_EQ(player().tour()->subject, QStringLiteral("最近の変更"));
}

TEST_F(TourPlayerTest, BoardBoundsAreTheTopLevelNodes)
{
    EXPECT_EQ(TourPlayer::boardBounds(board()), std::nullopt);
    // Node 2 has a parent and node 3 has no valid x, so both are left out; node 2 alone would
    // stretch the bounds to 510. Nodes 1 and 4 give 100 + 10 = 110 by 50 + 10 = 60.
    EXPECT_EQ(TourPlayer::boardBounds(board({node(1, NodeKind::note, {}, {0, 0, 10, 10}),
                                             node(2, NodeKind::note, 1, {500, 500, 10, 10}),
                                             node(3, NodeKind::note, {}, {std::nan(""), 0, 1, 1}),
                                             node(4, NodeKind::note, {}, {100, 50, 10, 10})})),
              (Rect{0, 0, 110, 60}));
}

} // namespace tour_player_tests
