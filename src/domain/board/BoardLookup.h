// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lookups of one board state built in one pass, for geometry that asks many questions of
// the same board: the first node of each id, children by parent in board order, and walks
// up parent links that end on loops (boards read from files may hold them).

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace wexly {

class BoardLookup {
public:
    explicit BoardLookup(const Board& board);

    const Board& board() const { return board_; }
    // The first node with the id, as Board::node; null when there is none.
    const BoardNode* node(const QUuid& id) const;
    qsizetype position(const QUuid& id) const; // -1 when absent
    // How many different ids the nodes hold.
    qsizetype idCount() const { return first_.size(); }
    // The node's parent when it has one that exists.
    const BoardNode* parent(const BoardNode& node) const;
    // Direct children in board order.
    QList<const BoardNode*> children(const QUuid& id) const;
    // Every node nested under the node, breadth first, each once; with `framesOnly` only
    // frames are opened, as Board::descendants does.
    QList<const BoardNode*> descendants(const QUuid& id, bool framesOnly) const;
    // The ancestor without a parent; null when the id or a parent on the way is missing, or
    // when the links loop.
    const BoardNode* outermost(const QUuid& id) const;
    // Every ancestor id reachable through existing nodes, nearest first; stops on a loop.
    QList<QUuid> ancestorIDs(const BoardNode& node) const;
    // The nearest ancestor frame with a slide size; null when a link is missing first.
    const BoardNode* slideContaining(const BoardNode& node) const;

private:
    const Board& board_;
    IdMap<qsizetype> first_;
    IdMap<QList<qsizetype>> children_;
};

// Slide and deck reading of frame props.
bool isDeck(const BoardNode& node);
// A frame whose "slide" names a slide size.
bool isSlide(const BoardNode& node);
// A frame in a band mode (swimlane or timeline).
bool isBand(const BoardNode& node);
// The string elements of the "files" prop when it is an array, in order.
QStringList attachedFiles(const BoardNode& node);

} // namespace wexly
