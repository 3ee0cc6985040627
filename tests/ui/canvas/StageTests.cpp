// SPDX-License-Identifier: GPL-3.0-or-later
// The stage: which slots hold a layer in which state, where the bars, the notice, the start
// panel and the catch-up card sit, and the notice as drawn.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "services/platform/FakeClock.h"
#include "ui/canvas/NoticeLayer.h"
#include "ui/canvas/PlacementGhost.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodesLayer.h"

#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace stage_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Slot = BoardCanvasView::Slot;

namespace {

// Checks the stage in two halves: first the rules as plain functions of a StageState, then a real
// BoardCanvasView driven through its model. slotPresent and catchupCard decide what is shown, and
// chromePlacement turns the same state plus a geometry into positions. This helper walks the slots
// by number, so the expected lists must be written in slot order to compare equal. In the second
// half the tests change the model and read presentSlots or layer back, mostly at once and without
// running the event loop.
QList<Slot> present(const StageState& state)
{
    QList<Slot> out;
    for (int i = 0; i < BoardCanvasView::slotCount; ++i) {
        if (slotPresent(Slot(i), state))
            out.append(Slot(i));
    }
    return out;
}

// The starting point of the state tests: the defaults plus a canvas that has a size. Without
// nodeLayerArea the backdrop and front node layers would be missing from every expected list.
StageState editing()
{
    StageState state;
    state.nodeLayerArea = true;
    return state;
}

// The order matters as much as the content, because these lists are joined and compared element by
// element with the slots in their numeric order.
const QList<Slot> overlayGroup{Slot::frameGuides,     Slot::frameLabels,  Slot::frameFiles,  Slot::slideNotes,
                               Slot::slideAffordances, Slot::slideElements, Slot::islands,     Slot::gitMarks,
                               Slot::review,          Slot::ripples,      Slot::selection,   Slot::nodeAffordances,
                               Slot::modeAffordances, Slot::askPins,      Slot::comments,    Slot::echo,
                               Slot::agentCursors,    Slot::previews,     Slot::placementGhost};
const QList<Slot> chromeGroup{Slot::contextBar, Slot::toolsBar, Slot::zoomChip};

// The background comes first, followed by the layers of the board's own content, with the edges
// between the backdrop nodes and the front nodes.
QList<Slot> base(QList<Slot> front = {Slot::backdropNodes, Slot::edges, Slot::frontNodes, Slot::liveNodes})
{
    QList<Slot> out{Slot::background};
    out += front;
    return out;
}

} // namespace

TEST(StageSlots, EachStateHasItsLayerSet)
{
    struct Case {
        const char* name;
        std::function<void(StageState&)> set;
        QList<Slot> expected;
    };
    const QList<Slot> normal = base() + overlayGroup + chromeGroup;
    // Of the whole overlay group only the frames' labels and files belong in an exported picture.
    QList<Slot> exporting = base() + QList<Slot>{Slot::frameLabels, Slot::frameFiles};
    QList<Slot> withoutEdges = normal;
    // The frame guides go together with the edges, although they belong to the overlay group.
    withoutEdges.removeAll(Slot::edges);
    withoutEdges.removeAll(Slot::frameGuides);
    // Despite its name, the "overlay" switch takes away only the selection slot and leaves the
    // rest of the group.
    QList<Slot> withoutOverlay = normal;
    withoutOverlay.removeAll(Slot::selection);
    // A running tour adds its overlay and takes the bars and the zoom chip away.
    QList<Slot> touring = base() + overlayGroup + QList<Slot>{Slot::tourOverlay};
    QList<Slot> exportingTour = exporting + QList<Slot>{Slot::tourOverlay};
    // Without a canvas size the backdrop and front layers wait, while the live nodes and the edges
    // are already there.
    const QList<Slot> noArea = QList<Slot>{Slot::background, Slot::edges, Slot::liveNodes} + overlayGroup + chromeGroup;

    const QList<Case> cases{
        {"editing", [](StageState&) {}, normal},
        {"presenting", [](StageState& s) { s.presenting = true; }, base() + QList<Slot>{Slot::presentationMask}},
        {"presenting with a tour and a notice",
         [](StageState& s) {
             // Presenting outranks both: neither the tour overlay nor the notice may appear over
             // the mask.
             s.presenting = true;
             s.tourIdle = false;
             s.notice = true;
         },
         base() + QList<Slot>{Slot::presentationMask}},
        {"exporting", [](StageState& s) { s.exporting = true; }, exporting},
        {"exporting with screen reader and notice",
         [](StageState& s) {
             // Each of these flags brings a slot of its own while editing, and none of them may
             // get into the export.
             s.exporting = true;
             s.voiceOverOn = true;
             s.notice = true;
             s.reviewPending = true;
         },
         exporting},
        {"exporting a running tour",
         [](StageState& s) {
             // Unlike the other additions, the tour's overlay is part of what is exported.
             s.exporting = true;
             s.tourIdle = false;
         },
         exportingTour},
        {"off nodes", [](StageState& s) { s.off = {QStringLiteral("nodes")}; },
         QList<Slot>{Slot::background, Slot::edges} + overlayGroup + chromeGroup},
        {"off edges", [](StageState& s) { s.off = {QStringLiteral("edges")}; }, withoutEdges},
        {"off overlay", [](StageState& s) { s.off = {QStringLiteral("overlay")}; }, withoutOverlay},
        {"off grid, sharp and thumbs change no slot",
         [](StageState& s) { s.off = {QStringLiteral("grid"), QStringLiteral("sharp"), QStringLiteral("thumbs")}; },
         normal},
        {"tour not idle", [](StageState& s) { s.tourIdle = false; }, touring},
        {"no canvas size yet", [](StageState& s) { s.nodeLayerArea = false; }, noArea},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh state, so one case's flags can't carry over into the
        // next.
        StageState state = editing();
        c.set(state);
        EXPECT_EQ(present(state), c.expected) << c.name;
    }
}

TEST(StageSlots, ConditionalLayersAndCards)
{
    // The flags pile up on purpose: each new slot must appear while the earlier ones are still
    // switched on.
    StageState state = editing();
    state.voiceOverOn = true;
    EXPECT_TRUE(slotPresent(Slot::accessibility, state));
    state.editingSlideText = true;
    EXPECT_TRUE(slotPresent(Slot::slideLiveEditor, state));
    state.originShown = true;
    EXPECT_TRUE(slotPresent(Slot::startPanel, state));
    state.notice = true;
    EXPECT_TRUE(slotPresent(Slot::notice, state));

    // Review bar: pending, no since card due, neither chooser nor picker open.
    StageState review = editing();
    review.reviewPending = true;
    EXPECT_TRUE(slotPresent(Slot::reviewBar, review));
    review.modeChooserOpen = true;
    EXPECT_FALSE(slotPresent(Slot::reviewBar, review));
    // Put back before the next flag is set, so that each refusal has a single cause.
    review.modeChooserOpen = false;
    review.filePickerOpen = true;
    EXPECT_FALSE(slotPresent(Slot::reviewBar, review));
    review.filePickerOpen = false;
    // The since card needs both flags, being shown and having updates. Only then does it push the
    // review bar out.
    review.sinceLastVisitShown = true;
    review.hasUpdatesSinceLastVisit = true;
    EXPECT_FALSE(slotPresent(Slot::reviewBar, review)) << "the since card takes the room";
    EXPECT_EQ(catchupCard(review), CatchupCard::sinceLastVisit);

    // Cards: the received banner wins; the start panel keeps the since card away.
    StageState cards = editing();
    // From here on one condition changes at a time and is put back before the next, so each empty
    // result can be traced to its own flag.
    cards.sinceLastVisitShown = true;
    cards.hasUpdatesSinceLastVisit = true;
    cards.receivedBannerShown = true;
    EXPECT_EQ(catchupCard(cards), CatchupCard::received);
    cards.receivedBannerShown = false;
    cards.originShown = true;
    EXPECT_EQ(catchupCard(cards), CatchupCard::none);
    EXPECT_FALSE(slotPresent(Slot::catchupCard, cards));
    cards.originShown = false;
    cards.hasUpdatesSinceLastVisit = false;
    EXPECT_EQ(catchupCard(cards), CatchupCard::none) << "nothing new since the last visit";
    cards.hasUpdatesSinceLastVisit = true;
    // Neither a running tour nor an export leaves room for a card, even with the since card
    // otherwise due.
    cards.tourIdle = false;
    EXPECT_EQ(catchupCard(cards), CatchupCard::none);
    cards.tourIdle = true;
    cards.exporting = true;
    EXPECT_EQ(catchupCard(cards), CatchupCard::none);
}

TEST(StageChrome, BarsNoticeAndChipSitAboveTheBottomEdge)
{
    ChromeGeometry g;
    g.width = 1000;
    g.height = 800;
    // The insets take 40 from the left and 60 from the right of 1000, which leaves the visible
    // strip from 40 to 940 set on the next line.
    g.insets = {0, 40, 0, 60};
    g.visible = {40, 0, 900, 800};
    g.toolbarX = 500;
    g.reviewWidth = 300;
    StageState state = editing();

    ChromePlacement p = chromePlacement(state, g);
    EXPECT_EQ(p.toolsBar, QPointF(500, 800 - 38));
    EXPECT_EQ(p.reviewBar, QPointF(500, 800 - 86));
    EXPECT_EQ(p.notice, QPointF(500, 800 - 85));
    EXPECT_EQ(p.zoomChipCorner, QPointF(1000 - 60 - 16, 800 - 20));
    // The room between the insets is 900, less 12 of margin on either side, which makes 876.
    EXPECT_EQ(p.reviewBarMaxWidth, 1000 - 40 - 60 - 24);
    // The card is centred on the visible strip and not on the canvas: 40 + 900 / 2 = 490, where
    // the canvas middle would be 500.
    EXPECT_EQ(p.cardCenter, QPointF(490, 70));

    state.reviewPending = true;
    // The review bar lifts the notice by 44, from 85 to 129 above the bottom edge.
    EXPECT_EQ(chromePlacement(state, g).notice, QPointF(500, 800 - 129));
    // The chooser hides the bar but the notice keeps its room.
    state.modeChooserOpen = true;
    EXPECT_EQ(chromePlacement(state, g).notice, QPointF(500, 800 - 129));
    // A due since card takes the bar away, and with it the lift.
    state.sinceLastVisitShown = true;
    state.hasUpdatesSinceLastVisit = true;
    EXPECT_EQ(chromePlacement(state, g).noticeLift, 0);

    // By the formula 300 - 40 - 60 - 24 leaves 176, which is raised to the lower bound.
    g.width = 300;
    EXPECT_EQ(chromePlacement(state, g).reviewBarMaxWidth, 240) << "the cap never goes below 240";
}

TEST(StageChrome, ReviewBarCentreIsClampedBetweenTheInsets)
{
    struct Case {
        double preferred, width, canvas, leading, trailing, expected;
    };
    // In the fourth row the limits cross: the lower one is 300 + 100 + 12 = 412 and the upper one
    // 700 - 60 - 12 - 300 = 328. Neither can be kept, so the bar takes the middle of 100 and 640,
    // which is 370. In the last row a bar without width stops at the margin of 12.
    const QList<Case> cases{
        {500, 300, 1000, 0, 0, 500},     // fits: stays where preferred
        {100, 300, 1000, 40, 0, 202},    // clamped to width/2 + L + 12
        {950, 300, 1000, 0, 60, 778},    // clamped to W - R - 12 - width/2
        {500, 600, 700, 100, 60, 370},   // too wide: centred between the insets
        {0, 0, 100, 0, 0, 12},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(reviewBarCenterX(c.preferred, c.width, c.canvas, c.leading, c.trailing, 12), c.expected)
            << c.preferred << " " << c.width << " " << c.canvas;
}

TEST(StageChrome, StartPanelAreaNeverLowerThan120)
{
    ChromeGeometry g;
    g.width = 1000;
    g.height = 800;
    g.visible = {40, 56, 900, 600};
    // The panel gives up 72 at the bottom of the visible area: 600 becomes 528.
    EXPECT_EQ(chromePlacement(editing(), g).startPanel, QRectF(40, 56, 900, 600 - 72));
    // Here 150 - 72 would leave 78, so the height is raised to 120 while the origin and width
    // stay.
    g.visible = {40, 56, 900, 150};
    EXPECT_EQ(chromePlacement(editing(), g).startPanel, QRectF(40, 56, 900, 120));
}

class StageViewTest : public CanvasFixture {};

TEST_F(StageViewTest, LayersFollowTheObservedState)
{
    setNodes({node(1)});
    BoardCanvasView& canvas = makeView();
    // Starts with no part switched off, so the normal set is expected whatever the view began
    // with.
    canvas.setOff(QSet<QString>{});
    const QList<Slot> normal = base() + overlayGroup + chromeGroup;
    EXPECT_EQ(canvas.presentSlots(), normal);
    // presentSlots only says that a slot is filled. The casts check that the right kind of layer
    // fills it.
    EXPECT_TRUE(dynamic_cast<NodesLayer*>(canvas.layer(Slot::frontNodes)));
    EXPECT_TRUE(dynamic_cast<PlacementGhost*>(canvas.layer(Slot::placementGhost)));

    shown().setExporting(true);
    const QList<Slot> exportingSet = base() + QList<Slot>{Slot::frameLabels, Slot::frameFiles};
    EXPECT_EQ(canvas.presentSlots(), exportingSet);
    EXPECT_EQ(canvas.layer(Slot::echo), nullptr) << "left out, not hidden";
    shown().setExporting(false);
    EXPECT_EQ(canvas.presentSlots(), normal);

    // An empty topic and no nodes are enough here, as it is leaving the idle state that changes
    // the slots.
    shown().tour().beginWriting(QString(), TourPlan::Scope::nodes({}));
    EXPECT_TRUE(canvas.presentSlots().contains(Slot::tourOverlay));
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::toolsBar));
    // The tour has to be idle again, or the bars would stay away in the checks that follow.
    shown().tour().end(false);

    AIReview review;
    review.removed = 1;
    shown().setReview(review);
    EXPECT_TRUE(canvas.presentSlots().contains(Slot::reviewBar)) << "a removal alone is pending";
    shown().interaction()->setFilePickerOpen(true);
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::reviewBar));
    shown().interaction()->setFilePickerOpen(false);

    shown().interaction()->setEditingSlideText(CanvasInteraction::SlideTextEdit{QUuid::createUuid(), {}});
    EXPECT_TRUE(canvas.presentSlots().contains(Slot::slideLiveEditor));
    shown().interaction()->setEditingSlideText(std::nullopt);
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::slideLiveEditor));

    shown().setNotice(QStringLiteral("保存しました"));
    EXPECT_TRUE(dynamic_cast<NoticeLayer*>(canvas.layer(Slot::notice)));
    shown().setNotice(std::nullopt);
    EXPECT_EQ(canvas.layer(Slot::notice), nullptr);

    // Before the first layout only the live node layer of the three remains.
    shown().setCanvasSize({0, 0});
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::frontNodes));
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::backdropNodes));
    EXPECT_TRUE(canvas.presentSlots().contains(Slot::liveNodes));

    // The size is given back on the next line, so the absences below come from the switches and no
    // longer from the missing size.
    canvas.setOff(QSet<QString>{QStringLiteral("nodes"), QStringLiteral("edges")});
    shown().setCanvasSize({400, 300});
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::liveNodes));
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::edges));
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::frameGuides));
}

TEST_F(StageViewTest, StartPanelOnAnEmptyBoardUntilDismissedOrEditing)
{
    setNodes({});
    BoardCanvasView& canvas = makeView();
    EXPECT_TRUE(canvas.presentSlots().contains(Slot::startPanel));
    // The board has no edges, so the id names nothing. Having some label edit open is enough to
    // keep the panel away.
    shown().interaction()->setEditingEdgeLabel(QUuid(QStringLiteral("00000000-0000-0000-0000-000000000007")));
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::startPanel));
    shown().interaction()->setEditingEdgeLabel(std::nullopt);
    shown().setOriginDismissed(true);
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::startPanel));
    // The dismissal is taken back before a node is added, so that the node alone explains why the
    // panel goes.
    shown().setOriginDismissed(false);
    setNodes({node(1)});
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::startPanel));
}

TEST_F(StageViewTest, TheStartPanelFadesWhenPutAwayButNotWhenAnotherBoardTakesItsPlace)
{
    // The fade runs on the shared clock: held still here, it lasts as long as the test looks,
    // however slowly the machine gets through the board switch below.
    FakeClock clock;
    // Installed before the view is made, so that the fade started further down is timed by the
    // held clock.
    const SharedClockScope scope(clock);
    setNodes({});
    BoardCanvasView& canvas = makeView({1200, 800});
    canvas.show();
    QCoreApplication::processEvents();
    // The fading picture is a label holding the panel's last picture, straight on the canvas.
    const auto pictures = [&] {
        // Only visible direct children with a picture count, which leaves out labels deeper inside
        // the panel.
        qsizetype count = 0;
        for (QLabel* label : canvas.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            count += label->isVisible() && !label->pixmap().isNull();
        return count;
    };
    ASSERT_TRUE(canvas.presentSlots().contains(Slot::startPanel));
    ASSERT_EQ(pictures(), 0);
    // Putting the panel away starts its fade, and because the clock stands still the picture stays
    // on the canvas for the rest of the test.
    shown().setOriginDismissed(true);
    EXPECT_EQ(pictures(), 1) << "put away on its own board";

    shown().setOriginDismissed(false);
    ASSERT_TRUE(canvas.presentSlots().contains(Slot::startPanel));
    model->boards().createBoard(BoardKind::free);
    settle(*model);
    ASSERT_TRUE(canvas.presentSlots().contains(Slot::startPanel)) << "the new board is empty too";
    // The one picture is still that of the first dismissal. A second would mean that the switch of
    // boards had started a fade too.
    EXPECT_EQ(pictures(), 1) << "the old board's panel goes with its board";
    // The picture goes once its fade is over.
    clock.advance(1000);
    // Objects given to deleteLater go only when their deferred delete event is delivered, so it is
    // sent here by hand before counting again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pictures(), 0);
}

// The start panel's prompt takes the keyboard; when the panel goes, because it was put away or
// the board it stood on got notes (as when the loaded board takes the empty placeholder's place),
// the canvas has it again, so the tool keys work.
TEST_F(StageViewTest, TheCanvasTakesTheKeyboardBackWhenTheStartPanelGoes)
{
    // One pass for each way the panel can go: put away by the user, or driven out by a note.
    for (const bool dismissed : {true, false}) {
        setNodes({});
        shown().setOriginDismissed(false);
        BoardCanvasView& canvas = makeView({1200, 800});
        // A window with another field, as the project window has many.
        QWidget window;
        // A second field gives the focus somewhere else to go. If the panel went without the
        // canvas claiming the keyboard, Qt could pass it on to this one.
        auto* other = new QLineEdit(&window);
        canvas.setParent(&window);
        canvas.move(0, 30);
        window.resize(1200, 830);
        window.show();
        window.activateWindow();
        // Qt reports a focus widget only while a window of the application is active, so the
        // checks below mean nothing before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();
        ASSERT_TRUE(canvas.presentSlots().contains(Slot::startPanel));
        ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "the prompt has the keyboard";
        if (dismissed)
            shown().setOriginDismissed(true);
        else
            setNodes({node(1)});
        ASSERT_FALSE(canvas.presentSlots().contains(Slot::startPanel));
        EXPECT_EQ(QApplication::focusWidget(), &canvas) << (dismissed ? "put away" : "a note arrived");
        EXPECT_FALSE(other->hasFocus());
        // The window is on the stack and deletes its children when the pass ends. The canvas
        // belongs to the fixture and must be taken out first, or it would be deleted twice.
        canvas.setParent(nullptr);
    }
}

// The node layers ask for their ids every frame; what they are given again must follow
// every change of the board, of its drawing order and of which nodes are backdrops.
TEST_F(StageViewTest, LayerIDsFollowTheBoardFromFrameToFrame)
{
    setNodes({frame(1), node(2)});
    BoardCanvasView& canvas = makeView();
    const Rect area{-100, -100, 800, 600};
    // Asked twice with nothing changed in between, so that a kept answer is checked as well as a
    // fresh one.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(canvas.layerIDs(area, true, 1, 1), QList<QUuid>{id(1)}) << ask;
        EXPECT_EQ(canvas.layerIDs(area, false, 1, 1), QList<QUuid>{id(2)}) << ask;
    }
    // The area reaches from -100 to 700 across. Note 2, now at 5000, falls out of it and note 3
    // comes in.
    setNodes({frame(1), node(2, NodeKind::note, {}, {5000, 0, 120, 96}), node(3)});
    EXPECT_EQ(canvas.layerIDs(area, false, 1, 1), QList<QUuid>{id(3)}) << "the moved note left the area";
    // Id 1 is used again for a plain note in place of the frame, so it has to move from the
    // backdrop list to the front list.
    setNodes({node(1), node(3)});
    EXPECT_TRUE(canvas.layerIDs(area, true, 1, 1).isEmpty()) << "no backdrop is left";
    EXPECT_EQ(canvas.layerIDs(area, false, 1, 1), QList<QUuid>({id(1), id(3)}));
    // Note 2 was at this spot a moment ago, so an answer kept from the earlier board or area would
    // show up here.
    EXPECT_EQ(canvas.layerIDs({5000, 0, 10, 10}, false, 1, 1), QList<QUuid>{}) << "another area is asked afresh";
}

TEST_F(StageViewTest, BoardSwitchRemakesTheLayers)
{
    setNodes({node(1)});
    BoardCanvasView& canvas = makeView();
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<CanvasLayer> before = canvas.layer(Slot::frontNodes);
    ASSERT_TRUE(before);
    model->boards().createBoard(BoardKind::free);
    settle(*model);
    ASSERT_TRUE(model->boards().boardModel());
    EXPECT_FALSE(before) << "the old board's layers are gone";
    EXPECT_TRUE(canvas.presentSlots().contains(Slot::background));
    // The new board's signals drive the stage.
    model->boards().boardModel()->setExporting(true);
    EXPECT_FALSE(canvas.presentSlots().contains(Slot::toolsBar));
}

TEST_F(StageViewTest, NoticeIsPaintedAboveTheToolBarAndLiftedForAReview)
{
    // One node far outside the view keeps the board from being empty, which would bring up the
    // start panel, and leaves nothing painted behind the notice.
    setNodes({node(1, NodeKind::note, {}, {-5000, -5000, 10, 10})});
    BoardCanvasView& canvas = makeView({600, 400});
    const QColor text = Theme::resolve(Theme::text(), false);
    shown().setNotice(QStringLiteral("コピーしました"));
    auto* notice = dynamic_cast<NoticeLayer*>(canvas.layer(Slot::notice));
    ASSERT_TRUE(notice);
    const QRectF capsule = notice->capsule();
    EXPECT_EQ(capsule.height(), 30);
    EXPECT_DOUBLE_EQ(capsule.center().y(), 400 - 85);
    // The notice is centred over the tool bar, wherever the canvas places that for a width of 600.
    EXPECT_DOUBLE_EQ(capsule.center().x(), canvas.toolbarX(600));
    // The check mark's disc is drawn in the text colour.
    QImage image = grab();
    // The mark begins 12 inside the capsule. Two points further in, at mid-height, is on the disc
    // but left of the check drawn at its centre.
    const QPoint disc(int(capsule.left() + 12 + 2), int(capsule.center().y()));
    EXPECT_LT(test::distance(test::pixel(image, disc.x(), disc.y()), text), 40);

    AIReview review;
    review.removed = 2;
    shown().setReview(review);
    // The same layer follows the review without being fetched again: it rises by the 44 that the
    // bar needs, from 85 to 129.
    EXPECT_DOUBLE_EQ(notice->capsule().center().y(), 400 - 129);

    // A huge notice stays within the canvas.
    shown().setNotice(QString(1'000'000, u'長'));
    EXPECT_LE(dynamic_cast<NoticeLayer*>(canvas.layer(Slot::notice))->capsule().width(), 600);
}

TEST_F(StageViewTest, AFailureNoticeShowsAWarningAndItsWholeTextBetweenThePanels)
{
    setNodes({node(1, NodeKind::note, {}, {-5000, -5000, 10, 10})});
    BoardCanvasView& canvas = makeView({900, 400});
    // Both side panels open over the canvas.
    shown().setContentInsets({0, 260, 0, 300});
    const QString text = QStringLiteral("「四半期の計画」を読めなかったので開けませんでした。ファイルはそのまま残してあります");
    shown().showNotice(text, true);
    auto* notice = dynamic_cast<NoticeLayer*>(canvas.layer(Slot::notice));
    ASSERT_TRUE(notice);
    const QRectF capsule = notice->capsule();
    EXPECT_GE(capsule.left(), 260);
    EXPECT_LE(capsule.right(), 900 - 300);
    // Wrapped, not cut: the lines it needs fit in the capsule.
    const NoticeLayer::Shape shape = NoticeLayer::shape(text, canvas.chrome().notice, 900, 260, 300);
    const QFontMetricsF metrics(Theme::font(12, QFont::Medium));
    // The text is measured with word wrap at the box's width and practically unlimited height. A
    // smaller text box would mean that lines are cut off.
    EXPECT_GE(shape.textBox.height(),
              metrics.boundingRect(QRectF(0, 0, shape.textBox.width(), 1e6), Qt::TextWordWrap, text).height());
    EXPECT_TRUE(capsule.contains(shape.textBox));
    EXPECT_GT(capsule.height(), 30);
    // Its bottom stays where a one-line notice's is.
    EXPECT_DOUBLE_EQ(capsule.bottom(), 400 - 85 + 15);
    // The icon is the warning's, not the check mark's disc in the text colour.
    const QImage image = grab();
    const QColor waiting = Theme::resolve(Theme::waiting(), false);
    const QColor ink = Theme::resolve(Theme::text(), false);
    // Pixels near each of the two colours are counted over the whole 13 × 13 mark, since the exact
    // outline of the icon and its smoothed edges are not fixed here.
    int warm = 0, inked = 0;
    // The mark sits level with the first line of text and not with the middle of the capsule,
    // which lies lower once the text wraps.
    const QRectF mark(capsule.left() + 12, shape.firstLineMiddle - 6.5, 13, 13);
    for (int y = int(mark.top()); y <= int(mark.bottom()); ++y)
        for (int x = int(mark.left()); x <= int(mark.right()); ++x) {
            warm += test::distance(test::pixel(image, x, y), waiting) < 60;
            inked += test::distance(test::pixel(image, x, y), ink) < 40;
        }
    EXPECT_GT(warm, 10);
    EXPECT_LT(inked, 10);
    // A success keeps its check mark.
    shown().showNotice(QStringLiteral("コピーしました"));
    EXPECT_FALSE(shown().noticeIsFailure());
}

} // namespace stage_tests
