// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Structured diagram modes of frames: the mode vocabulary with its texts, how a frame's
// mode and direction are read from its props, and the skeleton of a new diagram.

#include "domain/board/FrameLayout.h"
#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct BoardNode;

enum class BoardMode { flowchart, swimlane, tree, timeline, er };
enum class ModeDirection { right, down };

QString toString(BoardMode mode);
bool fromString(QStringView text, BoardMode& out);
QString toString(ModeDirection direction);
bool fromString(QStringView text, ModeDirection& out);

template <typename E>
QList<E> allCases();
template <>
QList<BoardMode> allCases<BoardMode>();
template <>
QList<ModeDirection> allCases<ModeDirection>();

// Interface texts, looked up in the current locale with the Japanese text as key.
QString label(BoardMode mode);
QString summary(BoardMode mode);
// Rules of the mode as told to agents; not localised.
QString grammar(BoardMode mode);
// Name of the system symbol drawn beside the label.
QString symbol(BoardMode mode);
FrameLayout layout(BoardMode mode);
// Band modes: the frame itself is a grid of lanes and steps holding cards.
bool isFrameMode(BoardMode mode);
ModeDirection defaultDirection(BoardMode mode);
// The band modes in case order: swimlane, timeline.
QList<BoardMode> frameModes();
// The mode a frame layout implies (graph gives flowchart, never er).
std::optional<BoardMode> boardMode(FrameLayout layout);

QString label(ModeDirection direction); // plain text, not looked up
QString symbol(ModeDirection direction);
// The side on which the next item of the flow is added.
EdgeSide forward(ModeDirection direction);
// The side on which a sibling or branch is added.
EdgeSide across(ModeDirection direction);

// Whether a layout is a plain arrangement of children (not one a mode brings with it).
bool isArrangement(FrameLayout layout);
// free, grid, column, row, flow, columns.
QList<FrameLayout> frameLayoutArrangements();

// The mode of a plain frame: none for other kinds and for preset frames and parts.
std::optional<BoardMode> mode(const BoardNode& node);
// The direction of a node's mode: its "direction" prop when exactly "right" or "down",
// else the mode's default; none without a mode.
std::optional<ModeDirection> modeDirection(const BoardNode& node);

// Kind, direction and item counts of a new diagram drawn as a rectangle.
struct ModeSkeleton {
    BoardMode mode = BoardMode::flowchart;
    ModeDirection direction = ModeDirection::right;
    int count = 0; // seed items: flowchart items (start included), steps, children, time points, tables
    int lanes = 0; // swimlane lanes; 0 for the other modes

    // The skeleton that fits a rectangle of this (finite) size.
    static ModeSkeleton fitting(BoardMode mode, Size size);
    // One-line description shown while the rectangle is drawn; not localised.
    QString summary() const;

    friend bool operator==(const ModeSkeleton&, const ModeSkeleton&) = default;
};

} // namespace wexly
