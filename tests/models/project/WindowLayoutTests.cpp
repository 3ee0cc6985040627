// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout: stored panel layouts per surface, the navigator's pages, the palette and
// scroll routing, the terminal panel, entering the editor and the sheets.
#include "models/project/ProjectModelSupport.h"

#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/FakeClock.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace window_layout_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Adds nothing to ProjectFixture but a suite name. The preferences, the project root and make()
// used below come from that base.
class WindowLayoutTest : public ProjectFixture {};

} // namespace

// A stored layout is taken whole or not at all: a missing width, a word in place of a flag or an
// array leaves the board without an entry. Widths that are numbers but out of range are pulled to
// the nearest bound instead, as 10 becomes 200 and 9000 becomes 560.
TEST_F(WindowLayoutTest, StoredLayoutsAreReadPerSurfaceAndClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* stored;
        std::optional<PanelLayout> board;
    };
    const Case cases[] = {
        {R"({"leftOpen":false,"rightOpen":true,"leftWidth":300,"rightWidth":400})", PanelLayout{false, true, 300, 400}},
        {R"({"leftOpen":true,"rightOpen":true,"leftWidth":10,"rightWidth":9000})", PanelLayout{true, true, 200, 560}},
        {R"({"leftOpen":true,"rightOpen":true,"leftWidth":300})", std::nullopt},
        {R"({"leftOpen":"yes","rightOpen":true,"leftWidth":300,"rightWidth":400})", std::nullopt},
        {R"([1,2])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The key holds the project root and the surface, so writing the board's layout must not
        // make one appear for the editor.
        preferences.removeObject(QStringLiteral("shell.") + root + QStringLiteral(".board"));
        preferences.setObject(QStringLiteral("shell.") + root + QStringLiteral(".board"),
                              *JSONValue::parse(QByteArrayView(c.stored)));
        // The preference has to be in place before the model is made, since the test reads the
        // layouts straight after.
        ProjectHandle& model = make();
        EXPECT_FALSE(model.layout().layouts().contains(Surface::editor));
        EXPECT_EQ(model.layout().layouts().contains(Surface::board), c.board.has_value());
        if (c.board) {
            EXPECT_EQ(model.layout().layouts().value(Surface::board), *c.board);
        }
        // Drops this case's model before the next case changes the stored value.
        models.clear();
    }
    // The left width stays within 200 to 420 and the right within 300 to 560, so infinities land
    // on a bound. NaN compares false with every number and has no nearest bound; it becomes 248 on
    // the left and 380 on the right.
    EXPECT_EQ(WindowLayout::clamped(PanelLayout{true, true, nan, -inf}), (PanelLayout{true, true, 248, 300}));
    EXPECT_EQ(WindowLayout::clamped(PanelLayout{true, false, inf, nan}), (PanelLayout{true, false, 420, 380}));
}

// Follows one model through changes on the board and a visit to the editor. The editor keeps the
// default layout although the board's left panel was closed, and its key is not written by the
// board's toggle.
TEST_F(WindowLayoutTest, PanelsToggleAndStoreOnlyTheCurrentSurface)
{
    ProjectHandle& model = make();
    EXPECT_EQ(model.layout().current(), PanelLayout());
    model.layout().togglePanel(PanelSide::left);
    EXPECT_FALSE(model.layout().current().leftOpen);
    const QString boardKey = QStringLiteral("shell.") + root + QStringLiteral(".board");
    EXPECT_TRUE(preferences.object(boardKey));
    EXPECT_FALSE(preferences.object(QStringLiteral("shell.") + root + QStringLiteral(".editor")));
    model.layout().setSurface(Surface::editor);
    EXPECT_EQ(model.layout().current(), PanelLayout());
    model.layout().setSurface(Surface::board);
    model.layout().setPanelWidth(PanelSide::right, 1000);
    EXPECT_EQ(model.layout().current().rightWidth, 560);
    model.layout().setPanelWidth(PanelSide::left, 50);
    EXPECT_EQ(model.layout().current().leftWidth, 200);
    // The left panel is already closed here, so focus mode does not flip each side. One open panel
    // is enough to close both, and with both closed the next call opens both, including the left
    // one that had been closed on its own.
    model.layout().toggleFocusMode(); // right still open: both close
    EXPECT_FALSE(model.layout().current().leftOpen || model.layout().current().rightOpen);
    model.layout().toggleFocusMode();
    EXPECT_TRUE(model.layout().current().leftOpen && model.layout().current().rightOpen);
    // What was stored reads back in a new model.
    ProjectHandle& again = make();
    // The widths 200 and 560 come back as they were clamped, along with both open flags.
    EXPECT_EQ(again.layout().layouts().value(Surface::board), model.layout().current());
}

TEST_F(WindowLayoutTest, NavigatorPagesToggleBackToTheTree)
{
    ProjectHandle& model = make();
    struct Step {
        bool leftOpenBefore;
        NavigatorMode before;
        NavigatorMode asked;
        NavigatorMode after;
        bool leftOpenAfter;
    };
    // With the panel open, asking for the page already shown leads back to the tree, and the tree
    // itself stays. With the panel closed, the page asked for is shown even if it was the last
    // one, because the person could not see it. The panel ends up open in all five steps.
    const Step steps[] = {
        {true, NavigatorMode::tree, NavigatorMode::search, NavigatorMode::search, true},
        {true, NavigatorMode::search, NavigatorMode::search, NavigatorMode::tree, true},
        {true, NavigatorMode::tree, NavigatorMode::tree, NavigatorMode::tree, true},
        {false, NavigatorMode::search, NavigatorMode::search, NavigatorMode::search, true},
        {false, NavigatorMode::tree, NavigatorMode::sourceControl, NavigatorMode::sourceControl, true},
    };
    for (const Step& s : steps) {
        model.layout().setLeftOpen(s.leftOpenBefore);
        model.layout().setNavigatorMode(s.before);
        model.layout().toggleNavigator(s.asked);
        EXPECT_EQ(model.layout().navigatorMode(), s.after);
        EXPECT_EQ(model.layout().leftOpen(), s.leftOpenAfter);
    }
    // Opening the peeking panel ends its peeking.
    model.layout().setLeftOpen(false);
    model.layout().setPeeking(PanelSide::left);
    model.layout().setLeftOpen(true);
    EXPECT_FALSE(model.layout().peeking());

    // Rect takes x, y, width and height. This one covers 0 to 100 both ways, so x = 50 is kept
    // from the canvas and x = 150 is not.
    model.layout().scrollExclusions.insert(QStringLiteral("panel"), Rect(0, 0, 100, 100));
    EXPECT_FALSE(model.layout().canvasReceivesScroll(Point{50, 50}));
    EXPECT_TRUE(model.layout().canvasReceivesScroll(Point{150, 50}));
    // Several points at once: each keeps its own answer whichever area it lies in.
    model.layout().scrollExclusions.insert(QStringLiteral("strip"), Rect(0, 300, 800, 100));
    // The strip covers y from 300 to 400 across 800. The third and fourth points fall in it, the
    // first in the panel, and the second and fifth in neither.
    const Point points[] = {{50, 50}, {150, 50}, {50, 350}, {500, 350}, {500, 50}};
    // Left without values on purpose of the call: canvasReceivesScroll has to fill one entry for
    // each point, in the order of the points.
    bool receives[std::size(points)];
    model.layout().canvasReceivesScroll(points, receives);
    EXPECT_THAT(receives, testing::ElementsAre(false, true, false, false, true));
    model.layout().scrollExclusions.remove(QStringLiteral("strip"));

    int echoes = 0;
    QObject::connect(&model.layout(), &WindowLayout::echoChanged, [&] { ++echoes; });
    const WindowLayout::Echo path{QStringLiteral("src/a.cpp"), {}};
    model.layout().setEcho(path);
    // An equal echo must not signal again, hence one emission for two calls.
    model.layout().setEcho(path);
    EXPECT_EQ(echoes, 1);
}

TEST_F(WindowLayoutTest, PaletteTerminalAndWindowFields)
{
    FakeClock clock;
    // The fake clock is shared before the model is made, so the times read below can be compared
    // exactly with clock.now().
    SharedClockScope scope(clock);
    ProjectHandle& model = make();
    model.layout().scrollExclusions.insert(QStringLiteral("bottom"), Rect(0, 500, 800, 100));
    model.layout().setAskingInline(true);
    model.layout().openPalette(PaletteMode::goToLine);
    EXPECT_FALSE(model.layout().askingInline());
    EXPECT_EQ(model.layout().paletteMode(), PaletteMode::goToLine);
    model.layout().scrollExclusions.insert(QStringLiteral("palette"), Rect(200, 0, 400, 300));
    // This point lies outside both areas: the bottom one starts at y = 500, and the palette's ends
    // at x = 600 and y = 300. It is refused because an open palette takes scrolling everywhere.
    EXPECT_FALSE(model.layout().canvasReceivesScroll({700, 400}));
    const Point points[] = {{700, 400}, {300, 100}};
    // Preset to true, so a false afterwards must have been written by the call.
    bool receives[] = {true, true};
    model.layout().canvasReceivesScroll(points, receives);
    EXPECT_THAT(receives, testing::Each(false));
    model.layout().closePalette();
    EXPECT_FALSE(model.layout().paletteMode());
    // Closing the palette also drops its area; otherwise the canvas would stay deaf where the
    // palette had been. The bottom area, which is not the palette's, remains.
    EXPECT_FALSE(model.layout().scrollExclusions.contains(QStringLiteral("palette")));
    EXPECT_TRUE(model.layout().canvasReceivesScroll({300, 100}));
    EXPECT_FALSE(model.layout().canvasReceivesScroll({300, 550}));

    // Opening waits for the board connection; closing is at once.
    model.layout().toggleTerminal();
    EXPECT_FALSE(model.terminals().isOpen());
    // Runs the queued work that finishes the opening. Before this, isOpen() is still false.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.layout().terminalShown());
    model.layout().toggleTerminal();
    EXPECT_FALSE(model.terminals().isOpen());

    const int focus = model.layout().editorFocusRequest();
    model.layout().setSurface(Surface::editor);
    const Date first = model.layout().editorEnteredAt();
    EXPECT_EQ(first, clock.now());
    clock.advance(1000);
    // Entering the editor while already in it counts as a new entry: the focus counter rises by
    // one more and the time is taken again. The clock was advanced so that a kept old time would
    // show.
    model.layout().setSurface(Surface::editor);
    EXPECT_EQ(model.layout().editorFocusRequest(), focus + 2);
    EXPECT_EQ(model.layout().editorEnteredAt(), clock.now());
    model.layout().setSurface(Surface::board);
    // Off the editor the entry time is a date in the far future, so no present moment comes after
    // it.
    EXPECT_EQ(model.layout().editorEnteredAt(), Date{WindowLayout::distantFuture});

    int exportChanges = 0;
    QObject::connect(&model.layout(), &WindowLayout::exportSheetChanged, [&] { ++exportChanges; });
    const WindowLayout::ExportRequest request{QUuid::createUuid(), true, std::nullopt};
    model.layout().setExportSheet(request);
    model.layout().setExportSheet(request);
    model.layout().setExportSheet(std::nullopt);
    // Setting the request and clearing it are two changes; the repeated equal request in between
    // is none.
    EXPECT_EQ(exportChanges, 2);
}

} // namespace window_layout_tests
