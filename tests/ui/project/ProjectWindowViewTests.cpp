// SPDX-License-Identifier: GPL-3.0-or-later
// The project window's layer stack, its panels, toggles and centre band, offscreen on a fake
// clock.
#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/GlassPanel.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/EditorTabs.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/StartupWork.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/EditorView.h"
#include "ui/design/Button.h"
#include "ui/design/NoticeBand.h"
#include "ui/palette/CommandPaletteView.h"
#include "ui/platform/Haptics.h"
#include "ui/project/BottomPanel.h"
#include "ui/project/CenterBand.h"
#include "ui/project/ChromePainting.h"
#include "ui/project/FileDropBadge.h"
#include "ui/project/FloatingPanel.h"
#include "ui/project/MorphGhost.h"
#include "ui/project/ProjectSettingsSheet.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/project/UpdateBand.h"

#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/project/AIWorkingEdge.h"
#include "ui/project/EdgeHotZone.h"
#include "ui/project/HelpButton.h"
#include "ui/project/LocationButton.h"
#include "ui/project/PanelToggle.h"
#include "ui/project/PresentButton.h"
#include "ui/project/SurfaceToggle.h"
#include "ui/project/WorkingDot.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QEnterEvent>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_window_view_tests {

using namespace wexly;
using namespace wexly::project_test;
using Layer = ProjectWindowView::Layer;

namespace {

// Feeds the window plain fields in place of live sessions, updates and terminals, and writes its
// outgoing requests to one list. A test sets a field and then calls refresh or changes the model,
// because a field announces nothing by itself. It reads the outcome through the window's layers
// and typed accessors, moving time with the fake clock where a delay or an animation is involved.
// Tests that need the behaviour of the real parts replace the fixture's window with one built on
// ProjectWindowParts.
class FakeParts : public ProjectWindowParts {
public:
    // Drives the activity edge and the dot on the location button. A waiting or running session
    // brings the edge up; a list of idle, error and done leaves it away.
    QList<SessionState> states;
    // Affects the mark of the right toggle, apart from the list above: waiting gives a state dot,
    // error gives none.
    SessionState current = SessionState::idle;
    // Above zero it puts a badge on the right toggle. The badge outranks the state dot until the
    // panel is open.
    int unseen = 0;
    // Brings up both the update band and the update dot on the left toggle.
    bool update = false;
    // Read when the terminal closes: with 1 the panel is kept below the window, with 0 it is
    // removed. Set it before closing.
    int tabs = 0;
    // One list for the four kinds of request, written as kind and argument such as "page keys", so
    // a test can check the order across kinds.
    QStringList calls;

    QList<SessionState> sessionStates() const override { return states; }
    SessionState currentSessionState() const override { return current; }
    int unseenPlacements() const override { return unseen; }
    bool updatePending() const override { return update; }
    // Keeps the update band away while the board is shown; on the editor surface it has no such
    // effect.
    bool startPanel = false;
    bool startPanelShown() const override { return startPanel; }
    int terminalTabCount() const override { return tabs; }
    void openWindow(const QString& id) override { calls.append(QStringLiteral("window ") + id); }
    void openSettingsPage(const QString& page) override { calls.append(QStringLiteral("page ") + page); }
    void setReportTopic(const QString& topic) override { calls.append(QStringLiteral("topic ") + topic); }
    void openSite(const QString& path) override { calls.append(QStringLiteral("site ") + path); }
};

// Builds one window of fixed size on a loaded project, with the fake clock running and animation
// off. The helpers change the model or send events straight to a widget, so a test needs neither a
// real pointer nor real time.
class ProjectWindowViewTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The fixture keeps a pointer to what loaded() returns by reference; it does not own the
        // model.
        model = &loaded();
        // The window's own layers are under test, not the empty board's start panel over them.
        if (BoardModel* board = shownBoard(*model))
            board->dismissOrigin();
        // The clock scope begins before the view is built, so whatever the view starts during its
        // construction already runs on test time.
        clock.emplace();
        // Shared with the window, so a test can go on changing the fields after the window has
        // been built.
        parts = std::make_shared<FakeParts>();
        view = std::make_unique<ProjectWindowView>(*model, parts);
        // Most tests look at end states; the motion tests switch animation back on.
        view->setAnimated(false);
        // The expected rectangles in the tests are worked out from this 1440 by 900 size, for
        // example 1440 - 396 = 1044 for the left edge of the right panel.
        view->resize(1440, 900);
        view->show();
    }
    void TearDown() override
    {
        // Torn down in the reverse order: the view refers to the model and was built under the
        // clock, so it goes before the clock and before the base fixture.
        view.reset();
        clock.reset();
        ProjectFixture::TearDown();
    }
    // Writes the whole layout at once, so a call that leaves the widths out also puts them back to
    // 248 and 380, even after a drag has changed them.
    void setLayout(bool leftOpen, bool rightOpen, double leftWidth = 248, double rightWidth = 380)
    {
        model->layout().setLayout({leftOpen, rightOpen, leftWidth, rightWidth});
    }
    // Layers that end themselves are deleted later.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Delivers the event directly, without moving a cursor. sendEvent is synchronous, so the
    // widget has handled it when the helper returns. The position is the same small offset in all
    // three coordinate systems.
    static void enter(QWidget* widget)
    {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
    // Takes a global position and works out the local one from where the widget stands now, which
    // matters for a resize handle that moves with its own drag. The last argument is the set of
    // buttons still held, so a release passes NoButton.
    static void mouse(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        const QPointF local = widget->mapFromGlobal(global.toPoint());
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Moves the fake clock alone. Layers that end during the step may still wait for their
    // deferred delete, so tests that check for the object's end also call flushDeletes.
    void advance(qint64 ms) { clock->clock.advance(ms); }

    ProjectHandle* model = nullptr;
    // Optional so that it can begin after the base SetUp and end before the base TearDown instead
    // of living as long as the fixture object.
    std::optional<test::ClockScope> clock;
    std::shared_ptr<FakeParts> parts;
    std::unique_ptr<ProjectWindowView> view;
};

} // namespace

// Compares the exact list of present layers, back to front, in two states of the window and then
// checks that the widgets are stacked in that order. The last part follows the palette and the two
// surfaces as they come and go.
TEST_F(ProjectWindowViewTest, LayersComeAndGoWithTheStateAndStackInOrder)
{
    // Both panels open on the board surface: no hot zones, no terminal.
    EXPECT_EQ(view->presentLayers(), (QList<Layer>{Layer::centre, Layer::centerBand, Layer::leftPanel,
                                                   Layer::rightPanel, Layer::leftToggle, Layer::rightToggle}));
    ASSERT_TRUE(view->canvas());
    EXPECT_FALSE(view->editor()->isVisible()) << "the editor stays, hidden, on the board surface";

    setLayout(false, false);
    // Setting the field tells nobody. The window picks the states up when the model changes after
    // it make it look again, so the activity edge appears without a call to refresh.
    parts->states = {SessionState::done, SessionState::waiting};
    model->terminals().setIsOpen(true);
    model->layout().openPalette(PaletteMode::all);
    EXPECT_EQ(view->presentLayers(),
              (QList<Layer>{Layer::centre, Layer::centerBand, Layer::leftHotZone, Layer::rightHotZone,
                            Layer::activityEdge, Layer::terminalPanel, Layer::leftToggle, Layer::rightToggle,
                            Layer::palette}));
    // Children are stacked back to front in the layer order.
    const QObjectList children = view->children();
    // Starting at -1 lets the first layer sit at index 0. A layer that is not a direct child gives
    // indexOf -1, which is not greater than last, so it fails as well.
    qsizetype last = -1;
    for (const Layer layer : view->presentLayers()) {
        const qsizetype at = children.indexOf(view->layer(layer));
        EXPECT_GT(at, last) << int(layer);
        last = at;
    }

    // A QPointer turns null when its object is destroyed, so it can be tested after the flush
    // where a raw pointer would dangle.
    QPointer<QWidget> palette = view->layer(Layer::palette);
    model->layout().closePalette();
    flushDeletes();
    EXPECT_FALSE(palette) << "each opening makes a fresh palette";
    EXPECT_FALSE(view->layer(Layer::palette));
    model->layout().openPalette(PaletteMode::goToLine);
    EXPECT_NE(view->layer(Layer::palette), nullptr);

    // The pointer is kept to prove that the switch shows the editor that already exists, while the
    // canvas and the centre band leave the stack.
    QWidget* editor = view->editor();
    model->layout().setSurface(Surface::editor);
    EXPECT_FALSE(view->canvas());
    EXPECT_FALSE(view->layer(Layer::centerBand));
    EXPECT_EQ(view->editor(), editor);
    EXPECT_TRUE(editor->isVisible());
}

// While the start holds its work, a window on the board builds no editor: the surface switch
// builds it shown, the release builds it hidden, and either way it has the tabs kept meanwhile.
TEST_F(ProjectWindowViewTest, HeldStartBuildsTheEditorWhenItIsShownOrReleased)
{
    // The fixture's window was built with nothing held and has its editor already. It goes first,
    // so the windows made below are the ones that react.
    view.reset();
    // Whatever fails, the tests after this one run with nothing held.
    struct Release {
        // A failed ASSERT returns from the test body, and the destructor still runs then.
        ~Release() { StartupWork::release(); }
    } releaseAtEnd;
    const QString file = root + QStringLiteral("/kept.txt");
    {
        // The inner block closes the file before a window could open it, so its content is on disk
        // by then.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("kept\n");
    }
    // Searches the children of the window, so the checks before the build rest on what exists in
    // the widget tree and not on an accessor.
    const auto built = [](const ProjectWindowView& window) { return window.findChild<EditorView*>(); };

    for (const bool switched : {true, false}) {
        SCOPED_TRACE(switched ? "the surface switch" : "the release");
        // Held anew in each round, because the first round ends with a release too.
        StartupWork::hold(600000);
        // The first round leaves the model on the editor surface. Without this step the second
        // window would start there and have to show its editor at once.
        model->layout().setSurface(Surface::board);
        ProjectWindowView window(*model, parts);
        window.setAnimated(false);
        window.resize(1440, 900);
        window.show();
        EXPECT_FALSE(built(window)) << "nothing of the editor before the first frame";
        // Adds the tab without opening the file through openFile, which also switches to the
        // editor and would build it too early.
        model->tabs().appendTab(QStringLiteral("kept.txt"), file);
        model->tabs().setActiveTabPath(QStringLiteral("kept.txt"));
        EXPECT_FALSE(built(window));
        // Two ways to the same build: opening the file switches the surface, so the editor appears
        // visible; the release leaves the board in front, so the editor is built hidden and lets
        // the mouse through.
        if (switched)
            model->tabs().openFile(QStringLiteral("kept.txt"));
        else
            StartupWork::release();
        EditorView* editor = built(window);
        ASSERT_TRUE(editor);
        EXPECT_EQ(window.editor(), editor);
        EXPECT_EQ(editor->isVisible(), switched);
        EXPECT_EQ(editor->testAttribute(Qt::WA_TransparentForMouseEvents), !switched);
        // The tab was added before the editor existed, so finding it here shows that the new
        // editor read the tabs already in the model.
        EXPECT_TRUE(editor->strip().tab(QStringLiteral("kept.txt")));
        if (switched) {
            StartupWork::release();
            EXPECT_EQ(window.findChildren<EditorView*>().size(), 1) << "the release builds no second one";
        }
        // The model outlives the window of this round, so the tab is taken out for the next one to
        // start without it.
        model->tabs().closeTab(QStringLiteral("kept.txt"));
    }
}

// Follows one panel through open, closed with a tab, open again and closed without tabs. The same
// widget serves the first three states. Its scroll exclusion is there while it is open and goes
// when it closes.
TEST_F(ProjectWindowViewTest, TerminalPanelStaysOffScreenWhileItHasTabs)
{
    model->terminals().setIsOpen(true);
    BottomPanel* panel = view->terminalPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(view->rect().intersects(panel->geometry()));
    EXPECT_TRUE(model->layout().scrollExclusions.contains(QStringLiteral("bottom")));

    parts->tabs = 1;
    model->terminals().setIsOpen(false);
    ASSERT_EQ(view->terminalPanel(), panel) << "closed with a tab: kept";
    // Parked at a top of 900 or more in a window 900 high, so no row of it is visible. It also
    // lets the mouse through.
    EXPECT_GE(panel->geometry().top(), view->height()) << "rests below the window";
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(model->layout().scrollExclusions.contains(QStringLiteral("bottom")));

    model->terminals().setIsOpen(true);
    EXPECT_TRUE(model->layout().scrollExclusions.contains(QStringLiteral("bottom"))) << "the last rectangle comes back";
    parts->tabs = 0;
    model->terminals().setIsOpen(false);
    EXPECT_FALSE(view->terminalPanel()) << "closed without tabs: gone";
}

TEST_F(ProjectWindowViewTest, ActivityEdgeFollowsTheSessionsAndTheRightPanel)
{
    setLayout(true, false);
    // Asks the window again on each use, since the layer is made and removed as the states change.
    const auto edge = [&] { return view->layer(Layer::activityEdge); };
    EXPECT_FALSE(edge());
    parts->states = {SessionState::idle, SessionState::error, SessionState::done};
    view->refresh();
    EXPECT_FALSE(edge());
    parts->states = {SessionState::waiting, SessionState::running};
    view->refresh();
    ASSERT_TRUE(edge());
    // QRect::right() is the last column inside the rectangle, so in a window 1440 wide the edge
    // ends at 1439.
    EXPECT_EQ(edge()->geometry().right(), view->width() - 1) << "against the trailing edge";
    setLayout(true, true);
    EXPECT_FALSE(edge()) << "never beside an open sessions panel";
}

// Checks that the end of a ghost is matched by the morph's id. The first ghost may report after a
// second morph has replaced it, and that late report must not clear the newer one.
TEST_F(ProjectWindowViewTest, AGhostThatFinishesLateLeavesTheNewerMorphAlone)
{
    const WindowLayout::Morph first{{0, 0, 10, 10}, {0, 0, 20, 20}, id(1)};
    const WindowLayout::Morph second{{0, 0, 10, 10}, {0, 0, 30, 30}, id(2)};
    model->layout().setMorph(first);
    QPointer<QWidget> ghost = view->layer(Layer::morphGhost);
    ASSERT_TRUE(ghost);
    model->layout().setMorph(second);
    flushDeletes();
    EXPECT_FALSE(ghost) << "a new morph makes a new ghost";
    EXPECT_TRUE(view->layer(Layer::morphGhost));
    // id(1) is no longer the current morph, so nothing changes; the report with id(2) just below
    // clears both the morph and its ghost.
    view->morphDone(first.id);
    EXPECT_EQ(model->layout().morph(), second);
    view->morphDone(second.id);
    EXPECT_FALSE(model->layout().morph());
    EXPECT_FALSE(view->layer(Layer::morphGhost));
}

// Walks the two delays to the exact millisecond, 140 to start a peek and 260 to end one, which
// works because the clock moves when told to. It also checks that a return in time cancels the
// ending and that a click needs no wait.
TEST_F(ProjectWindowViewTest, HotZonePeeksAfterARestAndThePanelLetsGoAfterLeaving)
{
    setLayout(false, false);
    EdgeHotZone* zone = view->hotZone(PanelSide::left);
    ASSERT_TRUE(zone);
    // The zone is 14 wide, begins 48 below the top and runs to the bottom, which makes it 852
    // high.
    EXPECT_EQ(zone->geometry(), QRect(0, 48, 14, 900 - 48));

    // Crossing in less than 0.14 s: no peek.
    enter(zone);
    // Left after 100 of the 140 ms. The further 200 ms would have been enough if leaving had not
    // stopped the wait.
    advance(100);
    leave(zone);
    advance(200);
    EXPECT_FALSE(model->layout().peeking());

    enter(zone);
    // 139 + 1 = 140: nothing one millisecond before, the peek on the last one.
    advance(139);
    EXPECT_FALSE(model->layout().peeking());
    advance(1);
    EXPECT_EQ(model->layout().peeking(), PanelSide::left);
    FloatingPanel* panel = view->panel(PanelSide::left);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isPeek());
    EXPECT_TRUE(view->hotZone(PanelSide::left)) << "the zone stays under a peeking panel";

    // The other side does not peek while this one does.
    EdgeHotZone* right = view->hotZone(PanelSide::right);
    enter(right);
    // 200 ms is longer than the 140 a rest needs, so it is the peek on the left that holds the
    // right side back.
    advance(200);
    EXPECT_EQ(model->layout().peeking(), PanelSide::left);
    leave(right);

    // Leaving and coming back within 0.26 s keeps the panel.
    enter(panel);
    leave(panel);
    // Out for 100 ms and back in. The next 300 ms run past the 260 ms limit, so the panel would go
    // if coming back had not cancelled it.
    advance(100);
    enter(panel);
    advance(300);
    EXPECT_EQ(model->layout().peeking(), PanelSide::left);
    leave(panel);
    // 259 + 1 = 260, counted from the second leave and not from the first.
    advance(259);
    EXPECT_EQ(model->layout().peeking(), PanelSide::left);
    advance(1);
    EXPECT_FALSE(model->layout().peeking());
    EXPECT_FALSE(view->panel(PanelSide::left));

    // A click opens at once.
    zone = view->hotZone(PanelSide::left);
    mouse(zone, QEvent::MouseButtonPress, zone->mapToGlobal(QPointF(5, 100)));
    // A release with no button still held completes the click. It opens the panel and the zone
    // leaves, so the pointer to the zone is not used after this.
    mouse(zone, QEvent::MouseButtonRelease, zone->mapToGlobal(QPointF(5, 100)), Qt::NoButton);
    EXPECT_TRUE(model->layout().leftOpen());
    EXPECT_FALSE(view->hotZone(PanelSide::left));
}

TEST_F(ProjectWindowViewTest, LeavingAnOpenPanelClosesNothingAndPanelsReportTheirCards)
{
    FloatingPanel* right = view->panel(PanelSide::right);
    ASSERT_TRUE(right);
    // The panel widget is wider than its card by 8 on both sides: 380 + 16 = 396.
    EXPECT_EQ(right->geometry(), QRect(1440 - 396, 0, 396, 900));
    // The exclusion is the card without that margin: x = 1440 - 388 = 1052 and height 900 - 16 =
    // 884. The left card begins at 8 and is 248 wide.
    EXPECT_EQ(model->layout().scrollExclusions.value(QStringLiteral("right")), Rect(1440 - 388, 8, 380, 884));
    EXPECT_EQ(model->layout().scrollExclusions.value(QStringLiteral("left")), Rect(8, 8, 248, 884));
    enter(right);
    leave(right);
    // Far past the 260 ms after which a peeking panel lets go, so an open one is shown not to be
    // on that timer.
    advance(1000);
    EXPECT_TRUE(model->layout().rightOpen());
    setLayout(true, false);
    EXPECT_FALSE(model->layout().scrollExclusions.contains(QStringLiteral("right")));
}

// Tries the width calculation by itself and then through a real drag. The two sides count in
// opposite directions, since the left panel grows to the right and the right panel to the left.
TEST_F(ProjectWindowViewTest, ResizeHandlesClampTheWidths)
{
    struct Case {
        PanelSide side;
        double start, dx, width;
    };
    // Left: 248 + 20 = 268, with limits of 200 and 420. Right: 380 - (-20) = 400, with limits of
    // 300 and 560; a drag of +1000 therefore ends at 300 and one of -1000 at 560.
    for (const Case& c : {Case{PanelSide::left, 248, 20, 268}, Case{PanelSide::left, 248, 1000, 420},
                          Case{PanelSide::left, 248, -1000, 200}, Case{PanelSide::right, 380, 1000, 300},
                          Case{PanelSide::right, 380, -1000, 560}, Case{PanelSide::right, 380, -20, 400}})
        EXPECT_EQ(ResizeHandle::draggedWidth(c.side, c.start, c.dx), c.width) << c.start << " " << c.dx;

    // A real drag: the width follows, stops at 420, and the other side keeps its width.
    ResizeHandle* handle = view->panel(PanelSide::left)->handle();
    // Taken once in global coordinates, because the handle moves along with the panel it resizes.
    const QPointF at = handle->mapToGlobal(QPointF(4, 100));
    mouse(handle, QEvent::MouseButtonPress, at);
    mouse(handle, QEvent::MouseMove, at + QPointF(30, 0));
    // 248 + 30 = 278, already in the model during the drag and not first on release.
    EXPECT_EQ(model->layout().current().leftWidth, 278);
    EXPECT_TRUE(handle->isDragging());
    // 248 + 600 = 848 goes past the limit and stops at 420.
    mouse(handle, QEvent::MouseMove, at + QPointF(600, 0));
    mouse(handle, QEvent::MouseButtonRelease, at + QPointF(600, 0), Qt::NoButton);
    EXPECT_EQ(model->layout().current(), (PanelLayout{true, true, 420, 380}));
    EXPECT_FALSE(handle->isDragging());
}

// Drags the terminal in both directions of docking and counts the ticks of the snap at one half.
// The offsets given to dragTo are measured from where the drag began, so successive calls without
// endDrag do not add up.
TEST_F(ProjectWindowViewTest, TerminalDragSnapsWithOneTickAndDoubleClickRestoresAHalf)
{
    TerminalsModel& terminals = model->terminals();
    terminals.setIsOpen(true);
    BottomPanel* panel = view->terminalPanel();
    ASSERT_TRUE(panel);
    // Sets a work area of 1000 by 900 by hand to get round numbers: a third of 900 is a height of
    // 300.
    terminals.resolve({1000, 900});
    terminals.setFraction(1.0 / 3);
    ASSERT_EQ(terminals.height(), 300);

    // The count is a running total, so the checks compare with its value before the drag.
    const int ticks = Haptics::alignmentCount();
    // 300 + 147 = 447, and 447 / 900 is about 0.497, near enough to snap to 0.5.
    panel->dragTo({0, -147});
    EXPECT_EQ(terminals.fraction(), 0.5);
    EXPECT_EQ(Haptics::alignmentCount(), ticks + 1);
    // Still counted from 300: 300 + 150 = 450, exactly half. If the offsets added up, the height
    // would be 600 and the snap would be left.
    panel->dragTo({0, -150});
    EXPECT_EQ(terminals.fraction(), 0.5);
    EXPECT_EQ(Haptics::alignmentCount(), ticks + 1) << "no second tick while it stays";
    // 1300 of 900 stops at the upper limit of 0.85, and the opposite drag stops at 0.15.
    panel->dragTo({0, -1000});
    EXPECT_EQ(terminals.fraction(), 0.85);
    panel->dragTo({0, 1000});
    EXPECT_EQ(terminals.fraction(), 0.15);
    // Ends this drag, so the later one to the left starts from the size the panel has then.
    panel->endDrag();

    // Double-click on the handle, wherever the share stands.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(20, 2), QPointF(20, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The share stands at 0.15 from the drag above, so the 0.5 comes from the double-click.
    QApplication::sendEvent(panel->handle(), &click);
    EXPECT_EQ(terminals.fraction(), 0.5);

    // Docked right, a drag to the left widens the panel.
    terminals.setDock(TerminalsModel::Dock::right);
    // The dock is what was asked for and the placement is what the room allows, so the placement
    // is asserted before the width is used.
    ASSERT_EQ(terminals.placement(), TerminalsModel::Dock::right);
    const double width = terminals.width();
    panel->dragTo({-40, 0});
    EXPECT_GT(terminals.width(), width);
    panel->endDrag();
}

// Contrasts a terminals model that no window has seen, whose work size is empty, with the window's
// own. A share cannot be turned into points without that size.
TEST_F(ProjectWindowViewTest, TerminalDragWaitsForAWorkArea)
{
    TerminalsModel terminals(QStringLiteral("/nowhere"), preferences);
    // The window's own terminals model has a work size from the view; a fresh one does not.
    ASSERT_EQ(terminals.workSize(), Size());
    model->terminals().setIsOpen(true);
    ASSERT_GT(model->terminals().workSize().height, 0) << "the view hands its size over on appearing";
}

// Follows the band and its location button from roomy to too narrow: where the band begins, which
// label variant fits, when the controls turn compact, and what is left when the room is negative.
TEST_F(ProjectWindowViewTest, CentreBandExtentCompactnessAndLabelVariants)
{
    setLayout(true, false);
    CenterBand* band = view->centerBand();
    ASSERT_TRUE(band);
    // The left edge is 248 + 16 = 264. The right edge is 50 short of the window at 1390, so the
    // width is 1390 - 264 = 1126.
    EXPECT_EQ(band->geometry(), QRect(264, 8, 1126, 40));
    EXPECT_FALSE(band->isCompact());
    LocationButton* location = band->locationButton();
    EXPECT_FALSE(location->showsProject()) << "the project name only while the left panel is closed";
    EXPECT_EQ(location->variant(), 2);

    setLayout(false, false);
    // With the left panel closed the band begins 8 past the left toggle: 86 + 28 + 8 = 122.
    EXPECT_EQ(band->geometry().left(), 122);
    EXPECT_EQ(location->variant(), 1);
    model->layout().setIsFullScreen(true);
    EXPECT_EQ(band->geometry().left(), 50);

    // The variants give way in order as the offered width shrinks.
    const double full = location->variantWidth(true, true);
    const double hinted = location->variantWidth(false, true);
    // The widths tried below need this order. Otherwise full - 1 could lie under hinted and ask
    // for the third variant instead of the second.
    ASSERT_LT(hinted, full);
    // A variant is kept at exactly its own width and given up one point below it: full gives 1,
    // full - 1 gives 2, hinted still gives 2 and hinted - 1 gives 3.
    for (const auto& [width, variant] : {std::pair{full, 1}, std::pair{full - 1, 2}, std::pair{hinted, 2},
                                         std::pair{hinted - 1, 3}, std::pair{40.0, 3}}) {
        location->fit(width);
        EXPECT_EQ(location->variant(), variant) << width;
        EXPECT_LE(location->width(), width);
    }
    EXPECT_FALSE(location->shownBoardName().endsWith(QStringLiteral("…")));
    // Sixty wide characters cannot fit in the 160 offered next, so the name has to be cut.
    model->boards().renameBoard(model->boards().boardModel()->board().id, QString(60, u'長'));
    location->fit(160);
    EXPECT_EQ(location->variant(), 3);
    EXPECT_TRUE(location->shownBoardName().endsWith(QStringLiteral("…"))) << "only the last variant truncates";

    // Narrow enough to be compact: the present button drops its word.
    setLayout(true, true, 248, 380);
    // Both panels leave 1300 - 264 - 396 = 640, less than the 820 checked here.
    view->resize(1300, 900);
    EXPECT_LT(band->available(), 820);
    EXPECT_TRUE(band->isCompact());
    ASSERT_TRUE(band->presentButton());
    EXPECT_TRUE(band->presentButton()->isCompact());
    view->resize(400, 900);
    // 400 - 264 - 396 = -260, which must end as a width of 0 and not as a negative size.
    EXPECT_EQ(band->width(), 0) << "a negative extent gives an empty band";

    location->click();
    EXPECT_EQ(model->layout().paletteMode(), PaletteMode::all);
}

// The band's trailing controls stand side by side inside it and the toggle's labels fit their
// segments, from the smallest window to a wide one, with and without the side panels.
TEST_F(ProjectWindowViewTest, CentreBandRowKeepsItsControlsWholeAtEveryWidth)
{
    CenterBand* band = view->centerBand();
    ASSERT_TRUE(band);
    SurfaceToggle* toggle = band->surfaceToggle();
    QWidget* terminal = band->findChild<QWidget*>(QStringLiteral("terminalCapsule"));
    ASSERT_TRUE(terminal);
    for (const bool panels : {false, true}) {
        setLayout(panels, panels);
        // Seventeen widths for each of the two panel states, up to and including 1600.
        for (int width = 960; width <= 1600; width += 40) {
            SCOPED_TRACE(testing::Message() << "panels " << panels << ", width " << width);
            view->resize(width, 900);
            // The present button is left out of a crowded band; the others stay, side by side.
            QList<QWidget*> row{toggle, terminal};
            // isHidden() tells whether the widget was hidden itself, whatever the state of its
            // parents, so this asks what the band decided.
            if (!band->presentButton()->isHidden())
                row.prepend(band->presentButton());
            for (qsizetype i = 0; i < row.size(); ++i) {
                const QRect at = row[i]->geometry();
                EXPECT_GE(at.left(), 0);
                EXPECT_LE(at.right(), band->width() - 1);
                if (i > 0) {
                    // right() is the last column inside, so a strict comparison lets neighbours
                    // touch but not share a column.
                    EXPECT_LT(row[i - 1]->geometry().right(), at.left()) << "overlaps its neighbour";
                }
            }
            for (const Surface surface : {Surface::board, Surface::editor}) {
                QAbstractButton* segment = toggle->segment(surface);
                // Measures the label in the chrome font at medium weight; a segment narrower than
                // that would cut its text.
                EXPECT_GE(segment->width(), QFontMetrics(chromeFont(12, QFont::Medium)).horizontalAdvance(segment->text()));
                EXPECT_LE(segment->geometry().right(), toggle->width() - 1);
            }
        }
    }
}

// At every window width the project window allows, with both panels open, nothing of the band
// lies under a panel: what does not fit is left out, the surface toggle and the terminal last,
// and it comes back when the room does.
TEST_F(ProjectWindowViewTest, CentreBandControlsStayClearOfThePanels)
{
    CenterBand* band = view->centerBand();
    ASSERT_TRUE(band);
    setLayout(true, true);
    for (int width = 960; width <= 1600; width += 20) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        view->resize(width, 600);
        const QRect left = view->layer(Layer::leftPanel)->geometry();
        const QRect right = view->layer(Layer::rightPanel)->geometry();
        const QRect frame = band->geometry();
        EXPECT_GE(frame.left(), left.right());
        EXPECT_LE(frame.right(), right.left());
        // Direct children only, because the position of a child is relative to its own parent and
        // the mapping below starts from the band.
        for (QWidget* child : band->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A control left out of the band has no area that could lie under a panel.
            if (child->isHidden() || child->width() == 0)
                continue;
            const QRect at(band->mapTo(view.get(), child->pos()), child->size());
            EXPECT_FALSE(at.intersects(left)) << child->objectName().toStdString() << " under the left panel";
            EXPECT_FALSE(at.intersects(right)) << child->objectName().toStdString() << " under the right panel";
        }
    }
    // Back to the narrowest width of the loop: the surface toggle and the terminal control must
    // still be there.
    view->resize(960, 600);
    EXPECT_TRUE(band->surfaceToggle()->isVisible());
    EXPECT_TRUE(band->findChild<QWidget*>(QStringLiteral("terminalCapsule"))->isVisible());
    // With the room back, every control is back.
    setLayout(false, false);
    view->resize(1600, 900);
    ASSERT_TRUE(band->presentButton());
    EXPECT_TRUE(band->presentButton()->isVisible());
}

// The present menu is a window of its own, so the open side panels never cover it.
TEST_F(ProjectWindowViewTest, PresentMenuOpensAboveThePanels)
{
    setLayout(true, true);
    PresentButton* present = view->centerBand()->presentButton();
    ASSERT_TRUE(present);
    present->click();
    // The click returns while the menu is up, so the menu is found as the active popup and not
    // through the button.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isWindow());
    EXPECT_EQ(menu->windowType(), Qt::Popup);
    EXPECT_EQ(menu->objectName(), QStringLiteral("presentMenu"));
    // Closed and deleted here, so no popup is left to take the input of later tests.
    menu->close();
    flushDeletes();
}

TEST_F(ProjectWindowViewTest, WorkingDotOnTheLocationButtonFollowsTheSessions)
{
    LocationButton* location = view->centerBand()->locationButton();
    EXPECT_FALSE(location->workingDot());
    parts->states = {SessionState::waiting, SessionState::done};
    view->refresh();
    EXPECT_TRUE(location->workingDot());
}

// Walks both toggles through closed, peeking and open, and checks which mark wins when several
// could show.
TEST_F(ProjectWindowViewTest, PanelTogglesShowTheirPanelsStateAndPinAPeek)
{
    setLayout(false, false);
    PanelToggle* left = view->toggle(PanelSide::left);
    PanelToggle* right = view->toggle(PanelSide::right);
    // The left toggle stands at 86. The right one is placed from the far edge: 1440 - 42 = 1398,
    // which leaves 14 beyond its 28 points.
    EXPECT_EQ(left->geometry(), QRect(86, 14, 28, 28));
    EXPECT_EQ(right->geometry(), QRect(1440 - 42, 14, 28, 28));
    EXPECT_TRUE(left->showsChip());

    parts->update = true;
    view->refresh();
    EXPECT_EQ(left->help(), QStringLiteral("開く：左パネル（⌥⇧⌘S） · アップデートがあります"));
    EXPECT_EQ(left->mark(), PanelToggle::Mark::updateDot);

    // Set in the model directly, so the test needs neither the hot zone nor its delay. The update
    // is still pending, yet the dot gives way to the pin.
    model->layout().setPeeking(PanelSide::left);
    EXPECT_EQ(left->symbol(), QStringLiteral("pin"));
    EXPECT_EQ(left->help(), QStringLiteral("固定する"));
    EXPECT_EQ(left->mark(), PanelToggle::Mark::none);
    // A click during a peek keeps the panel: it becomes open and the peek ends in the same step.
    left->click();
    EXPECT_TRUE(model->layout().leftOpen());
    EXPECT_FALSE(model->layout().peeking());
    EXPECT_EQ(left->symbol(), QStringLiteral("sidebar.left"));
    EXPECT_EQ(left->help(), QStringLiteral("閉じる：左パネル（⌥⇧⌘S）"));

    parts->current = SessionState::waiting;
    view->refresh();
    EXPECT_EQ(right->mark(), PanelToggle::Mark::stateDot);
    // A waiting session is still current, so the badge is shown to win over the state dot.
    parts->unseen = 3;
    view->refresh();
    EXPECT_EQ(right->mark(), PanelToggle::Mark::badge);
    model->layout().setPeeking(PanelSide::right);
    EXPECT_EQ(right->mark(), PanelToggle::Mark::badge) << "also while peeking";
    right->click();
    // The three unseen placements are still set. Opening the panel hides the badge, and the
    // waiting state shows again beneath it.
    EXPECT_EQ(right->mark(), PanelToggle::Mark::stateDot) << "an open panel shows no badge";
    parts->current = SessionState::error;
    view->refresh();
    EXPECT_EQ(right->mark(), PanelToggle::Mark::none);
}

// The band is see-through: the switch sits on an opaque backing of the panel colour, so its
// labels read over a white slide in either appearance.
TEST_F(ProjectWindowViewTest, TheSurfaceSwitchHasAnOpaqueBacking)
{
    SurfaceToggle* toggle = view->centerBand()->surfaceToggle();
    for (const bool dark : {false, true}) {
        // Set on the toggle itself, so the rest of the window keeps its appearance.
        Appearance::set(toggle, dark);
        // Drawn over a white page, as over a white slide.
        QImage image(toggle->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Drawn with DrawChildren and without DrawWindowBackground, so the white fill stays
        // wherever the toggle paints nothing.
        toggle->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Left of the editor segment's label, outside the selection: only the backing is there.
        const QRect editor = toggle->segment(Surface::editor)->geometry();
        const QColor blank = image.pixelColor(editor.left() + 4, toggle->height() / 2);
        EXPECT_EQ(blank.alpha(), 255) << dark;
        // A translucent backing would let the white through and move the colour away from the
        // panel fill; 3 leaves room for rounding.
        EXPECT_LE(test::distance(blank, glassFill(dark)), 3) << dark << " " << blank.name().toStdString();
    }
}

TEST_F(ProjectWindowViewTest, SurfaceToggleSwitchesAndHelpMenuCallsOut)
{
    SurfaceToggle* toggle = view->centerBand()->surfaceToggle();
    toggle->segment(Surface::editor)->click();
    EXPECT_EQ(model->layout().surface(), Surface::editor);

    model->layout().setSurface(Surface::board);
    // The controls carry no meta-object of their own: found by name.
    auto* help = static_cast<HelpButton*>(view->centerBand()->findChild<QWidget*>(QStringLiteral("help.menu")));
    ASSERT_TRUE(help);
    std::unique_ptr<QMenu> menu(help->buildMenu(nullptr));
    QStringList titles;
    // Triggers the actions while listing them, so the calls come in menu order. Separators appear
    // as empty texts and add no call.
    for (QAction* action : menu->actions()) {
        titles.append(action->text());
        action->trigger();
    }
    EXPECT_EQ(titles, (QStringList{"Wexly のドキュメント", "変更履歴", "", "キーボードショートカット", "",
                                   "お問い合わせ…", "不具合を報告…"}));
    // Five entries make seven calls, because the two report entries first set their topic and then
    // open the window. The topic has to come first.
    EXPECT_EQ(parts->calls, (QStringList{"site /docs/", "site /docs/changelog/", "page keys", "topic question",
                                         "window report", "topic bug", "window report"}));
    static_cast<QAbstractButton*>(view->centerBand()->findChild<QWidget*>(QStringLiteral("settings.open")))->click();
    EXPECT_EQ(parts->calls.last(), QStringLiteral("window settings"));

    // Without slides the present menu offers to make some.
    std::unique_ptr<QMenu> present(view->centerBand()->presentButton()->buildMenu(nullptr));
    ASSERT_EQ(present->actions().size(), 3);
    EXPECT_EQ(present->actions().at(1)->text(), QStringLiteral("スライドを置く"));
}

// Checks that the centre, the editor, the terminal and the board's insets are worked out from the
// same inputs, first with the terminal below, then at the left, then forced back below by a narrow
// window.
TEST_F(ProjectWindowViewTest, CentreTerminalAndUpdateBandFollowTheWindowGeometry)
{
    TerminalsModel& terminals = model->terminals();
    terminals.setIsOpen(true);
    const int th = int(terminals.height());
    // The canvas keeps the full width and runs beneath the side panels; it gives up just the
    // terminal's height and its margin of 16.
    EXPECT_EQ(view->layer(Layer::centre)->geometry(), QRect(0, 0, 1440, 900 - th - 16));
    // The editor stays clear of the panels instead: 264 at the left, 396 at the right, and 8 above
    // and below inside the height that the terminal leaves.
    EXPECT_EQ(view->editor()->geometry(), QRect(264, 8, 1440 - 264 - 396, 900 - th - 16 - 16));
    // Between the two cards: 8 + 248 = 256 at the left and 380 + 8 = 388 at the right.
    EXPECT_EQ(view->terminalPanel()->geometry(), QRect(256, 900 - th - 16, 1440 - 256 - 388, th + 16));
    EXPECT_EQ(model->boards().boardModel()->contentInsets(), (EdgeInsets{56, 264, 72, 396}));

    // The work width 1440 - 256 - 388 - 16 = 780 honours a side dock.
    terminals.setDock(TerminalsModel::Dock::left);
    ASSERT_EQ(terminals.placement(), TerminalsModel::Dock::left);
    const int tw = int(terminals.width());
    EXPECT_EQ(view->layer(Layer::centre)->geometry(), QRect(256 + tw + 16, 0, 1440 - 256 - tw - 16, 900));
    EXPECT_EQ(view->terminalPanel()->geometry(), QRect(256, 0, tw + 16, 900));
    // The canvas now begins to the right of the docked terminal, so nothing covers its left side
    // and that inset falls from 264 to 0. The right panel still covers 396.
    EXPECT_EQ(model->boards().boardModel()->contentInsets(), (EdgeInsets{56, 0, 72, 396}));

    // Narrower than 640 of work width: the panel goes to the bottom with its handle on top.
    view->resize(1000, 900);
    EXPECT_EQ(terminals.placement(), TerminalsModel::Dock::bottom);
    EXPECT_EQ(view->terminalPanel()->geometry().bottom(), 899);
    EXPECT_EQ(view->terminalPanel()->handle()->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(ProjectWindowViewTest, UpdateBandSitsBetweenTheOpenPanelsAndGivesWayToAShow)
{
    EXPECT_FALSE(view->layer(Layer::updateBand));
    parts->update = true;
    view->refresh();
    QWidget* band = view->layer(Layer::updateBand);
    ASSERT_TRUE(band);
    // The room between the panels is 1440 - 264 - 396 = 780. The band takes 560 and half of the
    // remaining 220 goes before it, so it begins at 264 + 110 = 374.
    EXPECT_EQ(band->geometry().topLeft(), QPoint(264 + (1440 - 264 - 396 - 560) / 2, 56));
    EXPECT_EQ(band->width(), 560);
    model->boards().boardModel()->setSinceLastVisitShown(true);
    EXPECT_TRUE(view->layer(Layer::updateBand)) << "a catch-up card without updates covers nothing";

    // A running tour and the board's start panel keep it away; on the editor the panel does not.
    model->boards().boardModel()->tour().beginWriting(QString(), TourPlan::Scope::nodes({}));
    EXPECT_FALSE(view->layer(Layer::updateBand));
    model->boards().boardModel()->tour().end(false);
    EXPECT_TRUE(view->layer(Layer::updateBand));
    parts->startPanel = true;
    view->refresh();
    EXPECT_FALSE(view->layer(Layer::updateBand));
    model->layout().setSurface(Surface::editor);
    EXPECT_TRUE(view->layer(Layer::updateBand));
}

TEST_F(ProjectWindowViewTest, UpdateBandFollowsTheBoardsStartPanelFlagsWithoutAnotherRefresh)
{
    // The real parts read the start panel's own condition.
    view = std::make_unique<ProjectWindowView>(*model, std::make_shared<ProjectWindowParts>());
    view->setAnimated(false);
    view->resize(1440, 900);
    view->show();
    AppUpdater& updater = AppUpdater::shared();
    // A dismissal left in the shared updater could keep the band away from the start, so it is
    // cleared before the update is set.
    updater.setBandDismissed(std::nullopt);
    updater.setPending(AppUpdater::Pending::available(QStringLiteral("2.0")));
    flushDeletes();
    ASSERT_TRUE(view->layer(Layer::updateBand));

    // Each flag alone: the dismissal on the empty board, the forcing once it holds a note.
    BoardModel* board = model->boards().boardModel();
    // One change to the board and whether the band should be up after it.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool band;
    };
    // The steps build on one another, so their order matters. Taking back the dismissal hides the
    // band on the empty board, yet changes nothing once the note is placed; from then on it takes
    // the forced flag to hide it.
    const Step steps[] = {
        {"shown again", [&] { board->setOriginDismissed(false); }, false},
        {"dismissed", [&] { board->dismissOrigin(); }, true},
        {"a note placed", [&] { ASSERT_TRUE(board->apply({BoardCommand::create(node(1))}, board->humanAuthor())); }, true},
        {"not dismissed over a note", [&] { board->setOriginDismissed(false); }, true},
        {"forced over the note", [&] { board->setOriginForced(true); }, false},
        {"unforced", [&] { board->setOriginForced(false); }, true},
    };
    // No refresh is called in the loop, so the window has to hear about each change from the
    // board.
    for (const Step& step : steps) {
        step.change();
        flushDeletes();
        EXPECT_EQ(view->layer(Layer::updateBand) != nullptr, step.band) << step.what;
    }

    // The updater is shared by the whole process, so the pending update must not reach the next
    // test.
    updater.setPending(std::nullopt);
    flushDeletes();
}

// Uses the palette through its own field. Escape and Return close it from inside its own key
// handling, so the widget has to outlive that call and is deleted afterwards.
TEST_F(ProjectWindowViewTest, PaletteIsTheRealViewAndClosesFromItsOwnKeysWithoutACrash)
{
    model->layout().openPalette(PaletteMode::all);
    auto* palette = qobject_cast<CommandPaletteView*>(view->layer(Layer::palette));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->mode(), PaletteMode::all);
    EXPECT_EQ(palette->geometry(), view->rect());
    // Opening while it is already open changes the mode in place; the layer stays the same object.
    model->layout().openPalette(PaletteMode::goToLine);
    EXPECT_EQ(view->layer(Layer::palette), palette);
    EXPECT_EQ(palette->mode(), PaletteMode::goToLine) << "the open palette follows the model's mode";
    QPointer<QWidget> gone = palette;
    // With text in the field a single Escape still closes the palette, and the next one must not
    // inherit this text.
    QTest::keyClicks(palette->field(), QStringLiteral("zz"));
    QTest::keyClick(palette->field(), Qt::Key_Escape);
    EXPECT_FALSE(model->layout().paletteMode());
    EXPECT_FALSE(view->layer(Layer::palette));
    flushDeletes();
    EXPECT_FALSE(gone);

    // A fresh palette each time, and Return on an entry closes it from inside too.
    model->layout().openPalette(PaletteMode::all);
    palette = qobject_cast<CommandPaletteView*>(view->layer(Layer::palette));
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->field()->text().isEmpty());
    // Return needs an entry to run, so an empty list stops the test before the key is sent.
    ASSERT_FALSE(palette->items().isEmpty());
    QTest::keyClick(palette->field(), Qt::Key_Return);
    EXPECT_FALSE(view->layer(Layer::palette));
    flushDeletes();
}

TEST_F(ProjectWindowViewTest, SettingsSheetShowsWhileOpenAndItsDoneButtonClosesIt)
{
    EXPECT_FALSE(view->layer(Layer::settingsSheet));
    model->layout().setProjectSettingsOpen(true);
    // layer() gives the dimming host that covers the window, and sheet() the dialog inside it.
    auto* sheet = qobject_cast<ProjectSettingsSheet*>(view->sheet(Layer::settingsSheet));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(view->presentLayers().last(), Layer::settingsSheet) << "sheets hang over the whole stack";
    EXPECT_EQ(view->layer(Layer::settingsSheet)->geometry(), view->rect()) << "the dimming covers the window";
    EXPECT_EQ(sheet->geometry().top(), 0);
    // The host fills the window from its origin, so the sheet's coordinates in the host can be
    // compared with those of the view.
    EXPECT_EQ(sheet->geometry().center().x(), view->rect().center().x());
    QPointer<QWidget> gone = view->layer(Layer::settingsSheet);
    // The button goes through the model: the flag is cleared and the window removes the layer in
    // answer.
    sheet->doneButton()->click();
    EXPECT_FALSE(model->layout().projectSettingsOpen());
    EXPECT_FALSE(view->layer(Layer::settingsSheet));
    flushDeletes();
    EXPECT_FALSE(gone);
}

// Casts the smaller layers to their real types and checks that each follows its source: the morph,
// the file drop hover and the session states.
TEST_F(ProjectWindowViewTest, MorphGhostBadgeAndMarksAreTheRealViews)
{
    const WindowLayout::Morph morph{{0, 0, 10, 10}, {100, 100, 200, 200}, id(7)};
    model->layout().setMorph(morph);
    auto* ghost = qobject_cast<MorphGhost*>(view->layer(Layer::morphGhost));
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->morph(), morph);
    QPointer<QWidget> gone = ghost;
    // The ghost reports by itself after this delay. Nothing here calls morphDone, so the cleared
    // morph comes from the ghost.
    advance(MorphGhost::doneDelayMs);
    EXPECT_FALSE(model->layout().morph()) << "the landed ghost clears its own morph";
    EXPECT_FALSE(view->layer(Layer::morphGhost));
    flushDeletes();
    EXPECT_FALSE(gone);

    BoardModel::FileDropHover hover;
    hover.point = {300, 200};
    hover.folder = QStringLiteral("docs");
    model->boards().boardModel()->setFileDropHover(hover);
    auto* badge = qobject_cast<FileDropBadge*>(view->layer(Layer::fileDropBadge));
    ASSERT_TRUE(badge);
    hover.folder = QStringLiteral("src");
    hover.armed = true;
    // The second hover differs in folder and armed state; the badge widget is kept and takes the
    // new values.
    model->boards().boardModel()->setFileDropHover(hover);
    EXPECT_EQ(view->layer(Layer::fileDropBadge), badge);
    EXPECT_EQ(badge->hover().folder, QStringLiteral("src")) << "the badge follows the hover";

    setLayout(false, false);
    parts->states = {SessionState::waiting};
    view->refresh();
    auto* edge = qobject_cast<AIWorkingEdge*>(view->layer(Layer::activityEdge));
    ASSERT_TRUE(edge);
    EXPECT_TRUE(edge->waiting());
    auto* dot = qobject_cast<WorkingDot*>(view->centerBand()->locationButton()->workingDot());
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->waiting());
}

TEST_F(ProjectWindowViewTest, UpdateBandFollowsTheSharedUpdaterAndLinksTheGivenNotes)
{
    AppUpdater& updater = AppUpdater::shared();
    // A copy of the function that opens links, put back at the end.
    const auto keepOpen = UpdateBand::openURL();
    QUrl opened;
    // The replacement records the address instead of opening it. It captures a local by reference,
    // so it must not stay installed after the test returns.
    UpdateBand::openURL() = [&](const QUrl& url) { opened = url; };
    const auto defaults = std::make_shared<ProjectWindowParts>();
    const QUrl notes(QStringLiteral("https://example.org/release-notes/"));
    // Given to the parts before the window is built on them.
    defaults->setReleaseNotes(notes);
    view = std::make_unique<ProjectWindowView>(*model, defaults);
    view->setAnimated(false);
    view->resize(1440, 900);
    view->show();

    // One state of the shared updater and the band expected for it.
    struct Case {
        std::optional<AppUpdater::Pending> pending;
        // The version whose band was closed. A dismissal of 2.0 hides 2.0 but not 2.1.
        std::optional<QString> dismissed;
        bool shown;
        const char* text = "";
    };
    using P = AppUpdater::Pending;
    // The found update made ready while its band is up: the band says so (a later find keeps it ready).
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {P::available(QStringLiteral("2.0")), std::nullopt, true, "Wexly 2.0 があります"},
        {P::ready(QStringLiteral("2.0")), std::nullopt, true, "Wexly 2.0 の準備ができました"},
        {P::available(QStringLiteral("2.0")), QStringLiteral("2.0"), false},
        {P::ready(QStringLiteral("2.1")), QStringLiteral("2.0"), true, "Wexly 2.1 の準備ができました"},
    };
    // The cases share one window, so the text of a band is checked both when it appears and when
    // the update changes from available to ready under it.
    for (const Case& c : cases) {
        updater.setBandDismissed(c.dismissed);
        updater.setPending(c.pending);
        flushDeletes();
        EXPECT_EQ(view->layer(Layer::updateBand) != nullptr, c.shown)
            << (c.pending ? c.pending->version.toStdString() : "none");
        if (c.shown) {
            const auto* shown = qobject_cast<UpdateBand*>(view->layer(Layer::updateBand));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->band()->content().text, QString::fromUtf8(c.text));
        }
    }

    // The last case leaves the band for 2.1 up, and the buttons are tried on that one.
    auto* band = qobject_cast<UpdateBand*>(view->layer(Layer::updateBand));
    ASSERT_TRUE(band);
    band->band()->secondaryButton()->click();
    EXPECT_EQ(opened, notes);
    QPointer<QWidget> gone = band;
    band->band()->closeButton()->click();
    // Closing records the version of the band, replacing the 2.0 from the last case; the update
    // itself stays pending.
    EXPECT_EQ(updater.bandDismissed(), QStringLiteral("2.1"));
    EXPECT_FALSE(view->layer(Layer::updateBand));
    flushDeletes();
    EXPECT_FALSE(gone);

    // Clears both values, since the updater lives on for the tests that follow.
    updater.setPending(std::nullopt);
    updater.setBandDismissed(std::nullopt);
    UpdateBand::openURL() = keepOpen;
}

// Opens the settings sheet and checks that the window behind is darkened, takes no clicks and gets
// no focus. The second half does the same for the identity and the closing of the export and
// history sheets.
TEST_F(ProjectWindowViewTest, SheetsAreWindowModalOverADimmedWindow)
{
    setLayout(false, false);
    const QImage before = view->grab().toImage();
    model->layout().setProjectSettingsOpen(true);
    QWidget* host = view->layer(Layer::settingsSheet);
    QWidget* sheet = view->sheet(Layer::settingsSheet);
    ASSERT_TRUE(host && sheet);
    const QImage dimmed = view->grab().toImage();
    // Near the lower left corner, well away from a sheet that hangs from the middle of the top
    // edge, and with both panels closed.
    const QPoint corner(20, 880);
    EXPECT_LT(qGray(dimmed.pixel(corner)), qGray(before.pixel(corner))) << "the window behind is dimmed";

    // A click on the left toggle behind the sheet reaches nothing.
    const QPoint toggle = view->toggle(PanelSide::left)->geometry().center();
    // Sent at the toggle's centre once to the window and once to the host above it, so neither
    // route may open the panel.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, toggle);
    QTest::mouseClick(host, Qt::LeftButton, {}, toggle);
    EXPECT_FALSE(model->layout().current().leftOpen);

    // Tab walks the sheet's own controls only.
    for (int i = 0; i < 12; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus) {
            EXPECT_TRUE(sheet->isAncestorOf(focus)) << i;
            QTest::keyClick(focus, Qt::Key_Tab);
        } else {
            host->setFocus();
        }
    }
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : host;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(model->layout().projectSettingsOpen()) << "Escape closes the sheet through the model";
    EXPECT_FALSE(view->layer(Layer::settingsSheet));
    flushDeletes();

    // The export and history sheets: their places, a placeholder content, closing writes back.
    model->layout().setExportSheet(WindowLayout::ExportRequest{id(1), false, std::nullopt});
    QPointer<QWidget> first = view->layer(Layer::exportSheet);
    ASSERT_TRUE(first);
    EXPECT_EQ(view->sheet(Layer::exportSheet)->objectName(), QStringLiteral("exportSheet"));
    // The request differs in its id, so the sheet is replaced and not reused, although the layer
    // was present throughout.
    model->layout().setExportSheet(WindowLayout::ExportRequest{id(2), false, std::nullopt});
    flushDeletes();
    EXPECT_FALSE(first) << "a new request makes a new sheet";
    model->layout().setHistorySheetOpen(true);
    EXPECT_EQ(view->presentLayers().mid(view->presentLayers().size() - 2),
              (QList<Layer>{Layer::exportSheet, Layer::historySheet}));
    // Closed from the front to the back: history lies above export, and Escape is sent to each
    // host in turn.
    QTest::keyClick(view->layer(Layer::historySheet), Qt::Key_Escape);
    EXPECT_FALSE(model->layout().historySheetOpen());
    QTest::keyClick(view->layer(Layer::exportSheet), Qt::Key_Escape);
    EXPECT_FALSE(model->layout().exportSheet());
    flushDeletes();
    EXPECT_FALSE(view->layer(Layer::exportSheet));
}

// The palette and each sheet take the keys as they open, and give them back on closing to what
// had them; a sheet keeps them from what lies behind, and one over the palette gives them back
// to it.
TEST_F(ProjectWindowViewTest, ThePaletteAndTheSheetsTakeTheKeysAndGiveThemBack)
{
    setLayout(true, false);
    view->activateWindow();
    // Focus changes take effect only in the active window, so the window is made active before
    // hasFocus() is relied on.
    QApplication::setActiveWindow(view.get());
    // The field belongs to the left panel, which is why that panel is opened first. It plays what
    // had the keys before a layer opened.
    auto* behind = new QLineEdit(view->panel(PanelSide::left));
    behind->show();
    // True when the layer itself or something in it has the focus; a missing layer or no focus at
    // all counts as false.
    const auto inside = [](const QWidget* layer) {
        const QWidget* focus = QApplication::focusWidget();
        return layer && focus && (focus == layer || layer->isAncestorOf(focus));
    };
    WindowLayout& layout = model->layout();
    const struct {
        const char* name;
        Layer layer;
        std::function<void()> open;
        std::function<void()> close;
    } cases[] = {
        {"palette", Layer::palette, [&] { layout.openPalette(PaletteMode::all); }, [&] { layout.closePalette(); }},
        {"settings", Layer::settingsSheet, [&] { layout.setProjectSettingsOpen(true); }, [&] { layout.setProjectSettingsOpen(false); }},
        {"export", Layer::exportSheet, [&] { layout.setExportSheet(WindowLayout::ExportRequest{id(1), false, std::nullopt}); },
         [&] { layout.setExportSheet(std::nullopt); }},
        {"history", Layer::historySheet, [&] { layout.setHistorySheetOpen(true); }, [&] { layout.setHistorySheetOpen(false); }},
    };
    // The same round for each layer: focus the field behind, open, check that the focus moved in,
    // close, and find it back in the field.
    for (const auto& each : cases) {
        behind->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(behind->hasFocus()) << each.name;
        each.open();
        QWidget* front = view->layer(each.layer);
        ASSERT_TRUE(front) << each.name;
        EXPECT_TRUE(inside(front)) << each.name << " took no keys";
        // A panel behind that focuses its field as it comes hands the keys back to a sheet at
        // once; what the palette's command opens behind it takes them.
        if (each.layer != Layer::palette) {
            behind->setFocus(Qt::OtherFocusReason);
            EXPECT_TRUE(inside(front)) << each.name << " let the field behind it take the keys";
        }
        each.close();
        flushDeletes();
        EXPECT_EQ(QApplication::focusWidget(), behind) << each.name;
    }
    behind->setFocus(Qt::TabFocusReason);
    layout.openPalette(PaletteMode::all);
    // A sheet over the palette. Closing it must return the focus one step, to the palette, and
    // closing the palette then returns it to the field.
    layout.setHistorySheetOpen(true);
    layout.setHistorySheetOpen(false);
    flushDeletes();
    EXPECT_TRUE(inside(view->layer(Layer::palette))) << "the sheet gave the keys back to the palette under it";
    layout.closePalette();
    flushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), behind);
    // What had the keys went meanwhile: the board has them.
    layout.setExportSheet(WindowLayout::ExportRequest{id(2), false, std::nullopt});
    // Deleted while the sheet is still open, so what the window remembers as the earlier focus has
    // gone and closing has to fall back to the canvas.
    delete behind;
    layout.setExportSheet(std::nullopt);
    flushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), view->canvas());
}

// Tab goes through the left panel, the top band, the board and the right panel in that order
// (each read in rows from the top, from the left) and round again; Shift+Tab the same way back.
TEST_F(ProjectWindowViewTest, TabReadsTheAreasInScreenOrderAndShiftTabGoesBack)
{
    setLayout(true, true);
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    // Two stops in each panel, made bottom first: the order is the screen's, not the making's.
    const auto stopsIn = [](QWidget* panel, const QString& name) {
        // The number becomes part of the object name, so "left120" is the upper button and
        // "left300" the lower one, made before it.
        for (const int y : {300, 120}) {
            auto* button = new QPushButton(name, panel);
            button->setObjectName(name + QString::number(y));
            button->setFocusPolicy(Qt::StrongFocus);
            button->setGeometry(40, y, 60, 24);
            button->show();
        }
    };
    stopsIn(view->panel(PanelSide::left), QStringLiteral("left"));
    stopsIn(view->panel(PanelSide::right), QStringLiteral("right"));
    // Makes the canvas a tab stop whatever the board holds; the walk begins and ends on it.
    view->canvas()->setFocusPolicy(Qt::StrongFocus);
    // Numbers the areas 0 to 3 in reading order. A toggle shares the number of its panel, and a
    // widget outside these layers gives -1, which would show up in the list.
    const auto areaOf = [&](const QWidget* w) {
        for (const auto& [layer, area] : {std::pair{Layer::leftToggle, 0}, std::pair{Layer::leftPanel, 0}, std::pair{Layer::centerBand, 1},
                                          std::pair{Layer::centre, 2}, std::pair{Layer::rightToggle, 3}, std::pair{Layer::rightPanel, 3}})
            if (view->layer(layer) && (view->layer(layer) == w || view->layer(layer)->isAncestorOf(w)))
                return area;
        return -1;
    };
    view->canvas()->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> forward;
    // Runs until the focus is back on the canvas. The limit of 80 ends the loop if the order never
    // comes round, and the assertion after it then fails.
    for (int i = 0; i < 80 && (forward.isEmpty() || forward.last() != view->canvas()); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(QApplication::focusWidget());
    }
    ASSERT_EQ(forward.last(), view->canvas());
    QList<int> areas;
    // Notes an area only when it changes, so stops in 3, 3, 0, 0, 1, 2 become 3, 0, 1, 2. An area
    // that is entered twice would appear twice.
    for (QWidget* stop : forward)
        if (areas.isEmpty() || areas.last() != areaOf(stop))
            areas.append(areaOf(stop));
    // The board's own stops come first when it has any.
    if (areas.value(0) == 2)
        areas.removeFirst();
    // The walk starts on the board, so the right panel comes first and the board itself last.
    EXPECT_EQ(areas, (QList<int>{3, 0, 1, 2}));
    const auto at = [&](const QString& name) { return forward.indexOf(view->findChild<QWidget*>(name)); };
    EXPECT_LT(at("left120"), at("left300"));
    EXPECT_LT(at("right120"), at("right300"));
    // The focus stands on the last forward stop. The first step back should reach the one before
    // it, and the final round, with i at -1, the canvas where the walk began.
    for (qsizetype i = forward.size() - 2; i >= -1; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), i >= 0 ? forward[i] : view->canvas()) << i;
    }
}

// Steps through the animations on the fake clock, looking at the start, a point on the way and the
// end. Besides the positions it checks that a layer on its way out does not disturb the one that
// replaces it.
TEST_F(ProjectWindowViewTest, ChromeMovesWithTheWindowSpringAndLandsOnTheTargets)
{
    // Applied while animation is still off, so the panels are at rest before the first animated
    // change.
    setLayout(false, false);
    view->setAnimated(true);

    setLayout(true, false);
    QWidget* panel = view->layer(Layer::leftPanel);
    ASSERT_TRUE(panel);
    // No time has passed yet, so this is the starting position of the slide.
    EXPECT_LT(panel->geometry().right(), 0) << "enters from beyond the leading edge";
    EXPECT_TRUE(panel->graphicsEffect()) << "and fades in";
    advance(60);
    EXPECT_GT(panel->geometry().right(), 0);
    EXPECT_LT(panel->x(), 0);
    // 460 ms in all, by which time the panel has landed at exactly 0.
    advance(400);
    EXPECT_EQ(panel->x(), 0);
    EXPECT_FALSE(panel->graphicsEffect()) << "a resting layer draws without an effect";

    // Closing: gone from the stack at once, drawn while it slides out; a new card of the side
    // keeps its exclusion when the old one goes.
    QPointer<QWidget> leaving = panel;
    setLayout(false, false);
    EXPECT_FALSE(view->layer(Layer::leftPanel));
    EXPECT_EQ(view->leavingCount(), 1);
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A new left panel opens while the old one is still leaving. Both stand for the key "left",
    // and the end of the old one must not remove the new one's exclusion.
    setLayout(true, false);
    advance(400);
    flushDeletes();
    EXPECT_FALSE(leaving);
    EXPECT_EQ(view->leavingCount(), 0);
    EXPECT_TRUE(model->layout().scrollExclusions.contains(QStringLiteral("left")));

    // The left toggle eases over with full screen; the palette fades in.
    const int x0 = view->toggle(PanelSide::left)->x();
    model->layout().setIsFullScreen(true);
    advance(100);
    const int mid = view->toggle(PanelSide::left)->x();
    EXPECT_LT(mid, x0);
    // Strictly between start and target, which shows that the toggle travels and does not jump.
    EXPECT_GT(mid, int(WindowGeometry::leftToggleOffset(true).x));
    advance(200);
    EXPECT_EQ(view->toggle(PanelSide::left)->x(), int(WindowGeometry::leftToggleOffset(true).x));

    model->layout().openPalette(PaletteMode::all);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->layer(Layer::palette)->graphicsEffect());
    ASSERT_TRUE(effect);
    // Before any time passes the palette is fully transparent; the effect is dropped once it has
    // landed.
    EXPECT_EQ(effect->opacity(), 0);
    advance(400);
    EXPECT_FALSE(view->layer(Layer::palette)->graphicsEffect());
    model->layout().closePalette();
    EXPECT_EQ(view->leavingCount(), 1);
    advance(400);
    EXPECT_EQ(view->leavingCount(), 0);

    // The terminal card slides up from below the window and back down; the centre shortens
    // with it.
    model->terminals().setIsOpen(true);
    BottomPanel* terminal = view->terminalPanel();
    ASSERT_TRUE(terminal);
    EXPECT_GE(terminal->y(), view->height());
    advance(60);
    // A height on the way, compared below with the final one to show that the centre shrinks along
    // with the rising card.
    const int centreMid = view->layer(Layer::centre)->height();
    EXPECT_LT(centreMid, view->height());
    advance(400);
    EXPECT_LT(terminal->geometry().bottom(), view->height());
    EXPECT_LT(view->layer(Layer::centre)->height(), centreMid);
    EXPECT_EQ(view->layer(Layer::centre)->height(), int(WindowGeometry::workArea(view->geometryInputs()).height));
    // Set before closing, so the panel is kept and slides down to its parked place.
    parts->tabs = 1;
    model->terminals().setIsOpen(false);
    advance(60);
    EXPECT_LT(terminal->y(), view->height()) << "still on its way down";
    advance(400);
    EXPECT_GE(terminal->y(), view->height());
    // A parked panel keeps its effect at opacity 0, unlike a resting visible layer, which has
    // none. It is hidden from assistive tools as well.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(terminal->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->opacity(), 0) << "parked transparent";
    EXPECT_TRUE(isAccessibleHidden(terminal));

    // Without tabs it leaves; opened again before it has gone, the new card keeps "bottom".
    model->terminals().setIsOpen(true);
    advance(400);
    // This time the panel is removed, so it counts as leaving and terminalPanel() is null while it
    // still slides.
    parts->tabs = 0;
    model->terminals().setIsOpen(false);
    EXPECT_FALSE(view->terminalPanel());
    EXPECT_EQ(view->leavingCount(), 1);
    model->terminals().setIsOpen(true);
    advance(400);
    flushDeletes();
    EXPECT_EQ(view->leavingCount(), 0);
    EXPECT_TRUE(model->layout().scrollExclusions.contains(QStringLiteral("bottom")));
}

// Animation is on and the clock is not advanced, so the positions right after the resize must
// already be final. The right panel ends at 1200 - 1 = 1199.
TEST_F(ProjectWindowViewTest, WindowSizeChangesLandAtOnce)
{
    view->setAnimated(true);
    view->resize(1200, 800);
    EXPECT_EQ(view->toggle(PanelSide::right)->x(), int(WindowGeometry::rightToggleOffset(1200).x));
    EXPECT_EQ(view->panel(PanelSide::right)->geometry().right(), 1199);
    EXPECT_EQ(view->layer(Layer::centre)->height(), 800);
}

TEST_F(ProjectWindowViewTest, OneNoticeAtATimeByPriority)
{
    // Adds a notice about restored texts that can be cleared, so the window has a second notice
    // waiting behind the one of the update.
    struct RestoringParts : FakeParts {
        std::optional<QString> restored;
        std::optional<QString> restoredNotice() const override { return restored; }
        void clearRestoredNotice() override { restored.reset(); }
    };
    auto restoring = std::make_shared<RestoringParts>();
    restoring->restored = QStringLiteral("2 件の未保存の変更を戻しました");
    const QUrl notes(QStringLiteral("https://example.org/release-notes/"));
    restoring->setReleaseNotes(notes);
    view = std::make_unique<ProjectWindowView>(*model, restoring);
    view->setAnimated(false);
    view->resize(1440, 900);
    view->show();
    // Looks the layer up on each use, because one notice is replaced by the next.
    const auto notice = [&] { return qobject_cast<NoticeBand*>(view->layer(Layer::notice)); };

    AppUpdater& updater = AppUpdater::shared();
    const auto keepOpen = UpdateBand::openURL();
    QUrl opened;
    UpdateBand::openURL() = [&](const QUrl& url) { opened = url; };
    // The restored texts are waiting as well, so the success notice that follows shows that the
    // finished update goes first.
    updater.setJustUpdated(QStringLiteral("2.1"));
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->content().kind, NoticeBand::Kind::success);
    EXPECT_EQ(notice()->content().text, QStringLiteral("2.1 に更新しました"));
    EXPECT_EQ(notice()->content().actionTitle, QStringLiteral("変更点"));
    // bottom() is the last row inside the band; adding 1 gives its lower edge, 900 - 72 = 828.
    EXPECT_EQ(notice()->geometry().bottom() + 1, 900 - 72) << "72 points above the bottom edge";
    EXPECT_LE(notice()->width(), 560);
    // The action opens the notes and also settles the notice, which makes room for the next one.
    notice()->actionButton()->click();
    EXPECT_EQ(opened, notes);
    EXPECT_FALSE(updater.justUpdated());
    flushDeletes();

    // Then the restored texts; their action shows the editor.
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->content().text, *restoring->restored);
    EXPECT_EQ(notice()->content().actionTitle, QStringLiteral("エディタで見る"));
    // Shows the editor and clears the restored notice through the parts; with nothing else waiting
    // the layer goes.
    notice()->actionButton()->click();
    EXPECT_EQ(model->layout().surface(), Surface::editor);
    EXPECT_FALSE(restoring->restored);
    EXPECT_FALSE(view->layer(Layer::notice));
    flushDeletes();
    UpdateBand::openURL() = keepOpen;
}

TEST_F(ProjectWindowViewTest, DecorationsAreHiddenFromAssistiveTools)
{
    setLayout(false, false);
    parts->states = {SessionState::running};
    model->layout().setMorph(WindowLayout::Morph{{0, 0, 10, 10}, {0, 0, 20, 20}, id(3)});
    for (QWidget* widget : {view->layer(Layer::activityEdge), view->layer(Layer::morphGhost)}) {
        ASSERT_TRUE(widget);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(face);
        EXPECT_TRUE(face->state().invisible) << widget->objectName().toStdString();
        EXPECT_EQ(face->role(), QAccessible::NoRole);
    }
    // The interface is fetched once and asked twice, so the second answer has to follow the
    // editor's state at that moment.
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(view->editor());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->state().invisible) << "the editor kept on the board surface";
    model->layout().setSurface(Surface::editor);
    EXPECT_FALSE(editor->state().invisible);
}

// Compares pictures of the same window in different states, pixel by pixel, instead of with a
// stored image. What differs must come from the layer that was switched.
TEST_F(ProjectWindowViewTest, PictureAt1440By900ShowsPanelsTogglesAndBand)
{
    AppUpdater& updater = AppUpdater::shared();
    auto defaults = std::make_shared<ProjectWindowParts>();
    // Pending before the window is built, so the band is in both the closed and the open picture.
    updater.setPending(AppUpdater::Pending::available(QStringLiteral("3.0")));
    view = std::make_unique<ProjectWindowView>(*model, defaults);
    view->setAnimated(false);
    view->resize(1440, 900);
    view->show();
    setLayout(false, false);
    const QImage closed = view->grab().toImage();
    setLayout(true, true);
    const QImage open = view->grab().toImage();
    ASSERT_EQ(open.size(), QSize(1440, 900));
    const auto differs = [](const QImage& a, const QImage& b, QPoint at) { return a.pixel(at) != b.pixel(at); };
    // The side cards cover the canvas where they stand, and leave the middle alone.
    EXPECT_TRUE(differs(open, closed, {140, 450}));
    EXPECT_TRUE(differs(open, closed, {1440 - 200, 450}));
    EXPECT_FALSE(differs(open, closed, {720, 450}));

    // The update band stands 56 below the top, between the cards.
    const QRect band = view->layer(Layer::updateBand)->geometry();
    // Takes the band away and nothing else, so a difference in its row is the band's own drawing.
    updater.setPending(std::nullopt);
    flushDeletes();
    const QImage noBand = view->grab().toImage();
    int changed = 0;
    // One sample every 8 points gives 70 for a band of 560. More than 560 / 16 = 35 have to
    // differ, which is over half.
    for (int x = band.left(); x < band.right(); x += 8)
        changed += differs(open, noBand, {x, band.center().y()}) ? 1 : 0;
    EXPECT_GT(changed, band.width() / 16) << "the band draws in its row";

    // Each toggle draws its symbol inside its 28-point square.
    for (const PanelSide side : {PanelSide::left, PanelSide::right}) {
        const QRect square = view->toggle(side)->geometry();
        // The reference pixel lies 12 beyond the square. For the right toggle that is 1425 + 12 =
        // 1437, still inside a picture 1440 wide.
        const QRgb outside = open.pixel(square.right() + 12, square.center().y());
        int marks = 0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                marks += open.pixel(x, y) != outside ? 1 : 0;
        EXPECT_GT(marks, 20) << int(side);
    }
}

// The pill of the hot zone grows from 44 to 64 on entering and shrinks back on leaving. It does so
// although the fixture has switched the window's animation off.
TEST_F(ProjectWindowViewTest, HoverFeedbackEasesOut)
{
    setLayout(false, false);
    EdgeHotZone* zone = view->hotZone(PanelSide::left);
    ASSERT_TRUE(zone);
    enter(zone);
    EXPECT_EQ(zone->pillRect().height(), 44) << "starts at rest";
    advance(40);
    const double mid = zone->pillRect().height();
    EXPECT_GT(mid, 44);
    EXPECT_LT(mid, 64);
    advance(100);
    EXPECT_EQ(zone->pillRect().height(), 64);
    leave(zone);
    advance(120);
    EXPECT_EQ(zone->pillRect().height(), 44);
}

TEST_F(ProjectWindowViewTest, SurfaceSwitchCrossFadesAndKeepsTheEditor)
{
    view->setAnimated(true);
    QWidget* editor = view->editor();
    // The canvas and the band are destroyed at the end of the fade, so they are held by pointers
    // that turn null; the editor stays and needs none.
    QPointer<QWidget> canvas = view->canvas();
    QPointer<QWidget> band = view->centerBand();
    SurfaceToggle* toggle = view->centerBand()->surfaceToggle();
    const QRectF boardCapsule = toggle->selectionFrame();
    // A widget without an effect draws fully, so it counts as 1. This lets one helper read both a
    // fading and a resting layer.
    const auto opacity = [](QWidget* widget) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };

    toggle->segment(Surface::editor)->click();
    EXPECT_FALSE(view->canvas());
    EXPECT_FALSE(view->centerBand());
    EXPECT_EQ(view->leavingCount(), 2) << "the canvas and the band fade out";
    EXPECT_TRUE(canvas->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->testAttribute(Qt::WA_TransparentForMouseEvents));
    advance(60);
    EXPECT_GT(opacity(editor), 0);
    EXPECT_LT(opacity(editor), 1);
    EXPECT_GT(opacity(canvas), 0);
    EXPECT_LT(opacity(canvas), 1);
    // The toggle belongs to the band that is leaving. It stays usable until the deferred deletes
    // are flushed further down.
    const QRectF mid = toggle->selectionFrame();
    EXPECT_GT(mid.x(), boardCapsule.x()) << "the capsule slides in the leaving band";
    EXPECT_LT(mid.x(), toggle->segment(Surface::editor)->x());
    advance(400);
    flushDeletes();
    EXPECT_FALSE(canvas);
    EXPECT_FALSE(band);
    EXPECT_EQ(opacity(editor), 1);
    EXPECT_FALSE(editor->graphicsEffect());

    // Back, and forth again before the fade ends: one editor throughout, a new canvas each time.
    model->layout().setSurface(Surface::board);
    ASSERT_TRUE(view->canvas());
    EXPECT_EQ(opacity(view->canvas()), 0) << "the new canvas fades in";
    EXPECT_TRUE(editor->isVisible()) << "still fading out";
    EXPECT_TRUE(editor->testAttribute(Qt::WA_TransparentForMouseEvents));
    advance(60);
    // To the editor and back without time between, with the first fade half done. The fades must
    // be taken over rather than pile up, which the count of leaving layers checks at the end.
    model->layout().setSurface(Surface::editor);
    model->layout().setSurface(Surface::board);
    advance(400);
    flushDeletes();
    EXPECT_EQ(view->editor(), editor);
    EXPECT_FALSE(editor->isVisible()) << "at rest on the board surface it is hidden";
    EXPECT_EQ(opacity(view->canvas()), 1);
    EXPECT_EQ(view->leavingCount(), 0);
    // The band is new after the switches, so its capsule must stand on the board segment from its
    // own state and not from an earlier slide.
    EXPECT_EQ(view->centerBand()->surfaceToggle()->selectionFrame(),
              QRectF(view->centerBand()->surfaceToggle()->segment(Surface::board)->geometry()));
}

// Ends a tour in two ways, by hiding the window and by destroying it. The board belongs to the
// model, so its tour can still be read after the view has gone.
TEST_F(ProjectWindowViewTest, LeavingTheScreenEndsARunningTourWhereItStands)
{
    BoardModel& board = *model->boards().boardModel();
    TourPlayer& tour = board.tour();
    tour.beginWriting(QString(), TourPlan::Scope::nodes({}));
    CanvasViewport moved = board.viewport();
    // Doubles the scale, so a camera put back to where the tour began would differ from the
    // expected one.
    moved.scale *= 2;
    board.setViewport(moved);
    view->hide();
    EXPECT_EQ(tour.phase(), TourPlayer::Phase::idle);
    EXPECT_EQ(board.viewport(), moved) << "the camera stays where the tour left it";

    view->show();
    // Begun anew, because hiding the window has ended the first one.
    tour.beginWriting(QString(), TourPlan::Scope::nodes({}));
    view.reset();
    EXPECT_EQ(tour.phase(), TourPlayer::Phase::idle) << "closing the window ends it too";
}

} // namespace project_window_view_tests
