// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Band frames: swimlane and timeline frames laid out as a grid of lanes across the flow
// and steps along it, whose cards record the names of the cell they lie in. The grid is
// read from the frame's stored names and sizes, or, for a frame without stored sizes,
// derived once from the cards; the relayout keeps names, sizes, card props and the frame
// size in agreement after every edit.

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/layout/NodeMoves.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

// (isBand, a frame whose mode is swimlane or timeline, comes with the board lookups.)
// Whether the frame carries "stepSizes" (whatever its value).
bool hasBandSizes(const BoardNode& node);

namespace LayoutEngine {

struct BandNames {
    QStringList lanes;
    QStringList steps;
};
// A timeline has one unnamed lane and its "points" as steps; a swimlane its "lanes" and
// "steps".
BandNames bandNames(const BoardNode& frame);

// Exactly `count` sizes from the numbers of the array prop under `key` (other entries
// skipped), each at least 60; missing ones are `fallback`.
QList<double> sizes(const BoardNode& frame, QStringView key, qsizetype count, double fallback);

struct BandHeaders {
    double step = 0; // thickness of the band that shows the step names
    double lane = 0; // thickness of the band that shows the lane names
};
BandHeaders bandHeaders(const BoardNode& frame);
// The top-left corner of the first cell.
Point bandOrigin(const BoardNode& frame);

struct BandSize {
    QString name;
    double size = 0;
};
// Steps laid along the flow and lanes across it from the frame's first cell.
LanesGrid bandGrid(const BoardNode& frame, const QList<BandSize>& lanes, const QList<BandSize>& steps);
// The frame at its position, sized to padding, headers and cells.
Rect bandFrame(const BoardNode& frame, const LanesGrid& grid);

struct BandCell {
    qsizetype lane = 0;
    qsizetype step = 0;

    friend bool operator==(const BandCell&, const BandCell&) = default;
};
// The cell under a point; points beyond the grid fall in the nearest outer band. Nothing
// when the grid has no lanes or no steps.
std::optional<BandCell> bandCell(const LanesGrid& grid, Point p);
// The rectangle of a cell of the grid (both indexes in range).
Rect bandCellRect(const LanesGrid& grid, BandCell cell);

// The grid of a band frame: from its stored sizes, or derived from its cards.
LanesGrid lanesGrid(const BoardNode& frame, const QList<BoardNode>& children);

struct LegacyBand {
    LanesGrid grid;
    IdMap<Rect> rects;
    QStringList lanes;
    QStringList steps;
};
// The first arrangement of a band frame without stored sizes, derived from its cards.
LegacyBand legacyBand(const BoardNode& frame, const QList<BoardNode>& children);

} // namespace LayoutEngine

// Re-lays out a band frame on the board: fills a resized frame, pushes cards out of the
// headers, grows cells around their cards, writes cell names into cards and names and
// sizes into the frame, and fits the frame to its grid. Returns the ids it changed.
IdSet relayoutBand(Board& board, const QUuid& frameID, const Board::Index& index, NodeWrites* writes = nullptr);

// Where a new card goes in a cell of a band frame: after the cards already there, or at
// the cell's corner. `lane` and `step` that name no band fall back to the first one.
Point bandSpot(const Board& board, const BoardNode& frame, const std::optional<QString>& lane,
               const std::optional<QString>& step, Size size, bool labelAbove, const IdSet& excluding);

} // namespace wexly
