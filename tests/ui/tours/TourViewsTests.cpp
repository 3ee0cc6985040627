// SPDX-License-Identifier: GPL-3.0-or-later
// The views of a running tour over the canvas: the dimming and its hole, where the card goes
// and when it folds, the card's and compact card's texts and actions, the rail's figures and
// controls, the minimap's picture, what lets presses through, and tours of hostile sizes.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/TourPlayer.h"
#include "models/board/ViewportFlight.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/tours/TourCard.h"
#include "ui/tours/TourMinimap.h"
#include "ui/tours/TourOverlay.h"
#include "ui/tours/TourRail.h"
#include "ui/tours/TourText.h"

#include "support/EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_views_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Slot = BoardCanvasView::Slot;

namespace {

// Gives the node a title, which the card's subtitle and the overlay tests use as its name.
BoardNode named(unsigned n, const char* title, Rect frame)
{
    return node(n, NodeKind::note, {}, frame, JSONObject{{QStringLiteral("title"), JSONValue(QString::fromUtf8(title))}});
}

// The default body is two sentences, each closed by 。, and tests that count sentence rows or wait
// for the second sentence depend on that. No kind is set, so the stop keeps the type's default.
TourStop placeStop(QList<QUuid> targets, const QString& title = QStringLiteral("見どころ"),
                   const QString& body = QStringLiteral("ここを見ます。次へ進みます。"))
{
    TourStop stop;
    stop.id = QUuid::createUuid();
    stop.targets = std::move(targets);
    stop.title = title;
    stop.body = body;
    return stop;
}

// A stop without targets, for the kinds that are not tied to a place on the board.
TourStop kindStop(TourStop::Kind kind)
{
    TourStop stop = placeStop({});
    stop.kind = kind;
    return stop;
}

// Every tour built here has the same subject but new ids, so playing a second one is not mistaken
// for the first.
Tour tourOf(QList<TourStop> stops, Tour::Kind kind = Tour::Kind::tour)
{
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.kind = kind;
    tour.subject = QStringLiteral("全体の要点");
    tour.stops = std::move(stops);
    return tour;
}

// Several rounds, because one round's events can queue more, such as a rebuild of the overlay
// followed by its layout.
void settleEvents()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

class TourViewsTest : public CanvasFixture {
protected:
    // Reveals, flights and automatic steps run on this clock, so they move only when a test
    // advances it. It is declared before its scope, so it outlives it.
    FakeClock clock;
    SharedClockScope scope{clock};

    void SetUp() override
    {
        CanvasFixture::SetUp();
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        // Nodes 1 and 2 stand side by side and 3 lies further down to the right. Several tests use
        // these three titles as the expected subtitle.
        setNodes({named(1, "入口", {100, 100, 200, 120}), named(2, "出口", {500, 100, 200, 120}),
                  named(3, "倉庫", {900, 500, 200, 120})});
        player().setVoiceOn(false);
        player().setReduceMotion(true);
    }
    void TearDown() override
    {
        // Ends the tour and lets the overlay go while the view and the board still exist; the base
        // fixture destroys them next.
        player().end(false);
        settleEvents();
        CanvasFixture::TearDown();
        SpeechSynth::setFactory(nullptr);
    }
    TourPlayer& player() { return shown().tour(); }
    // Reads through view, so a view must have been made. The cast gives null when the layer is
    // missing, which is how a test checks that the overlay has gone after the tour.
    TourOverlay* overlay() const { return dynamic_cast<TourOverlay*>(view->layer(Slot::tourOverlay)); }
    // Plays a tour paused on its first stop, on a shown canvas, with the views in place.
    TourOverlay& playing(const Tour& tour, QSize size = {1200, 800}, bool stillWriting = false,
                         std::optional<Date> savedAt = std::nullopt)
    {
        // An existing view is kept, and size is then ignored. A test that needs another size has
        // to reset or make the view itself first.
        if (!view) {
            makeView(size);
            view->show();
        }
        player().play(tour, stillWriting, savedAt);
        // Turns automatic playing off, so a test that advances the clock stays on its stop. The
        // phase remains playing, so the overlay still dims as for a running tour.
        player().setAuto(false);
        settleEvents();
        // Dereferenced without a check, so the tour passed in must be one that puts an overlay on
        // the canvas.
        return *overlay();
    }
};

} // namespace

// ---- the dimming and the hole

TEST(TourSpotlight, DimsByThePhaseAndLeavesTheHoleClearWithItsOutline)
{
    struct Case {
        bool hole;
        bool playing;
        double dim;
    };
    // With a hole, the dimming is 0.5 in either state. The difference between playing and not,
    // 0.38 against 0.18, exists only when there is no hole.
    for (const Case& c : {Case{false, true, 0.38}, Case{false, false, 0.18}, Case{true, true, 0.5}, Case{true, false, 0.5}}) {
        EXPECT_DOUBLE_EQ(TourOverlay::dimming(c.hole, c.playing), c.dim);
        // On a white image, the loss of red shows the strength of the dimming directly: 0.38 takes
        // away about 97 of 255.
        QImage image(200, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const std::optional<QRectF> hole = c.hole ? std::optional(QRectF(60, 30, 80, 60)) : std::nullopt;
        TourOverlay::spotlight(painter, QRectF(0, 0, 200, 120), hole, c.playing, false);
        painter.end();
        const int outside = 255 - qRed(image.pixel(10, 10));
        EXPECT_NEAR(outside, std::lround(255 * c.dim), 2) << c.hole << c.playing;
        // Even-odd: the middle of the hole stays as the board is; its edge carries the outline.
        EXPECT_EQ(qRed(image.pixel(100, 60)), c.hole ? 255 : qRed(image.pixel(10, 10)));
        if (c.hole) {
            const QColor ai = Theme::resolve(Theme::aiFill(), false);
            // The middle of the hole's upper edge. The outline blends with what lies beneath it
            // there, so the colour only has to be near the theme's and not equal to it.
            const QColor edge = QColor::fromRgb(image.pixel(100, 30));
            EXPECT_LT(test::distance(edge, ai), 90);
        }
    }
}

// The share is taken of the hole's visible part. In the last check, half of a 200-wide hole is on
// screen and the card covers 40 of those 100 pixels, which is 40 %; measured against the whole
// hole it would be 20 % and would not fold.
TEST(TourSpotlight, ACardFoldsOnlyWhenItHidesMoreThanThirtyPercentOfTheVisibleHole)
{
    const Rect visible{0, 0, 1200, 800};
    // A hole of 100 × 100 at x 500; the 440-wide card's right edge decides the covered share.
    const Rect hole{500, 300, 100, 100};
    const double height = 380;
    // Turns a wanted overlap into a card centre. Half the card is 220, so for 30 the centre is at
    // x 310 and the right edge at 530, which covers 30 of the hole's 100 pixels. The height of 380
    // around y 350 spans the hole from top to bottom.
    const auto centerFor = [](double coveredWidth) { return Point{500 + coveredWidth - 220, 350}; };
    EXPECT_FALSE(TourOverlay::covers(hole, centerFor(30), visible, height)); // exactly 30 %
    EXPECT_TRUE(TourOverlay::covers(hole, centerFor(31), visible, height));
    // Without a hole there is nothing to cover, wherever the card is.
    EXPECT_FALSE(TourOverlay::covers(std::nullopt, {600, 350}, visible, height));
    // A hole out of view: nothing visible to cover.
    EXPECT_FALSE(TourOverlay::covers(Rect{1500, 300, 100, 100}, {1550, 350}, visible, height));
    // Only the visible part counts: half of this hole is off the left edge.
    EXPECT_TRUE(TourOverlay::covers(Rect{-100, 300, 200, 100}, {-220 + 40, 350}, visible, height));
}

TEST_F(TourViewsTest, APlayingStopWithoutTargetsDimsTheWholeCanvasAndUnfoldsTheCard)
{
    // The first stop's only target is an id that no node has, so it yields no hole, just like a
    // stop without targets.
    TourOverlay& o = playing(tourOf({placeStop({QUuid::createUuid()}), placeStop({id(2)})}));
    const TourOverlay::Placement at = TourOverlay::place(player(), shown());
    EXPECT_FALSE(at.hole);
    // True although playing() has turned automatic playing off: the flag follows the tour's phase.
    // That is why the dimming below is 0.38 and not 0.18.
    EXPECT_TRUE(at.playing);
    EXPECT_FALSE(at.folded);
    ASSERT_NE(o.card(), nullptr);
    EXPECT_EQ(o.compactCard(), nullptr);
    // Dimmed at 0.38 where nothing else is drawn.
    const QColor board = Theme::resolve(Theme::canvas(), false);
    const QColor seen = grab().pixelColor(20, 300);
    // Dimming by 0.38 leaves 0.62 of the board's own colour. The point sampled is near the left
    // edge, clear of the card and the rail.
    EXPECT_NEAR(seen.red(), board.red() * 0.62, 6);
}

TEST_F(TourViewsTest, AHoleOutOfViewMarksTheCardAwayAndItsButtonFliesBack)
{
    TourOverlay& o = playing(tourOf({placeStop({id(1)})}));
    ASSERT_NE(o.card(), nullptr);
    EXPECT_FALSE(o.card()->away());
    CanvasViewport far = shown().viewport();
    // Moves the board 5000 pixels to the right, far beyond the 1200-wide canvas, without changing
    // the stop.
    far.offset.width += 5000;
    shown().setViewport(far);
    settleEvents();
    EXPECT_TRUE(TourOverlay::place(player(), shown()).away);
    // The card is asked for again after events have run, because the overlay may have built
    // another one in the meantime.
    ASSERT_NE(o.card(), nullptr);
    EXPECT_TRUE(o.card()->away());
    auto* show = o.card()->findChild<Button*>(QStringLiteral("tour.card.showPlace"));
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(HoverName::of(show), nullptr);
    show->click();
    // The whole flight, frame by frame on the shared clock.
    for (int i = 0; i < 80; ++i) {
        // The flight advances only with the shared clock. Events run after each step, so the
        // canvas and the card follow every frame and not just the last one.
        clock.advance(ViewportFlight::frameMs);
        settleEvents();
    }
    // The button flies back to the stop: its hole lies inside the visible area again.
    const TourOverlay::Placement back = TourOverlay::place(player(), shown());
    // Checked before the hole is dereferenced. A hole that merely exists would not be enough, so
    // the next lines also require it to lie wholly inside the visible area.
    ASSERT_TRUE(back.hole);
    EXPECT_FALSE(back.away);
    EXPECT_TRUE(back.visible.contains(*back.hole))
        << back.hole->minX() << ' ' << back.hole->minY() << ' ' << back.hole->width() << ' ' << back.hole->height();
    ASSERT_NE(o.card(), nullptr);
    EXPECT_FALSE(o.card()->away());
}

TEST_F(TourViewsTest, ANarrowCanvasFoldsAPlaceStopAndTheCompactCardKeepsToTheDockSide)
{
    struct Case {
        int width;
        std::optional<TourPlayer::CardDock> dock;
        bool folded;
        bool leading;
    };
    // 832 is the narrowest canvas that keeps the full card; one pixel less folds it. Without a
    // dock the compact card goes to the trailing side.
    const Case cases[] = {
        {831, std::nullopt, true, false},
        {832, std::nullopt, false, false},
        {831, TourPlayer::CardDock{TourPlayer::CardSide::leading, 40}, true, true},
        {831, TourPlayer::CardDock{TourPlayer::CardSide::trailing, 40}, true, false},
    };
    for (const Case& c : cases) {
        // Drops the last view, so that the new width takes effect: playing() would otherwise keep
        // the old view and its size.
        view.reset();
        makeView({c.width, 700});
        view->show();
        TourOverlay& o = playing(tourOf({placeStop({id(1)})}));
        if (c.dock) {
            // Docked by a drop on that side of the visible area.
            const Rect v = shown().visibleScreenRect();
            // Only the side is read from the table. The drop lies 10 pixels inside the matching
            // edge, and the player itself works out the dock from it.
            player().dockCard({c.dock->side == TourPlayer::CardSide::leading ? v.minX() + 10 : v.maxX() - 10, 300});
            settleEvents();
        }
        const TourOverlay::Placement at = TourOverlay::place(player(), shown());
        EXPECT_EQ(at.folded, c.folded) << c.width;
        EXPECT_EQ(o.compactCard() != nullptr, c.folded);
        EXPECT_EQ(o.card() != nullptr, !c.folded);
        if (c.folded) {
            const Rect v = shown().visibleScreenRect();
            // The compact card keeps 16 pixels from the edge and is 340 wide, so its centre is 16
            // + 170 from the side it stands on.
            EXPECT_DOUBLE_EQ(at.compactCenter.x, c.leading ? v.minX() + 16 + 170 : v.maxX() - 16 - 170);
            EXPECT_DOUBLE_EQ(at.compactCenter.y, v.minY() + 16 + 46);
            EXPECT_EQ(o.compactCard()->width(), 340);
        }
        // Ends this case's tour before the next pass destroys the view beneath it.
        player().end(false);
        settleEvents();
    }
}

TEST_F(TourViewsTest, OnlyTheCardAndTheRailTakePresses)
{
    TourOverlay& o = playing(tourOf({placeStop({id(1)}), placeStop({id(2)})}));
    // Automatic playing has to run here, or the pause at the end of the test would prove nothing.
    player().setAuto(true);
    ASSERT_NE(o.card(), nullptr);
    ASSERT_NE(o.rail(), nullptr);
    ASSERT_NE(o.minimap(), nullptr);
    EXPECT_TRUE(o.minimap()->isVisible());
    const TourOverlay::Placement at = TourOverlay::place(player(), shown());
    // childAt passes over hidden children and those that let the mouse through, so null means that
    // the press lands on the canvas itself.
    const auto holder = [&](QPointF p) { return view->childAt(p.toPoint()); };
    // The dimmed board, the hole, the resting pointer and the minimap belong to the canvas.
    EXPECT_EQ(holder({20, 400}), nullptr);
    ASSERT_TRUE(at.hole);
    EXPECT_EQ(holder({at.hole->midX(), at.hole->midY()}), nullptr);
    ASSERT_TRUE(at.restingPointer);
    // A little to the lower right of the tip, where the pointer is drawn, so the check meets the
    // pointer and not empty canvas beside it.
    EXPECT_EQ(holder({at.restingPointer->x + 2, at.restingPointer->y + 2}), nullptr);
    // The minimap was checked as visible above, so null here means it lets presses through, not
    // that it is absent.
    EXPECT_EQ(holder(o.minimap()->geometry().center()), nullptr);
    EXPECT_NE(holder(o.card()->geometry().center()), nullptr);
    EXPECT_NE(holder(o.rail()->geometry().center()), nullptr);
    // A press on the dimmed board reaches the canvas, which pauses the tour.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(20, 400));
    EXPECT_FALSE(player().playing());
}

// ---- the card

TEST(TourCardTexts, PositionSubtitleActionsAndTheCompactLine)
{
    Board board;
    board.nodes = {named(1, "入口", {0, 0, 10, 10}), named(2, "出口", {0, 0, 10, 10}), named(3, "倉庫", {0, 0, 10, 10})};
    // Five targets, of which 4 and 5 are not on the board. The subtitle names the first two and
    // says nothing of the rest.
    const TourStop place = placeStop({id(1), id(2), id(3), id(4), id(5)});
    EXPECT_EQ(TourCardText::position(place, 1, 5, false), QStringLiteral("2 / 5"));
    // The last argument says that stops are still being written. The … then marks the total as not
    // final.
    EXPECT_EQ(TourCardText::position(place, 1, 5, true), QStringLiteral("2 / 5…"));
    // A summary shows its own word in place of the numbers, whatever its index and even while
    // writing goes on.
    EXPECT_EQ(TourCardText::position(kindStop(TourStop::Kind::summary), 4, 5, true), QStringLiteral("まとめ"));
    EXPECT_EQ(TourCardText::subtitle(place, board), QStringLiteral("入口・出口"));
    // A target that is no longer on the board keeps its place in the subtitle under the general
    // word 要素 and is not skipped.
    EXPECT_EQ(TourCardText::subtitle(placeStop({QUuid::createUuid(), id(3)}), board), QStringLiteral("要素・倉庫"));
    EXPECT_EQ(TourCardText::subtitle(kindStop(TourStop::Kind::narration), board), QStringLiteral("ボード外の補足"));
    EXPECT_EQ(TourCardText::subtitle(placeStop({}), board), QString());

    TourStop summary = kindStop(TourStop::Kind::summary);
    // Keeping the summary on the board needs two things: the tour is of the explain kind and the
    // summary has points. The checks take away one condition at a time.
    summary.points = {QStringLiteral("見直す")};
    const Tour explain = tourOf({summary}, Tour::Kind::explain);
    const Tour plain = tourOf({summary});
    EXPECT_EQ(TourCardText::actions(summary, explain), (QStringList{QStringLiteral("ボードに残す"), QStringLiteral("AI に頼む")}));
    EXPECT_EQ(TourCardText::actions(summary, plain), QStringList{QStringLiteral("AI に頼む")});
    summary.points.clear();
    EXPECT_EQ(TourCardText::actions(summary, explain), QStringList{QStringLiteral("AI に頼む")});
    // A comment needs a place on the board, so only the stop with a place offers it; summary and
    // narration have none.
    EXPECT_EQ(TourCardText::actions(place, plain), (QStringList{QStringLiteral("AI に頼む"), QStringLiteral("コメント")}));
    EXPECT_EQ(TourCardText::actions(kindStop(TourStop::Kind::narration), plain), QStringList{QStringLiteral("AI に頼む")});

    const QStringList three{QStringLiteral("一。"), QStringLiteral("二。"), QStringLiteral("三。")};
    // The number counts the sentences shown so far, and the latest of them is returned: 2 gives
    // the second sentence. 0 already gives the first, so the compact card is not blank before the
    // reveal starts. No sentences at all give an empty text.
    EXPECT_EQ(TourCardText::compactSentence(three, 0), three[0]);
    EXPECT_EQ(TourCardText::compactSentence(three, 2), three[1]);
    EXPECT_EQ(TourCardText::compactSentence(three, 3), three[2]);
    EXPECT_EQ(TourCardText::compactSentence({}, 0), QString());
}

TEST(TourCardTexts, BeatsUnderlineTheFirstOccurrenceAndMarkOnlyTheRunningOne)
{
    TourStop stop = placeStop({});
    const QString text = QStringLiteral("入口と出口、また入口.*を見る");
    // Five beats give three marks: the third belongs to sentence 1, and the fourth's word does not
    // occur in the text.
    stop.beats = {TourBeat{0, QStringLiteral("入口"), TourBeat::Gesture::point, {}, {}, 0},
                  TourBeat{0, QStringLiteral("出口"), TourBeat::Gesture::point, {}, {}, 0},
                  TourBeat{1, QStringLiteral("出口"), TourBeat::Gesture::point, {}, {}, 0},
                  TourBeat{0, QStringLiteral("ない"), TourBeat::Gesture::point, {}, {}, 0},
                  // A pattern's characters are matched as they are.
                  TourBeat{0, QStringLiteral("口.*"), TourBeat::Gesture::point, {}, {}, 0}};
    // Asks for sentence 0 with beat 1 as the running one. That is 出口, so only the second mark gets
    // a background while the others are just underlined.
    const auto marks = TourCardText::marks(stop, 0, text, 1, false);
    ASSERT_EQ(marks.size(), 3);
    // 入口 occurs at 0 and again at 8; the mark goes to the first.
    EXPECT_EQ(marks[0].start, 0);
    EXPECT_EQ(marks[0].length, 2);
    EXPECT_TRUE(marks[0].format.fontUnderline());
    EXPECT_FALSE(marks[0].format.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(marks[1].start, 3);
    EXPECT_TRUE(marks[1].format.hasProperty(QTextFormat::BackgroundBrush));
    // Taken literally, 口.* occurs only at 9. Read as a pattern it would already match at 1, so
    // this position tells the two apart.
    EXPECT_EQ(marks[2].start, 9);
    EXPECT_TRUE(TourCardText::marks(stop, 0, text, std::nullopt, false).size() == 3);
    for (const auto& m : TourCardText::marks(stop, 0, text, std::nullopt, false))
        EXPECT_FALSE(m.format.hasProperty(QTextFormat::BackgroundBrush));
}

TEST_F(TourViewsTest, TheRevealDrivesTheOpacitiesAndThePointsComeUpOneAfterAnother)
{
    // Two sentences from the default body and three points, so each part of the reveal can be told
    // from the next.
    TourStop stop = placeStop({id(1)});
    stop.points = {QStringLiteral("一つ目"), QStringLiteral("二つ目"), QStringLiteral("三つ目")};
    TourOverlay& o = playing(tourOf({stop}));
    ASSERT_NE(o.card(), nullptr);
    TourCard* card = o.card();
    ASSERT_EQ(card->sentenceRows().size(), 2);
    // Nothing has been revealed yet, since the fake clock has not moved. The rows already exist,
    // faint at 0.14, so the card keeps its layout while the text comes up.
    ASSERT_EQ(player().shownSentences(), 0);
    for (TourTextView* row : card->sentenceRows())
        EXPECT_DOUBLE_EQ(row->opacity(), 0.14);
    for (TourTextView* row : card->pointRows())
        EXPECT_DOUBLE_EQ(row->opacity(), 0.14);
    EXPECT_DOUBLE_EQ(card->actionRowOpacity(), 0.5);
    // The action buttons work before the reveal.
    EXPECT_TRUE(card->findChild<Button*>(QStringLiteral("tour.card.ask"))->isEnabled());
    // Up to the moment the last sentence shows; then the points come up 0.08 s apart.
    for (int i = 0; i < 4000 && player().shownSentences() < 2; ++i)
        clock.advance(5);
    ASSERT_EQ(player().shownSentences(), 2);
    // The reveal must change the card in place. A rebuilt card would also leave the row pointers
    // below dangling.
    ASSERT_EQ(o.card(), card);
    EXPECT_DOUBLE_EQ(card->actionRowOpacity(), 1);
    const QList<TourTextView*> points = card->pointRows();
    // At 40 to 45 ms the first point has begun, while the second waits for 80 ms.
    clock.advance(40);
    EXPECT_GT(points[0]->opacity(), 0.14);
    EXPECT_DOUBLE_EQ(points[1]->opacity(), 0.14);
    // Now 120 to 125 ms have passed: beyond the second point's start at 80 and short of the
    // third's at 160.
    clock.advance(80);
    EXPECT_GT(points[1]->opacity(), 0.14);
    EXPECT_DOUBLE_EQ(points[2]->opacity(), 0.14);
    clock.advance(1000);
    for (TourTextView* row : points)
        EXPECT_DOUBLE_EQ(row->opacity(), 1);
    // A sentence that the reveal has passed rests at 0.92, slightly below the finished points.
    EXPECT_DOUBLE_EQ(card->sentenceRows()[0]->opacity(), 0.92);
}

TEST_F(TourViewsTest, TheCardShowsTheStopAndItsActionsCallTheProjectModel)
{
    // Three targets, although the subtitle shows two names. Only the second sentence has a beat,
    // which the hover checks below use.
    TourStop stop = placeStop({id(1), id(2), id(3)});
    stop.beats = {TourBeat{1, QStringLiteral("次へ"), TourBeat::Gesture::point, {id(2)}, {}, 0}};
    // The last argument marks the tour as still being written, hence the … after the position.
    TourOverlay& o = playing(tourOf({stop, placeStop({id(2)})}), {1200, 800}, true);
    QStringList asked;
    QStringList commented;
    TourCardActions actions;
    actions.askAI = [&](const TourStop& s) { asked.append(s.title); };
    actions.comment = [&](const TourStop& s) { commented.append(s.title); };
    // The callbacks are set when the card is already up. It is fetched only after events have
    // settled, so the test holds the card that has them.
    o.setActions(actions);
    settleEvents();
    TourCard* card = o.card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->positionText(), QStringLiteral("1 / 2…"));
    EXPECT_EQ(card->subtitleText(), QStringLiteral("入口・出口"));
    EXPECT_EQ(card->actionTitles(), (QStringList{QStringLiteral("AI に頼む"), QStringLiteral("コメント")}));
    EXPECT_EQ(card->width(), 440);
    for (const char* name : {"tour.card.ask", "tour.card.comment"}) {
        auto* b = card->findChild<Button*>(QString::fromUtf8(name));
        ASSERT_NE(b, nullptr);
        // Both actions must explain themselves on hover, and a click at their centre must reach
        // them.
        EXPECT_NE(HoverName::of(b), nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    settleEvents();
    // Exactly one entry in each list: a click calls its own action once and not its neighbour's.
    EXPECT_EQ(asked, QStringList{stop.title});
    EXPECT_EQ(commented, QStringList{stop.title});

    // The hover of sentence rows: one without beats sets nothing; a late leave clears nothing.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card->sentenceRows()[0], &enter);
    EXPECT_FALSE(player().hoverSentence());
    QApplication::sendEvent(card->sentenceRows()[1], &enter);
    EXPECT_EQ(player().hoverSentence(), 1);
    QApplication::sendEvent(card->sentenceRows()[0], &leave);
    // Row 0's leave arrives late and must not clear what row 1 has set. Only the row that is
    // hovered may clear it.
    EXPECT_EQ(player().hoverSentence(), 1);
    QApplication::sendEvent(card->sentenceRows()[1], &leave);
    EXPECT_FALSE(player().hoverSentence());

    // The fold button folds; the compact card's click unfolds.
    auto* fold = card->findChild<Button*>(QStringLiteral("tour.card.fold"));
    ASSERT_NE(fold, nullptr);
    QTest::mouseClick(fold, Qt::LeftButton, {}, fold->rect().center());
    settleEvents();
    // The fold state is optional: empty means automatic, true and false are the reader's own
    // choice. The button stores true, and the click on the compact card stores false instead of
    // going back to empty.
    EXPECT_EQ(player().cardFolded(), true);
    ASSERT_NE(o.compactCard(), nullptr);
    // The compact card leaves out the …, although the same tour is still being written.
    EXPECT_EQ(o.compactCard()->positionText(), QStringLiteral("1 / 2"));
    QTest::mouseClick(o.compactCard(), Qt::LeftButton, {}, QPoint(100, 20));
    settleEvents();
    EXPECT_EQ(player().cardFolded(), false);
    EXPECT_NE(o.card(), nullptr);
}

TEST_F(TourViewsTest, DroppingTheCardDocksItAtTheHostCentrePlusTheDrag)
{
    TourOverlay& o = playing(tourOf({placeStop({id(1)})}));
    TourCard* card = o.card();
    ASSERT_NE(card, nullptr);
    // Taken before the drag, because the dock's expected height is worked out from where the card
    // started.
    const QPoint center = card->geometry().center();
    QWidget* header = card->header();
    const QPoint start = header->rect().center();
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    // Built by hand so that it carries the left button as held, which makes it a drag and not a
    // mere hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-600, 40)), header->mapToGlobal(QPointF(start + QPoint(-600, 40))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header, &move);
    // While the button is down, the player holds only the distance from the press. The dock is
    // decided on release.
    EXPECT_EQ(player().cardDrag(), (Size{-600, 40}));
    QTest::mouseRelease(header, Qt::LeftButton, {}, start + QPoint(-600, 40));
    settleEvents();
    // The drag must fall back to zero together with the docking. Otherwise its distance would be
    // added to the docked place a second time.
    EXPECT_EQ(player().cardDrag(), (Size{0, 0}));
    ASSERT_TRUE(player().cardDock());
    // The card starts on the right, so 600 pixels to the left bring its centre to the leading
    // side.
    EXPECT_EQ(player().cardDock()->side, TourPlayer::CardSide::leading);
    const Rect v = shown().visibleScreenRect();
    // The dock stores the card's upper edge within the visible area: the old centre moved by 40,
    // less half the height, less the area's top. The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(player().cardDock()->top, center.y() + 40 - player().cardHeight() / 2 - v.minY(), 1.5);
    // A double-click gives the card back to automatic placement.
    QTest::mouseDClick(o.card()->header(), Qt::LeftButton, {}, start);
    EXPECT_FALSE(player().cardDock());
}

TEST_F(TourViewsTest, FileChipsShowOnlyPathsInsideTheProjectAndOpenThemThere)
{
    const QString root = model->root().project().rootURL;
    QDir(root).mkpath(QStringLiteral("docs"));
    QFile file(root + QStringLiteral("/docs/plan.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A link inside the project that leads out of it. out/passwd looks like an inner path, and
    // only resolving the link shows where it ends.
    ASSERT_EQ(::symlink("/etc", (root + QStringLiteral("/out")).toLocal8Bit().constData()), 0);
    TourStop stop = placeStop({id(1)});
    // One path that belongs, then one going up, an absolute one, one from the home directory, one
    // through the link, a repeat of the first, and one inside the project that does not exist.
    stop.files = {QStringLiteral("docs/plan.md"), QStringLiteral("../secret.txt"), QStringLiteral("/etc/passwd"),
                  QStringLiteral("~/notes.txt"), QStringLiteral("out/passwd"), QStringLiteral("docs/plan.md"),
                  QStringLiteral("docs/missing.md")};
    TourOverlay& o = playing(tourOf({stop}));
    QStringList opened;
    TourCardActions actions;
    actions.openFile = [&](const QString& path) { opened.append(path); };
    o.setActions(actions);
    settleEvents();
    ASSERT_NE(o.card(), nullptr);
    // The repeated path appears once. The missing file keeps its chip, so a chip depends on where
    // the path leads and not on whether the file is there.
    EXPECT_EQ(o.card()->chipPaths(), (QStringList{QStringLiteral("docs/plan.md"), QStringLiteral("docs/missing.md")}));
    // Several chips share this name; findChild returns one, and the path opened shows that it is
    // the first.
    auto* chip = o.card()->findChild<Button*>(QStringLiteral("tour.card.file"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    ASSERT_EQ(opened.size(), 1);
    // The callback gets the full path below the project's root, not the relative one written in
    // the stop.
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/docs/plan.md")));
    EXPECT_TRUE(opened[0].startsWith(root));
}

// ---- the rail

TEST(TourRailFigures, TrackSegmentsStubSpeedAndWritingLines)
{
    // Each stop takes 26 pixels, and a tour still being written takes one place more: 5 × 26 = 130
    // and 6 × 26 = 156. Twenty stops would need 520, but the track ends at 338.
    EXPECT_DOUBLE_EQ(TourRail::trackWidth(5, false), 130);
    EXPECT_DOUBLE_EQ(TourRail::trackWidth(5, true), 156);
    EXPECT_DOUBLE_EQ(TourRail::trackWidth(20, false), 338);
    EXPECT_DOUBLE_EQ(TourRail::trackWidth(20, true), 338);
    // Gaps of 4 pixels lie between the segments: (130 − 4 × 4) / 5 = 22.8, and for the capped
    // track (338 − 19 × 4) / 20 = 13.1.
    EXPECT_NEAR(TourRail::segmentWidth(5, false), 22.8, 1e-9);
    EXPECT_NEAR(TourRail::segmentWidth(20, false), 13.1, 1e-9);
    // While writing, an 18-pixel stub follows the last segment, which makes five gaps instead of
    // four.
    EXPECT_NEAR(TourRail::segmentWidth(5, true), (156 - 18 - 5 * 4) / 5.0, 1e-9);
    // A running segment is lit by its progress, half of 22.8 being 11.4, but never by less than 4,
    // so it can be seen at the very start. One that is not running is lit in full whatever its
    // progress.
    EXPECT_DOUBLE_EQ(TourRail::litWidth(22.8, true, 0), 4);
    EXPECT_DOUBLE_EQ(TourRail::litWidth(22.8, true, 0.5), 11.4);
    EXPECT_DOUBLE_EQ(TourRail::litWidth(22.8, false, 0), 22.8);
    EXPECT_EQ(TourRail::speedLabel(1), QStringLiteral("1×"));
    EXPECT_EQ(TourRail::speedLabel(1.2), QStringLiteral("1.2×"));
    EXPECT_EQ(TourRail::speedLabel(0.8), QStringLiteral("0.8×"));
    EXPECT_EQ(TourRail::speedLabel(1.5), QStringLiteral("1.5×"));
    // With nothing read yet, no number is shown. A retry takes precedence over the count.
    EXPECT_EQ(TourRail::writingLine(false, 0), QStringLiteral("ボードを読み込み中…"));
    EXPECT_EQ(TourRail::writingLine(false, 12), QStringLiteral("ボードを読み込み中 · 12 件"));
    EXPECT_EQ(TourRail::writingLine(true, 12), QStringLiteral("応答が途切れたため再試行中…"));
    // The hovered segment comes first, then the one being left. Leaving 2 while 3 is already
    // hovered keeps 3, so the order in which enter and leave arrive does not matter.
    EXPECT_EQ(TourRail::afterLeave(3, 2), 3);
    EXPECT_EQ(TourRail::afterLeave(3, 3), std::nullopt);
}

TEST_F(TourViewsTest, TheRailFollowsThePhaseAndThePlayer)
{
    // Made here because writing starts without playing(), which would otherwise make the view.
    makeView({1200, 800});
    view->show();
    player().beginWriting(QStringLiteral("「全体」を書いています"), TourPlan::Scope{});
    settleEvents();
    TourRail* rail = overlay()->rail();
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->texts(), (QStringList{QStringLiteral("「全体」を書いています"), QStringLiteral("ボードを読み込み中…")}));
    EXPECT_TRUE(rail->animating());
    player().noteRetry();
    settleEvents();
    EXPECT_EQ(rail->texts().value(1), QStringLiteral("応答が途切れたため再試行中…"));
    player().fail(QStringLiteral("通信が中断されました。"));
    settleEvents();
    // After a failure the message stands alone; neither the subject nor the progress line remains.
    EXPECT_EQ(rail->texts(), QStringList{QStringLiteral("通信が中断されました。")});
    EXPECT_TRUE(rail->controls().contains(QStringLiteral("tour.rail.chooseAgain")));
    auto* again = rail->findChild<Button*>(QStringLiteral("tour.rail.chooseAgain"));
    QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
    settleEvents();
    // Choosing again does two things: it returns the player to idle and opens the launcher through
    // the layout's flag.
    EXPECT_EQ(player().phase(), TourPlayer::Phase::idle);
    EXPECT_TRUE(model->root().layout().tourLauncherOpen());
    // Closes the launcher again, so the rest of the test runs without it.
    model->root().layout().setTourLauncherOpen(false);

    // Playing a fresh tour: no regenerate; voice off shows the slashed speaker and no speed.
    QList<TourStop> stops;
    for (int i = 0; i < 5; ++i)
        stops.append(placeStop({id(1 + i % 3)}));
    stops[4].kind = TourStop::Kind::summary;
    TourOverlay& o = playing(tourOf(stops));
    rail = o.rail();
    // The whole list in order, so a control too many fails as well. Neither speed nor regenerate
    // is there: the voice is off and the tour is not a saved one.
    EXPECT_EQ(rail->controls(), (QStringList{QStringLiteral("tour.rail.close"), QStringLiteral("tour.rail.subject"),
                                             QStringLiteral("tour.rail.previous"), QStringLiteral("tour.rail.track"),
                                             QStringLiteral("tour.rail.next"), QStringLiteral("tour.rail.voice"),
                                             QStringLiteral("tour.rail.auto"), QStringLiteral("tour.rail.counter")}));
    auto* voice = rail->findChild<Button*>(QStringLiteral("tour.rail.voice"));
    EXPECT_EQ(voice->symbol(), QStringLiteral("speaker.slash"));
    // The hover name says what a press will do, while the symbol shows the present state. The
    // automatic button's label works like the name.
    EXPECT_EQ(HoverName::of(voice)->name(), QStringLiteral("音声をオン"));
    EXPECT_FALSE(rail->findChild<Button*>(QStringLiteral("tour.rail.previous"))->isEnabled());
    EXPECT_EQ(rail->track()->width(), 130);
    EXPECT_TRUE(rail->texts().contains(QStringLiteral("自動再生")));
    EXPECT_TRUE(rail->texts().contains(QStringLiteral("1 / 5")));
    player().setAuto(true);
    settleEvents();
    EXPECT_TRUE(rail->texts().contains(QStringLiteral("一時停止")));
    EXPECT_EQ(rail->findChild<Button*>(QStringLiteral("tour.rail.auto"))->symbol(), QStringLiteral("pause.fill"));
    player().setAuto(false);
    player().setVoiceOn(true);
    player().setVoiceSpeed(1.2);
    settleEvents();
    // The speed shows only while the voice is on, so it is checked between turning the voice on
    // and off again.
    EXPECT_TRUE(rail->texts().contains(QStringLiteral("1.2×")));
    EXPECT_EQ(rail->findChild<Button*>(QStringLiteral("tour.rail.voice"))->symbol(), QStringLiteral("speaker.wave.2.fill"));
    player().setVoiceOn(false);
    settleEvents();

    // Segments: a click goes there; the next button past the last stop ends the tour.
    QWidget* track = rail->track();
    const double w = TourRail::segmentWidth(5, false);
    // Segments repeat every 22.8 + 4 = 26.8 pixels, so the middle of segment 3 is at 80.4 + 11.4,
    // about 91.
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(int(3 * (w + 4) + w / 2), 13));
    settleEvents();
    EXPECT_EQ(player().index(), 3);
    // Hovering from segment 2 straight into 3 leaves 3; leaving the track clears it.
    track = rail->track();
    // Two moves, to about x 58 in segment 2 and x 85 in segment 3, with none in the gap between
    // them, so the hover passes straight from one to the other.
    QTest::mouseMove(track, QPoint(int(2 * (w + 4) + 5), 13));
    QTest::mouseMove(track, QPoint(int(3 * (w + 4) + 5), 13));
    EXPECT_EQ(rail->hoveredStop(), 3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(track, &leave);
    EXPECT_FALSE(rail->hoveredStop());
    // From stop 3, the first press goes to the last stop and the second past it, which ends the
    // tour. The rail is looked up anew in each round.
    for (int i = 0; i < 2; ++i) {
        auto* next = overlay()->rail()->findChild<Button*>(QStringLiteral("tour.rail.next"));
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        settleEvents();
    }
    EXPECT_EQ(player().phase(), TourPlayer::Phase::idle);
    // With the tour over, the overlay is gone from its layer, and rail and track with it.
    EXPECT_EQ(overlay(), nullptr);

    // A replayed saved tour shows the regenerate button; the player keeps 12 stops at most.
    QList<TourStop> many;
    for (int i = 0; i < 12; ++i)
        many.append(placeStop({id(1)}));
    // A date of saving is what makes this tour a replayed one. The view already exists, so the
    // size given here changes nothing.
    TourOverlay& again2 = playing(tourOf(many), {1200, 800}, false, Date{800000000});
    EXPECT_TRUE(again2.rail()->controls().contains(QStringLiteral("tour.rail.regenerate")));
    // 12 × 26 = 312, still below the track's limit of 338.
    EXPECT_EQ(again2.rail()->track()->width(), 312);
}

namespace {

// The rail as a frame shows it: its size, its centre on the canvas and the place of every control
// it draws.
struct RailShape {
    QSize size;
    QPoint centre;
    // One line of text for each visible control, sorted, with places measured from the rail's own
    // corner.
    QStringList parts;
    // The canvas centres the rail on a point: rounding may put it a pixel either way.
    bool sameAs(const RailShape& other) const
    {
        // Size and controls must match exactly; only the centre may differ by a pixel. Since the
        // controls' places are relative to the rail, such a shift does not change them.
        return size == other.size && (centre - other.centre).manhattanLength() <= 1 && parts == other.parts;
    }
    // Used in the failure message, so a frame that does not fit can be compared with the two
    // shapes allowed.
    std::string text() const
    {
        return QStringLiteral("%1x%2 at %3,%4: %5")
            .arg(size.width())
            .arg(size.height())
            .arg(centre.x())
            .arg(centre.y())
            .arg(parts.join(QStringLiteral("; ")))
            .toStdString();
    }
};

// Looks at direct children only, as the rail lays out those itself, and skips hidden ones, which
// no frame would show.
RailShape railShape(const QWidget* rail)
{
    RailShape shape{rail->size(), rail->geometry().center(), {}};
    for (const QWidget* part : rail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!part->isHidden()) {
            const QRect r = part->geometry();
            shape.parts << QStringLiteral("%1 %2 %3,%4 %5x%6")
                               .arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())
                               .arg(r.x())
                               .arg(r.y())
                               .arg(r.width())
                               .arg(r.height());
        }
    // The order of children can change when controls are raised or made anew. Sorting keeps that
    // from counting as another shape.
    shape.parts.sort();
    return shape;
}

// The rail's shape at every moment a frame can be drawn: each paint of the rail or of what it
// holds, each drawing request of its window, and each queued call, between which the window may
// be drawn.
struct RailFrames : QObject {
    explicit RailFrames(QWidget* rail) : rail(rail) {}
    // Installed on the application, so it sees an event before its receiver does and records the
    // shape as it is at that moment. It returns false in every branch, so no event is held back
    // and the rail behaves as it would without it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Once the rail has been destroyed there is nothing to measure, and the guarded pointer is
        // null.
        if (!rail || (type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::MetaCall))
            return false;
        if (type == QEvent::Paint) {
            // Paints count only for the rail and what is inside it. The other two kinds are
            // recorded whoever receives them.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || (widget != rail && !rail->isAncestorOf(widget)))
                return false;
            ++paints;
        }
        frames.push_back(railShape(rail));
        return false;
    }
    // A guarded pointer, because events may go on arriving after the rail has been deleted.
    QPointer<QWidget> rail;
    std::vector<RailShape> frames;
    // Counts paints alone, since the other two events do not prove that the rail was drawn. The
    // test waits on this number.
    int paints = 0;
};

} // namespace

// A stop change, by the next button or a segment, draws the rail in the shape it had or in the
// one it settles in, never squeezed around the controls it kept with the others piled on them,
// the counter's new width included.
TEST_F(TourViewsTest, EveryFrameOfAStopChangeShowsTheRailWhole)
{
    QList<TourStop> stops;
    for (int i = 0; i < 10; ++i)
        stops.append(placeStop({id(1 + i % 3)}, QStringLiteral("見どころ %1").arg(i + 1)));
    // Saved tour and voice on together bring regenerate and speed into the rail, so there are more
    // controls that could be misplaced.
    TourOverlay& o = playing(tourOf(stops), {1200, 800}, false, Date{800000000});
    player().setVoiceOn(true);
    settleEvents();
    // Each change starts where the last one ended. Going to index 9 widens the counter to "10 /
    // 10", and going back to 8 narrows it, so both directions are covered.
    const struct {
        const char* how;
        qsizetype to;
    } changes[] = {{"next", 1}, {"segment", 4}, {"segment", 9}, {"previous", 8}};
    for (const auto& change : changes) {
        SCOPED_TRACE(std::string(change.how) + " to " + std::to_string(change.to));
        TourRail* rail = o.rail();
        ASSERT_TRUE(rail);
        // Measured before the filter is installed and before the click, so it is the settled shape
        // of the old stop.
        const RailShape before = railShape(rail);
        RailFrames watch(rail);
        qApp->installEventFilter(&watch);
        if (std::string_view(change.how) == "segment") {
            QWidget* track = rail->track();
            const double w = TourRail::segmentWidth(player().count(), false);
            // With ten stops a segment is 22.4 wide and repeats every 26.4, so the middle of
            // segment 9 is at about x 248.
            QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(int(double(change.to) * (w + 4) + w / 2), 13));
        } else {
            auto* button = rail->findChild<Button*>(QStringLiteral("tour.rail.") + QString::fromLatin1(change.how));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }
        // Until the canvas has drawn the rail at the new stop.
        for (int turns = 0; turns < 100 && (player().index() != change.to || watch.paints == 0); ++turns)
            test::awaitEvents(100);
        settleEvents();
        // Removed before the final shape is measured, so the frames hold only what happened during
        // the change.
        qApp->removeEventFilter(&watch);
        ASSERT_EQ(player().index(), change.to);
        EXPECT_GT(watch.paints, 0) << "the rail was drawn at the new stop";
        const RailShape after = railShape(rail);
        EXPECT_TRUE(rail->texts().contains(QStringLiteral("%1 / 10").arg(change.to + 1)));
        // A frame may match either shape, because the old one can still be drawn after the click.
        // Anything in between fails.
        for (const RailShape& frame : watch.frames)
            EXPECT_TRUE(frame.sameAs(before) || frame.sameAs(after))
                << "drawn " << frame.text() << "\nbefore " << before.text() << "\nsettled " << after.text();
    }
}

// ---- the pointer and the minimap

TEST(TourCursorView, TheNameTagIsNeverCutAndTheTipSitsAtTheCentre)
{
    // The tag must hold the whole name in its own font, with at least 12 pixels to spare.
    EXPECT_GE(TourCursor::tagWidth(), QFontMetricsF(Theme::font(10.5, QFont::DemiBold)).horizontalAdvance(QStringLiteral("Wexly AI")) + 12);
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TourCursor::paint(painter, QPointF(20, 20), false);
    painter.end();
    // The arrow's fill just inside its tip, and the tag's far end.
    const QColor ai = Theme::resolve(Theme::aiFill(), false);
    // One pixel right of the tip and four below it. If the arrow were not anchored at the given
    // point, this pixel would be white or only partly covered.
    EXPECT_LT(test::distance(QColor::fromRgb(image.pixel(21, 24)), ai), 60);
    // The tag starts 14 pixels right of the tip and 14 below it. The pixel taken is 3 inside its
    // far end, so a tag cut short would miss it.
    const int tagEnd = int(20 + 14 + TourCursor::tagWidth() - 3);
    EXPECT_LT(test::distance(QColor::fromRgb(image.pixel(tagEnd, 20 + 14 + 4)), ai), 60);
}

TEST(TourMinimapPicture, EmptyBoardOneDotNarrationFirstAndTheMargin)
{
    // Makes the function that gives a stop's rectangle from the nodes' plain frames. It holds the
    // board by reference, so the board must outlive it.
    const auto rects = [](const Board& board) {
        return [&board](const TourStop& stop) {
            return TourPlacement::targetRect(stop, board, [](const BoardNode& n) { return n.frame; });
        };
    };
    const CanvasViewport v;
    const Rect visible{0, 0, 1000, 600};
    const QSizeF size(152, 92);
    Board empty;
    // With no nodes there are no bounds to scale by, so the visible area gets no outline either.
    const TourMinimap::Picture none = TourMinimap::picture(empty, v, visible, std::nullopt, 0, rects(empty), size);
    EXPECT_TRUE(none.nodes.isEmpty());
    EXPECT_TRUE(none.dots.isEmpty());
    EXPECT_FALSE(none.visible);

    Board board;
    board.nodes = {named(1, "a", {0, 0, 100, 100}), named(2, "b", {1000, 0, 100, 100}),
                   node(3, NodeKind::note, 1u, {10, 10, 20, 20})};
    const Tour one = tourOf({placeStop({id(1)})});
    const TourMinimap::Picture p1 = TourMinimap::picture(board, v, visible, one, 0, rects(board), size);
    EXPECT_EQ(p1.nodes.size(), 2); // the nested node is not drawn
    EXPECT_EQ(p1.dots.size(), 1);
    EXPECT_EQ(p1.current, 0);
    // Bounds 1100 × 100 grown by 40: k = min(152 / 1180, 92 / 180).
    EXPECT_NEAR(p1.scale, 152.0 / 1180.0, 1e-9);
    EXPECT_NEAR(p1.nodes[0].x(), 40 * p1.scale, 1e-9);
    // The smaller scale leaves space in height. The 180 units take about 23 of the 92 pixels, and
    // the rest is shared equally above and below.
    EXPECT_NEAR(p1.nodes[0].y(), (92 - 180 * p1.scale) / 2 + 40 * p1.scale, 1e-9);

    const Tour narrated = tourOf({kindStop(TourStop::Kind::narration), placeStop({id(1)}), placeStop({id(2)})});
    const TourMinimap::Picture p2 = TourMinimap::picture(board, v, visible, narrated, 0, rects(board), size);
    // Narration has no place and so no dot: three stops give two dots. At stop 0 no dot is
    // current, and at stop 1 it is dot 0, so a stop's index must not be used as a dot's index.
    EXPECT_EQ(p2.dots.size(), 2);
    EXPECT_FALSE(p2.current);
    EXPECT_EQ(TourMinimap::picture(board, v, visible, narrated, 1, rects(board), size).current, 0);
    // A canvas that shows more than the board: the outline reaches past the picture.
    CanvasViewport zoomedOut;
    // At a scale of 0.2, 1000 pixels of canvas span 5000 board units, about 644 pixels at the
    // picture's scale. The outline is expected at its full size, not cut to the 152-wide picture.
    zoomedOut.scale = 0.2;
    const TourMinimap::Picture p3 = TourMinimap::picture(board, zoomedOut, visible, narrated, 1, rects(board), size);
    ASSERT_TRUE(p3.visible);
    EXPECT_GT(p3.visible->width(), size.width());
}

// ---- hostile tours

TEST_F(TourViewsTest, HugeAndHostileToursStayBoundedAndInsideTheirBoxes)
{
    QList<BoardNode> nodes;
    // A grid of 20 columns, 150 units apart, so that the many targets below spread over a wide
    // part of the board.
    for (unsigned i = 1; i <= 300; ++i)
        nodes.append(named(i, "x", {double(i % 20) * 150, double(i / 20) * 150, 120, 90}));
    setNodes(nodes);
    const QString word(100000, QChar(u'語'));
    QString hostile = QStringLiteral("名前");
    hostile += QChar(0);
    hostile += QChar(0x202E);
    hostile += QStringLiteral("txt.exe");
    hostile += QChar(0x2067);
    QList<TourStop> stops;
    for (int i = 0; i < 12; ++i) {
        TourStop stop = placeStop({}, QString(1000, QChar(u'題')), QString(10000, QChar(u'文')));
        // Every seventh target names no node, and the other ids repeat after 300 nodes, so both
        // unknown and repeated targets come up in large numbers.
        for (int t = 0; t < 10000; ++t)
            stop.targets.append(t % 7 == 0 ? QUuid::createUuid() : id(1 + unsigned(t % 300)));
        // The first point is one unbroken word of 100,000 characters, which offers no place to
        // wrap; the others carry the control characters.
        for (int p = 0; p < 1000; ++p)
            stop.points.append(p == 0 ? word : hostile);
        stop.beats = {TourBeat{0, word, TourBeat::Gesture::point, {}, {}, 0}};
        stops.append(stop);
    }
    // The first three stops are the ones shown below. The second gets a body with a huge word, and
    // the third a title with control characters.
    stops[1].body = word + QStringLiteral("。") + hostile;
    stops[2].title = hostile;
    QElapsedTimer timer;
    timer.start();
    TourOverlay& o = playing(tourOf(stops), {1000, 700});
    const QRect inside = view->rect();
    for (int i = 0; i < 3; ++i) {
        // Gives folding back to the automatic rule, as the forced fold at the end of the last
        // round would otherwise stay. Either card may then appear, so the next lines accept both.
        player().setCardFolded(std::nullopt);
        settleEvents();
        QWidget* card = o.card() ? static_cast<QWidget*>(o.card()) : static_cast<QWidget*>(o.compactCard());
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(inside.contains(card->geometry())) << i;
        // Leaves 16 pixels free above and below, however long the text is.
        EXPECT_LE(card->height(), inside.height() - 32);
        EXPECT_TRUE(inside.contains(o.rail()->geometry())) << i;
        (void)grab();
        if (o.card()) {
            for (TourTextView* row : o.card()->findChildren<TourTextView*>()) {
                // Each row holds 1000 characters at most, plus the … that marks the cut.
                EXPECT_LE(row->text().size(), 1001);
                EXPECT_FALSE(row->text().contains(QChar(0x202E)));
                EXPECT_FALSE(row->text().contains(QChar(0)));
            }
        }
        // Forces the compact card, so that every stop visited is checked in both forms.
        player().setCardFolded(true);
        settleEvents();
        ASSERT_NE(o.compactCard(), nullptr);
        EXPECT_TRUE(inside.contains(o.compactCard()->geometry()));
        // The bound is 84 pixels, with room for two lines of 20, so neither the title nor the
        // sentence can make the compact card grow.
        EXPECT_LE(o.compactCard()->height(), 11 + 16 + 6 + 2 * 20 + 11);
        player().next();
        settleEvents();
    }
    // A wide limit that catches work growing out of proportion with the input rather than small
    // differences in speed.
    EXPECT_LT(timer.elapsed(), 60000);
}

// One inert line for every tour text, on the stage and in the launcher alike.
TEST(TourShownText, CutsAtTheLimitAndShowsControlsAndBidiAsTheReplacementGlyph)
{
    const QString ff = QStringLiteral("\uFFFD");
    // One character outside the basic plane, stored as two UTF-16 units. It shows whether the
    // limit counts characters or units.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString wide(100000, QLatin1Char('w'));
    struct Case {
        const char* what;
        QString text;
        qsizetype limit;
        QString shown;
    };
    // The … comes on top of the limit, so "abcdef" cut at 3 gives four characters. Replacement is
    // one glyph for one character, which keeps the count. In the last case "a" to NUL takes 6
    // places, so lineLimit − 6 letters follow before the ….
    const Case cases[] = {
        {"plain", QStringLiteral("入口"), 80, QStringLiteral("入口")},
        {"cut with an ellipsis", QStringLiteral("abcdef"), 3, QStringLiteral("abc…")},
        {"exactly the limit", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"nothing left", QStringLiteral("abc"), 0, QStringLiteral("…")},
        {"a negative limit", QStringLiteral("abc"), -5, QStringLiteral("…")},
        {"the empty text", QString(), 10, QString()},
        {"C0: NUL, tab, line feed, escape", QStringLiteral("a") + QChar(0) + QStringLiteral("\t\n\x1B"), 80,
         QStringLiteral("a") + ff + ff + ff + ff},
        {"DEL and C1 (NEL, CSI)", QStringLiteral("a\x7F\u0085\u009B"), 80, QStringLiteral("a") + ff + ff + ff},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029"), 80, QStringLiteral("a") + ff + QStringLiteral("b") + ff},
        {"overrides, embeddings, isolates and marks",
         QStringLiteral("a\u202Eb\u202Ac\u2067d\u2069e\u200Ff\u061C"), 80,
         QStringLiteral("a") + ff + QStringLiteral("b") + ff + QStringLiteral("c") + ff + QStringLiteral("d") + ff +
             QStringLiteral("e") + ff + QStringLiteral("f") + ff},
        {"a name with NUL and RTL controls", QStringLiteral("名前") + QChar(0) + QStringLiteral("\u202Etxt.exe\u2067"), 80,
         QStringLiteral("名前") + ff + ff + QStringLiteral("txt.exe") + ff},
        {"a surrogate pair counts as one", pair + pair + pair, 2, pair + pair + QStringLiteral("…")},
        {"a pair at the limit is kept whole", QStringLiteral("ab") + pair, 3, QStringLiteral("ab") + pair},
        {"lone surrogates", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00), 80,
         QStringLiteral("a") + ff + QStringLiteral("b") + ff},
        {"a 100,000-character word", QStringLiteral("a\u202Eb\nc") + QChar(0) + wide, TourText::lineLimit,
         QStringLiteral("a") + ff + QStringLiteral("b") + ff + QStringLiteral("c") + ff +
             QString(TourText::lineLimit - 6, QLatin1Char('w')) + QStringLiteral("…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TourText::shown(c.text, c.limit), c.shown) << c.what;
    // The launcher's lines take the line limit when none is given.
    EXPECT_EQ(TourText::shown(wide), QString(TourText::lineLimit, QLatin1Char('w')) + QStringLiteral("…"));
}

} // namespace tour_views_tests
