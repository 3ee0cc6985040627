// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Read-only questions about diagrams on a board: which band frame holds an item, which
// cell or time point it sits in, which diagram a loose node belongs to through its edges,
// which way a diagram grows, and where band headers and quick-add handles are.

#include "domain/board/Board.h"
#include "domain/board/BoardMode.h"
#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// The swimlane cell of an item: its "lane" and "step" props, empty when absent.
struct LaneCell {
    QString lane;
    QString step;

    friend bool operator==(const LaneCell&, const LaneCell&) = default;
};

// The band frame (swimlane or timeline) that directly holds the node; null otherwise.
const BoardNode* modeFrame(const Board& board, const QUuid& id);
std::optional<LaneCell> laneCell(const Board& board, const QUuid& id);

struct LaneBands {
    QStringList lanes;
    QStringList steps;
};
// The band names of the frame's grid, as laid out with its children.
LaneBands laneBands(const Board& board, const BoardNode& frame);

std::optional<BoardMode> diagramMode(const Board& board, const QUuid& id);
bool isInDiagram(const Board& board, const QUuid& id);
// Whether Tab and Return on the node go to the diagram operations.
bool modeHandlesKeys(const Board& board, const QUuid& id);
ModeDirection diagramDirection(const Board& board, const QUuid& id, BoardMode mode);
// The direction of two rectangles relative to each other (symmetric).
ModeDirection directionBetween(const Rect& a, const Rect& b);

struct LaneCellRect {
    LaneCell cell;
    Rect rect;

    friend bool operator==(const LaneCellRect&, const LaneCellRect&) = default;
};
// Lane-major: every cell of the first lane first.
QList<LaneCellRect> laneCellRects(const Board& board, const BoardNode& frame);
// The cell nearest to the point with the excluded children left out of the grid; none for
// a frame that is not a swimlane, a grid without lanes or steps, or a non-finite point.
std::optional<LaneCell> laneCell(const Board& board, const BoardNode& frame, Point at, const IdSet& excluding);

struct TimePointColumn {
    QString label;
    Rect rect;

    friend bool operator==(const TimePointColumn&, const TimePointColumn&) = default;
};
// One column per time point across the frame's inner rectangle; empty unless a timeline.
QList<TimePointColumn> timelineColumns(const Board& board, const BoardNode& frame);
bool timelineIsVertical(const BoardNode& node);
// The frame rectangle inset by its layout padding.
Rect innerRect(const BoardNode& frame);

struct HeaderHit {
    QUuid frame;
    QString key; // "when", "lanes" or "steps"
    QString name;
    Rect rect;

    friend bool operator==(const HeaderHit&, const HeaderHit&) = default;
};
std::optional<HeaderHit> headerHit(const Board& board, const BoardNode& frame, Point at);

// The caption of an empty frame's first-item button; none when there is no button.
std::optional<QString> firstItemLabel(const Board& board, const BoardNode& frame);

struct QuickAddHandle {
    EdgeSide side = EdgeSide::right;
    QString label;

    friend bool operator==(const QuickAddHandle&, const QuickAddHandle&) = default;
};
// The forward handle first, then the across one.
QList<QuickAddHandle> quickAddSides(const Board& board, const QUuid& id);

// The smallest frame (first in board order on equal areas) holding the rectangle's centre.
std::optional<QUuid> containingFreeFrame(const Board& board, const Rect& rect, const IdSet& excluding);
// A rectangle of the size beside the node, slid past the nodes it would touch.
Rect adjacentRect(const Board& board, const BoardNode& node, EdgeSide side, Size size, double gap);
// The node that fills a preset slot's role inside a preset frame.
std::optional<QUuid> slotNode(const Board& board, const QString& role, const QUuid& frameID);

} // namespace wexly
