// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging an element inside a slide: where it lands among its siblings or placed freely,
// and what the release of a move or of its right edge asks of the slide's elements.
#include "BoardViewTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/SlideElementSource.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_slide_element_tests {

using namespace wexly;
using namespace wexly::view_test;
using Drop = CanvasInteraction::SlideElementDrop;
using Reorder = Drop::Reorder;
using Place = Drop::Place;
using Selection = CanvasInteraction::SlideElementSelection;
using Drag = CanvasInteraction::SlideElementDrag;

namespace {

// Measured boxes the test lays out, and the changes asked of them.
class FakeBoxes final : public SlideElementSource {
public:
    // The boxes are in slide units, and each test may replace or shorten the list midway, because
    // the interaction asks this source again whenever it works out a drop.
    QList<SlideBlock> boxes;
    // One readable line per request, in the order asked, so a test can compare the whole log at
    // once and also see that nothing was asked.
    QStringList calls;
    // What each request hands to its callback: a list is the element's path after the change, an
    // empty list is an answer that names no path, and nullopt, the default, is no answer.
    std::optional<QList<int>> answer;

    // The tests select elements by path, so a lookup by point finds nothing here.
    std::optional<SlideBlock> block(Point, const QUuid&) const override { return std::nullopt; }
    // The slide's id is ignored: the same boxes answer for every slide. A test with another slide
    // therefore fails to get a drop because of the slide itself, not because its element is
    // unmeasured.
    std::optional<SlideBlock> block(const QList<int>& path, const QUuid&) const override
    {
        for (const SlideBlock& box : boxes) {
            if (box.path == path)
                return box;
        }
        return std::nullopt;
    }
    // Siblings have paths of the same length that differ only in the last index: for {0, 0} these
    // are {0, 1}, {0, 2} and {0, 3}. The element itself is left out, but a free one is handed
    // over, so skipping it is up to the caller. A path needs at least one index, since its parent
    // is the path without the last.
    QList<SlideBlock> siblings(const SlideBlock& of, const QUuid&) const override
    {
        QList<SlideBlock> out;
        for (const SlideBlock& box : boxes) {
            if (box.path != of.path && box.path.size() == of.path.size() &&
                box.path.first(box.path.size() - 1) == of.path.first(of.path.size() - 1))
                out.append(box);
        }
        return out;
    }
    // Only the summary is logged, not the new HTML. The callback runs inside the call, so any
    // delay a test sees comes from the interaction and not from this fake.
    void change(const QUuid&, const QString&, const QString& summary, const SlidePathResult& done) override
    {
        calls.append(QStringLiteral("change ") + summary);
        if (done)
            done(answer);
    }
    // A missing `before` means after the last sibling and is logged as "end". The boxes are not
    // rearranged, so a later drag in the same test starts from the same layout.
    void move(const QUuid&, const QList<int>& path, const std::optional<QList<int>>& before,
              const SlidePathResult& done) override
    {
        calls.append(QStringLiteral("move %1 before %2").arg(text(path), before ? text(*before) : QStringLiteral("end")));
        if (done)
            done(answer);
    }
    void resize(const QUuid&, const QList<int>& path, double width, const SlidePathResult& done) override
    {
        calls.append(QStringLiteral("resize %1 to %2").arg(text(path)).arg(width));
        if (done)
            done(answer);
    }
    void remove(const QUuid&, const QList<int>& path) override { calls.append(QStringLiteral("remove ") + text(path)); }

    // Joins the indices with dots, so {0, 2} reads "0.2" in the log.
    static QString text(const QList<int>& path)
    {
        QStringList parts;
        for (int i : path)
            parts.append(QString::number(i));
        return parts.join(QLatin1Char('.'));
    }
};

// The axis tells how the element is laid out with its siblings: "y" in a column, "x" in a row,
// "grid" in both directions. A free element is placed by itself and takes no part in that order.
SlideBlock box(QList<int> path, Rect rect, const char* axis = "y", bool free = false)
{
    return SlideBlock{std::move(path), rect, QString::fromLatin1(axis), free};
}

// A slide 480 points wide at (100, 100): one board point is two slide units.
struct Slide {
    // The second frame has no width, so no scale between board points and slide units can be
    // derived from it. The HTML does not produce the boxes below; those are set by hand.
    std::unique_ptr<BoardModel> model = openModel(
        makeBoard({withProp(makeNode(uid(1), NodeKind::frame, std::nullopt, {100, 100, 480, 270}),
                            QStringLiteral("html"), JSONValue(QStringLiteral("<h1>a</h1>"))),
                   makeNode(uid(2), NodeKind::frame, std::nullopt, {100, 500, 0, 270})}));
    FakeBoxes boxes;
    Slide()
    {
        // A column of three in a box, a freely placed one beside them, and a row.
        boxes.boxes = {box({0}, {40, 40, 400, 440}),
                       box({0, 0}, {60, 60, 360, 80}),
                       box({0, 1}, {60, 160, 360, 80}),
                       box({0, 2}, {60, 260, 360, 80}),
                       box({0, 3}, {60, 360, 100, 40}, "y", true),
                       box({1}, {500, 40, 400, 100}),
                       box({1, 0}, {500, 40, 100, 100}, "x"),
                       box({1, 1}, {650, 40, 100, 100}, "x"),
                       box({1, 2}, {800, 40, 100, 100}, "x")};
        // The interaction gets a pointer, not a copy, so later edits to the list take effect
        // without setting the source again.
        i().setSlideElementSource(&boxes);
    }
    CanvasInteraction& i() { return *model->interaction(); }
    // Slide units to board points: (240, 100) becomes (100 + 120, 100 + 50) = (220, 150).
    static Point board(Point slide) { return {100 + slide.x / 2, 100 + slide.y / 2}; }
    // The element selected and dragged from its box's centre to a slide point.
    void drag(QList<int> path, Point to, bool option = false)
    {
        i().setSlideElement(Selection{uid(1), path});
        // The path must be among the boxes, as the result is dereferenced unchecked. Starting at
        // the centre makes the offset easy to follow: {0, 0} has its centre at (240, 100), so a
        // drag to (200, 230) shifts it by (-40, 130).
        const Point from = board(boxes.block(path, uid(1))->rect.center());
        i().setSlideElementDrag(Drag{from, board(to), false, option});
    }
};

} // namespace

TEST(CanvasSlideElementTests, AMovedElementLandsAmongItsSiblingsOrFreely)
{
    Slide s;
    struct Row {
        const char* name;
        QList<int> path;
        Point to;
        bool option;
        // Empty when the release would change nothing.
        std::optional<Drop> drop;
    };
    // A Reorder holds the sibling to go before, or nullopt for the end, and the bar that marks the
    // gap. The bar is 3 units thick with its middle 4 units outside the neighbour's edge: before a
    // top of 260 it starts at 260 - 4 - 1.5 = 254.5, after a bottom of 340 at 340 + 4 - 1.5 =
    // 342.5. It spans the parent's box, or the slide's 960 units at the top level. A Place is the
    // element's own box shifted by the drag: {60, 60} by (-40, 130) gives {20, 190}.
    const Row rows[] = {
        {"in front of the third", {0, 0}, {200, 230}, false, Drop{Reorder{QList<int>{0, 2}, {40, 254.5, 400, 3}}}},
        {"before its own successor: no move", {0, 0}, {200, 180}, false, std::nullopt},
        {"after the last, the free one left out", {0, 0}, {200, 470}, false, Drop{Reorder{std::nullopt, {40, 342.5, 400, 3}}}},
        {"already last", {0, 2}, {200, 470}, false, std::nullopt},
        {"to the top", {0, 2}, {200, 50}, false, Drop{Reorder{QList<int>{0, 0}, {40, 54.5, 400, 3}}}},
        {"8 units outside the parent still reorders", {0, 2}, {200, 33}, false,
         Drop{Reorder{QList<int>{0, 0}, {40, 54.5, 400, 3}}}},
        {"beyond that it is placed", {0, 2}, {200, 31}, false, Drop{Place{{20, -9, 360, 80}}}},
        {"Alt places it", {0, 0}, {200, 230}, true, Drop{Place{{20, 190, 360, 80}}}},
        {"a free element is placed", {0, 3}, {110, 100}, false, Drop{Place{{60, 80, 100, 40}}}},
        {"in a row: left of a mid x", {1, 0}, {710, 90}, false, Drop{Reorder{QList<int>{1, 2}, {794.5, 40, 3, 100}}}},
        {"in a row: past the last", {1, 0}, {880, 90}, false, Drop{Reorder{std::nullopt, {902.5, 40, 3, 100}}}},
        {"a top-level element in the slide", {1}, {700, 20}, false, Drop{Reorder{QList<int>{0}, {0, 34.5, 960, 3}}}},
    };
    for (const Row& row : rows) {
        // The pointer is compared with the middle of each sibling in turn. At y = 230 it is past
        // {0, 1} (middle 200) but not {0, 2} (middle 300), so the element goes before {0, 2}; at
        // 180 it would go before {0, 1}, where it already is.
        s.drag(row.path, row.to, row.option);
        EXPECT_EQ(s.i().slideElementDrop(), row.drop) << row.name;
    }

    // In a grid, a row above the pointer's goes first, then the one left of its mid x.
    s.boxes.boxes = {box({0}, {0, 0, 960, 540}), box({0, 0}, {0, 0, 100, 100}, "grid"),
                     box({0, 1}, {200, 0, 100, 100}, "grid"), box({0, 2}, {0, 200, 100, 100}, "grid"),
                     box({0, 3}, {200, 200, 100, 100}, "grid")};
    // {0, 1} ends at y = 100, above the pointer, and {0, 2} has its mid x at 50, left of 220, so
    // both go first. {0, 3} has its mid x at 250 and is the one to go before. In a grid the bar is
    // as tall as that cell, not as the parent.
    s.drag({0, 0}, {220, 250});
    EXPECT_EQ(s.i().slideElementDrop(), (Drop{Reorder{QList<int>{0, 3}, {194.5, 200, 3, 100}}}));
    // At y = 150 the first row is passed. The pointer's x of 20 is left of the mid x 50 of {0, 2},
    // so the element goes before it, and the bar may start outside the slide at 0 - 5.5.
    s.drag({0, 0}, {20, 150});
    EXPECT_EQ(s.i().slideElementDrop(), (Drop{Reorder{QList<int>{0, 2}, {-5.5, 200, 3, 100}}}));
}

TEST(CanvasSlideElementTests, NoDropWithoutEveryPieceOrBeforeThePointerMovesFarEnough)
{
    Slide s;
    CanvasInteraction& i = s.i();
    // 3 screen points is not yet a drop, 3.01 is; at half the zoom twice as far is needed.
    const Point from = Slide::board({240, 100});
    // The option flag is on so that distance alone decides. Without it the pointer would still be
    // above the middle of {0, 1}, which is no move, and the drop would be empty at any of these
    // distances.
    const auto dragBy = [&](double dx, double scale) {
        s.model->setViewport(CanvasViewport(Size{0, 0}, scale));
        i.setSlideElement(Selection{uid(1), {0, 0}});
        i.setSlideElementDrag(Drag{from, {from.x + dx, from.y}, false, true});
        return i.slideElementDrop().has_value();
    };
    EXPECT_FALSE(dragBy(3, 1));
    EXPECT_TRUE(dragBy(3.01, 1));
    EXPECT_FALSE(dragBy(6, 0.5));
    EXPECT_TRUE(dragBy(6.02, 0.5));

    s.drag({0, 0}, {200, 230});
    ASSERT_TRUE(i.slideElementDrop());
    // Takes one piece away, expects no drop, then puts it back and expects one again. The second
    // check shows that each case starts from a working drag, so a failure in one does not hide in
    // the next.
    const auto without = [&](const char* name, const std::function<void()>& take, const std::function<void()>& restore) {
        take();
        EXPECT_FALSE(i.slideElementDrop()) << name;
        restore();
        EXPECT_TRUE(i.slideElementDrop()) << name;
    };
    without("no element", [&] { i.setSlideElement(std::nullopt); }, [&] { s.drag({0, 0}, {200, 230}); });
    without("a resize", [&] {
        Drag d = *i.slideElementDrag();
        d.resizing = true;
        i.setSlideElementDrag(d);
    }, [&] { s.drag({0, 0}, {200, 230}); });
    without("an unmeasured element", [&] { i.setSlideElement(Selection{uid(1), {7}}); }, [&] { s.drag({0, 0}, {200, 230}); });
    without("a slide of no width", [&] { i.setSlideElement(Selection{uid(2), {0, 0}}); }, [&] { s.drag({0, 0}, {200, 230}); });
    without("a slide gone", [&] { i.setSlideElement(Selection{uid(9), {0, 0}}); }, [&] { s.drag({0, 0}, {200, 230}); });
    without("a NaN pointer", [&] { i.setSlideElementDrag(Drag{from, {qQNaN(), 0}, false, false}); },
            [&] { s.drag({0, 0}, {200, 230}); });

    // A parent that cannot be measured leaves no container: the element is placed.
    s.boxes.boxes.removeFirst();
    s.drag({0, 0}, {200, 230});
    EXPECT_EQ(i.slideElementDrop(), (Drop{Place{{20, 190, 360, 80}}}));
}

TEST(CanvasSlideElementTests, TheReleaseCommitsTheDropAndTheSelectionFollowsTheElement)
{
    Slide s;
    CanvasInteraction& i = s.i();
    using Phase = CanvasInteraction::Phase;
    // Plays a whole gesture: the drag starts and ends at the element's centre, so only
    // mouseDragged gives it a distance. The option flag is set after that call and just before the
    // release. The request is queued, so the log must be unchanged until events are processed.
    const auto release = [&](QList<int> path, Point to, bool option = false) {
        s.drag(path, s.boxes.block(path, uid(1))->rect.center());
        i.setPhase({Phase::MovingSlideElement{i.slideElementDrag()->start}});
        i.mouseDragged({}, Slide::board(to), false);
        Drag d = *i.slideElementDrag();
        d.option = option;
        i.setSlideElementDrag(d);
        const qsizetype asked = s.boxes.calls.size();
        i.mouseUp({}, Slide::board(to), false);
        EXPECT_FALSE(i.slideElementDrag()) << "the preview goes at once";
        EXPECT_TRUE(i.isIdle());
        EXPECT_EQ(s.boxes.calls.size(), asked) << "the change comes after the release";
        QCoreApplication::processEvents();
    };

    // Moving the first of three before the third leaves it second, so the fake answers {0, 1} and
    // the selection must take that path over.
    s.boxes.answer = QList<int>{0, 1};
    release({0, 0}, {200, 230});
    EXPECT_EQ(s.boxes.calls, QStringList{"move 0.0 before 0.2"});
    EXPECT_EQ(i.slideElement(), (Selection{uid(1), {0, 1}}));

    s.boxes.calls.clear();
    // With the option flag the element is placed, which is asked as a change of the slide's HTML
    // and not as a move. The selection again takes whatever path the answer names.
    s.boxes.answer = QList<int>{0, 3};
    release({0, 0}, {200, 230}, true);
    EXPECT_EQ(s.boxes.calls, QStringList{"change スライドの要素を動かす"});
    EXPECT_EQ(i.slideElement(), (Selection{uid(1), {0, 3}}));

    // After the last; an empty answer leaves the selection.
    s.boxes.calls.clear();
    s.boxes.answer = QList<int>{0, 2};
    release({0, 0}, {200, 470});
    EXPECT_EQ(s.boxes.calls, QStringList{"move 0.0 before end"});
    EXPECT_EQ(i.slideElement(), (Selection{uid(1), {0, 2}}));
    // This answer is present but has no indices, unlike nullopt. The drag selected {0, 0}, and
    // that must remain rather than become an empty path.
    s.boxes.answer = QList<int>{};
    release({0, 0}, {200, 470});
    EXPECT_EQ(i.slideElement(), (Selection{uid(1), {0, 0}}));

    // Another element selected before the change is done keeps the selection.
    s.boxes.calls.clear();
    s.drag({0, 0}, {200, 230});
    i.setPhase({Phase::MovingSlideElement{i.slideElementDrag()->start}});
    i.mouseUp({}, Slide::board({200, 230}), false);
    // The release has queued its request but not sent it. The answer {0, 1} belongs to the element
    // that was dragged, so it must not replace this newer selection.
    i.setSlideElement(Selection{uid(1), {1, 1}});
    s.boxes.answer = QList<int>{0, 1};
    QCoreApplication::processEvents();
    EXPECT_EQ(s.boxes.calls.size(), 1);
    EXPECT_EQ(i.slideElement(), (Selection{uid(1), {1, 1}}));

    // No drop (the element would not move): nothing is asked.
    s.boxes.calls.clear();
    release({0, 0}, {200, 180});
    EXPECT_TRUE(s.boxes.calls.isEmpty());

    // A board closed before the change is done asks nothing.
    {
        // A slide of its own, because its model is destroyed while the request is still queued.
        // Its boxes outlive the model, so their log can still be read afterwards.
        Slide closing;
        closing.drag({0, 0}, {200, 230});
        closing.i().finishSlideElementDrag();
        closing.model.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(closing.boxes.calls.isEmpty());
    }
}

TEST(CanvasSlideElementTests, TheRightEdgeSetsTheWidthOnRelease)
{
    Slide s;
    CanvasInteraction& i = s.i();
    using Phase = CanvasInteraction::Phase;
    struct Row {
        const char* name;
        double dx; // board points
        QStringList calls;
    };
    // One board point is two slide units, so 30 points widen 360 to 420 and -40 narrow it to 280.
    // At -400 the sum would be -440 and stops at 24. A change of 0.8 units is dropped, while
    // exactly 1 unit is sent.
    const Row rows[] = {
        {"wider by twice the board distance", 30, {"resize 0.0 to 420"}},
        {"narrower", -40, {"resize 0.0 to 280"}},
        {"never below 24", -400, {"resize 0.0 to 24"}},
        {"less than a unit changes nothing", 0.4, {}},
        {"one unit does", 0.5, {"resize 0.0 to 361"}},
    };
    for (const Row& row : rows) {
        s.boxes.calls.clear();
        i.setSlideElement(Selection{uid(1), {0, 0}});
        // The middle of the right edge of {0, 0}: 60 + 360 = 420 across, 100 down.
        const Point start = Slide::board({420, 100});
        i.setSlideElementDrag(Drag{start, start, true, false});
        // The phase carries the width at the start of the gesture, to which the release adds the
        // distance.
        i.setPhase({Phase::ResizingSlideElement{start, 360}});
        i.mouseUp({}, {start.x + row.dx, start.y}, false);
        EXPECT_FALSE(i.slideElementDrag()) << row.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(s.boxes.calls, row.calls) << row.name;
        EXPECT_EQ(i.slideElement(), (Selection{uid(1), {0, 0}})) << "the path stays: " << row.name;
    }

    // Delete removes the selected element of the only selected slide, after the key.
    s.boxes.calls.clear();
    s.model->select(QList<QUuid>{uid(1)});
    // The selection is cleared at once, but the removal is asked only when events are processed.
    // The path must therefore be remembered before the selection goes.
    EXPECT_TRUE(i.deleteSlideElement());
    EXPECT_FALSE(i.slideElement());
    QCoreApplication::processEvents();
    EXPECT_EQ(s.boxes.calls, QStringList{"remove 0.0"});
}

} // namespace canvas_slide_element_tests
