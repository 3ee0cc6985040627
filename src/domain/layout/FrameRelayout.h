// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board side of frame layouts: one frame laid out again on a board value with the
// result written back (child frames carry their contents along, children of an HTML slide
// go into their named slots), the slot rectangles of an HTML slide, and the size a node gets
// when it is created. Plain values in memory; nothing here fails or reports an error.

#include "board/Board.h"
#include "core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly::FrameRelayout {

// Room kept above a child frame that shows its title label, when it sits in a slot.
inline constexpr double slotLabelBand = 28;
// Slot children closer than this to their place stay where they are.
inline constexpr double slotTolerance = 0.5;
// The width of the space in which HTML slides are designed, and its default height.
inline constexpr double designWidth = 960;
inline constexpr double designHeight = 540;

// Lays out one frame again. Band frames (swimlane, timeline) go through their band relayout,
// or are left alone when `planning`; every other frame through the frame layout engine.
// `index` must have been built from `board`. `givenWidth`: the frame keeps its width.
// `planning`: a trial pass that leaves out band frames and slide slots.
// Returns the ids of every node whose rectangle changed. Never visits the frame's parent.
QSet<QUuid> relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning);

struct SlideSlots {
    QHash<QString, Rect> slotRects; // slot name to rectangle, origin at the slide's top-left corner
    bool measured = false;      // from measured slot positions, not the native slide layout

    friend bool operator==(const SlideSlots&, const SlideSlots&) = default;
};
// The slot rectangles of an HTML slide of the given size.
SlideSlots slideSlots(const QString& html, Size slideSize);
// The design height of a slide of this size in the 960-wide design space.
qint64 designHeightOf(Size slideSize);

// The "html" of a slide frame when it holds more than white space, unchanged.
std::optional<QString> slideHTML(const BoardNode& node);

// The node about to be created, with the size its content needs (and, for tables and
// entities, their props in stored form). Only the size changes, never the origin.
BoardNode measuredForCreate(BoardNode node);

} // namespace wexly::FrameRelayout
