// SPDX-License-Identifier: GPL-3.0-or-later
// Press, drag and release on the canvas: moves and their threshold, Alt-drag copies, resizes
// down to each kind's minimum, creation clicks and drags, held files, connections, cancel,
// and a node an agent deletes mid-gesture.
#include "BoardViewTestSupport.h"

#include "domain/content/BoardText.h"
#include "domain/presets/ComponentRegistry.h"
#include "models/board/CanvasInteraction.h"
#include "services/platform/Clock.h"
#include "services/platform/FakeClock.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_gesture_tests {

using namespace wexly;
using namespace wexly::view_test;
using C = BoardCommand;

namespace {

// Plays pointer gestures against a real BoardModel through its CanvasInteraction and checks what
// they leave behind: frames, selection, recorded activities and the current tool. canvas() builds
// the model and gesture() runs a whole press, drag and release; tests that look at the state in
// between call mouseDown, mouseDragged and mouseUp themselves. Within a test the model carries
// over from one gesture to the next, so later expectations build on earlier moves, selections and
// step counts. During a drag the tests read per-node state such as dragOffset(), and after the
// release they read the board.
BoardNode note(unsigned n, Rect frame) { return makeNode(uid(n), NodeKind::note, std::nullopt, frame); }

// A model seen through a canvas of 1000 × 800 points at the given scale.
std::unique_ptr<BoardModel> canvas(QList<BoardNode> nodes, double scale = 1, QList<BoardEdge> edges = {})
{
    Board board = makeBoard(std::move(nodes));
    // makeBoard gets only nodes here, so the edges must be on the board before the model is opened
    // from it.
    board.edges = std::move(edges);
    auto model = openModel(board);
    model->setCanvasSize({1000, 800});
    // Tests that pass one pair of numbers as both screen and board point rely on this viewport at
    // scale 1; at other scales the points have to go through toScreen.
    model->setViewport(CanvasViewport({0, 0}, scale));
    return model;
}

// A press, drags to each point and a release at the last, all given in board points.
void gesture(BoardModel& model, QList<Point> points, bool shift = false, bool option = false, int clicks = 1)
{
    CanvasInteraction& i = *model.interaction();
    const CanvasViewport& v = model.viewport();
    // The list must hold at least one point, since first() and last() need one.
    i.mouseDown(v.toScreen(points.first()), points.first(), clicks, shift, option);
    // The press point is dragged to as well, so a list of one point sends a drag of no distance
    // before the release and still has to count as a click.
    for (const Point& p : points)
        i.mouseDragged(v.toScreen(p), p, shift);
    i.mouseUp(v.toScreen(points.last()), points.last(), shift);
}

// The node is dereferenced unchecked, so it must still be on the board; the frame comes back as a
// copy and can be compared after later gestures.
Rect frameOf(const BoardModel& model, unsigned n) { return model.board().node(uid(n))->frame; }

} // namespace

TEST(CanvasGestureTests, AMoveStartsBeyondThreeScreenPointsAtEveryScale)
{
    struct Case {
        double scale;
        double screenDistance;
        bool moves;
    } cases[] = {{1, 3, false}, {1, 3.01, true}, {0.5, 3, false}, {0.5, 3.01, true}, {2, 3.01, true}};
    for (const Case& c : cases) {
        auto model = canvas({note(1, {0, 0, 100, 80})}, c.scale);
        // The threshold is in screen points but the gesture takes board points: 3.01 on screen is
        // 6.02 on the board at scale 0.5 and 1.505 at scale 2.
        const double d = c.screenDistance / c.scale;
        gesture(*model, {{50, 40}, {50 + d, 40}});
        // The note starts at x 0, so a nonzero x means that the move took place.
        EXPECT_EQ(frameOf(*model, 1).origin.x != 0, c.moves) << c.scale << " " << c.screenDistance;
        // A press that stays within the threshold must not leave an empty step in the log.
        EXPECT_EQ(model->activities().size(), c.moves ? 1 : 0);
        EXPECT_TRUE(model->interaction()->isIdle());
        if (c.moves) {
            EXPECT_EQ(model->activities().last().summary, QStringLiteral("動かす"));
            // The note travels the whole distance, with the threshold not subtracted; the
            // tolerance covers rounding from the division and the conversion to screen points.
            EXPECT_NEAR(frameOf(*model, 1).origin.x, d, 1e-9);
        }
    }
}

TEST(CanvasGestureTests, MovesTakeTheSelectionOrThePressedNodeWithFramesAndLockAnAxis)
{
    // Frame 3 holds note 4; notes 1 and 2 are selected; note 5 is not.
    BoardNode inner = note(4, {520, 20, 40, 40});
    // Being a child does not make the frame relative: note 4 at x 520 lies 20 points inside frame
    // 3, which starts at x 500.
    inner.parent = uid(3);
    auto model = canvas({note(1, {0, 0, 100, 80}), note(2, {200, 0, 100, 80}), makeFrame(uid(3), {}, {500, 0, 200, 200}),
                         inner, note(5, {0, 300, 100, 80})});
    model->select(QList<QUuid>{uid(1), uid(2)});
    // The press lands on note 1 only; note 2 has to follow because it is selected.
    gesture(*model, {{50, 40}, {250, 40}});
    EXPECT_EQ(frameOf(*model, 1).origin, (Point{200, 0}));
    EXPECT_EQ(frameOf(*model, 2).origin, (Point{400, 0})) << "the selection moves as a whole";

    model->select(QList<QUuid>{uid(1)});
    gesture(*model, {{50, 340}, {50, 390}});
    EXPECT_EQ(frameOf(*model, 5).origin, (Point{0, 350})) << "an unselected pressed node moves alone";
    EXPECT_EQ(frameOf(*model, 1).origin, (Point{200, 0}));

    // Pressing the frame's empty area moves its nested note too; Shift while dragging keeps
    // one axis.
    CanvasInteraction& i = *model->interaction();
    // The point is inside frame 3 but well clear of note 4, which ends at (560, 60), so the press
    // takes the frame and not its child.
    i.mouseDown({690, 190}, {690, 190}, 1, false, false);
    // Both axes move by 10, so this also fixes how a tie is settled: the horizontal wins and y
    // stays at 0.
    i.mouseDragged({700, 180}, {700, 180}, true);
    i.mouseUp({700, 180}, {700, 180}, true);
    EXPECT_EQ(frameOf(*model, 3).origin, (Point{510, 0})) << "dx 10 against dy -10 keeps the horizontal";
    EXPECT_EQ(frameOf(*model, 4).origin, (Point{530, 20}));
}

TEST(CanvasGestureTests, AnAltDragMovesCopiesOnceAndEscapeTakesThemAway)
{
    auto model = canvas({note(1, {0, 0, 100, 80}), note(2, {200, 0, 100, 80})});
    CanvasInteraction& i = *model->interaction();
    model->select(QList<QUuid>{uid(1), uid(2)});
    i.mouseDown({50, 40}, {50, 40}, 1, false, true);
    i.mouseDragged({60, 40}, {60, 40}, false);
    // A second drag event in the same gesture would show up as six nodes if copies were made on
    // each event.
    i.mouseDragged({90, 40}, {90, 40}, false);
    ASSERT_EQ(model->board().nodes.size(), 4) << "one copy each, made once";
    EXPECT_EQ(i.duplicateOrigins.size(), 2);
    EXPECT_EQ(model->selection().size(), 2);
    EXPECT_FALSE(model->selection().contains(uid(1))) << "the copies are selected";
    i.mouseUp({90, 40}, {90, 40}, false);
    EXPECT_EQ(frameOf(*model, 1).origin, (Point{0, 0})) << "the originals stay";
    // The log was empty before, so the whole Alt-drag accounts for two steps, however many drag
    // events it had.
    EXPECT_EQ(model->activities().size(), 2);

    // Escape mid Alt-drag: the copies go with their step and the originals are selected.
    model->select(QList<QUuid>{uid(1)});
    const qint64 version = model->board().version;
    const qsizetype steps = model->activities().size();
    // The first copy of note 1 now lies about 40 points to the right and overlaps it; x 20 is left
    // of that copy, so the press still reaches the original.
    i.mouseDown({20, 40}, {20, 40}, 1, false, true);
    i.mouseDragged({60, 40}, {60, 40}, false);
    ASSERT_EQ(model->board().nodes.size(), 5);
    EXPECT_TRUE(i.escape());
    EXPECT_TRUE(i.isIdle());
    EXPECT_EQ(model->board().nodes.size(), 4);
    EXPECT_EQ(model->activities().size(), steps);
    // A cancelled copy must not come back through redo, so it may not be treated like an ordinary
    // undo.
    EXPECT_TRUE(model->redoStack().isEmpty());
    EXPECT_EQ(model->selection(), QList<QUuid>{uid(1)});
    // For whole numbers this means that the version has not fallen below its earlier value; it may
    // be equal or higher.
    EXPECT_GT(model->board().version, version - 1);
}

TEST(CanvasGestureTests, EscapeMidDragGlidesBackAndRecordsNothing)
{
    auto model = canvas({note(1, {0, 0, 100, 80}), note(2, {200, 0, 100, 80}), note(3, {400, 0, 100, 80})});
    CanvasInteraction& i = *model->interaction();
    int animated = 0;
    i.animate = [&animated](double seconds, const std::function<void()>& change) {
        animated += seconds == 0.2;
        change();
    };
    model->select(QList<QUuid>{uid(1), uid(2), uid(3)});
    const qint64 version = model->board().version;
    i.mouseDown({50, 40}, {50, 40}, 1, false, false);
    i.mouseDragged({150, 90}, {150, 90}, false);
    // Note 2 is selected but not pressed, so this shows that the lift and the offset reach the
    // whole selection.
    EXPECT_TRUE(model->state(uid(2))->isLifted());
    EXPECT_EQ(model->state(uid(2))->dragOffset(), (Size{100, 50}));
    EXPECT_TRUE(i.escape());
    EXPECT_EQ(animated, 1) << "one glide for all three";
    for (unsigned n : {1u, 2u, 3u}) {
        EXPECT_EQ(model->state(uid(n))->dragOffset(), Size{});
        EXPECT_FALSE(model->state(uid(n))->isLifted());
    }
    // An abandoned drag leaves the board's version alone, as the movement was held in the nodes'
    // state as an offset.
    EXPECT_EQ(model->board().version, version);
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_FALSE(i.snap());
}

TEST(CanvasGestureTests, ANodeDeletedMidMoveIsLeftOutAndTheRestIsOneStep)
{
    auto model = canvas({note(1, {0, 0, 100, 80}), note(2, {200, 0, 100, 80})});
    CanvasInteraction& i = *model->interaction();
    model->select(QList<QUuid>{uid(1), uid(2)});
    i.mouseDown({50, 40}, {50, 40}, 1, false, false);
    i.mouseDragged({80, 40}, {80, 40}, false);
    // The deletion is applied by another actor while both notes are held, and it records the first
    // of the two steps counted below.
    ASSERT_TRUE(model->apply({C::delete_({uid(2)})}, claude, QStringLiteral("消す")));
    // One more drag after the deletion makes the gesture handle a held node that is no longer on
    // the board.
    i.mouseDragged({90, 40}, {90, 40}, false);
    i.mouseUp({90, 40}, {90, 40}, false);
    // The survivor covers the full distance from the press, 90 - 50 = 40, and not just the part
    // after the deletion.
    EXPECT_EQ(frameOf(*model, 1).origin, (Point{40, 0}));
    ASSERT_EQ(model->activities().size(), 2);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("動かす"));
    EXPECT_TRUE(i.isIdle());
}

TEST(CanvasGestureTests, ResizesStopAtEachKindsMinimum)
{
    struct Case {
        NodeKind kind;
        Size minimum;
    } cases[] = {{NodeKind::note, {40, 32}}, {NodeKind::text, {40, 14}}, {NodeKind::shape, {4, 4}}};
    for (const Case& c : cases) {
        auto model = canvas({makeNode(uid(1), c.kind, std::nullopt, {100, 100, 200, 100})});
        // The node is selected first so that a press on its corner takes the resize handle; the
        // summary checked below tells a resize from a move.
        model->select(QList<QUuid>{uid(1)});
        // The bottom-right corner pulled far past the top-left one.
        gesture(*model, {{300, 200}, {0, 0}});
        // The top-left corner is the anchor: it stays at (100, 100) even though the pointer ends
        // beyond it, and the size stops at the minimum instead of flipping.
        EXPECT_EQ(frameOf(*model, 1), (Rect{100, 100, c.minimum.width, c.minimum.height})) << int(c.kind);
        EXPECT_EQ(model->activities().last().summary, QStringLiteral("大きさを変える"));
        // The preview belongs to the running gesture; left behind, it could hide the frame that
        // the board now holds.
        EXPECT_FALSE(model->state(uid(1))->previewFrame());
    }
    // The left side dragged past the right side keeps the right side and the minimum width.
    auto model = canvas({note(1, {100, 100, 200, 100})});
    model->select(QList<QUuid>{uid(1)});
    // The press is halfway down the left side, so only the width changes: the right side stays at
    // 300 and x ends at 300 - 40 = 260.
    gesture(*model, {{100, 150}, {500, 150}});
    EXPECT_EQ(frameOf(*model, 1), (Rect{260, 100, 40, 100}));
}

TEST(CanvasGestureTests, CreationToolsPlaceByClickOrDrag)
{
    // Read from the registry for the shape kind, which is what the click case places, so the
    // expected frame follows a change of the default.
    const Size noteSize = ComponentRegistry::definition(NodeKind::shape).defaultSize;
    struct Case {
        const char* name;
        CanvasTool tool;
        double scale;
        Point to;
        Rect expected;
    } cases[] = {
        {"a 20 × 10 shape drag grows to 40 × 32", CanvasTool::shape, 1, {120, 110}, {100, 100, 40, 32}},
        {"a drag of 5 × 2.5 screen points is a click", CanvasTool::shape, 0.25, {120, 110},
         {100 - noteSize.width / 2, 100 - noteSize.height / 2, noteSize.width, noteSize.height}},
        {"a large drag keeps its rectangle", CanvasTool::shape, 1, {400, 300}, {100, 100, 300, 200}},
        {"a frame drag grows to 40 × 32 too", CanvasTool::frame, 1, {110, 105}, {100, 100, 40, 32}},
    };
    for (const Case& c : cases) {
        auto model = canvas({}, c.scale);
        model->interaction()->setTool(c.tool, false);
        // Click or drag is judged in screen points. At scale 0.25 the 20 × 10 board drag is 5 ×
        // 2.5 on screen and gives a default-sized node centred on the press, although it is longer
        // than the three points that start a move; 10 × 5 at scale 1 already counts as a drag.
        gesture(*model, {{100, 100}, c.to});
        ASSERT_EQ(model->board().nodes.size(), 1) << c.name;
        EXPECT_EQ(model->board().nodes.first().frame, c.expected) << c.name;
        EXPECT_EQ(model->interaction()->tool(), CanvasTool::select) << c.name;
    }

    // A text click is one line tall at the press, sized to its text; a drag is fixed.
    const double h = std::ceil(BoardText::naturalLineHeight(BoardText::nsFont(QStringLiteral("body"))));
    auto model = canvas({});
    model->interaction()->setTool(CanvasTool::text, false);
    gesture(*model, {{100, 200}});
    ASSERT_EQ(model->board().nodes.size(), 1);
    const BoardNode text = model->board().nodes.first();
    // The line is centred vertically on the press while its left edge sits at the pressed x.
    EXPECT_EQ(text.frame.origin, (Point{100, 200 - h / 2}));
    EXPECT_EQ(text.stringProp(u"sizing"), QStringLiteral("auto"));
    EXPECT_EQ(model->interaction()->editingID(), text.id) << "typing starts at once";
    // The click left the text in editing, so that is ended before the next tool is chosen.
    model->interaction()->endEditing();
    model->interaction()->setTool(CanvasTool::text, false);
    gesture(*model, {{300, 200}, {310, 200}});
    // No exact count is asked for, so the check holds whether or not the first text, left empty,
    // survives the end of editing.
    ASSERT_FALSE(model->board().nodes.isEmpty());
    const BoardNode fixed = model->board().nodes.last();
    // The 10-point drag is widened to 24, a smaller floor than the 40 at which resizing a text
    // stops.
    EXPECT_EQ(fixed.frame.width(), 24);
    EXPECT_EQ(fixed.stringProp(u"sizing"), QStringLiteral("fixed"));

    // Shift keeps the tool.
    auto kept = canvas({});
    kept->interaction()->setTool(CanvasTool::note, false);
    gesture(*kept, {{100, 100}}, true);
    EXPECT_EQ(kept->interaction()->tool(), CanvasTool::note);
}

TEST(CanvasGestureTests, HeldFilesArePlacedOneAPress)
{
    auto model = canvas({});
    CanvasInteraction& i = *model->interaction();
    // Holding files also selects the file tool; the test never sets it.
    i.beginPlacing({QStringLiteral("a.md"), QStringLiteral("b.md"), QStringLiteral("c.md")});
    for (int n = 0; n < 3; ++n) {
        gesture(*model, {{100.0 + 200 * n, 100}});
        EXPECT_EQ(model->board().nodes.size(), n + 1);
        // The tool stays on file while paths remain, and goes back to select with the third press,
        // when the list is empty.
        EXPECT_EQ(i.tool(), n < 2 ? CanvasTool::file : CanvasTool::select) << n;
        EXPECT_EQ(i.placingPaths().size(), 2 - n);
    }
    QStringList paths;
    for (const BoardNode& node : model->board().nodes)
        paths.append(node.stringProp(u"path").value_or(QString()));
    // Nodes are appended in the order of the presses, so equal lists prove that the paths are
    // handed out first to last; a missing path would show as an empty string.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("a.md"), QStringLiteral("b.md"), QStringLiteral("c.md")}));
    EXPECT_FALSE(i.placingPointer());
}

TEST(CanvasGestureTests, ConnectionsEndOnATargetOrNowhere)
{
    auto model = canvas({note(1, {0, 0, 100, 80}), note(2, {300, 0, 100, 80})});
    CanvasInteraction& i = *model->interaction();
    i.setTool(CanvasTool::connect, false);
    // The middle point lies in the gap between the notes, so the connection has to survive a
    // moment without a target.
    gesture(*model, {{50, 40}, {200, 40}, {350, 40}});
    ASSERT_EQ(model->board().edges.size(), 1);
    EXPECT_EQ(model->board().edges.first().from, uid(1));
    EXPECT_EQ(model->board().edges.first().to, uid(2));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("つなぐ"));
    EXPECT_EQ(i.tool(), CanvasTool::select);

    // Released over empty canvas: nothing; and the target haptic plays once per target.
    int ticks = 0;
    i.snapFeedback = [&ticks] { ++ticks; };
    // The finished connection switched the tool back to select, so it has to be chosen again.
    i.setTool(CanvasTool::connect, false);
    // Three drags in a row fall on note 2, at x 340, 350 and 360, but only entering it may tick;
    // the last point is over empty canvas, so no edge is added.
    gesture(*model, {{50, 40}, {340, 40}, {350, 40}, {360, 40}, {700, 700}});
    EXPECT_EQ(model->board().edges.size(), 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(i.isIdle());
}

TEST(CanvasGestureTests, AMarqueeSelectsWhatItTouchesAndShiftAddsToTheSelection)
{
    auto model = canvas({note(1, {0, 0, 100, 80}), note(2, {200, 0, 100, 80}), note(3, {400, 0, 100, 80}),
                         note(4, {0, 400, 100, 80})});
    // The press starts on empty canvas, which makes it a marquee; it ends at x 350, short of note
    // 3 at 400.
    gesture(*model, {{-10, -10}, {350, 100}});
    EXPECT_EQ(model->selection(), (QList<QUuid>{uid(1), uid(2)}));
    EXPECT_FALSE(model->interaction()->brushRect());
    // The rectangle covers only a corner of note 4, up to (50, 450), so touching is enough to
    // select it.
    gesture(*model, {{-10, 390}, {50, 450}}, true);
    EXPECT_EQ(model->selection(), (QList<QUuid>{uid(1), uid(2), uid(4)})) << "the earlier selection first";
    // Without Shift the result replaces the selection, so a marquee over nothing clears it.
    gesture(*model, {{600, 600}, {650, 650}});
    EXPECT_TRUE(model->selection().isEmpty());
}

TEST(CanvasGestureTests, BadFramesNeverHitNorSnapAndDeepNestingEnds)
{
    // NaN and huge frames, a parent loop and a 10,000-deep chain of frames.
    BoardNode nan = note(1, {std::nan(""), 0, 100, 80});
    BoardNode huge = note(2, {1e300, 1e300, 1e300, 1e300});
    // Frames 3 and 4 name each other as parent, so a walk up the parents that lacks a guard would
    // never end.
    BoardNode a = makeFrame(uid(3), uid(4), {0, 0, 50, 50});
    BoardNode b = makeFrame(uid(4), uid(3), {0, 0, 60, 60});
    QList<BoardNode> nodes{nan, huge, a, b};
    for (unsigned n = 0; n < 10000; ++n)
        nodes.append(makeFrame(uid(100 + n), n ? std::optional(uid(99 + n)) : std::nullopt, {500, 500, 400, 400}));
    auto model = canvas(nodes);
    CanvasInteraction& i = *model->interaction();
    i.prepareSnap({});
    for (const Rect& r : i.snapCandidates())
        EXPECT_TRUE(r.isFinite());
    // Another node may be hit at this point; only the one with the NaN frame is ruled out.
    EXPECT_FALSE(i.hitTest({0, 10}).as<Hit::Node>() && i.hitTest({0, 10}).as<Hit::Node>()->id == uid(1));
    // The first point lies in the parent loop and the second in the deep chain, so both kinds of
    // nesting are walked.
    i.hover(Point{10, 10});
    i.hover(Point{600, 600});
    // The source is never offered as its own target, even where it lies under the pointer.
    EXPECT_TRUE(i.connectTarget({10, 10}, uid(3)) != uid(3));
    // Where the frames end up is left open; the gesture only has to finish and return to idle.
    gesture(*model, {{600, 600}, {700, 700}});
    EXPECT_TRUE(i.isIdle());
}

// A note carried into a row frame: while held the row opens a place for it (the others slide
// and the insertion rectangle shows), and the release puts it there, overlapping none.
TEST(CanvasGestureTests, ANoteDroppedIntoARowTakesItsPlaceInTheRow)
{
    BoardNode row = makeFrame(uid(1), {}, {320, 140, 640, 180});
    row.props.insert(QStringLiteral("layout"), QStringLiteral("row"));
    QList<BoardNode> nodes{row};
    for (unsigned n = 2; n <= 4; ++n) {
        // The three notes start at x 340, 540 and 740 and are 180 wide, which leaves gaps of 20,
        // too narrow for another note unless the row makes room.
        BoardNode child = note(n, {340 + 200.0 * (n - 2), 190, 180, 96});
        child.parent = uid(1);
        nodes.append(child);
    }
    nodes.append(note(5, {420, 420, 180, 96}));
    auto model = canvas(nodes);
    CanvasInteraction& i = *model->interaction();
    const CanvasViewport& v = model->viewport();
    // The press is at the centre of note 5: 420 + 90 = 510 and 420 + 48 = 468.
    i.mouseDown(v.toScreen({510, 468}), {510, 468}, 1, false, false);
    for (int step = 1; step <= 10; ++step) {
        // Ten even steps bring the pointer to (570, 238), at the height of the row's notes and
        // between the centres of note 2 at x 430 and note 3 at x 630.
        const Point p{510 + 6.0 * step, 468 - 23.0 * step};
        i.mouseDragged(v.toScreen(p), p, false);
    }
    EXPECT_EQ(i.dropTargetID(), std::optional(uid(1)));
    ASSERT_TRUE(i.insertionLine());
    // Checked before the release, while the slide is still only an offset on note 3.
    EXPECT_NE(model->state(uid(3))->dragOffset(), Size{}) << "the notes after the place slide aside";
    i.mouseUp(v.toScreen({570, 238}), {570, 238}, false);
    EXPECT_EQ(model->board().node(uid(5))->parent, std::optional(uid(1)));
    QList<Rect> frames;
    for (unsigned n = 2; n <= 5; ++n)
        frames.append(frameOf(*model, n));
    // Each pair is compared once, so a neighbour that failed to make room is caught wherever it
    // lies in the row.
    for (qsizetype a = 0; a < frames.size(); ++a)
        for (qsizetype b = a + 1; b < frames.size(); ++b)
            EXPECT_FALSE(frames[a].intersects(frames[b])) << a << " " << b;
    // The two comparisons together fix the order 2, 5, 3, which the overlap check alone would not.
    EXPECT_LT(frameOf(*model, 2).minX(), frameOf(*model, 5).minX());
    EXPECT_LT(frameOf(*model, 5).minX(), frameOf(*model, 3).minX());
}

} // namespace canvas_gesture_tests
