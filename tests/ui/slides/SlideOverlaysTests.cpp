// SPDX-License-Identifier: GPL-3.0-or-later
// The overlays of slides on the canvas: the element marks inside the selected slide, the
// speaker-notes bands with their inline editor, and the next-slide button.
#include "models/board/BoardModelSlides.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/board/SlideElementSource.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/slides/SlideAffordances.h"
#include "ui/slides/SlideNotesLayer.h"

#include "domain/board/BoardTestSupport.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_overlays_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeFrame;
using wexly::test::ClockScope;
using wexly::test::distance;
using wexly::test::over;
using wexly::test::pixel;
using wexly::test::uid;
using Selection = CanvasInteraction::SlideElementSelection;
using Drag = CanvasInteraction::SlideElementDrag;

namespace {

// Builds a slide frame. A null `notesText` leaves the notes property out altogether, so a test can
// tell a slide without notes from one that has them.
BoardNode slideAt(unsigned n, std::optional<unsigned> parent, Rect r, const char* notesText = nullptr)
{
    BoardNode node = makeFrame(uid(n), parent ? std::optional<QUuid>(uid(*parent)) : std::nullopt, r);
    node.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    node.props.insert(QStringLiteral("html"), QStringLiteral("<p>x</p>"));
    if (notesText)
        node.props.insert(QStringLiteral("notes"), QString::fromUtf8(notesText));
    return node;
}

// A top-level frame marked as a deck. `hidesNotes` is written just when asked for, so the ordinary
// deck covers the case where the property is missing.
BoardNode deckAt(unsigned n, Rect r, bool hides = false)
{
    BoardNode node = makeFrame(uid(n), std::nullopt, r);
    node.props.insert(QStringLiteral("deck"), true);
    if (hides)
        node.props.insert(QStringLiteral("hidesNotes"), true);
    return node;
}

// Answers the canvas from a fixed list, so a test knows exactly where the elements lie. The
// slide's id is ignored: the same boxes hold whatever slide is asked about.
class SlideBoxes final : public SlideElementSource {
public:
    QList<SlideBlock> boxes;
    // Lookup by point finds nothing; tests set the hover, the selection and the drag on the
    // interaction directly.
    std::optional<SlideBlock> block(Point, const QUuid&) const override { return std::nullopt; }
    std::optional<SlideBlock> block(const QList<int>& path, const QUuid&) const override
    {
        for (const SlideBlock& box : boxes)
            if (box.path == path)
                return box;
        return std::nullopt;
    }
    // Siblings are the other boxes whose path has the same length. For the paths {0} and {1} of
    // the fixture each is the other's one sibling, which gives a move somewhere to land.
    QList<SlideBlock> siblings(const SlideBlock& of, const QUuid&) const override
    {
        QList<SlideBlock> out;
        for (const SlideBlock& box : boxes)
            if (box.path != of.path && box.path.size() == of.path.size())
                out.append(box);
        return out;
    }
    // None of the edits touches the list or calls a result callback, so a change seen during a
    // drag comes from the preview alone.
    void change(const QUuid&, const QString&, const QString&, const SlidePathResult&) override {}
    void move(const QUuid&, const QList<int>&, const std::optional<QList<int>>&, const SlidePathResult&) override {}
    void resize(const QUuid&, const QList<int>&, double, const SlidePathResult&) override {}
    void remove(const QUuid&, const QList<int>&) override {}
};

// How far a pixel has gone from what lies under it towards the accent: 0 untouched, 1 the
// accent itself.
double towardsAI(const QColor& at, const QColor& under)
{
    const QColor ai = Theme::resolve(Theme::ai(), false);
    const double d[3] = {double(ai.red() - under.red()), double(ai.green() - under.green()),
                         double(ai.blue() - under.blue())};
    const double p[3] = {double(at.red() - under.red()), double(at.green() - under.green()),
                         double(at.blue() - under.blue())};
    // The squared length of the step from `under` to the accent. Dividing the dot product by it
    // projects the pixel onto that step: were the step (100, 0, 0), a pixel 50 further in red
    // would give 5000 / 10000 = 0.5.
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // When `under` is the accent itself there is no direction to measure along, and the answer is
    // 0 rather than a division by zero.
    return length > 0 ? (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length : 0;
}

void compareGolden(const QImage& image, const QString& name)
{
    test::comparePictureGolden(image, "slide-overlays", name, 0.01);
}

// One selected slide with two known elements, seen at half size, plus a plain frame for selections
// of two nodes. The tests steer the overlays through the interaction and read the result from
// grabbed pixels, so their coordinates depend on this layout and zoom.
class SlideOverlaysTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        setNodes({slideAt(1, std::nullopt, {100, 100, 960, 540}), makeFrame(uid(2), std::nullopt, {1200, 100, 200, 200})});
        makeView({1200, 800});
        shown().setViewport(CanvasViewport({0, 0}, 0.5));
        // Boxes are in the slide's own units, from its corner. Box {0} lands at ((100 + 96) × 0.5,
        // (100 + 52) × 0.5) = (98, 76); box {1} shares its left edge and starts at (100 + 200) ×
        // 0.5 = 150.
        boxes.boxes = {SlideBlock{{0}, Rect(96, 52, 480, 100), QStringLiteral("y"), false},
                       SlideBlock{{1}, Rect(96, 200, 480, 100), QStringLiteral("y"), false}};
        interaction().setSlideElementSource(&boxes);
        shown().select({uid(1)});
        interaction().setSlideElement(Selection{uid(1), {0}});
    }
    void TearDown() override
    {
        // The interaction was given the address of a fixture member, so it is taken back before
        // the base tears down and the member is destroyed.
        interaction().setSlideElementSource(nullptr);
        CanvasFixture::TearDown();
    }
    CanvasInteraction& interaction() { return *shown().interaction(); }
    static void turn() { QCoreApplication::processEvents(); }
    // How much of a vertical line centred on screen x = 98 was drawn at a row: the two pixels
    // it straddles, against the slide beside them (1.5 for the selection's line, about 0.55
    // for the hover's).
    static double mark(const QImage& image, int y)
    {
        const QColor under = pixel(image, 106, y);
        // Adding both pixels gives the line's width: a 1.5 point line centred on 98 covers 0.75 of
        // each and sums to 1.5.
        return towardsAI(pixel(image, 97, y), under) + towardsAI(pixel(image, 98, y), under);
    }

    SlideBoxes boxes;
};

} // namespace

TEST_F(SlideOverlaysTest, HoverAndSelectionOutlinesShowOnlyWhenNothingElseHoldsTheSlide)
{
    // Box {0} lies at screen (98, 76) 240 × 50, box {1} at (98, 150).
    interaction().setSlideElementHover(Selection{uid(1), {1}});
    QImage image = grab();
    EXPECT_GT(mark(image, 101), 1.2);
    // The grip stands 3.5 points out of the selection's right edge at its middle, filled.
    EXPECT_GT(towardsAI(pixel(image, 341, 101), pixel(image, 346, 101)), 0.5);
    // These three set the grip apart from the edge at x = 98 + 240 = 338. Row 85 is above the
    // grip, so column 341 is bare and the edge line is strong; on the grip's own row the edge line
    // is nearly gone.
    EXPECT_LT(towardsAI(pixel(image, 341, 85), pixel(image, 346, 85)), 0.1);
    EXPECT_LT(towardsAI(pixel(image, 338, 101), pixel(image, 346, 101)), 0.3);
    EXPECT_GT(towardsAI(pixel(image, 338, 85), pixel(image, 346, 85)), 0.5);
    // Row 162 falls within box {1}, 150 to 200. The upper bound is well under the 1.5 of a
    // selection line, so a hover drawn like a selection would fail.
    const double hover = mark(image, 162);
    EXPECT_GT(hover, 0.4);
    EXPECT_LT(hover, 0.75);

    interaction().setSlideElementHover(Selection{uid(1), {0}});
    EXPECT_LT(mark(grab(), 162), 0.1) << "the selected element has no hover outline of its own";

    interaction().setSlideElementHover(Selection{uid(1), {1}});
    // The drag starts and ends at one point: having a drag at all is enough to put the hover
    // outline away, while the selection's stays.
    interaction().setSlideElementDrag(Drag{{200, 160}, {200, 160}, false, false});
    image = grab();
    EXPECT_LT(mark(image, 162), 0.1);
    EXPECT_GT(mark(image, 101), 1.2);
    interaction().setSlideElementDrag(std::nullopt);

    // With a second node selected the element's outline goes, though the test has not cleared the
    // element. The hover outline stays.
    shown().select({uid(1), uid(2)});
    image = grab();
    EXPECT_LT(mark(image, 101), 0.1);
    EXPECT_GT(mark(image, 162), 0.4);

    shown().select({uid(1)});
    interaction().setEditingSlideText(CanvasInteraction::SlideTextEdit{uid(1), {10, 10}});
    image = grab();
    EXPECT_LT(mark(image, 101), 0.1);
    EXPECT_LT(mark(image, 162), 0.1);
    interaction().setEditingSlideText(std::nullopt);
}

TEST_F(SlideOverlaysTest, AResizePreviewStopsAt24UnitsAndKeepsItsHeight)
{
    // Dragged far to the left: 24 design units of a 960-wide slide at 0.5 is 12 points.
    interaction().setSlideElementDrag(Drag{{580, 175}, {-2000, 175}, true, false});
    // Box {0} starts at 98, so the right edge stops at 98 + 12 = 110. Row 90 keeps clear of the
    // grip; column 338 is where the edge was before the drag and must be bare. The bottom edge is
    // read at 76 + 50 = 126.
    const QImage image = grab();
    EXPECT_GT(towardsAI(pixel(image, 110, 90), pixel(image, 104, 90)), 0.7);
    EXPECT_LT(towardsAI(pixel(image, 338, 90), pixel(image, 330, 90)), 0.1);
    // The bottom edge stays at the element's.
    EXPECT_GT(towardsAI(pixel(image, 104, 126), pixel(image, 104, 120)), 0.7);
}

TEST_F(SlideOverlaysTest, AMoveDrawsAnInsertionLineThreePointsThickWhenZoomedOutAndATintedGhost)
{
    interaction().setSlideElement(Selection{uid(1), {1}});
    // Taken at half size without a drag; it later supplies the colour under the ghost.
    const QImage plain = grab();
    shown().setViewport(CanvasViewport({0, 0}, 0.1));
    const QImage before = grab();
    // Box {1} dragged above box {0}: it would go in front of it.
    interaction().setSlideElementDrag(Drag{{436, 350}, {436, 140}, false, false});
    // Drag points are in board coordinates: (436, 350) is the middle of box {1}, and y = 140 lies
    // above box {0}, which starts at 152. Without a drop place there would be no line to look for.
    ASSERT_TRUE(interaction().slideElementDrop());
    // The line's centre is (100 + 52 - 4) × 0.1 = 14.8, and three points of thickness cover 13.3
    // to 16.3, the whole of row 15. Column 100 is right of the ghost, which ends at (100 + 96 +
    // 480) × 0.1 = 67.6, and inside the slide, which ends at 106.
    const QImage image = grab();
    // The line sits 4 units above box {0}, at screen y 10 + 14.8; thin as it is, it shows whole.
    EXPECT_GT(towardsAI(pixel(image, 100, 15), pixel(before, 100, 15)), 0.6);

    shown().setViewport(CanvasViewport({0, 0}, 0.5));
    // The drag is still on, so the new zoom shows the same move. The ghost now covers rows 45 to
    // 95, and (200, 55) is inside it but above box {0}, whose top is at 76.
    const QImage moved = grab();
    // The ghost of box {1} (screen (98, 150) 240 × 50) moved up by 105 points.
    const QColor under = pixel(plain, 200, 55);
    const QColor tint = Theme::resolve(Theme::aiBackground(), false);
    const QColor ghost = pixel(moved, 200, 55);
    QColor blend = tint;
    blend.setAlphaF(0.85f * tint.alphaF());
    EXPECT_LE(distance(ghost, over(blend, under)), 16) << ghost.name().toStdString();
}

TEST_F(SlideOverlaysTest, TheNextSlideButtonSitsRightOfTheOneSelectedSlideUnlessAnotherEditIsOpen)
{
    // Events run first so that the layer matches the state just set. A missing layer and a layer
    // without a button both come out as null, which the checks below read as no button.
    const auto button = [this] {
        turn();
        auto* layer = static_cast<SlideAffordances*>(view->layer(BoardCanvasView::Slot::slideAffordances));
        return layer ? layer->button() : nullptr;
    };
    for (const double scale : {1.0, 0.5}) {
        shown().setViewport(CanvasViewport({-40, 10}, scale));
        Button* plus = button();
        ASSERT_TRUE(plus) << scale;
        // The slide's right edge is at 100 + 960 = 1060 and its middle at 100 + 270 = 370. The 26
        // points are added after scaling, so the gap is the same at both zooms: at 0.5 the centre
        // is (516, 195).
        EXPECT_NEAR(plus->geometry().center().x(), -40 + 1060 * scale + 26, 1) << scale;
        EXPECT_NEAR(plus->geometry().center().y(), 10 + 370 * scale, 1) << scale;
        EXPECT_EQ(plus->objectName(), QStringLiteral("slide.addNext"));
    }
    // No button for two nodes, for a frame that is no slide, or while notes are edited. Naming the
    // slide itself as the node under edit leaves the button in place.
    shown().select({uid(1), uid(2)});
    EXPECT_FALSE(button());
    shown().select({uid(2)});
    EXPECT_FALSE(button());
    shown().select({uid(1)});
    interaction().setEditingNotesID(uid(1));
    EXPECT_FALSE(button());
    interaction().setEditingNotesID(std::nullopt);
    interaction().setEditingID(uid(1));
    EXPECT_TRUE(button());
    interaction().setEditingID(std::nullopt);

    Button* plus = button();
    ASSERT_TRUE(plus);
    plus->click();
    turn();
    ASSERT_EQ(shown().selection().size(), 1);
    const BoardNode* added = shown().board().node(shown().selection().first());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->stringProp(u"title"), QStringLiteral("スライド 2"));
}

TEST_F(SlideOverlaysTest, NotesBandsFollowTheZoomAndTheDragAndHideWithTheirDeck)
{
    // Three slides: one in a deck that shows notes, one in a deck that hides them, one in no deck.
    // Slide 4 has no notes and still gets a band, so two bands are due.
    setNodes({deckAt(5, {0, 0, 2400, 900}), slideAt(1, 5, {100, 100, 960, 540}, "話す"),
              deckAt(6, {0, 1000, 2400, 900}, true), slideAt(3, 6, {100, 1100, 960, 540}),
              slideAt(4, std::nullopt, {1200, 100, 960, 540})});
    auto* layer = static_cast<SlideNotesLayer*>(view->layer(BoardCanvasView::Slot::slideNotes));
    ASSERT_TRUE(layer);
    shown().setViewport(CanvasViewport({0, 0}, 1));
    QList<SlideNotesLayer::Band> bands = layer->bands();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].slide, uid(1));
    // The band starts 12 below the slide's bottom edge: 100 + 540 + 12 = 652.
    EXPECT_EQ(bands[0].rect.topLeft(), QPointF(100, 652));
    EXPECT_EQ(bands[0].notes, QStringLiteral("話す"));
    EXPECT_EQ(bands[1].slide, uid(4));

    struct Case {
        double scale;
        double radius;
        bool drawn;
    };
    // The radius is 8 at full size and above and shrinks with the zoom below it: 8 × 0.5 = 4, 8 ×
    // 0.24 = 1.92. Bands are still drawn at 0.25 itself.
    for (const Case& c : {Case{2, 8, true}, Case{1, 8, true}, Case{0.5, 4, true}, Case{0.25, 2, true},
                          Case{0.24, 1.92, false}}) {
        shown().setViewport(CanvasViewport({0, 0}, c.scale));
        EXPECT_DOUBLE_EQ(SlideNotesLayer::radius(c.scale), c.radius) << c.scale;
        EXPECT_EQ(!layer->bands().isEmpty(), c.drawn) << c.scale;
    }
    shown().setViewport(CanvasViewport({0, 0}, 1));
    // The offset of a running drag is added to the stored place: (100 + 30, 652 + 40).
    shown().state(uid(1))->setDragOffset({30, 40});
    EXPECT_EQ(layer->bands()[0].rect.topLeft(), QPointF(130, 692));
}

TEST_F(SlideOverlaysTest, TheNotesEditorSavesAfterAPauseAtEscapeAndWhenZoomedAway)
{
    ClockScope clock;
    setNodes({slideAt(1, std::nullopt, {100, 100, 960, 540}, "前")});
    shown().setViewport(CanvasViewport({0, 0}, 1));
    view->show();
    auto* layer = static_cast<SlideNotesLayer*>(view->layer(BoardCanvasView::Slot::slideNotes));
    ASSERT_TRUE(layer);
    interaction().setEditingNotesID(uid(1));
    turn();
    SlideNotesInlineEditor* editor = layer->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("前"));
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(100, 652));
    const auto stored = [this] { return shown().board().node(uid(1))->stringProp(u"notes"); };

    QTest::keyClicks(editor, QStringLiteral("ab"));
    // Nothing is saved 600 ms after the last key and the text is saved by 750, so the pause ends
    // between the two.
    clock.clock.advance(600);
    EXPECT_EQ(stored(), QStringLiteral("前"));
    clock.clock.advance(150);
    EXPECT_EQ(stored(), QStringLiteral("前ab"));

    QTest::keyClicks(editor, QStringLiteral("!"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(stored(), QStringLiteral("前ab!"));
    EXPECT_EQ(interaction().editingNotesID(), std::nullopt);
    turn();
    EXPECT_FALSE(layer->editor());
    // Escape has saved without waiting for the pause. The count shows that the last key's pause,
    // once over, adds no second activity.
    const qsizetype steps = shown().activities().size();
    clock.clock.advance(2000);
    EXPECT_EQ(shown().activities().size(), steps);

    // Below a quarter the editor goes, saving its draft; the edit stays open for the way back.
    interaction().setEditingNotesID(uid(1));
    turn();
    ASSERT_TRUE(layer->editor());
    // An emptied draft removes the notes property instead of storing an empty text. The editor is
    // asked from the layer again, as the one used above went with Escape.
    layer->editor()->selectAll();
    QTest::keyClick(layer->editor(), Qt::Key_Delete);
    shown().setViewport(CanvasViewport({0, 0}, 0.2));
    turn();
    EXPECT_FALSE(layer->editor());
    EXPECT_FALSE(shown().board().node(uid(1))->props.contains(QStringLiteral("notes")));
    EXPECT_EQ(interaction().editingNotesID(), uid(1));
    shown().setViewport(CanvasViewport({0, 0}, 1));
    turn();
    ASSERT_TRUE(layer->editor());
    EXPECT_TRUE(layer->editor()->toPlainText().isEmpty());
}

TEST_F(SlideOverlaysTest, TheOverlaysLookAsTheirGoldenPictures)
{
    setNodes({slideAt(1, std::nullopt, {100, 100, 960, 540}, "話す"), makeFrame(uid(2), std::nullopt, {1200, 100, 200, 200})});
    shown().select({uid(1)});
    interaction().setSlideElement(Selection{uid(1), {0}});
    struct Case {
        const char* name;
        std::function<void()> set;
        QRect area; // on screen
    };
    const auto at = [this](double scale) { shown().setViewport(CanvasViewport({0, 0}, scale)); };
    // The settings run later, from the loop below. Areas are crops around one feature: for the
    // plus, the button's centre is (1060 × 0.5 + 26, 370 × 0.5) = (556, 185), the middle of the 60
    // point square at (526, 155).
    const QList<Case> cases{
        {"hover-and-handle", [&] { at(0.5); interaction().setSlideElementHover(Selection{uid(1), {1}}); }, {90, 70, 260, 140}},
        {"resize-floor", [&] { at(0.5); interaction().setSlideElementDrag(Drag{{580, 175}, {-2000, 175}, true, false}); },
         {90, 70, 260, 70}},
        {"insertion-line-at-0.1",
         [&] {
             at(0.1);
             interaction().setSlideElement(Selection{uid(1), {1}});
             interaction().setSlideElementDrag(Drag{{436, 350}, {436, 140}, false, false});
         },
         {0, 0, 120, 70}},
        {"tinted-ghost",
         [&] {
             // The loop puts back the hover, the drag and the element but not the viewport, so
             // this drag starts at the zoom the case before left.
             interaction().setSlideElement(Selection{uid(1), {1}});
             interaction().setSlideElementDrag(Drag{{436, 350}, {436, 140}, false, false});
             at(0.5);
         },
         {90, 20, 260, 190}},
        {"band-at-1", [&] { at(1); }, {96, 648, 20, 20}},
        {"band-at-0.5", [&] { at(0.5); }, {47, 323, 14, 14}},
        {"no-band-at-0.24", [&] { at(0.24); }, {14, 146, 60, 40}},
        {"plus-at-26", [&] { at(0.5); }, {526, 155, 60, 60}},
    };
    for (const Case& c : cases) {
        interaction().setSlideElementHover(std::nullopt);
        interaction().setSlideElementDrag(std::nullopt);
        interaction().setSlideElement(Selection{uid(1), {0}});
        c.set();
        turn();
        SCOPED_TRACE(c.name);
        compareGolden(grab().copy(c.area), QString::fromLatin1(c.name));
    }
}

} // namespace slide_overlays_tests
