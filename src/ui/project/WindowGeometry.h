// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arithmetic of a project window's layout: the work area of the centre surface, the
// margins and insets that keep content clear of open panels, where the terminal panel and
// the fixed chrome sit, and which of these the window recomputes on which change. Every
// size is in points; nothing here is stored.

#include "domain/core/EdgeInsets.h"
#include "domain/core/Geometry.h"
#include "models/project/WindowState.h"
#include "models/terminals/TerminalsModel.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace wexly::WindowGeometry {

// What the window reads on every evaluation.
struct Inputs {
    Size window;                 // the content area, safe areas ignored
    PanelLayout layout;          // the side panels of the current surface
    bool terminalShown = false;  // the terminal panel is open and no slide show runs
    TerminalsModel::Dock placement = TerminalsModel::Dock::bottom; // the terminal's effective side
    double terminalWidth = 520;  // at a side
    double terminalHeight = 260; // at the bottom

    friend bool operator==(const Inputs&, const Inputs&) = default;
};
// The terminal's side and sizes taken from its model.
Inputs inputs(Size window, const PanelLayout& layout, bool terminalShown, const TerminalsModel& terminals);

// The horizontal space an open panel claims: its width and a gap of 8; 0 when closed.
double leftBand(const PanelLayout& layout);
double rightBand(const PanelLayout& layout);
// Whether an open panel keeps content clear on its side: not when a shown terminal is docked
// there, because the work area already starts (or ends) beside the terminal.
bool leftInsetFlag(const Inputs& in);
bool rightInsetFlag(const Inputs& in);

// The frame of the centre surface: it starts at the window's top, x from its leading edge.
struct WorkArea {
    double x = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const WorkArea&, const WorkArea&) = default;
};
WorkArea workArea(const Inputs& in);

// The editor's margins inside the work area: an open panel is never over the editor.
EdgeInsets editorMargins(const Inputs& in);

// The board's content insets: room for the top band, the bottom bars and the open panels.
EdgeInsets contentInsets(const Inputs& in);
// Stores the content insets into `insets`; true when that changed them, so that the owner
// notifies only then.
bool updateInsets(EdgeInsets& insets, const Inputs& in);

// The work size handed to the terminals model: the window less the open panels' bands and a
// margin, whatever the dock, the panel's state or a slide show.
Size terminalWorkSize(Size window, const PanelLayout& layout);
void resolveTerminal(TerminalsModel& terminals, Size window, const PanelLayout& layout);

// The terminal panel's layer: framed to the whole window, less the margins, aligned to the
// edge of its side, and moved off that edge while hidden.
struct TerminalPanel {
    double leadingMargin = 0;
    double trailingMargin = 0;
    TerminalsModel::Dock edge = TerminalsModel::Dock::bottom;
    Point offset;
    double opacity = 0;
    bool takesInput = false;        // pointer events and accessibility
    friend bool operator==(const TerminalPanel&, const TerminalPanel&) = default;
};
TerminalPanel terminalPanel(const Inputs& in);

// Room a shown terminal takes on the leading (left) or trailing (right) side: its width and
// a gap of 16; 0 otherwise.
double terminalLeadingInset(const Inputs& in);
double terminalSideInset(const Inputs& in);

// Chrome in the window's shell coordinates (top-leading origin).
Point leftToggleOffset(bool fullScreen);
Point rightToggleOffset(double windowWidth);
// The edge hover zones keep this far clear of the window's top.
constexpr double edgeZoneTopClearance = 48;
// The file-drop badge beside the pointer (`hover` already in shell coordinates).
Point fileDropBadgeOffset(Point hover);
// The update band: between the content insets' leading and trailing, this far below the top.
constexpr double updateBandTop = 56;

// The strip of controls along the top of the board surface, between the panels.
struct CenterBandExtent {
    double lead = 0;
    double trail = 0;
    double available = 0;
    bool compact = false; // less than 820 points: controls show only their icons
    Rect frame;           // in shell coordinates: never narrower than 0, 40 high, 8 below the top
    friend bool operator==(const CenterBandExtent&, const CenterBandExtent&) = default;
};
CenterBandExtent centerBand(double windowWidth, const PanelLayout& layout, double terminalLeadingInset,
                            double terminalSideInset, bool fullScreen);

// What the window recomputes, in order, on each change it observes (not for initial values).
enum class Event {
    appeared,                 // the layer stack came on screen
    sizeChanged,              // the window's size
    layoutChanged,            // the current surface's panel layout
    dockChanged,              // the chosen terminal side
    placementChanged,         // the effective terminal side
    terminalOpenChanged,
    surfaceChanged,
    terminalSideInsetChanged,
};
enum class Action { updateInsets, resolveTerminal };
QList<Action> reactions(Event event);

// A window's frame on a screen whose free area is `available`: its size where that fits,
// shrunk to the area where not (never below `minimum`, whatever the screen), and moved inside
// the area as far as it can be.
QRect fittedFrame(const QRect& frame, const QSize& minimum, const QRect& available);

} // namespace wexly::WindowGeometry
