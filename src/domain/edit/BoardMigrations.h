// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Repairs run on a board right after it is read from its file, so that the editing model
// and the agents never meet states the current editor no longer makes: legacy boxes,
// preset frames with outdated spacing, and text containers too small for their text under
// today's measuring. Each returns whether it changed the board; none reads or writes files.

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// Replaces every `box` node by a card preset frame with the box's id and its content as
// parts. Edits the node list directly: no version change, no activity.
bool migrateLegacyBoxes(Board& board);
// Brings the spacing of placed preset frames to the presets' current values.
bool refreshPresetStyles(Board& board);
// Grows notes and shapes to their text, and brings tables to their measured size.
bool refitTextContainers(Board& board);
// The refit batch for the board as it is (empty when every container fits).
QList<BoardCommand> refitCommands(const Board& board);

// A repair batch: applied by the app's own author with no expected version and no activity
// kept (the summary only names the repair); afterwards every node keeps the editor mark it
// had before. The version still rises by one. Whether the batch was applied.
bool applyRepairBatch(Board& board, const QList<BoardCommand>& commands, const QString& summary);

// What reading a board file repairs, in the order the store runs it.
struct LoadRepairs {
    bool changed = false; // the board is to be written back over its file
    // The board just before the free-canvas conversion, when that changed it; the store
    // keeps it as a version of the board's history named freeCanvasVersionName().
    std::optional<Board> beforeFreeCanvas;
};
LoadRepairs repairAfterReading(Board& board);
QString freeCanvasVersionName();

} // namespace wexly
