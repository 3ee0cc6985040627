// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The harness's canvas probes: they feed the interaction controller the pointer events a
// person's mouse would, and leave the canvas in the state they reached for the next step
// or the window capture.

#include "domain/board/BoardNode.h"
#include "domain/core/Geometry.h"

#include <optional>
#include <utility>

namespace wexly {
class BoardModel;
}

namespace wexly::VisualProbe {

// Press at `from`, twelve moves to `to` and, with `release`, a release there; every event in
// the viewport read at the start.
void drive(BoardModel& model, Point from, Point to, bool release, bool option);

// The first note outside any frame.
std::optional<BoardNode> loose(const BoardModel& model);
// The first frame titled "体験の流れ".
std::optional<BoardNode> rowFrame(const BoardModel& model);
// The two leftmost nodes that are not frames, left one first.
std::optional<std::pair<BoardNode, BoardNode>> twoCards(const BoardModel& model);
// The first frame laid out freely.
std::optional<BoardNode> firstFreeFrame(const BoardModel& model);

// Two frames and four notes in one edit; the viewport back to its start.
void seedFrames(BoardModel& model);

void dragIntoRow(BoardModel& model);
void dragOutOfRow(BoardModel& model);
void hoverLoose(BoardModel& model);
void selectLoose(BoardModel& model);
void optionDrag(BoardModel& model);
void grabFrame(BoardModel& model);
void selectEdge(BoardModel& model);

} // namespace wexly::VisualProbe
