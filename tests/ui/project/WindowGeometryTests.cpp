// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Preferences.h"
#include "ui/project/WindowGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace wexly {
// Pins down the arithmetic that places the project window's panels, terminal, buttons and frame.
// The tests mostly build an Inputs value with window() and compare what the geometry functions
// return with exact numbers; one goes through a TerminalsModel instead, where resolveTerminal has
// to run before inputs. The two stream operators let a failed comparison print the values it
// compared. The last test fits a window frame to a screen and works on whole-pixel QRects.
std::ostream& operator<<(std::ostream& out, const EdgeInsets& i)
{
    return out << "(" << i.top << ", " << i.leading << ", " << i.bottom << ", " << i.trailing << ")";
}
namespace WindowGeometry {
// GoogleTest finds a printer by argument-dependent lookup, so it stands in the geometry's
// namespace; one in the test's own namespace would not be picked up.
std::ostream& operator<<(std::ostream& out, const WorkArea& a)
{
    // There is no y to print: a bottom terminal shortens the height and a left one moves x, but
    // the area starts at the window's top either way.
    return out << "x " << a.x << " width " << a.width << " height " << a.height;
}
} // namespace WindowGeometry
} // namespace wexly

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace window_geometry_tests {

using namespace wexly;
using namespace wexly::WindowGeometry;
using Dock = TerminalsModel::Dock;

namespace {

// Both panels open at their default widths: bands of 256 and 388.
const PanelLayout bothOpen{true, true, 248, 380};

// The terminal is 300 wide at a side and 200 high at the bottom unless a test says otherwise. The
// expected numbers add 8 on both sides of it, so it takes 316 or 216 out of the window.
Inputs window(Size size, PanelLayout layout, bool shown, Dock placement, double tw = 300, double th = 200)
{
    return {size, layout, shown, placement, tw, th};
}

} // namespace

// With both panels open, a left terminal starts the work area at 256 + 316 = 572 and leaves 1440 -
// 572 = 868; a right one leaves 1440 - 388 - 316 = 736; a bottom one leaves 900 - 216 = 684 of
// height. A size that would go negative becomes 0, but x is not pulled back: in a window 500 wide
// it is still 572.
TEST(WindowGeometry, WindowsOf1440By900)
{
    // Editor margins are a panel's band plus 8, so 264 and 396. On the side where a shown terminal
    // stands they drop to 8 and the content inset to 0, since the work area already ends at the
    // terminal. A closed terminal rests 40 past its own size and its panel: 256 + 300 + 40 = 596
    // to the left, 388 + 300 + 40 = 728 to the right, 200 + 40 = 240 down.
    const struct {
        const char* label;
        Inputs in;
        WorkArea work;
        EdgeInsets editor;
        EdgeInsets content;
        double terminalLeading, terminalTrailing;
        Point terminalOffset;
    } cases[] = {
        {"no terminal", window({1440, 900}, bothOpen, false, Dock::bottom), {0, 1440, 900}, {8, 264, 8, 396},
         {56, 264, 72, 396}, 256, 388, {0, 240}},
        {"bottom, 200 high", window({1440, 900}, bothOpen, true, Dock::bottom), {0, 1440, 684}, {8, 264, 8, 396},
         {56, 264, 72, 396}, 256, 388, {0, 0}},
        {"left, 300 wide", window({1440, 900}, bothOpen, true, Dock::left), {572, 868, 900}, {8, 8, 8, 396},
         {56, 0, 72, 396}, 256, 0, {0, 0}},
        {"right, 300 wide", window({1440, 900}, bothOpen, true, Dock::right), {0, 736, 900}, {8, 264, 8, 8},
         {56, 264, 72, 0}, 0, 388, {0, 0}},
        {"left, closed: rests beyond the edge and its panel", window({1440, 900}, bothOpen, false, Dock::left),
         {0, 1440, 900}, {8, 264, 8, 396}, {56, 264, 72, 396}, 256, 0, {-596, 0}},
        {"right, closed", window({1440, 900}, bothOpen, false, Dock::right), {0, 1440, 900}, {8, 264, 8, 396},
         {56, 264, 72, 396}, 0, 388, {728, 0}},
        {"panels closed, left terminal", window({1440, 900}, {false, false, 248, 380}, true, Dock::left),
         {316, 1124, 900}, {8, 8, 8, 8}, {56, 0, 72, 0}, 0, 0, {0, 0}},
        {"too narrow for anything", window({300, 100}, bothOpen, true, Dock::right), {0, 0, 100}, {8, 264, 8, 8},
         {56, 264, 72, 0}, 0, 388, {0, 0}},
        {"too low for the bottom terminal", window({1440, 150}, bothOpen, true, Dock::bottom), {0, 1440, 0},
         {8, 264, 8, 396}, {56, 264, 72, 396}, 256, 388, {0, 0}},
        {"left terminal wider than the window", window({500, 900}, bothOpen, true, Dock::left), {572, 0, 900},
         {8, 8, 8, 396}, {56, 0, 72, 396}, 256, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workArea(c.in), c.work) << c.label;
        EXPECT_EQ(editorMargins(c.in), c.editor) << c.label;
        EXPECT_EQ(contentInsets(c.in), c.content) << c.label;
        const TerminalPanel panel = terminalPanel(c.in);
        EXPECT_EQ(panel.leadingMargin, c.terminalLeading) << c.label;
        EXPECT_EQ(panel.trailingMargin, c.terminalTrailing) << c.label;
        EXPECT_EQ(panel.offset, c.terminalOffset) << c.label;
        // The edge follows the placement even while the terminal is closed; that decides which way
        // the offset points.
        EXPECT_EQ(panel.edge, c.in.placement);
        // A closed terminal still has a position, so it must also be transparent and refuse input.
        EXPECT_EQ(panel.opacity, c.in.terminalShown ? 1 : 0) << c.label;
        EXPECT_EQ(panel.takesInput, c.in.terminalShown) << c.label;
    }
}

// Neither dock nor visibility is passed in. The size is the window less both bands and 16: 1440 -
// 256 - 388 - 16 = 780 by 900 - 16 = 884. A closed left panel gives its 256 back, and each
// dimension stops at 0.
TEST(WindowGeometry, TerminalWorkSizeIgnoresDockAndShow)
{
    EXPECT_EQ(terminalWorkSize({1440, 900}, bothOpen), (Size{780, 884}));
    EXPECT_EQ(terminalWorkSize({1440, 900}, {false, true, 248, 380}), (Size{1036, 884}));
    EXPECT_EQ(terminalWorkSize({1000, 10}, bothOpen), (Size{340, 0}));
    EXPECT_EQ(terminalWorkSize({100, 900}, bothOpen), (Size{0, 884}));
}

// A chosen side dock in a window whose work width is under 640 points is laid out at the
// bottom: the geometry follows the placement, not the choice.
TEST(WindowGeometry, NarrowWindowFollowsTheBottomPlacement)
{
    // Declared before the model that is built on it, so it is destroyed after it.
    MemoryPreferences preferences;
    TerminalsModel terminals(QStringLiteral("/p"), preferences);
    terminals.setDock(Dock::left);

    resolveTerminal(terminals, {1440, 900}, bothOpen);
    EXPECT_EQ(terminals.placement(), Dock::left); // 780 wide: the choice is honoured
    // 1000 - 256 - 388 - 16 = 340, under the limit of 640, so the placement changes although
    // setDock is not called again.
    resolveTerminal(terminals, {1000, 900}, bothOpen);
    ASSERT_EQ(terminals.placement(), Dock::bottom);

    // Has to follow resolveTerminal: the placement and the height are taken from the model.
    const Inputs in = inputs({1000, 900}, bothOpen, true, terminals);
    EXPECT_EQ(in.terminalHeight, 265); // 0.3 of 884
    // 900 - 265 - 16 = 619, with the full width kept because a bottom terminal takes height only.
    EXPECT_EQ(workArea(in), (WorkArea{0, 1000, 619}));
    EXPECT_EQ(contentInsets(in), (EdgeInsets{56, 264, 72, 396}));
    EXPECT_EQ(terminalPanel(in).leadingMargin, 256);
    EXPECT_EQ(terminalPanel(in).trailingMargin, 388);
    // The chosen left dock would give an inset here; the bottom placement gives none.
    EXPECT_EQ(terminalLeadingInset(in), 0);
}

TEST(WindowGeometry, SlideShowHidesTheTerminalButInsetsStillReservePanels)
{
    // During a show the terminal counts as not shown, whatever the model says.
    const Inputs in = window({1440, 900}, bothOpen, false, Dock::left);
    EXPECT_EQ(workArea(in), (WorkArea{0, 1440, 900}));
    EXPECT_EQ(contentInsets(in), (EdgeInsets{56, 264, 72, 396}));
    EXPECT_EQ(terminalPanel(in).opacity, 0);
    EXPECT_FALSE(terminalPanel(in).takesInput);
}

TEST(WindowGeometry, UpdateInsetsReportsOnlyRealChanges)
{
    // Default insets differ from the computed ones, so the first call stores them and returns
    // true; repeating it with the same inputs returns false.
    EdgeInsets stored;
    const Inputs in = window({1440, 900}, bothOpen, false, Dock::bottom);
    EXPECT_TRUE(updateInsets(stored, in));
    EXPECT_EQ(stored, (EdgeInsets{56, 264, 72, 396}));
    EXPECT_FALSE(updateInsets(stored, in));
    // The width never matters; the layout does.
    EXPECT_FALSE(updateInsets(stored, window({900, 300}, bothOpen, false, Dock::bottom)));
    // Closing the right panel takes the trailing inset from 396 to 0, which counts as a change.
    EXPECT_TRUE(updateInsets(stored, window({1440, 900}, {true, false, 248, 380}, false, Dock::bottom)));
    EXPECT_EQ(stored.trailing, 0);
}

TEST(WindowGeometry, SideInsetsOfAShownTerminal)
{
    // 300 + 16 = 316. One function answers for a left terminal and the other for a right one, so
    // at most one is above 0, and a closed or bottom terminal gives 0 in both.
    EXPECT_EQ(terminalLeadingInset(window({1440, 900}, bothOpen, true, Dock::left)), 316);
    EXPECT_EQ(terminalSideInset(window({1440, 900}, bothOpen, true, Dock::left)), 0);
    EXPECT_EQ(terminalSideInset(window({1440, 900}, bothOpen, true, Dock::right)), 316);
    EXPECT_EQ(terminalSideInset(window({1440, 900}, bothOpen, false, Dock::right)), 0);
    EXPECT_EQ(terminalLeadingInset(window({1440, 900}, bothOpen, true, Dock::bottom)), 0);
}

TEST(WindowGeometry, ChromePositions)
{
    // The flag moves the button 72 to the left, the same distance the band's lead moves between
    // windowed and full screen in the next test (122 and 50).
    EXPECT_EQ(leftToggleOffset(false), (Point{86, 14}));
    EXPECT_EQ(leftToggleOffset(true), (Point{14, 14}));
    // The right button is placed from the far edge: 1440 - 42 = 1398.
    EXPECT_EQ(rightToggleOffset(1440), (Point{1398, 14}));
    EXPECT_EQ(fileDropBadgeOffset({300, 200}), (Point{314, 216}));
}

// The lead is 264 beside an open left panel, or 122 when it is closed, plus a leading terminal:
// 264 + 316 = 580. The trail is the width less 50, or less 396 with the right panel open. A
// trailing terminal leaves the trail alone and comes off the available width: 1044 - 264 - 316 =
// 464.
TEST(WindowGeometry, CentreBandExtents)
{
    const PanelLayout leftOnly{true, false, 248, 380};
    const PanelLayout closed{false, false, 248, 380};
    const struct {
        const char* label;
        double width;
        PanelLayout layout;
        double terminalLeading, terminalSide;
        bool fullScreen;
        double lead, trail, available;
        // Compact begins strictly below 820; halves such as 819.5 are exact in a double, so plain
        // equality works.
        bool compact;
    } cases[] = {
        {"left panel open", 1440, leftOnly, 0, 0, false, 264, 1390, 1126, false},
        {"left panel closed", 1440, closed, 0, 0, false, 122, 1390, 1268, false},
        {"left panel closed, full screen", 1440, closed, 0, 0, true, 50, 1390, 1340, false},
        {"terminal on the leading side", 1440, leftOnly, 316, 0, false, 580, 1390, 810, true},
        {"right panel open, terminal on the trailing side", 1440, bothOpen, 0, 316, false, 264, 1044, 464, true},
        {"exactly 820 is not compact", 992, closed, 0, 0, false, 122, 942, 820, false},
        {"819.5 is compact", 991.5, closed, 0, 0, false, 122, 941.5, 819.5, true},
        {"narrower than nothing", 400, bothOpen, 0, 0, false, 264, 4, -260, true},
    };
    for (const auto& c : cases) {
        const CenterBandExtent band = centerBand(c.width, c.layout, c.terminalLeading, c.terminalSide, c.fullScreen);
        EXPECT_EQ(band.lead, c.lead) << c.label;
        EXPECT_EQ(band.trail, c.trail) << c.label;
        EXPECT_EQ(band.available, c.available) << c.label;
        EXPECT_EQ(band.compact, c.compact) << c.label;
        // The available width may be negative, as in 4 - 264 = -260, but the frame's width stops
        // at 0.
        EXPECT_EQ(band.frame, Rect(c.lead, 8, std::max(c.available, 0.0), 40)) << c.label;
    }
}

// A window's frame on screens of several sizes: kept where it fits, shrunk to the free area
// (never below the minimum), and moved inside it.
TEST(WindowFrame, FitsTheScreensFreeArea)
{
    struct Case {
        const char* name;
        QRect frame;
        QRect available;
        QRect fitted;
    };
    // The minimum wins over the screen: on one of 800 by 600 the frame stays 960 wide and reaches
    // past the right edge.
    const QSize minimum(960, 600);
    // Size is settled before position. The frame at 1500, 900 keeps 1200 by 800 and moves to 1920
    // - 1200 = 720 and 1050 - 800 = 250; the one at -1800 only has its x brought to 0, as its y of
    // 100 already fits.
    const QList<Case> cases{
        {"room to spare", {0, 0, 1440, 900}, {0, 0, 1920, 1050}, {0, 0, 1440, 900}},
        {"a 1280 × 1024 screen", {0, 0, 1440, 900}, {0, 0, 1280, 1024}, {0, 0, 1280, 900}},
        {"a laptop under a top bar", {0, 0, 1440, 900}, {0, 32, 1366, 736}, {0, 32, 1366, 736}},
        {"a restored frame past the far corner", {1500, 900, 1200, 800}, {0, 0, 1920, 1050}, {720, 250, 1200, 800}},
        {"a restored frame on a screen to the left", {-1800, 100, 1440, 900}, {0, 0, 1920, 1050}, {0, 100, 1440, 900}},
        {"a screen smaller than the minimum", {0, 0, 1440, 900}, {0, 0, 800, 600}, {0, 0, 960, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedFrame(c.frame, minimum, c.available), c.fitted) << c.name;
}

} // namespace window_geometry_tests
