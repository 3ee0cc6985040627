// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board side of frame layouts: running the layout of one frame on a board value and
// writing the result back (with the contents of moved child frames and the children of
// HTML slides), the links between a frame's children, the slots of an HTML slide and the
// size a node gets when it is created.

#include "domain/board/Board.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/layout/NodeMoves.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace wexly {

// Lays out one frame: band frames through their band relayout (left alone when
// `planning`), every other frame through LayoutEngine::arrange. Child frames carry their
// contents along; the children of an HTML slide go into their named slots (not when
// `planning`). `givenWidth`: the frame keeps its current width. `index` must have been
// built from this board. Returns the ids of every node whose rectangle changed (and, for
// a band frame, whose props changed). Each node is told to `writes` before it changes.
IdSet relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning,
                     NodeWrites* writes = nullptr);

// The pairs of children joined by an edge of the board; a child frame stands for every
// node nested in it. `index` may be null.
LayoutEngine::Links layoutLinks(const Board& board, const QUuid& frameID, const QList<BoardNode>& kids,
                                const Board::Index* index);

struct SlideSlots {
    QHash<QString, Rect> rects; // slot name to rectangle, origin at the slide's top-left corner
    bool measured = false;      // from measured slot positions, not the native slide layout
};
// The slot rectangles of an HTML slide of the given size.
SlideSlots slideSlots(const QString& html, Size slideSize);

// The node with the size its content needs (and, for tables and entities, their stored
// props); the origin never moves.
BoardNode measuredForCreate(BoardNode node);

} // namespace wexly
