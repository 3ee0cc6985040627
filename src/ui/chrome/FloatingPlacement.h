// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the floating bars go: above their target when there is room under the top margin,
// else below it when there is room above the bottom margin, else under the top margin; centred
// on the target but kept 8 points inside the visible area. Screen points throughout.

#include "domain/core/Geometry.h"

#include <QtCore/QPointF>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;
struct BoardEdge;

namespace FloatingPlacement {

constexpr double topMargin = 54;
constexpr double bottomMargin = 72;
constexpr double gap = 10;
// The bars' height as placed: 28-point controls and 4 points of padding.
constexpr double barHeight = 36;
// The edge bar's width as placed.
constexpr double edgeBarWidth = 300;
// The selection bar's width until it has been measured.
constexpr double initialBarWidth = 460;

// The y of a bar's top edge.
double top(double height, const Rect& avoiding, const Rect& area);
// The x of a bar's centre.
double centerX(double width, const Rect& target, const Rect& area);

} // namespace FloatingPlacement

namespace ContextBarPlacement {

// The selection bar's centre for the selection's middle x.
double clampedBarX(double x, double barWidth, const Rect& visible);
// The screen rectangle the selection bar keeps clear: the selection, a frame's title label
// and the title labels of the frames around it that start at most 90 points higher.
Rect selectionTarget(const BoardModel& board, const Rect& selectionBounds);
double barTop(const BoardModel& board, const Rect& selectionBounds);
// The screen rectangle the edge bar keeps clear: the line's route and both end nodes.
Rect edgeTarget(const BoardModel& board, const BoardEdge& edge, const Rect& routeBounds);

// The table whose format bar shows: the one selected table with a current cell, while its own
// cell editor or nothing is being edited.
std::optional<QUuid> tableFormatTarget(const BoardModel& board);
// The format bar's centre beside the selected cells (`range` and the table's `frame` on
// screen): above the table, else above the cells, else below them, kept inside `visible`.
QPointF tableFormatCentre(const Rect& range, const Rect& frame, const Rect& visible, double barWidth);

} // namespace ContextBarPlacement

} // namespace wexly
