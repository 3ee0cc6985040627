// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

// Bidirectional formatting: embeddings, overrides, isolates, their ends and the marks. In text
// that others wrote they would reorder or hide what is shown around them.
constexpr bool isDirectionalFormatting(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The C0 and C1 control characters and DEL.
constexpr bool isControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

} // namespace wexly
