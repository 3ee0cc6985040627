// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Retiring placed presets: every preset frame becomes a plain frame with free placement (or
// is dissolved into its parent when it draws no surface), its parts plain fixed-width texts,
// its lists bulleted texts and its path parts the frame's attached files. Nothing a preset
// frame holds is lost: content without a part role moves along with the parts.

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h" // attachedFiles

#include <QtCore/QStringList>

namespace wexly {

struct BoardCommand;

// Applies the retire batch (and a second one that fits kept frames to their content) as
// repairs; whether the board changed.
bool retirePresets(Board& board);
// The retire batch for the board as it is; empty when no preset is placed.
QList<BoardCommand> retirePresetCommands(const Board& board);
// The props of a part text once it is plain text: its size, fixed sizing, emphasis, colour.
JSONObject retiredTextProps(const QString& role, const JSONObject& style);

} // namespace wexly
