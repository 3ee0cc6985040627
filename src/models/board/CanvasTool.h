// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

// The current tool of a board's canvas.
enum class CanvasTool { select, hand, note, shape, text, frame, connect, file, part, table, mode, database, comment };

} // namespace wexly
