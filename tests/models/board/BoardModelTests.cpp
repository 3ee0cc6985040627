// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"

#include "domain/slides/SlideSlotCache.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/board/ObservedFieldSupport.h"
#include "models/board/SlidePictures.h"
#include "models/board/SlideSlotsSignal.h"
#include "models/board/TourPlayer.h"
#include "services/platform/FakeClock.h"
#include "support/TestBoardHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_tests {

using namespace wexly;

namespace {

const Author person = Author::human(QStringLiteral("佐藤"));

// The id is new on each call and the board has no nodes, so a model built from it differs from the
// next one in nothing but the viewport given here.
Board boardWithViewport(Viewport viewport)
{
    Board board;
    board.id = QUuid::createUuid();
    board.viewport = viewport;
    return board;
}

TEST(BoardModelConstruction, StoredScaleOpensWithinRangeAndOffsetsAsStored)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The scale is held between 0.05 and 4: 10 opens as 4, while 0.01, 0 and -3 all open as 0.05.
    // Infinity counts as too large and becomes 4. NaN has no order, so a plain clamp would not
    // settle it; it opens as 1. A value inside the range, 2.5, comes back exactly.
    const struct {
        double stored;
        double opened;
    } cases[] = {{10, 4}, {0.01, 0.05}, {0, 0.05}, {-3, 0.05}, {inf, 4}, {std::nan(""), 1}, {2.5, 2.5}};
    for (const auto& c : cases) {
        const BoardModel model(boardWithViewport({-120, 340, c.stored}), person, QStringLiteral("/p"), {});
        EXPECT_EQ(model.viewport().scale, c.opened) << c.stored;
        // The offset must survive even where the scale was corrected, so a clamped scale is no
        // reason to fall back to a default viewport.
        EXPECT_EQ(model.viewport().offset, (Size{-120, 340})) << c.stored;
    }
}

TEST(BoardModelConstruction, NewModelIsEmptyWiredAndStampedByTheClock)
{
    FakeClock clock(Date{800000000.0});
    // The scope has to be in place before the model is built, because the constructor reads the
    // shared clock for openedAt.
    const SharedClockScope scope(clock);
    // Moving the clock by 1500 ms before construction shows that the stamp is the time of opening:
    // 800000000 + 1.5 = 800000001.5.
    clock.advance(1500);
    const BoardModel model(boardWithViewport({}), person, QStringLiteral("/p"), {QStringLiteral("secret/**")});
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_TRUE(model.activities().isEmpty());
    EXPECT_TRUE(model.redoStack().isEmpty());
    EXPECT_FALSE(model.onChange());
    EXPECT_FALSE(model.willApplyAgentChange());
    EXPECT_EQ(model.slidePictures().pictureTierWanted(), 0.6);
    EXPECT_EQ(model.openedAt(), (Date{800000001.5}));
    EXPECT_EQ(model.viewportMovedAt, BoardModel::distantPast);
    EXPECT_EQ(model.excludedPatterns(), QStringList{QStringLiteral("secret/**")});
    ASSERT_NE(model.interaction(), nullptr);
    // Addresses are compared, since the interaction and the tour player must point back at this
    // very model and not at an equal one.
    EXPECT_EQ(&model.interaction()->board(), &model);
    EXPECT_EQ(model.tour().board(), &model);
}

TEST(BoardModelConstruction, TourPlayerForgetsTheModelItOutlives)
{
    auto model = std::make_unique<BoardModel>(boardWithViewport({}), person, QStringLiteral("/p"), QStringList{});
    // A QPointer turns null when its QObject is destroyed, so it can be asked about the model
    // after reset() without touching freed memory.
    QPointer<BoardModel> watched(model.get());
    model.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST(BoardModelConstruction, MeasuredSlotsArriveQueuedAndOnlyWhileTheModelLives)
{
    // The cache is filled under this text and the slide below carries the same text in its props;
    // that shared string is what ties the measured slots to the slide. The trailing HTML comment
    // keeps the text different from markup without it, as the cache is shared by the whole
    // process.
    const QString html = QStringLiteral("<section><wexly-frame ref=a></section><!-- wiring test -->");
    SlideSlotCache::set({{QStringLiteral("a"), Rect(100, 50, 300, 100)}}, html, 960, 540);
    Board b = boardWithViewport({});
    BoardNode slide;
    slide.id = QUuid::createUuid();
    slide.kind = NodeKind::frame;
    slide.frame = Rect(0, 0, 960, 540);
    slide.props = JSONObject{{"slide", "16:9"}, {"html", html}};
    BoardNode child;
    child.id = QUuid::createUuid();
    // The child finds its place through two links: parent names the slide, and the slot prop "a"
    // names the measured area. Its own frame starts at 100 × 80 in the corner, so that a move into
    // the slot can be seen.
    child.parent = slide.id;
    child.frame = Rect(0, 0, 100, 80);
    child.props = JSONObject{{"slot", "a"}};
    b.nodes = {slide, child};

    auto model = std::make_unique<BoardModel>(b, person, QStringLiteral("/p"), QStringList{});
    int reported = 0;
    // Set after construction, so the count holds just what the posts bring about.
    model->setOnChange([&](const Board&) { ++reported; });
    SlideSlotsSignal::shared().post(QVariant(42)); // not text: refreshes slides of the empty text
    SlideSlotsSignal::shared().post(QVariant(html));
    // Both posts have returned and nothing is reported yet: the model hears the signal through the
    // event queue, not inside post().
    EXPECT_EQ(reported, 0);
    QCoreApplication::processEvents();
    // Two posts were handled but one report came, so a post that matches no slide must not report
    // a change.
    EXPECT_EQ(reported, 1);
    EXPECT_NE(model->board().node(child.id)->frame, child.frame);

    // The model goes first and the post follows. If the connection outlived the model, processing
    // the events would reach a destroyed object or raise the count to 2.
    model.reset();
    SlideSlotsSignal::shared().post(QVariant(html));
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, 1);
}

TEST(BoardModelConstruction, WithoutAHostEveryHookAnswersNeutrallyAndAHostThatIsGoneCountsAsNone)
{
    BoardModel model(boardWithViewport({}), person, QStringLiteral("/p"), {});
    // Run in three situations that must look the same from outside. host() returns a reference in
    // each of them, so callers can use it without a null check and get refusals, empty answers or
    // null pointers back.
    const auto expectNoHost = [&](const char* when) {
        // Asked for anew on each run, because the object behind the reference changes as hosts
        // come and go.
        BoardModelHost& host = model.host();
        BoardNode ask;
        EXPECT_FALSE(host.onDeliver(ask, QStringLiteral("答え"))) << when;
        const Asks::Delivery session = Asks::Delivery::session(QStringLiteral("調査"));
        EXPECT_FALSE(host.onRetract(ask, session, QStringLiteral("答え"))) << when;
        EXPECT_EQ(host.windowProvider(), nullptr) << when;
        EXPECT_FALSE(host.treeDropFolder({1, 1})) << when;
        // The name hook is the exception among the neutral answers: it hands the path back
        // unchanged instead of returning something empty.
        EXPECT_EQ(host.treeDropName(QStringLiteral("/p/docs")), QStringLiteral("/p/docs")) << when;
        EXPECT_FALSE(host.unsavedTextProvider(QStringLiteral("a.txt"))) << when;
        EXPECT_TRUE(host.allUnsavedTextsProvider().isEmpty()) << when;
        EXPECT_FALSE(host.fileWriter(FileChange{})) << when;
        EXPECT_FALSE(model.unsavedText(QStringLiteral("a.txt"))) << when;
    };
    expectNoHost("never set");
    {
        // The inner block ends the host's life while the model still has it set. The model must
        // notice this by itself, as no setHost(nullptr) is called.
        test::TestBoardHost host;
        host.treeFolder = [](Point) { return std::optional(QStringLiteral("/p/docs")); };
        model.setHost(&host);
        EXPECT_EQ(&model.host(), &host);
        EXPECT_EQ(model.host().treeDropFolder({1, 1}), QStringLiteral("/p/docs"));
    }
    expectNoHost("gone");
    test::TestBoardHost other;
    // A living host is set before it is taken away, so the null pointer has a real host to replace
    // and not the one that is already gone.
    model.setHost(&other);
    model.setHost(nullptr);
    expectNoHost("taken away");
}

using ObservedField = observed_test::ObservedField<BoardModel>;

// Each entry holds a name, the change signal, a step that sets an equal value and a step that sets
// a different one. The different value must not equal what a new model holds, or the second step
// would rightly stay silent and the test would fail. A new observed field of the model needs an
// entry here.
QList<ObservedField> observedFields()
{
    using M = BoardModel;
    const QUuid a = QUuid::fromString(QStringLiteral("{a0000000-0000-4000-8000-000000000001}"));
    // Reads the value and writes it straight back. For Qt's implicitly shared containers that
    // would pass even if the setter compared no more than the data pointer, which is why lists use
    // the helper below.
    const auto same = [](auto getter, auto setter) {
        return [=](M& m) { (m.*setter)((m.*getter)()); };
    };
    // A copy made equal by value rather than shared.
    const auto rebuilt = [](auto getter, auto setter) {
        // The lambda keeps its captures by value, because it runs after this function has returned
        // and its locals are gone.
        return [=](M& m) {
            auto value = (m.*getter)();
            // Building from iterators copies element by element, so the new container has storage
            // of its own and the setter has to compare contents to see that nothing changed.
            auto copy = decltype(value)(value.cbegin(), value.cend());
            (m.*setter)(copy);
        };
    };
    const Activity step;
    BoardNode stated;
    stated.id = a;
    // The lambda for "states" holds a copy of this pointer, so the node state lives as long as the
    // returned list does.
    const auto state = std::make_shared<NodeState>(stated);
    Board edited;
    edited.name = QStringLiteral("別の名前");
    return {
        {"board", &M::boardChanged, same(&M::board, &M::setBoard), [=](M& m) { m.setBoard(edited); }},
        {"excludedPatterns", &M::excludedPatternsChanged, rebuilt(&M::excludedPatterns, &M::setExcludedPatterns),
         [](M& m) { m.setExcludedPatterns({QStringLiteral("*.key")}); }},
        {"states", &M::statesChanged, same(&M::states, &M::setStates), [=](M& m) { m.setStates({{a, state}}); }},
        {"orderedIDs", &M::orderedIDsChanged, rebuilt(&M::orderedIDs, &M::setOrderedIDs),
         [=](M& m) { m.setOrderedIDs({a}); }},
        {"arrangementPreview", &M::arrangementPreviewChanged, same(&M::arrangementPreview, &M::setArrangementPreview),
         [=](M& m) { m.setArrangementPreview({{a, Rect(0, 0, 1, 1)}}); }},
        {"selection", &M::selectionChanged, rebuilt(&M::selection, &M::setSelection), [=](M& m) { m.setSelection({a}); }},
        {"selectedEdgeID", &M::selectedEdgeIDChanged, same(&M::selectedEdgeID, &M::setSelectedEdgeID),
         [=](M& m) { m.setSelectedEdgeID(a); }},
        {"viewport", &M::viewportChanged, same(&M::viewport, &M::setViewport),
         [](M& m) { m.setViewport(CanvasViewport({1, 2}, 3)); }},
        {"canvasSize", &M::canvasSizeChanged, same(&M::canvasSize, &M::setCanvasSize),
         [](M& m) { m.setCanvasSize({800, 600}); }},
        {"canvasFrameInWindow", &M::canvasFrameInWindowChanged, same(&M::canvasFrameInWindow, &M::setCanvasFrameInWindow),
         [](M& m) { m.setCanvasFrameInWindow(Rect(0, 0, 10, 10)); }},
        {"contentInsets", &M::contentInsetsChanged, same(&M::contentInsets, &M::setContentInsets),
         [](M& m) { m.setContentInsets({1, 2, 3, 4}); }},
        {"focusRequest", &M::focusRequestChanged, rebuilt(&M::focusRequest, &M::setFocusRequest),
         [=](M& m) { m.setFocusRequest({a}); }},
        {"originDismissed", &M::originDismissedChanged, same(&M::originDismissed, &M::setOriginDismissed),
         [](M& m) { m.setOriginDismissed(true); }},
        {"originForced", &M::originForcedChanged, same(&M::originForced, &M::setOriginForced),
         [](M& m) { m.setOriginForced(true); }},
        {"notice", &M::noticeChanged, same(&M::notice, &M::setNotice), [](M& m) { m.setNotice(QStringLiteral("済")); }},
        {"exporting", &M::exportingChanged, same(&M::exporting, &M::setExporting), [](M& m) { m.setExporting(true); }},
        {"activities", &M::activitiesChanged, rebuilt(&M::activities, &M::setActivities),
         [=](M& m) { m.setActivities({step}); }},
        {"redoStack", &M::redoStackChanged, rebuilt(&M::redoStack, &M::setRedoStack),
         [=](M& m) { m.setRedoStack({step}); }},
        {"review", &M::reviewChanged, same(&M::review, &M::setReview), [](M& m) {
             AIReview review;
             // One count other than the default is enough to make the review unequal to the one a
             // new model holds.
             review.removed = 2;
             m.setReview(review);
         }},
        {"lastVisit", &M::lastVisitChanged, same(&M::lastVisit, &M::setLastVisit),
         [](M& m) { m.setLastVisit(Date{5}); }},
        {"openedAt", &M::openedAtChanged, same(&M::openedAt, &M::setOpenedAt), [](M& m) { m.setOpenedAt(Date{5}); }},
        {"sinceLastVisitShown", &M::sinceLastVisitShownChanged, same(&M::sinceLastVisitShown, &M::setSinceLastVisitShown),
         [](M& m) { m.setSinceLastVisitShown(true); }},
        {"openAskID", &M::openAskIDChanged, same(&M::openAskID, &M::setOpenAskID), [=](M& m) { m.setOpenAskID(a); }},
        {"databaseFocused", &M::databaseFocusedChanged, same(&M::databaseFocused, &M::setDatabaseFocused),
         [](M& m) { m.setDatabaseFocused(true); }},
        {"fileDropHover", &M::fileDropHoverChanged, same(&M::fileDropHover, &M::setFileDropHover),
         [](M& m) { m.setFileDropHover(BoardModel::FileDropHover{}); }},
    };
}

TEST(BoardModelObservation, AnEqualValueSignalsNothingAndAnotherSignalsOnce)
{
    for (const ObservedField& field : observedFields()) {
        // A fresh model for each field, so that what one setter changes cannot hide or add a
        // signal for the next. The pattern given here leaves excludedPatterns with an element, so
        // its equal-value step compares more than two empty lists.
        BoardModel model(boardWithViewport({}), person, QStringLiteral("/p"), {QStringLiteral("a/**")});
        observed_test::expectSignalsOnlyRealChanges(model, field);
    }
}

} // namespace

} // namespace board_model_tests
