// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/WindowGeometry.h"

#include "ui/design/Theme.h"

#include <algorithm>

namespace wexly::WindowGeometry {

namespace {

using Dock = TerminalsModel::Dock;

constexpr double panelGap = 8;
constexpr double terminalGap = 16;
// Where a hidden terminal rests beyond its edge: its gap and a little more.
constexpr double hiddenTerminalTravel = terminalGap + 24;
constexpr double contentTop = 56;
constexpr double contentBottom = 72;
constexpr double toggleTop = 14;
constexpr double toggleSize = 28;

// A hidden terminal keeps its placement but takes no room there, so both conditions are needed.
bool terminalAt(const Inputs& in, Dock side)
{
    return in.terminalShown && in.placement == side;
}

} // namespace

Inputs inputs(Size window, const PanelLayout& layout, bool terminalShown, const TerminalsModel& terminals)
{
    return {window, layout, terminalShown, terminals.placement(), terminals.width(), terminals.height()};
}

double leftBand(const PanelLayout& layout)
{
    return layout.leftOpen ? layout.leftWidth + panelGap : 0;
}

double rightBand(const PanelLayout& layout)
{
    return layout.rightOpen ? layout.rightWidth + panelGap : 0;
}

bool leftInsetFlag(const Inputs& in)
{
    return in.layout.leftOpen && !terminalAt(in, Dock::left);
}

bool rightInsetFlag(const Inputs& in)
{
    return in.layout.rightOpen && !terminalAt(in, Dock::right);
}

// A side panel counts only when a shown terminal is docked on its side; otherwise it lies over the
// area and the margins and insets keep content clear of it. In a window 1400 wide, with the left
// panel open at 240 and a terminal of 520 docked left, x is 248 + 520 + 16 = 784 and the width
// 616.
WorkArea workArea(const Inputs& in)
{
    const double W = in.window.width, H = in.window.height;
    if (!in.terminalShown)
        return {0, std::max(W, 0.0), H};
    switch (in.placement) {
    case Dock::left: {
        const double x = leftBand(in.layout) + in.terminalWidth + terminalGap;
        return {x, std::max(W - x, 0.0), H};
    }
    case Dock::right:
        return {0, std::max(W - rightBand(in.layout) - in.terminalWidth - terminalGap, 0.0), H};
    case Dock::bottom:
        break;
    }
    // The bottom dock leaves the switch for this line: the full width stays and only the height
    // shrinks.
    return {0, std::max(W, 0.0), std::max(H - in.terminalHeight - terminalGap, 0.0)};
}

// Top, left, bottom, right. A left panel 240 wide gives 256, the panel and 16 points; a closed one
// leaves 8, where contentInsets has 0 because the board runs to the edge.
EdgeInsets editorMargins(const Inputs& in)
{
    return {8, leftInsetFlag(in) ? in.layout.leftWidth + 16 : 8, 8, rightInsetFlag(in) ? in.layout.rightWidth + 16 : 8};
}

EdgeInsets contentInsets(const Inputs& in)
{
    return {contentTop, leftInsetFlag(in) ? in.layout.leftWidth + 16 : 0, contentBottom,
            rightInsetFlag(in) ? in.layout.rightWidth + 16 : 0};
}

bool updateInsets(EdgeInsets& insets, const Inputs& in)
{
    const EdgeInsets value = contentInsets(in);
    if (value == insets)
        return false;
    insets = value;
    return true;
}

// Clamped at 0, so a window narrower than its open panels does not hand the model a negative size.
Size terminalWorkSize(Size window, const PanelLayout& layout)
{
    return {std::max(window.width - leftBand(layout) - rightBand(layout) - terminalGap, 0.0),
            std::max(window.height - terminalGap, 0.0)};
}

void resolveTerminal(TerminalsModel& terminals, Size window, const PanelLayout& layout)
{
    terminals.resolve(terminalWorkSize(window, layout));
}

// A bottom terminal keeps clear of both panels. One at a side keeps clear only of the panel on
// that side, since it does not reach the other.
TerminalPanel terminalPanel(const Inputs& in)
{
    TerminalPanel panel;
    panel.edge = in.placement;
    panel.leadingMargin = in.placement == Dock::right ? 0 : leftBand(in.layout);
    panel.trailingMargin = in.placement == Dock::left ? 0 : rightBand(in.layout);
    panel.opacity = in.terminalShown ? 1 : 0;
    panel.takesInput = in.terminalShown;
    if (!in.terminalShown) {
        switch (in.placement) {
        case Dock::bottom:
            panel.offset = {0, in.terminalHeight + hiddenTerminalTravel};
            break;
        case Dock::left:
            // The leading margin already sets the panel in by the left band, so the way out has to
            // cover that too: a width of 520 and a band of 248 give 520 + 40 + 248 = 808 points to
            // the left.
            panel.offset = {-(in.terminalWidth + hiddenTerminalTravel + leftBand(in.layout)), 0};
            break;
        case Dock::right:
            panel.offset = {in.terminalWidth + hiddenTerminalTravel + rightBand(in.layout), 0};
            break;
        }
    }
    return panel;
}

// The left panel's band is not in this value; centerBand adds it when it works out where the
// controls start.
double terminalLeadingInset(const Inputs& in)
{
    return terminalAt(in, Dock::left) ? in.terminalWidth + terminalGap : 0;
}

double terminalSideInset(const Inputs& in)
{
    return terminalAt(in, Dock::right) ? in.terminalWidth + terminalGap : 0;
}

Point leftToggleOffset(bool fullScreen)
{
    return {Shell::leftToggleX(fullScreen), toggleTop};
}

// The toggle's left edge: a window 1000 wide gives 1000 - 8 - 6 - 28 = 958.
Point rightToggleOffset(double windowWidth)
{
    return {windowWidth - panelGap - 6 - toggleSize, toggleTop};
}

Point fileDropBadgeOffset(Point hover)
{
    return {hover.x + 14, hover.y + 16};
}

// A terminal docked left stands beyond the left panel, so the lead counts both; without one the
// lead clears the open panel, or else the left toggle. In a window 1000 wide the trail is 958 - 8
// = 950 with the right panel closed, and 1000 - 16 - 300 = 684 with one of 300 open.
CenterBandExtent centerBand(double windowWidth, const PanelLayout& layout, double terminalLeadingInset,
                            double terminalSideInset, bool fullScreen)
{
    CenterBandExtent band;
    if (terminalLeadingInset > 0)
        band.lead = terminalLeadingInset + leftBand(layout) + panelGap;
    else if (layout.leftOpen)
        band.lead = layout.leftWidth + 16;
    else
        band.lead = Shell::leftToggleX(fullScreen) + toggleSize + panelGap;
    // Clear of the open right panel, or 8 points before the right toggle.
    band.trail = layout.rightOpen ? windowWidth - 16 - layout.rightWidth
                                  : rightToggleOffset(windowWidth).x - panelGap;
    // The terminal on the right is taken off here, not from the trail. The result can be negative
    // in a narrow window: that counts as compact, and only the frame's width is clamped.
    band.available = band.trail - terminalSideInset - band.lead;
    band.compact = band.available < 820;
    band.frame = Rect(band.lead, 8, std::max(band.available, 0.0), 40);
    return band;
}

QList<Action> reactions(Event event)
{
    switch (event) {
    case Event::appeared:
        return {Action::updateInsets, Action::resolveTerminal};
    // The insets are left out because contentInsets reads panel widths and the terminal's side,
    // not the window's size.
    case Event::sizeChanged:
        return {Action::resolveTerminal};
    case Event::layoutChanged:
    case Event::dockChanged:
        return {Action::resolveTerminal, Action::updateInsets};
    case Event::placementChanged:
    case Event::terminalOpenChanged:
    case Event::surfaceChanged:
    case Event::terminalSideInsetChanged:
        return {Action::updateInsets};
    }
    return {};
}

// The minimum is applied after the area's limit, so it wins on a small screen. With an area 800
// wide from 0, a minimum of 900 and a frame at 100, the width is 900; the far edge asks for -100
// and the near edge brings x back to 0.
QRect fittedFrame(const QRect& frame, const QSize& minimum, const QRect& available)
{
    // With no area to fit to, the frame is returned untouched, even when it is below the minimum.
    if (available.isEmpty())
        return frame;
    const QSize size(std::max(minimum.width(), std::min(frame.width(), available.width())),
                     std::max(minimum.height(), std::min(frame.height(), available.height())));
    // Past the far edges first, then the near ones win for a window larger than the area.
    const int x = std::max(available.left(), std::min(frame.left(), available.left() + available.width() - size.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.top() + available.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

} // namespace wexly::WindowGeometry
