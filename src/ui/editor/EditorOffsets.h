// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the editor view's UTF-8 byte positions and the UTF-16 offsets that leave
// the view meet, through the document's UTF-16 line index.
class QsciScintillaBase;

namespace wexly::EditorOffsets {

// Keeps the UTF-16 line index of the view's document (once per document, counted).
void allocateIndex(QsciScintillaBase& view);
int toUtf16(const QsciScintillaBase& view, int bytePosition);
int toBytes(const QsciScintillaBase& view, int utf16Offset);
// The byte position of a 0-based line and UTF-16 character within it, clamped to the line.
int bytesAt(const QsciScintillaBase& view, int line, int character);
// The UTF-16 length of the whole document.
int utf16Length(const QsciScintillaBase& view);

} // namespace wexly::EditorOffsets
