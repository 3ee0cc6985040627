// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardNode.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

namespace wexly {

struct Board;

// The board's nodes sorted by what the canvas layers draw of them, built in one pass and
// kept by the board model for one board version.
struct KindIndex {
    IdSet frames;
    IdSet backdrops;             // frames with neither a string "preset" nor a string "role"
    QList<QUuid> asks;           // questions, board order (actions are not listed)
    QList<QUuid> databases;      // board order
    QList<QUuid> entities;       // board order
    QList<QUuid> orderedFrames;  // frames in drawing order
    QList<QUuid> modes;          // frames with a diagram mode, board order
    QList<QUuid> bands;          // swimlane and timeline frames, board order
    QList<QUuid> commentAsks;    // questions shown as comments, board order
    QList<QUuid> waiting;        // open questions and actions, newest first, ties in board order

    // `orderedIDs` is the drawing order of the board's node ids.
    static KindIndex build(const Board& board, const QList<QUuid>& orderedIDs);

    friend bool operator==(const KindIndex&, const KindIndex&) = default;
};

} // namespace wexly
