// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDatabases.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/canvas/StageLayout.h"
#include "ui/chrome/ChromeLayers.h"
#include "ui/chrome/KeyCapsFilter.h"
#include "ui/chrome/ToolButton.h"
#include "ui/chrome/ToolsBar.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/HoverName.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"

#include "ui/canvas/CanvasTestSupport.h"
#include "ui/canvas/InputTestSupport.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tools_bar_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

// Drives the tools bar inside a canvas view and compares its buttons, pill and key caps with the
// state in CanvasInteraction. Presses go in through press(), through clicks or as mouse events
// sent to widgets, while most key events are handed straight to the bar's KeyCapsFilter. Tests
// that depend on time open a ClockScope before the first call of bar(), which creates the view,
// and then move the clock by hand. The global keys pointer must be set to the current bar's filter
// before sendKey() is used, since each test has a bar of its own.
class ToolsBarTest : public CanvasFixture {
protected:
    // Creates the view on the first call and reuses it afterwards, so a test has to call this
    // before it touches view.
    ToolsBar& bar()
    {
        if (!view) {
            // The presses are the bar's and the canvas's, not the empty board's start panel's.
            shown().dismissOrigin();
            makeView({900, 600});
        }
        // The cast is unchecked and relies on the toolsBar slot holding a ToolsBarLayer. The check
        // below it is an EXPECT because the ASSERT macros return without a value and can't be used
        // in a function that returns a reference.
        auto* layer = static_cast<ToolsBarLayer*>(view->layer(BoardCanvasView::Slot::toolsBar));
        EXPECT_TRUE(layer);
        return *layer->bar();
    }
    CanvasInteraction& interaction() { return *shown().interaction(); }
};

// A key event as the window sees it.
// A key event as the window's filters see it.
KeyCapsFilter* keys = nullptr;
// Calls the filter directly instead of going through Qt's delivery, so the window is just the
// object the event claims to be for. Each call also checks that the filter lets the event pass on,
// since shortcuts elsewhere still need the key.
void sendKey(QWindow* window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat = false)
{
    QKeyEvent event(type, key, modifiers, QString(), repeat);
    EXPECT_FALSE(keys->eventFilter(window, &event)) << "no key is consumed";
}

} // namespace

TEST_F(ToolsBarTest, ElevenButtonsInOrderWithTheirSymbolsNamesAndKeyCaps)
{
    // Listed in the order of ToolsBar::tools(), because the loop below pairs the two by index. The
    // database tool has no key, hence its empty cap.
    const struct {
        CanvasTool tool;
        const char* symbol;
        const char* name;
        const char* cap;
    } expected[] = {
        {CanvasTool::select, "cursorarrow", "選択（V）", "V"},
        {CanvasTool::hand, "hand.raised", "手（H）", "H"},
        {CanvasTool::note, "note.text", "付箋（N）", "N"},
        {CanvasTool::shape, "square.on.circle", "図形（S）", "S"},
        {CanvasTool::text, "textformat", "テキスト（T）", "T"},
        {CanvasTool::frame, "rectangle.dashed", "フレーム（F）", "F"},
        {CanvasTool::file, "doc.badge.plus", "ファイル（D）", "D"},
        {CanvasTool::table, "tablecells", "表（E）", "E"},
        {CanvasTool::mode, "flowchart", "フローチャート・スイムレーン・ツリー・タイムライン（M）", "M"},
        {CanvasTool::database, "externaldrive", "データベース", ""},
        {CanvasTool::comment, "bubble.left", "コメント（C）", "C"},
    };
    ToolsBar& b = bar();
    // Has to stop the test on a mismatch, as the index into the expected table runs up to this
    // size.
    ASSERT_EQ(ToolsBar::tools().size(), 11);
    // The row: buttons with dividers before the note and the comment tools.
    QStringList row;
    for (int i = 0; i < b.row()->count(); ++i) {
        auto* button = qobject_cast<ToolButton*>(b.row()->itemAt(i)->widget());
        // Whatever isn't a ToolButton is written as a bar. The database button adds an empty
        // string, so the expected text goes from M straight to the divider although that button
        // stands between them.
        row << (button ? ToolsBar::keyCap(button->tool()) : QStringLiteral("|"));
    }
    EXPECT_EQ(row.join(QString()), QStringLiteral("VH|NSTFDEM|C"));
    for (qsizetype i = 0; i < ToolsBar::tools().size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        ASSERT_EQ(ToolsBar::tools()[i], e.tool);
        ToolButton* button = b.button(e.tool);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->symbol(), QString::fromUtf8(e.symbol));
        EXPECT_EQ(HoverName::of(button)->name(), QString::fromUtf8(e.name));
        EXPECT_EQ(ToolsBar::keyCap(e.tool), QString::fromUtf8(e.cap));
        EXPECT_EQ(button->size(), QSize(36, 36));
    }
    EXPECT_EQ(b.height(), 44);
    // Both are real tools with labels, as the table below shows, but the bar has no button for
    // them and the lookup gives null.
    for (CanvasTool hidden : {CanvasTool::connect, CanvasTool::part})
        EXPECT_FALSE(b.button(hidden));
    // The tools' own names, which the bar's mode button words its own way.
    const struct {
        CanvasTool tool;
        const char* label;
        const char* cap;
    } labels[] = {
        {CanvasTool::connect, "線（X）", "X"},
        {CanvasTool::part, "問い", ""},
        {CanvasTool::mode, "モード（M）", "M"},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(ToolsBar::label(l.tool), QString::fromUtf8(l.label));
        EXPECT_EQ(ToolsBar::keyCap(l.tool), QString::fromUtf8(l.cap));
    }
}

// The database button arms the database tool; on a board that holds databases it offers a new
// one or another view of each, placed in the middle of what is shown.
TEST_F(ToolsBarTest, TheDatabaseButtonPlacesANewDatabaseOrAnotherView)
{
    ToolsBar& b = bar();
    CanvasInteraction& i = interaction();
    // With no database on the board there is nothing to choose between, so a single press arms the
    // tool at once.
    b.press(CanvasTool::database, 1);
    EXPECT_EQ(i.tool(), CanvasTool::database);
    // Put back to select so that the later check can only succeed if the menu's first entry arms
    // the database tool itself.
    i.setTool(CanvasTool::select, false);

    BoardModel& model = shown();
    const auto first = addDatabase(model, {100, 100});
    ASSERT_TRUE(first);
    ASSERT_EQ(model.board().databases.size(), 1);
    const QList<PopUpItem> items = b.databaseMenu();
    // One entry for a new database, one section heading and one entry for the single database on
    // the board.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].title, UIText::l(QStringLiteral("新しいデータベース")));
    EXPECT_TRUE(std::holds_alternative<PopUpItem::Section>(items[1].kind));
    EXPECT_EQ(items[2].title, model.board().databases.first().name);
    std::get<PopUpItem::Action>(items[0].kind).run();
    EXPECT_EQ(i.tool(), CanvasTool::database);
    // Unlike the first entry, which only arms the tool, this one places a node straight away.
    std::get<PopUpItem::Action>(items[2].kind).run();
    ASSERT_EQ(model.board().databases.size(), 1) << "a second view, not a second database";
    qsizetype views = 0;
    for (const BoardNode& node : model.board().nodes) {
        if (node.kind != NodeKind::database)
            continue;
        ++views;
        const QString* shows = node.props.findString(u"database_id");
        ASSERT_TRUE(shows);
        // The property holds the id without braces and in capitals, whereas QUuid::toString()
        // gives lower case, so the expected text is converted before comparing.
        EXPECT_EQ(*shows, model.board().databases.first().id.toString(QUuid::WithoutBraces).toUpper());
        // The first node was placed at a point the test chose, so only the one added from the menu
        // is expected at the centre of the visible area.
        if (node.id != *first) {
            EXPECT_NEAR(node.frame.midX(), model.visibleCenter().x, 1);
            EXPECT_NEAR(node.frame.midY(), model.visibleCenter().y, 1);
        }
    }
    EXPECT_EQ(views, 2);
}

TEST_F(ToolsBarTest, PressesChooseLockAndToggle)
{
    ToolsBar& b = bar();
    CanvasInteraction& i = interaction();
    // Two clicks lock the note and comment tools, but select and hand stay unlocked however they
    // are pressed.
    const struct {
        CanvasTool tool;
        int clicks;
        CanvasTool expectedTool;
        bool locked;
    } cases[] = {
        {CanvasTool::note, 1, CanvasTool::note, false},     {CanvasTool::note, 2, CanvasTool::note, true},
        {CanvasTool::select, 2, CanvasTool::select, false}, {CanvasTool::hand, 2, CanvasTool::hand, false},
        {CanvasTool::comment, 2, CanvasTool::comment, true}, {CanvasTool::table, 1, CanvasTool::table, false},
    };
    for (const auto& c : cases) {
        // Clears both the tool and the lock, so that no case inherits them from the one before.
        i.setTool(CanvasTool::select, false);
        b.press(c.tool, c.clicks);
        EXPECT_EQ(i.tool(), c.expectedTool) << ToolsBar::label(c.tool).toStdString();
        EXPECT_EQ(i.toolLocked(), c.locked) << ToolsBar::label(c.tool).toStdString();
        EXPECT_EQ(b.button(c.expectedTool)->showsLock(), c.locked);
        EXPECT_TRUE(b.button(c.expectedTool)->isActive());
    }

    // The mode button opens and closes the chooser; the tool stays.
    i.setTool(CanvasTool::note, false);
    b.press(CanvasTool::mode, 1);
    EXPECT_TRUE(i.modeChooserOpen());
    EXPECT_EQ(i.tool(), CanvasTool::note);
    EXPECT_TRUE(b.button(CanvasTool::note)->isActive());
    EXPECT_FALSE(b.button(CanvasTool::mode)->isActive());
    // An open chooser shows in the mode button's label colour only. The active state stays with
    // the note button, because the tool hasn't changed.
    EXPECT_EQ(b.button(CanvasTool::mode)->labelColor(), Theme::text());
    b.press(CanvasTool::mode, 1);
    EXPECT_FALSE(i.modeChooserOpen());
    EXPECT_EQ(b.button(CanvasTool::mode)->labelColor(), Theme::toolIcon());

    // The file tool: chosen when another is active, then toggles the palette.
    b.press(CanvasTool::file, 1);
    EXPECT_EQ(i.tool(), CanvasTool::file);
    // Whether choosing the tool also opens the palette is left open here; what counts is that the
    // next press turns the state round.
    const bool opened = i.filePickerOpen();
    b.press(CanvasTool::file, 1);
    EXPECT_EQ(i.filePickerOpen(), !opened);

    // A real double click on a button locks it.
    i.closeFilePicker();
    i.setTool(CanvasTool::select, false);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ToolButton* note = b.button(CanvasTool::note);
    // Qt reports the second press of a double click as MouseButtonDblClick in place of another
    // MouseButtonPress, so the full sequence is press, release, double click, release.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // The point is the middle of the 36 by 36 button. On a release the set of held buttons is
        // already empty, as buttons() describes the state after the event.
        QMouseEvent event(type, QPointF(18, 18), note->mapToGlobal(QPointF(18, 18)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(note, &event);
    }
    EXPECT_EQ(i.tool(), CanvasTool::note);
    EXPECT_TRUE(i.toolLocked());
}

TEST_F(ToolsBarTest, ModeButtonFollowsWhatIsPlacedAndTheFileButtonCountsPaths)
{
    ToolsBar& b = bar();
    CanvasInteraction& i = interaction();
    ToolButton* mode = b.button(CanvasTool::mode);
    i.beginPlacingMode(BoardMode::tree);
    EXPECT_EQ(mode->symbol(), QStringLiteral("point.3.filled.connected.trianglepath.dotted"));
    EXPECT_EQ(HoverName::of(mode)->name(), QStringLiteral("ツリーを置く（押すか、引いて大きさを決める）"));
    // Starts without ending the tree placement first, so the new symbol and name also show that
    // the later choice replaces the earlier one.
    i.beginPlacingSlide(SlideSize::a4Landscape);
    EXPECT_EQ(mode->symbol(), QStringLiteral("rectangle.on.rectangle.angled"));
    EXPECT_EQ(HoverName::of(mode)->name(), QStringLiteral("スライド（A4 横）を置く（押すか、引いて大きさを決める）"));

    EXPECT_EQ(b.button(CanvasTool::file)->count(), 0);
    i.setPlacingPaths({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    EXPECT_EQ(b.button(CanvasTool::file)->count(), 3);
    // An empty list takes the count back to 0, so the button doesn't keep the 3 from the paths
    // before.
    i.setPlacingPaths({});
    EXPECT_EQ(b.button(CanvasTool::file)->count(), 0);
}

TEST_F(ToolsBarTest, CtrlHeldAloneShowsTheKeyCapsOnTheSharedClock)
{
    // Opened before the bar exists, so that the wait for the key caps is measured by advance() and
    // the test doesn't depend on real time.
    test::ClockScope time;
    ToolsBar& b = bar();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // A native window handle is there only once the widget has been shown, so this can't be read
    // any earlier.
    QWindow* window = view->window()->windowHandle();
    ASSERT_EQ(b.keyCaps().window(), window);
    // Searches anew at every call, because the caps widget exists only while the caps are shown.
    const auto caps = [&] { return view->findChild<QWidget*>(QStringLiteral("toolKeyCaps")); };
    keys = &b.keyCaps();

    sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // Together with the single step further down this pins the edge: nothing at 449 ms, the caps
    // at 450 ms.
    time.clock.advance(449);
    EXPECT_FALSE(b.showsKeys());
    EXPECT_FALSE(caps());
    time.clock.advance(1);
    EXPECT_TRUE(b.showsKeys());
    ASSERT_TRUE(caps());
    // The caps sit above their buttons, clear of the bar.
    EXPECT_EQ(caps()->geometry().bottom() + 1, b.y());
    sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, true);
    EXPECT_TRUE(b.showsKeys()) << "a held key's repeat keeps them";
    EXPECT_EQ(b.keyCaps().showsKeys(), true);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(b.showsKeys());
    EXPECT_FALSE(caps());

    // Ctrl with Shift, a key pressed meanwhile, or a short press: none.
    const struct {
        const char* what;
        std::function<void()> then;
    } interruptions[] = {
        {"shift", [&] { sendKey(window, QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"a key", [&] { sendKey(window, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier); }},
        {"release", [&] { sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier); }},
    };
    for (const auto& interruption : interruptions) {
        sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        time.clock.advance(200);
        interruption.then();
        time.clock.advance(1000);
        EXPECT_FALSE(b.showsKeys()) << interruption.what;
        // Lets Ctrl go so that the next round starts from rest; after the "release" case this is
        // simply a second release.
        sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    }
    EXPECT_FALSE(KeyCapsFilter::isCtrlAlone(QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier)));

    // Keys of another object are not looked at.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // The event is the right one but the object is the view and not the watched window, so it must
    // not start the wait.
    EXPECT_FALSE(b.keyCaps().eventFilter(view.get(), &press));
    time.clock.advance(1000);
    EXPECT_FALSE(b.showsKeys());

    // Through the window itself.
    QKeyEvent real(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // Sent through Qt this time, which reaches the filter only if it is really installed on the
    // window.
    QCoreApplication::sendEvent(window, &real);
    time.clock.advance(KeyCapsFilter::delayMs);
    EXPECT_TRUE(b.showsKeys()) << "the filter watches the window";
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
    EXPECT_FALSE(b.showsKeys());
    view->hide();
    EXPECT_FALSE(b.keyCaps().window()) << "a hidden bar watches no window";
}

// However little room the panels leave, the bar keeps every button; too narrow for it and the
// zoom chip's reserve, it sits at the middle of the strip between the panels, and the pill
// stays on the chosen tool's own button.
TEST_F(ToolsBarTest, BetweenWidePanelsEveryButtonStaysAndTheBarSitsMidStrip)
{
    test::ClockScope time;
    ToolsBar& b = bar();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Measured before any insets are set; every later case must keep exactly this width.
    const int full = b.width();
    const double width = view->width();
    const struct {
        double leading, trailing;
        bool narrow; // too narrow for the bar and the reserve
    } cases[] = {{0, 0, false}, {264, 336, true}, {231, 316, true}, {150, 120, false}, {380, 380, true}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.leading).arg(c.trailing).toStdString());
        shown().setContentInsets({0, c.leading, 0, c.trailing});
        // The new place may be set by posted events, so they are delivered before the geometry is
        // read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Checks the table's own flag. In a view 900 wide, insets of 264 and 336 leave 300, and
        // the fixed 104 brings that to 196, less than eleven buttons of 36 need; with 150 and 120
        // there are 526 left.
        ASSERT_EQ(c.narrow, width - c.leading - c.trailing - 12 - 12 - 80 < full);
        const QRect frame = b.geometry();
        EXPECT_EQ(frame.width(), full);
        EXPECT_EQ(view->toolbarWidth(), full);
        for (const CanvasTool tool : ToolsBar::tools())
            EXPECT_TRUE(b.button(tool)->isVisible()) << int(tool);
        if (c.narrow) {
            // The strip runs from leading to width minus trailing, so its middle for 264 and 336
            // is (900 + 264 - 336) / 2 = 414. Half a pixel is allowed because the frame has whole
            // coordinates.
            EXPECT_NEAR(frame.left() + frame.width() / 2.0, (width + c.leading - c.trailing) / 2, 0.5);
        }
    }

    shown().setContentInsets({0, 264, 0, 336});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    b.button(CanvasTool::comment)->click();
    EXPECT_EQ(interaction().tool(), CanvasTool::comment);
    // Gives the pill time to finish its slide; before that it would still be between two buttons.
    time.clock.advance(1000);
    ToolButton* comment = b.button(CanvasTool::comment);
    // shapeRect() is in the button's own coordinates, so the button's position is added to compare
    // it with the pill, which is in the bar's.
    EXPECT_EQ(b.pill(), comment->shapeRect().translated(comment->pos()));
}

// Ctrl let go while another window has the keys is never heard here: the caps go as this
// window loses the keys, or at its next pointer event without Ctrl.
TEST_F(ToolsBarTest, KeyCapsGoWhenTheWindowLosesTheKeysOrSeesCtrlUp)
{
    test::ClockScope time;
    ToolsBar& b = bar();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWindow* window = view->window()->windowHandle();
    keys = &b.keyCaps();
    const QPointF at(20, 20);
    // Each case makes its event through a function, so a fresh one is allocated when its turn
    // comes and the unique_ptr in the loop deletes it. The last case is the counterpart: a pointer
    // move that still carries Ctrl must leave the caps alone.
    const struct {
        const char* what;
        std::function<QEvent*()> event;
        bool stays;
    } cases[] = {
        {"the keys went to another window", [] { return new QFocusEvent(QEvent::FocusOut, Qt::ActiveWindowFocusReason); }, false},
        {"deactivated", [] { return new QEvent(QEvent::WindowDeactivate); }, false},
        {"a pointer move without Ctrl",
         [&] { return new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); }, false},
        {"a wheel without Ctrl",
         [&] {
             return new QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         false},
        {"a pointer move with Ctrl",
         [&] { return new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::ControlModifier); }, true},
    };
    for (const auto& c : cases) {
        sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        time.clock.advance(KeyCapsFilter::delayMs);
        ASSERT_TRUE(b.showsKeys()) << c.what;
        std::unique_ptr<QEvent> event(c.event());
        EXPECT_FALSE(keys->eventFilter(window, event.get())) << c.what << ": never consumed";
        EXPECT_EQ(b.showsKeys(), c.stays) << c.what;
        // Needed most after the case that keeps its caps, which would otherwise still be up when
        // the next press is sent.
        sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    }
    // The keys gone during the wait: the caps never come.
    sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // Still inside the wait, so losing the focus has to cancel a pending appearance and not just
    // hide caps that are already there.
    time.clock.advance(200);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    keys->eventFilter(window, &out);
    time.clock.advance(1000);
    EXPECT_FALSE(b.showsKeys());
}

// The active tool's pill slides from the old button to the new one with the shared lift, and
// the key caps fade in with it, on the shared clock; under reduced motion both are there at once.
TEST_F(ToolsBarTest, ThePillSlidesAndTheKeyCapsFadeInWithTheLift)
{
    test::ClockScope time;
    // Forces motion on whatever the machine's setting is, as the checks halfway through the slide
    // need it. The override is cleared at the end of the test.
    ReduceMotion::setOverride(false);
    ToolsBar& b = bar();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    // Gives the place the pill should take under a tool's button, in the bar's coordinates.
    const auto under = [&](CanvasTool tool) {
        ToolButton* button = b.button(tool);
        return button->shapeRect().translated(button->pos());
    };
    EXPECT_EQ(b.pill(), under(CanvasTool::select));
    QTest::mouseClick(b.button(CanvasTool::text), Qt::LeftButton);
    ASSERT_EQ(interaction().tool(), CanvasTool::text);
    EXPECT_EQ(b.pill(), under(CanvasTool::select)) << "it starts where it was";
    // Far enough to have left the old button but not to have arrived, so the pill must lie
    // strictly between the two.
    time.clock.advance(60);
    EXPECT_GT(b.pill().x(), under(CanvasTool::select).x());
    EXPECT_LT(b.pill().x(), under(CanvasTool::text).x());
    // The settling time is in seconds and the clock counts whole milliseconds; rounding up keeps
    // the clock from stopping just short of the end.
    time.clock.advance(int(std::ceil(Motion::liftSpring.settlingTime() * 1000)));
    EXPECT_EQ(b.pill(), under(CanvasTool::text));
    // Drawn once, under the buttons, in the ink at 12 %.
    const QImage image = test::grabImage(&b);
    // Both samples lie at the same offset from their button's corner, near the left edge, so the
    // difference in colour comes from the pill under one of them.
    const QPointF corner = under(CanvasTool::text).topLeft() + QPointF(3, 18);
    const QPointF before = under(CanvasTool::select).topLeft() + QPointF(3, 18);
    EXPECT_GT(test::distance(test::pixel(image, int(corner.x()), int(corner.y())),
                             test::pixel(image, int(before.x()), int(before.y()))),
              3);

    // The key caps come in over the lift.
    QWindow* window = view->window()->windowHandle();
    keys = &b.keyCaps();
    sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    time.clock.advance(KeyCapsFilter::delayMs);
    ASSERT_TRUE(b.showsKeys());
    // Reaching the delay makes the caps exist, but the fade only begins there, so the opacity is
    // still 0.
    EXPECT_EQ(b.keyCapsOpacity(), 0);
    time.clock.advance(60);
    EXPECT_GT(b.keyCapsOpacity(), 0);
    EXPECT_LT(b.keyCapsOpacity(), 1);
    time.clock.advance(1000);
    EXPECT_EQ(b.keyCapsOpacity(), 1);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(b.keyCapsOpacity(), 0) << "they go at once";

    // Nothing moves under reduced motion.
    ReduceMotion::setOverride(true);
    QTest::mouseClick(b.button(CanvasTool::note), Qt::LeftButton);
    EXPECT_EQ(b.pill(), under(CanvasTool::note));
    sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    time.clock.advance(KeyCapsFilter::delayMs);
    // No time passes after the delay itself, so full opacity here means that the fade was skipped.
    EXPECT_EQ(b.keyCapsOpacity(), 1);
    sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    ReduceMotion::setOverride(std::nullopt);
}

TEST_F(ToolsBarTest, PressesAndDragsOnTheBarNeverReachTheCanvas)
{
    ToolsBar& b = bar();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Sits where the stage places it.
    const QPointF centre = view->chrome().toolsBar;
    // One pixel of slack, because QRect::center() gives whole coordinates while the stage's point
    // may have fractions.
    EXPECT_NEAR(b.geometry().center().x(), centre.x(), 1);
    EXPECT_NEAR(b.geometry().center().y(), centre.y(), 1);
    EXPECT_EQ(view->toolbarWidth(), b.width());

    // On the padding, on a divider and on a button: nothing reaches the canvas's input.
    input_test::Recorder recorder;
    // The recorder takes the place of the canvas's input target, so any press that gets through
    // the bar leaves an entry in its calls.
    view->input().setTarget(&recorder);
    // Index 2 in the row is the first divider, right after the select and hand buttons.
    const QPoint divider = b.row()->itemAt(2)->widget()->geometry().center();
    // Each event goes to the widget under the point, and on to its parents while ignored, as
    // the application delivers it.
    const auto drag = [&](QPoint at) {
        // childAt() gives null where no child covers the point, and then the view itself is the
        // target.
        QWidget* target = view->childAt(at);
        if (!target)
            target = view.get();
        const QPoint local = target->mapFrom(view.get(), at);
        // Far outside the bar, yet the move and the release still go to the widget that was
        // pressed, as Qt does while a mouse button is held.
        const QPoint far = local + QPoint(-200, -200);
        for (const auto& [type, point, buttons] : {std::tuple{QEvent::MouseButtonPress, local, Qt::LeftButton},
                                                   std::tuple{QEvent::MouseMove, far, Qt::LeftButton},
                                                   std::tuple{QEvent::MouseButtonRelease, far, Qt::NoButton}}) {
            QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    };
    // The points are in the bar's coordinates, while drag() expects the view's, hence the mapping
    // in the loop.
    for (const QPoint at : {QPoint(2, 2), divider, b.button(CanvasTool::note)->geometry().center()}) {
        drag(b.mapToParent(at));
        EXPECT_EQ(recorder.calls, QStringList()) << at.x();
    }
    // The same press on the canvas itself does.
    drag(QPoint(300, 200));
    // Without this counter-check the empty lists above would prove little, as a recorder that was
    // never connected would give the same result.
    EXPECT_FALSE(recorder.calls.isEmpty());
    // The recorder is a local variable, so the input must let go of it before the test returns.
    view->input().setTarget(nullptr);
}

} // namespace tools_bar_tests
