// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

// What the command palette lists: boards, files and commands; a line of the active file;
// symbols of the active file; symbols of the whole project.
enum class PaletteMode { all, goToLine, symbols, projectSymbols };

} // namespace wexly
