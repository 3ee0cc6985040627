// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "services/platform/FakeClock.h"
#include "services/tools/SlideWebRenderer.h"
#include "support/FakeShows.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Button.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/present/PresentationColumn.h"
#include "ui/present/PresentationControls.h"
#include "ui/present/PresentationMask.h"
#include "ui/present/PresentationNotesOverlay.h"
#include "ui/present/PresentationWindows.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/present/PresenterView.h"
#include "ui/present/ShowFade.h"
#include "ui/slides/SlideThumb.h"
#include "ui/stage/StageLayers.h"

#include <QtGui/QPainter>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <QtGui/QAccessible>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace presentation_views_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Builds one slide as a frame with number n at the given place. The parse result is dereferenced
// unchecked, so props must be the text of a valid JSON object; a malformed literal breaks the test
// itself, not the code it tests.
BoardNode slideNode(unsigned n, Rect at, const char* props)
{
    BoardNode node = frame(n, std::nullopt, at);
    // This assignment replaces the whole property map, so nothing that frame() put into props
    // survives. A slide has exactly the properties in the literal, which lets the tests rely on a
    // missing title or missing notes.
    node.props = JSONValue::parse(QByteArrayView(props))->object();
    return node;
}

// Loose slides in a row; the i-th (from 1) has the notes "カンペ i" unless `quiet`.
QList<BoardNode> deckOf(int count, bool quiet = false)
{
    QList<BoardNode> nodes;
    for (int i = 1; i <= count; ++i) {
        // The JSON is pieced together around the number: i = 2 gives {"slide": "16:9", "title":
        // "スライド2", "notes": "カンペ 2"}. A quiet deck lacks the title as well as the notes.
        const QByteArray props = quiet ? QByteArray(R"({"slide": "16:9"})")
                                       : QByteArray(R"({"slide": "16:9", "title": "スライド)") + QByteArray::number(i) +
                                             R"(", "notes": "カンペ )" + QByteArray::number(i) + "\"}";
        // Slides are 960 wide and start 1100 apart, which leaves a gap of 140 between neighbours.
        // Node numbers start at 1 while the show's index starts at 0, so index 0 is the slide
        // titled スライド1.
        nodes.append(slideNode(unsigned(i), {double(i) * 1100, 0, 960, 540}, props.constData()));
    }
    return nodes;
}

// Opens a one-board project and drives its show by a fake clock, with fake windows and pictures. A
// test calls open() before it touches handle, board or show, then starts the show and makes the
// widgets it looks at. Time moves on the shared clock when the test advances it, so animations can
// be stopped partway and checked.
class ShowViews : public ProjectFixture {
protected:
    // Writes the board to disk first and loads the project from it afterwards, then points the
    // fixture at the loaded objects. The ASSERT returns from this helper and not from the calling
    // test; in that case show stays null, which TearDown allows for.
    void open(const QList<BoardNode>& nodes)
    {
        writeOutside(namedBoard(QStringLiteral("発表"), 1, nodes));
        handle = &loaded();
        board = shownBoard(*handle);
        ASSERT_TRUE(board);
        board->setCanvasSize({1920, 1080});
        show = &handle->root().presentation();
        // The show gets the address of a fixture member, so the fake has to outlive the show's use
        // of it. TearDown ends the show while that member still exists.
        show->setWindows(&windows);
        show->setPictures(std::make_unique<test::FakeShowPictures>());
    }
    void TearDown() override
    {
        // The order matters: the show ends first, while its views can still react, then the views
        // go, and the project goes last because the views were built on references to its root and
        // its show. show is null if open() was not called or stopped early.
        if (show)
            show->end();
        views.clear();
        ProjectFixture::TearDown();
    }
    // Makes a widget that lives until TearDown and returns a reference to it. The unique_ptr in
    // views is its owner, so the arguments should not hand it a parent widget, which would be a
    // second owner.
    template <typename View, typename... Arguments>
    View& view(Arguments&&... arguments)
    {
        auto* made = new View(std::forward<Arguments>(arguments)...);
        views.emplace_back(made);
        return *made;
    }

    // The clock is declared before the scope that refers to it. Members are destroyed in reverse
    // order, so the scope is gone before the clock it shares.
    FakeClock clock;
    SharedClockScope scope{clock};
    test::FakeShowWindows windows;
    ProjectHandle* handle = nullptr;
    BoardModel* board = nullptr;
    Presentation* show = nullptr;
    std::vector<std::unique_ptr<QWidget>> views;
};

// ---- the presenter's screen

using PresenterViewTests = ShowViews;

TEST(PresenterViewText, ElapsedTimeAndNotesSizesAndColumnWidths)
{
    const struct {
        // Minutes are not carried into hours: 3661 s is 61 minutes and 1 second. Fractions are cut
        // off, not rounded, so 545.9 s counts as 545 and reads 9:05. A start that lies in the
        // future gives 0:00 instead of a negative time.
        double seconds;
        const char* text;
    } times[] = {{0, "0:00"}, {60, "1:00"}, {3661, "61:01"}, {545.9, "9:05"}, {-30, "0:00"}, {4530, "75:30"}};
    for (const auto& t : times)
        EXPECT_EQ(PresenterView::elapsed(Date{100}, Date{100 + t.seconds}), QString::fromLatin1(t.text)) << t.seconds;

    // Feeds the result of one press into the next, as repeated clicks do. The step is 2: four
    // presses down from 24 give 16, the fifth gives 14 and further ones stay there; twelve up give
    // 48, which is the top.
    const auto pressed = [](double size, int times, double (*press)(double)) {
        for (int i = 0; i < times; ++i)
            size = press(size);
        return size;
    };
    EXPECT_EQ(pressed(24, 4, PresenterView::smallerNotes), 16);
    EXPECT_EQ(pressed(24, 5, PresenterView::smallerNotes), 14);
    EXPECT_EQ(pressed(14, 1, PresenterView::smallerNotes), 14);
    EXPECT_EQ(pressed(24, 11, PresenterView::largerNotes), 46);
    EXPECT_EQ(pressed(24, 12, PresenterView::largerNotes), 48);
    EXPECT_EQ(pressed(48, 1, PresenterView::largerNotes), 48);
    EXPECT_EQ(pressed(60, 1, PresenterView::smallerNotes), 58); // stored by other means: used as it is
    // A size outside 14 to 48 moves by one ordinary step and is not pulled into the range: 60 goes
    // to 58 and 5 goes to 7.
    EXPECT_EQ(pressed(5, 1, PresenterView::largerNotes), 7);

    EXPECT_FALSE(PresenterView::isWide(899));
    EXPECT_TRUE(PresenterView::isWide(900));
    // A 500-point drag to the right from 320 ends at 240; far to the left at the column's maximum.
    EXPECT_EQ(PresenterView::dragged(320, 500, PresenterView::maxSide(1000)), 240);
    // Dragging right narrows the column. 320 - 500 would be -180 and is raised to the minimum of
    // 240, while 320 + 5000 is cut to the maximum for a width of 1000, which is 620.
    EXPECT_EQ(PresenterView::dragged(320, -5000, PresenterView::maxSide(1000)), 620);
    // Even in a window 300 wide the maximum is 260, still above the minimum of 240, so the range
    // for the column does not turn inside out.
    EXPECT_EQ(PresenterView::maxSide(300), 260);
    // The stored width is also limited when it is read: 100 is raised to 240. The third argument
    // of the next call is added to the stored width, 320 + 50 = 370.
    EXPECT_EQ(PresenterView::side(1000, 100, 0), 240);
    EXPECT_EQ(PresenterView::side(1000, 320, 50), 370);
}

TEST_F(PresenterViewTests, TheListAndTheLayoutSwitchAppearAtNineHundredPoints)
{
    open(deckOf(3));
    show->start(std::nullopt, Presentation::Style::fullScreen);
    auto& presenter = view<PresenterView>(*show, handle->root());
    presenter.show();
    // Looks the widget up by object name on each call and gives false both for one that is missing
    // and for one that is hidden. The test therefore holds whether the view hides a part or
    // removes it. The presenter must be shown first, since isVisible() is false for children of a
    // hidden window.
    const auto shown = [&](const char* name) {
        QWidget* widget = presenter.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    };
    presenter.resize(899, 600);
    EXPECT_FALSE(shown("presenter.list"));
    EXPECT_FALSE(shown("presenter.layout.split"));
    EXPECT_FALSE(shown("presenter.split")); // notes first though notesOnly is off
    EXPECT_FALSE(presenter.notesOnly());
    presenter.resize(900, 600);
    EXPECT_TRUE(shown("presenter.list"));
    EXPECT_TRUE(shown("presenter.layout.notes"));
    EXPECT_TRUE(shown("presenter.split"));
    // The handle: a 500-point drag to the right from 320 stores 240; a double click 320.
    QWidget* handleWidget = presenter.findChild<QWidget*>(QStringLiteral("presenter.split"));
    ASSERT_TRUE(handleWidget);
    const QPoint mid = handleWidget->rect().center();
    QTest::mousePress(handleWidget, Qt::LeftButton, {}, mid);
    // The move is built by hand so that it carries the held left button in its buttons state while
    // its own button is NoButton, which is how Qt reports a drag. It is sent straight to the
    // handle, between a real press and release.
    QMouseEvent move(QEvent::MouseMove, QPointF(mid + QPoint(500, 0)), handleWidget->mapToGlobal(QPointF(mid + QPoint(500, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handleWidget, &move);
    QTest::mouseRelease(handleWidget, Qt::LeftButton, {}, mid + QPoint(500, 0));
    EXPECT_EQ(presenter.sideWidth(), 240);
    QTest::mouseDClick(handleWidget, Qt::LeftButton, {}, mid);
    EXPECT_EQ(presenter.sideWidth(), 320);
    // The switch's choice holds while narrow and shows again when wide.
    presenter.findChild<Button*>(QStringLiteral("presenter.layout.notes"))->click();
    EXPECT_FALSE(shown("presenter.split"));
    // Narrowing to 600 forces the notes-first layout whatever the switch says. Going back to 1100
    // shows whether the choice was kept apart from that forced layout: notesOnly is still true and
    // the split handle stays away.
    presenter.resize(600, 400);
    presenter.resize(1100, 720);
    EXPECT_TRUE(presenter.notesOnly());
    EXPECT_FALSE(shown("presenter.split"));
}

TEST_F(PresenterViewTests, TheHandleWarmsUnderThePointerAndADoubleClickEasesBack)
{
    open(deckOf(3));
    show->start(std::nullopt, Presentation::Style::fullScreen);
    auto& presenter = view<PresenterView>(*show, handle->root());
    presenter.resize(1100, 720);
    presenter.show();
    QWidget* handleWidget = presenter.findChild<QWidget*>(QStringLiteral("presenter.split"));
    ASSERT_TRUE(handleWidget);
    // The override is static state that later tests would see as well. The guard clears it on
    // every way out of the test, including the early return of a failed ASSERT, and must be held
    // in a named variable to last that long.
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    // Sends the hover event straight to the handle, so the result does not depend on where the
    // real pointer is. The old position of (-1, -1) lies outside the widget, as it would on
    // entering.
    const auto hover = [&](QEvent::Type type) {
        QHoverEvent event(type, QPointF(10, 10), QPointF(10, 10), QPointF(-1, -1));
        QCoreApplication::sendEvent(handleWidget, &event);
    };
    // Both passes use the same presenter. The first leaves the handle at emphasis 0 and the column
    // at 320, which is where the second has to begin.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "animated");
        ReduceMotion::setOverride(reduced);
        hover(QEvent::HoverEnter);
        if (!reduced) {
            EXPECT_EQ(presenter.handleEmphasis(), 0);
            // At 50 ms the emphasis is partway, and the further 100 ms, 150 in all, bring it to
            // exactly 1. Under reduced motion the clock is not moved and the value has to be 1
            // right after the event.
            clock.advance(50);
            EXPECT_GT(presenter.handleEmphasis(), 0);
            EXPECT_LT(presenter.handleEmphasis(), 1);
            clock.advance(100);
        }
        EXPECT_EQ(presenter.handleEmphasis(), 1);
        hover(QEvent::HoverLeave);
        clock.advance(reduced ? 0 : 150);
        EXPECT_EQ(presenter.handleEmphasis(), 0);

        // A double click takes the column from where it stands back to 320 over 0.2 s.
        presenter.setSideWidth(500);
        ASSERT_EQ(presenter.currentSide(), 500);
        QTest::mouseDClick(handleWidget, Qt::LeftButton, {}, handleWidget->rect().center());
        // Two values are in play: sideWidth is the chosen width and jumps to 320 at the double
        // click, while currentSide is what is laid out and travels from 500 to 320. At 100 ms it
        // lies between them; at 200 ms they agree.
        EXPECT_EQ(presenter.sideWidth(), 320);
        if (!reduced) {
            EXPECT_EQ(presenter.currentSide(), 500);
            clock.advance(100);
            EXPECT_GT(presenter.currentSide(), 320);
            EXPECT_LT(presenter.currentSide(), 500);
            clock.advance(100);
        }
        EXPECT_EQ(presenter.currentSide(), 320);
    }
}

TEST_F(PresenterViewTests, ButtonsCounterNotesAndTheLastSlide)
{
    QList<BoardNode> nodes = deckOf(2);
    // The second slide loses its notes and gets an empty title, so moving to it shows both
    // fallbacks: the word フレーム in place of the title and the hint in place of the notes.
    nodes[1].props.remove(QStringLiteral("notes"));
    nodes[1].props.insert(QStringLiteral("title"), QString());
    open(nodes);
    show->start(std::nullopt, Presentation::Style::fullScreen);
    auto& presenter = view<PresenterView>(*show, handle->root());
    presenter.resize(1100, 720);
    presenter.show();
    auto* previous = presenter.findChild<Button*>(QStringLiteral("presenter.previous"));
    auto* next = presenter.findChild<Button*>(QStringLiteral("presenter.next"));
    ASSERT_TRUE(previous && next);
    EXPECT_EQ(presenter.counterText(), "1 / 2");
    EXPECT_EQ(presenter.titleText(), "スライド1");
    EXPECT_EQ(presenter.notesText(), "カンペ 1");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_FALSE(presenter.lastSlidePlaceholder());
    next->click();
    EXPECT_EQ(presenter.counterText(), "2 / 2");
    EXPECT_EQ(presenter.titleText(), "フレーム");
    EXPECT_EQ(presenter.notesText(), "カンペはありません。ボードでスライドを選ぶと、下に書けます。");
    // The last slide disables the next button and puts a placeholder where the following slide
    // would be previewed. The first slide does the mirror of this with the previous button.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(presenter.lastSlidePlaceholder());
    EXPECT_EQ(presenter.findChild<QLabel*>(QStringLiteral("presenter.last"))->text(), "最後のスライド");
    // One screen: no swap.
    EXPECT_FALSE(presenter.swapShown());
    EXPECT_TRUE(presenter.findChild<Button*>(QStringLiteral("presenter.swap"))->isHidden());
    // Notes are plain text, the size buttons hold their range.
    for (int i = 0; i < 20; ++i)
        presenter.findChild<Button*>(QStringLiteral("presenter.notes.larger"))->click();
    // Even from the smallest size of 14, twenty steps of 2 would reach 54, so a result of 48 shows
    // that the buttons stop at the top.
    EXPECT_EQ(presenter.notesSize(), 48);
    // A slide deleted under the show: an empty title and the message.
    Board changed = board->board();
    changed.nodes.removeLast();
    board->setBoard(changed);
    EXPECT_EQ(presenter.titleText(), "");
    EXPECT_EQ(presenter.notesText(), "カンペはありません。ボードでスライドを選ぶと、下に書けます。");
}

TEST_F(PresenterViewTests, HugeNotesStayPlainAndTheListFollowsTheShow)
{
    QList<BoardNode> nodes = deckOf(200, true);
    // The repeated piece is 10 characters long, so the notes hold a million characters of what
    // looks like markup. The tags have to come back unchanged, which they would not if the text
    // were read as HTML.
    nodes[0].props.insert(QStringLiteral("notes"), QString(QStringLiteral("<b>太字</b> ")).repeated(100000));
    open(nodes);
    show->start(std::nullopt, Presentation::Style::fullScreen);
    auto& presenter = view<PresenterView>(*show, handle->root());
    presenter.resize(1100, 720);
    presenter.show();
    EXPECT_TRUE(presenter.notesText().startsWith("<b>太字</b>"));
    auto* list = presenter.findChild<QScrollArea*>(QStringLiteral("presenter.list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // Animation is forced on here, because a system set to reduce motion would make the list jump
    // and fail the checks made partway.
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    // Gives the signed distance in pixels from the middle of the visible list to the middle of a
    // row. A row that is not found gives 1048576, so a check for being centred fails instead of
    // reading through a null pointer.
    const auto rowOffCentre = [&](int index) {
        QWidget* row = presenter.findChild<QWidget*>(QStringLiteral("presenter.row.%1").arg(index));
        return row ? row->mapTo(list->viewport(), row->rect().center()).y() - list->viewport()->height() / 2 : 1 << 20;
    };
    // The list scrolls to centre the new row, over time.
    show->go(150);
    // Nothing has moved yet: the scroll follows the clock and no time has passed since go(). After
    // 100 ms the list has left 0 but row 150 is still well off centre; after 2000 ms more it rests
    // there, with 1 pixel left for rounding.
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    clock.advance(100);
    const int between = list->verticalScrollBar()->value();
    EXPECT_GT(between, 0);
    EXPECT_GT(std::abs(rowOffCentre(150)), 92);
    clock.advance(2000);
    EXPECT_LE(std::abs(rowOffCentre(150)), 1);
    // A move in the middle of a scroll goes on from where the list is; reduced motion is at once.
    const int rested = list->verticalScrollBar()->value();
    show->go(10);
    clock.advance(50);
    EXPECT_LT(list->verticalScrollBar()->value(), rested);
    EXPECT_GT(std::abs(rowOffCentre(10)), 92);
    // The scroll towards row 10 is still under way when motion is switched off. Row 40 has to be
    // centred at once, and the 2000 ms that follow prove that the old scroll does not carry on and
    // pull the list away.
    ReduceMotion::setOverride(true);
    show->go(40);
    EXPECT_LE(std::abs(rowOffCentre(40)), 1);
    clock.advance(2000);
    EXPECT_LE(std::abs(rowOffCentre(40)), 1);
    // Row names count from 0 like the show's index, so row 3 shows index 3. The label read out for
    // it counts from 1 and begins with 4.
    QTest::mouseClick(presenter.findChild<QWidget*>(QStringLiteral("presenter.row.3")), Qt::LeftButton);
    EXPECT_EQ(show->index(), 3);
    // A row is one button to a reader, named by its slide, selected while current, and its
    // press shows that slide.
    const auto reader = [&](int index) {
        return QAccessible::queryAccessibleInterface(presenter.findChild<QWidget*>(QStringLiteral("presenter.row.%1").arg(index)));
    };
    EXPECT_EQ(reader(3)->role(), QAccessible::Button);
    EXPECT_TRUE(reader(3)->text(QAccessible::Name).startsWith(QStringLiteral("4：")));
    EXPECT_TRUE(reader(3)->state().selected);
    EXPECT_FALSE(reader(4)->state().selected);
    // Presses the row through its accessible interface and without a mouse event, so this path has
    // to reach the show by itself. The selected state then moves from row 3 to row 4.
    reader(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(show->index(), 4);
    EXPECT_TRUE(reader(4)->state().selected);
    EXPECT_FALSE(reader(3)->state().selected);
}

// ---- thumbnails

using SlideThumbSources = ShowViews;

// Holds a finished picture of one slide's HTML; asking for a key (which queues its render) is
// counted.
class PictureRenderer final : public SlideWebRenderer {
public:
    std::optional<SlideWebOutput> output(const SlideRenderKey&) override
    {
        ++asked;
        return std::nullopt;
    }
    void render(const SlideRenderKey&, std::function<void(std::optional<SlideWebOutput>)>) override { ++asked; }
    // Answers by the HTML alone and ignores size, theme and accent. It does not touch asked, so a
    // caller that uses just this lookup leaves the count at 0. The plain green fill lets a test
    // recognise the picture by one pixel.
    std::optional<SlideWebOutput> anyOutput(const QString& html, int, int, DeckTheme, DeckAccent) const override
    {
        if (html != QStringLiteral("<p>一</p>"))
            return std::nullopt;
        SlideWebOutput out;
        out.image = QImage(96, 54, QImage::Format_RGB32);
        out.image.fill(Qt::green);
        return out;
    }
    // Counts output() and render() calls together.
    int asked = 0;
};

TEST_F(SlideThumbSources, RenderedThenSnapshotThenPageThenPlaceholder)
{
    QList<BoardNode> nodes = deckOf(3);
    nodes[0].props.insert(QStringLiteral("html"), QStringLiteral("<p>一</p>"));
    // The fourth slide has no height, which exercises the division in the aspect and the drawing
    // of a thumbnail with nothing in it.
    nodes.append(slideNode(9, {0, 900, 960, 0}, R"({"slide": "16:9"})"));
    open(nodes);
    PictureRenderer renderer;
    board->setSlideRenderer(&renderer);
    show->start(std::nullopt, Presentation::Style::windowed);
    clock.advance(2000); // the start's capture of slide 1
    const Board& b = board->board();
    SlideThumb::Source source = SlideThumb::Source::none;
    EXPECT_EQ(SlideThumb::picture(*show, *board, b.node(nodes[0].id), &source).pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(source, SlideThumb::Source::rendered);
    EXPECT_EQ(renderer.asked, 0) << "a thumbnail renders nothing";
    // Taking the renderer away makes the same slide fall back to the picture captured when the
    // show started. It also detaches the board from a local object before that object goes out of
    // scope.
    board->setSlideRenderer(nullptr);
    SlideThumb::picture(*show, *board, b.node(nodes[0].id), &source);
    EXPECT_EQ(source, SlideThumb::Source::snapshot);
    SlideThumb::picture(*show, *board, b.node(nodes[1].id), &source);
    EXPECT_EQ(source, SlideThumb::Source::none);
    EXPECT_TRUE(SlideThumb::picture(*show, *board, nullptr, &source).isNull());

    // With a height of 0 the aspect comes out as if the height were 1: 960 / 1 = 960, not
    // infinity. Without a node it is the usual 16 to 9.
    EXPECT_DOUBLE_EQ(SlideThumb::aspect(b.node(nodes[3].id)), 960);
    EXPECT_DOUBLE_EQ(SlideThumb::aspect(nullptr), 16.0 / 9.0);
    EXPECT_EQ(SlideThumb::label(3, nullptr), "3：");
    EXPECT_EQ(SlideThumb::label(4, b.node(nodes[3].id)), "4：フレーム");
    EXPECT_EQ(SlideThumb::label(2, b.node(nodes[1].id)), "2：スライド2");

    // The placeholder: the paper with the title; a zero height draws without failing.
    SlideThumb thumb(*show, *board);
    thumb.setSlide(nodes[3].id, 4, true);
    thumb.resize(150, 90);
    // grab() draws the widget into a pixmap without it being shown, so the paint code runs here
    // and any failure in it surfaces in this test.
    const QImage drawn = thumb.grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(thumb.accessibleName(), "4：フレーム");
}

// ---- the mask, controls and notes overlay

using PresentationChrome = ShowViews;

TEST(PresentationMaskPaint, BlackAroundTheHoleAndEverywhereWithoutOne)
{
    // The image starts fully transparent, so a pixel with alpha 0 is one the mask left alone and a
    // black one is one it covered.
    const auto painted = [](const std::optional<Rect>& hole) {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PresentationMask::paintMask(painter, QSizeF(200, 100), hole);
        return image;
    };
    // The hole spans x from 50 to 150 and y from 20 to 80. The pixel at (52, 22) lies two in from
    // its corner, so it also shows that the opening reaches close to its corners.
    const QImage withHole = painted(Rect{50, 20, 100, 60});
    EXPECT_EQ(withHole.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(withHole.pixelColor(190, 90), QColor(Qt::black));
    EXPECT_EQ(withHole.pixelColor(100, 50).alpha(), 0);
    EXPECT_EQ(withHole.pixelColor(52, 22).alpha(), 0);
    const QImage whole = painted(std::nullopt);
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(199, 99)})
        EXPECT_EQ(whole.pixelColor(p), QColor(Qt::black));
}

TEST_F(PresentationChrome, AClickOnTheMaskAdvancesExceptAtTheLastSlide)
{
    open(deckOf(2));
    auto& canvas = view<BoardCanvasView>(handle->root(), stageLayers());
    canvas.resize(800, 450);
    canvas.show();
    show->start(std::nullopt, Presentation::Style::windowed);
    // The layer exists while a show runs, so it is fetched after start(). The cast gives null both
    // for an empty slot and for a layer of another type, and the ASSERT catches either.
    auto* mask = dynamic_cast<PresentationMask*>(canvas.layer(BoardCanvasView::Slot::presentationMask));
    ASSERT_TRUE(mask);
    ASSERT_TRUE(mask->catcher());
    // The catcher covers the whole canvas and not just the slide, which is why a click at (5, 5)
    // on the black moves on as well.
    EXPECT_EQ(mask->catcher()->geometry(), canvas.rect());
    QTest::mouseMove(mask->catcher(), QPoint(10, 10));
    EXPECT_GE(show->pointerMoves(), 1);
    QTest::mouseClick(mask->catcher(), Qt::LeftButton, {}, QPoint(5, 5)); // outside the hole too
    EXPECT_EQ(show->index(), 1);
    // Index 1 is the last of two slides, so this click neither moves the show nor ends it.
    QTest::mouseClick(mask->catcher(), Qt::LeftButton, {}, QPoint(400, 225));
    EXPECT_EQ(show->index(), 1);
    show->end();
    EXPECT_EQ(canvas.layer(BoardCanvasView::Slot::presentationMask), nullptr);
}

TEST_F(PresentationChrome, ControlsCountAndHideTwoSecondsAfterTheLastMove)
{
    open(deckOf(1));
    show->setWindows(nullptr); // no presenter's window yet
    show->start(std::nullopt, Presentation::Style::windowed);
    QWidget host;
    host.resize(1200, 800);
    auto* column = new PresentationColumn(handle->root(), &host);
    column->resize(host.size());
    host.show();
    PresentationControls* controls = column->controls();
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->counterText(), "1 / 1");
    EXPECT_FALSE(controls->previousButton()->isEnabled());
    EXPECT_FALSE(controls->nextButton()->isEnabled());
    EXPECT_TRUE(controls->isVisible());
    // The countdown restarts at a move. After 1999 + 1999 ms the controls are still up, because
    // the last move was 1999 ms ago; one more millisecond makes 2000 and hides them.
    clock.advance(1999);
    show->pointerMoved();
    clock.advance(1999);
    EXPECT_TRUE(controls->shown());
    clock.advance(1);
    // shown() and isVisible() part here: the first turns false as soon as hiding begins, the
    // second once the fade has run.
    EXPECT_FALSE(controls->shown());
    clock.advance(250); // its fade, to the frame after it
    EXPECT_FALSE(controls->isVisible());
    // Hidden, the column takes no pointer where the pill was: it reaches the canvas.
    EXPECT_FALSE(column->mask().contains(controls->geometry().center()));
    show->pointerMoved();
    EXPECT_TRUE(controls->isVisible());
    EXPECT_TRUE(column->mask().contains(controls->geometry().center()));
    // The presenter's window takes the controls away; the notes overlay stays available.
    show->end();
    // The windows are swapped between two shows, after end() and before the next start(), so that
    // the new show begins with a presenter's window available.
    show->setWindows(&windows);
    show->start(std::nullopt, Presentation::Style::windowed);
    clock.advance(100);
    EXPECT_TRUE(show->presenterOpen());
    // With the presenter's window open the controls are removed, not merely hidden, so the pointer
    // taken from controls() earlier must not be used from here on.
    EXPECT_EQ(column->controls(), nullptr);
    show->setShowsNotesOverlay(true);
    ASSERT_TRUE(column->notes());
    EXPECT_EQ(column->notes()->notesText(), "カンペ 1");
}

// The black, the pill and the notes come in with the show and go out with it over 0.2 s; a
// hiding pill passes its clicks on at once. Under reduced motion all of it is at once.
TEST_F(PresentationChrome, TheShowFadesInAndOutAndAHidingPillPassesClicksOn)
{
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    open(deckOf(4));
    show->setWindows(nullptr); // no presenter's window: the controls show
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "animated");
        ReduceMotion::setOverride(reduced);
        // Host, canvas and column are made anew in both passes and go with the host at the end of
        // the pass. The show is shared; it is ended in each pass and starts at index 0 again.
        QWidget host;
        host.resize(1200, 700);
        auto* canvas = new BoardCanvasView(handle->root(), stageLayers(), &host);
        canvas->setGeometry(host.rect());
        host.show();
        show->start(std::nullopt, Presentation::Style::windowed);
        auto* column = new PresentationColumn(handle->root(), &host);
        column->setGeometry(host.rect());
        column->show();
        auto* mask = dynamic_cast<PresentationMask*>(canvas->layer(BoardCanvasView::Slot::presentationMask));
        ASSERT_TRUE(mask);
        PresentationControls* controls = column->controls();
        ASSERT_TRUE(controls);
        // The centre of the pill is noted in the host's coordinates while the pill is up. The
        // canvas and the column both fill the host, so one point can be used to ask what lies on
        // top before and after hiding.
        const QPoint pill = column->mapTo(&host, controls->geometry().center());
        if (!reduced) {
            EXPECT_EQ(mask->presence(), 0);
            EXPECT_EQ(controls->opacity(), 0);
            EXPECT_TRUE(controls->shown()) << "it takes clicks while it comes in";
            clock.advance(100);
            EXPECT_GT(mask->presence(), 0);
            EXPECT_LT(mask->presence(), 1);
            EXPECT_GT(controls->opacity(), 0);
            EXPECT_LT(controls->opacity(), 1);
            clock.advance(100);
        }
        EXPECT_EQ(mask->presence(), 1);
        EXPECT_EQ(controls->opacity(), 1);
        EXPECT_TRUE(controls->isAncestorOf(host.childAt(pill)));

        // Two seconds on it hides: from then on a click where it is reaches the show, not a button.
        clock.advance(2000);
        EXPECT_FALSE(controls->shown());
        EXPECT_EQ(controls->isVisible(), !reduced) << "drawn while it fades";
        // childAt respects widget masks. Once the hiding pill is out of the column's mask, the
        // same point finds something beneath it, although the pill is still being painted when
        // motion is animated.
        QWidget* hit = host.childAt(pill);
        ASSERT_TRUE(hit);
        EXPECT_FALSE(controls->isAncestorOf(hit));
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&host, pill));
        EXPECT_EQ(show->index(), 1);
        // That move reveals it again; the next hide runs its fade to the end.
        EXPECT_TRUE(controls->shown());
        clock.advance(2000);
        if (!reduced) {
            // The fade takes 200 ms: 100 finds it halfway and the next 150 pass its end, leaving
            // room for the frame that hides the widget.
            clock.advance(100);
            EXPECT_GT(controls->opacity(), 0);
            EXPECT_LT(controls->opacity(), 1);
            clock.advance(150);
        }
        EXPECT_FALSE(controls->isVisible());
        EXPECT_EQ(controls->opacity(), 0);

        // The end leaves the black over the canvas and the notes over the window, fading out.
        show->setShowsNotesOverlay(true);
        ASSERT_TRUE(column->notes());
        // Taken before end(), because the overlay goes with the show and what fades afterwards has
        // to stand exactly where it was. The position is relative to the column and so is mapped
        // to the host.
        const QRect notesAt(column->mapTo(&host, column->notes()->pos()), column->notes()->size());
        show->end();
        // Lists the visible faders that are direct children of a widget. Looking no deeper keeps
        // the black on the canvas out of the host's list, since the canvas is itself a child of
        // the host.
        const auto fades = [](const QWidget& parent) {
            QList<ShowFader*> out;
            for (ShowFader* fader : parent.findChildren<ShowFader*>(QString(), Qt::FindDirectChildrenOnly))
                if (fader->isVisible())
                    out.append(fader);
            return out;
        };
        if (reduced) {
            EXPECT_TRUE(fades(*canvas).isEmpty());
            EXPECT_TRUE(fades(host).isEmpty());
        } else {
            ASSERT_EQ(fades(*canvas).size(), 1);
            EXPECT_TRUE(fades(*canvas).first()->isBlack());
            EXPECT_EQ(fades(*canvas).first()->geometry(), canvas->rect());
            ASSERT_EQ(fades(host).size(), 1) << "the notes; the pill was hidden";
            EXPECT_FALSE(fades(host).first()->isBlack());
            EXPECT_EQ(fades(host).first()->geometry(), notesAt);
            EXPECT_EQ(fades(*canvas).first()->opacity(), 1);
            clock.advance(100);
            EXPECT_GT(fades(*canvas).first()->opacity(), 0);
            EXPECT_LT(fades(*canvas).first()->opacity(), 1);
            clock.advance(150);
            EXPECT_TRUE(fades(*canvas).isEmpty());
            EXPECT_TRUE(fades(host).isEmpty());
        }
        EXPECT_EQ(canvas->layer(BoardCanvasView::Slot::presentationMask), nullptr);
        // Objects given to deleteLater() wait for an event loop, which this test does not run.
        // Sending their delete events here clears them before the host and its children are
        // destroyed and the next pass begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PresentationChrome, TheNotesOverlayReadsThePlainNotesOrSaysThereAreNone)
{
    QList<BoardNode> nodes = deckOf(3);
    nodes[1].props.remove(QStringLiteral("notes"));
    // These notes are 1048576 characters long. The overlay cuts them to shownCharacters, and
    // heightForWidth still has to give a useful height for the cut text.
    nodes[2].props.insert(QStringLiteral("notes"), QString(1 << 20, QLatin1Char('x')));
    open(nodes);
    show->start(std::nullopt, Presentation::Style::windowed);
    auto& overlay = view<PresentationNotesOverlay>(*show, handle->root());
    overlay.resize(948, 300);
    EXPECT_EQ(overlay.notesText(), "カンペ 1");
    EXPECT_EQ(overlay.headerText(), "1 / 3");
    show->next();
    EXPECT_EQ(overlay.notesText(), "カンペはありません");
    show->next();
    EXPECT_EQ(overlay.notesText().size(), PresentationNotesOverlay::shownCharacters);
    EXPECT_GT(overlay.heightForWidth(948), 100);
    // The current slide disappears under the overlay. It then reads like a slide without notes, in
    // shorter words than the presenter's view uses.
    Board changed = board->board();
    changed.nodes.removeLast();
    board->setBoard(changed);
    EXPECT_EQ(overlay.notesText(), "カンペはありません");
}

} // namespace

namespace presentation_windows_tests {

using namespace wexly;
using namespace wexly::project_test;

// Runs a show against the real PresentationWindows on a plain widget that stands in for the
// canvas. Windows and focus changes may arrive later through the event loop, so the tests wait for
// them with QTRY macros or process events before checking.
class ShowWindowsFixture : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        QList<BoardNode> nodes;
        for (unsigned i = 1; i <= 3; ++i) {
            BoardNode slide = frame(i, std::nullopt, Rect{double(i) * 1100, 0, 960, 540});
            slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
            nodes.append(slide);
        }
        writeOutside(namedBoard(QStringLiteral("発表"), 1, nodes));
        handle = &loaded();
        shownBoard(*handle)->setCanvasSize({800, 450});
        window = std::make_unique<QWidget>();
        canvas = new QWidget(window.get());
        // Without a focus policy the widget could not take the keyboard focus by click or Tab, as
        // a real canvas has to.
        canvas->setFocusPolicy(Qt::StrongFocus);
        window->resize(800, 450);
        window->show();
        show = &handle->root().presentation();
        // of() makes the object for this canvas and also registers it with the show; asking again
        // for the same canvas returns the same one. The fixture keeps a plain pointer and does not
        // delete it.
        windows = &PresentationWindows::of(handle->root(), *canvas);
    }
    void TearDown() override
    {
        // The window takes the canvas with it, and both must go while the project they were tied
        // to is still loaded.
        window.reset();
        ProjectFixture::TearDown();
    }

    ProjectHandle* handle = nullptr;
    std::unique_ptr<QWidget> window;
    QWidget* canvas = nullptr;
    Presentation* show = nullptr;
    PresentationWindows* windows = nullptr;
};

using PresentationKeyMonitor = ShowWindowsFixture;

TEST_F(PresentationKeyMonitor, TakesKeysOfEveryWindowAndGoesWithTheCanvas)
{
    EXPECT_EQ(show->windows(), windows);
    EXPECT_EQ(&PresentationWindows::of(handle->root(), *canvas), windows);
    QLineEdit other; // a window of the app that is not the show's
    other.show();
    show->start(std::nullopt, Presentation::Style::windowed);
    ASSERT_TRUE(show->isActive());
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(show->index(), 1);
    // Its keys are the show's too, Tab among them; the field sees none.
    QTest::keyClicks(&other, QStringLiteral("n\t2"));
    QTest::keyClick(&other, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&other, Qt::Key_Right);
    EXPECT_EQ(other.text(), QString());
    EXPECT_EQ(show->index(), 2);
    EXPECT_TRUE(show->showsNotesOverlay());
    EXPECT_EQ(show->typedNumber(), QStringLiteral("2"));
    QTest::keyClick(&other, Qt::Key_Return);
    EXPECT_EQ(show->index(), 1);
    // The presenter's window is the show's too; closing it by hand ends the show.
    QTRY_VERIFY(windows->presenter() != nullptr);
    // A QPointer turns null when the window is deleted. close() ends the show at once but the
    // deletion comes later, so the test waits for the pointer to clear.
    const QPointer<QWidget> presenter = windows->presenter();
    QTest::keyClick(presenter, Qt::Key_Left);
    EXPECT_EQ(show->index(), 0);
    presenter->close();
    EXPECT_FALSE(show->isActive());
    QTRY_VERIFY(presenter.isNull());
    // No filter is left: the board's keys are its own.
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(show->index(), 0);
    // A show running when its canvas goes ends with it.
    show->start(std::nullopt, Presentation::Style::windowed);
    ASSERT_TRUE(show->isActive());
    // Deleting a child takes it out of its parent's list, so the window does not delete it again
    // in TearDown. The pointer is cleared because nothing may use the canvas after this.
    delete canvas;
    canvas = nullptr;
    EXPECT_FALSE(show->isActive());
    EXPECT_EQ(show->windows(), nullptr);
}


// The project window is brought back a moment after a show ends, but not over a window of the
// app the person opened meanwhile: that one keeps the keys.
TEST_F(PresentationKeyMonitor, TheWindowComesBackAfterAShowUnlessAnotherWindowTookTheKeys)
{
    QLineEdit settings;
    settings.show();
    QApplication::setActiveWindow(&settings);
    ASSERT_EQ(QApplication::activeWindow(), &settings);
    windows->raise();
    // Gives an activation that raise() may have put off the chance to run. Without it the check
    // would pass simply because nothing had happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &settings);
    settings.hide();
    // With the other window hidden and no active window left, nothing holds the keys, so the same
    // call now brings the project window to the front.
    QApplication::setActiveWindow(nullptr);
    windows->raise();
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
}

// The presenter's window opens with its view focused, no button, and reads to a reader as a
// window; its view and its slide list, which can take the focus, are named.
TEST_F(PresentationKeyMonitor, ThePresentersWindowOpensOnItsViewAndReadsAsAWindow)
{
    show->start(std::nullopt, Presentation::Style::windowed);
    QTRY_VERIFY(windows->presenter() != nullptr);
    QWidget* presenter = windows->presenter();
    // focusWidget() of a window is the child that has the focus or would get it on activation, so
    // this holds even if the system has not made the window active.
    ASSERT_TRUE(presenter->focusWidget());
    EXPECT_EQ(presenter->focusWidget()->objectName(), QStringLiteral("presenterView"));
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(presenter);
    ASSERT_TRUE(readable);
    EXPECT_EQ(readable->role(), QAccessible::Window);
    for (const QString& name : {QStringLiteral("presenterView"), QStringLiteral("presenter.list")}) {
        auto* widget = presenter->findChild<QWidget*>(name);
        ASSERT_TRUE(widget) << name.toStdString();
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(part) << name.toStdString();
        EXPECT_FALSE(part->text(QAccessible::Name).isEmpty()) << name.toStdString();
    }
    show->end();
}

TEST_F(PresentationKeyMonitor, AFullScreenShowHidesTheWindowsMenuBarUntilItEnds)
{
    auto* layout = new QVBoxLayout(window.get());
    auto* bar = new QMenuBar(window.get());
    bar->addMenu(QStringLiteral("ボード"));
    layout->setMenuBar(bar);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    // The height is noted before the change and must be above 0, or the later comparison with 0
    // would prove nothing.
    const int height = bar->sizeHint().height();
    ASSERT_GT(height, 0);
    windows->setFullScreen(true);
    QCoreApplication::processEvents();
    // The bar is squeezed to no height and not hidden, because the shortcuts of its items have to
    // keep working during the show.
    EXPECT_EQ(bar->height(), 0) << "nothing of the window's own stands over the show";
    EXPECT_TRUE(bar->isVisible()) << "its items still answer their keys";
    windows->setFullScreen(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), height);
}

// The window that holds a running show goes: the show ends first and nothing of it remakes
// itself in the window being destroyed.
TEST_F(PresentationKeyMonitor, AWindowClosingDuringAShowEndsItFirst)
{
    auto main = std::make_unique<QMainWindow>();
    auto* view = new ProjectWindowView(handle->root(), std::make_shared<ProjectWindowParts>(), main.get());
    main->setCentralWidget(view);
    main->resize(1000, 700);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(show->windows());
    // Both canvases belong to the same project, and the newer one has taken over the show. The
    // fixture's own object is therefore not the one in use here.
    EXPECT_NE(show->windows(), windows); // the window's canvas has windows of its own
    show->start(std::nullopt, Presentation::Style::windowed);
    ASSERT_TRUE(show->isActive());
    show->setShowsNotesOverlay(true);
    // Lets the overlay and other parts of the show come into being in the window, so that its
    // destruction really has something running to take down.
    QCoreApplication::processEvents();
    main.reset();
    EXPECT_FALSE(show->isActive());
    // The show is left without windows; it does not fall back to the fixture's, although that
    // canvas is still there.
    EXPECT_EQ(show->windows(), nullptr);
    // Its key filter went with it: keys reach this window's own widgets again.
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(show->index(), 0);
}

} // namespace presentation_windows_tests

} // namespace presentation_views_tests
