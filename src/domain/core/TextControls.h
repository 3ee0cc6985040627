// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace wexly {

// Bidirectional formatting: embeddings, overrides, isolates, their ends and the marks. In text
// that others wrote they would reorder or hide what is shown around them.
constexpr bool isDirectionalFormatting(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The C0 and C1 control characters and DEL.
constexpr bool isControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// A name from the disk, a board or an agent as one line of inert text: control characters and
// the bidirectional ones written as escapes ("\u202E"), bytes that were no UTF-8 as U+FFFD.
QString escapedControls(QStringView text);

} // namespace wexly
