// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Boards of the older kind let frames place their children in rows, columns, grids and
// flows, and kept flowcharts and trees as frames that placed their items. The current
// editor keeps such content on a free canvas; the conversion here turns a board of the
// older kind into the current kind, once, as one batch through the edit path. The command
// builders beside it are pure: they decide everything on the board they are given.

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// A preset frame or part, a deck, or a swimlane or timeline: its arrangement is its own.
bool keepsArrangement(const BoardNode& node);

// Retires placed presets, then unwraps flowchart and tree frames, freezes arranged frames
// and has band frames without stored sizes laid out once. Whether the board changed.
bool freezeArrangedFrames(Board& board);

// Each considers the nodes with these ids that exist, in the order of the ids.
QList<BoardCommand> unwrapCommands(const Board& board, const QList<QUuid>& ids);
QList<BoardCommand> freezeCommands(const Board& board, const QList<QUuid>& ids);
QList<BoardCommand> bandCommands(const Board& board, const QList<QUuid>& ids);

// The update that gives a node a new rectangle and the sizing that keeps it there; none
// when there is nothing to do or no such node.
std::optional<BoardCommand> resizeCommand(const Board& board, const QUuid& id, const Rect& to, bool keepingSizing);
// Moves every node nested in the node by the same amount.
QList<BoardCommand> shiftingContents(const Board& board, const QUuid& of, double dx, double dy);

} // namespace wexly
