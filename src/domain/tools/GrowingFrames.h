// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frames that must grow after something inside them was placed, moved or resized: the
// update commands that grow them (deepest first, then their free parents in turn) and one
// note per grown frame for the agent's result text.

#include "domain/board/BoardCommand.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <utility>

namespace wexly {

struct Board;

namespace BoardTools {

struct GrownFrames {
    QList<BoardCommand> commands;             // frame-only updates, in the order frames grew
    QList<std::pair<QUuid, QString>> notes;   // one per grown frame that is not hugging
};

// Grows the free frames among `ids` (and then their free parents) around their children.
// Frames in `hugging` are fitted tightly and may shrink. The new rectangles are written into
// `board`, so later steps of the same call see them.
GrownFrames growingFrames(const IdSet& ids, const IdSet& hugging, Board& board);

// A frame with free placement that is neither a slide nor a band frame.
bool isFreeFrame(const BoardNode& node);

} // namespace BoardTools
} // namespace wexly
