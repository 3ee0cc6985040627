// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which kind of agent an author is and the colour that stands for it, shared by every view
// that marks agent work (cursors, ripples, review marks, avatars).

#include "domain/content/ThemeColor.h"
#include "domain/core/Author.h"

namespace wexly::AgentIdentity {

enum class Kind { generic, claude, codex };

// By the author's name, lower-cased: "claude" anywhere wins over "codex" anywhere.
Kind kind(const Author& author);

const ThemeColor& claude();
const ThemeColor& codex();
// The kind's colour; the AI fill for any other author.
ThemeColor color(const Author& author);

} // namespace wexly::AgentIdentity
