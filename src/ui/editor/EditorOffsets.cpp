// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorOffsets.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace wexly::EditorOffsets {

namespace {

long send(const QsciScintillaBase& view, unsigned int message, unsigned long w = 0, long l = 0)
{
    return view.SendScintilla(message, w, l);
}

} // namespace

void allocateIndex(QsciScintillaBase& view)
{
    // toUtf16 and toBytes look lines up in this index, so the document needs it before either of
    // them is called.
    view.SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

// The index gives the offset at which the line starts, and only the units from there to the
// position are counted, so the work follows the line's length. In a line that starts at byte 10
// and offset 8 with "é", byte 12 gives 8 + 1 = 9.
int toUtf16(const QsciScintillaBase& view, int bytePosition)
{
    const long length = send(view, QsciScintillaBase::SCI_GETLENGTH);
    const long position = std::clamp<long>(bytePosition, 0, length);
    const long line = send(view, QsciScintillaBase::SCI_LINEFROMPOSITION, position);
    const long lineStart = send(view, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long lineIndex =
        send(view, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    return int(lineIndex + send(view, QsciScintillaBase::SCI_COUNTCODEUNITS, lineStart, position));
}

// The way back from toUtf16: offset 9 in a line that starts at byte 10 and offset 8 lies one unit
// in, and past a leading "é" that is byte 12.
int toBytes(const QsciScintillaBase& view, int utf16Offset)
{
    if (utf16Offset <= 0)
        return 0;
    const long line = send(view, QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, utf16Offset,
                           QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = send(view, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long lineIndex =
        send(view, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    const long position = send(view, QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, lineStart, utf16Offset - lineIndex);
    // Past the end the relative position answers 0.
    if (position == 0 && utf16Offset - lineIndex > 0)
        return int(send(view, QsciScintillaBase::SCI_GETLENGTH));
    return int(position);
}

int bytesAt(const QsciScintillaBase& view, int line, int character)
{
    const long lines = send(view, QsciScintillaBase::SCI_GETLINECOUNT);
    if (line < 0)
        return 0;
    if (line >= lines)
        return int(send(view, QsciScintillaBase::SCI_GETLENGTH));
    const long start = send(view, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = send(view, QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    if (character <= 0)
        return int(start);
    const long position = send(view, QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, start, character);
    // The count knows nothing of lines and can run into the next one, which the comparison with
    // the line's end catches. As character is above 0 here, an answer of 0 can only mean that the
    // document ended first.
    if (position == 0 || position > end)
        return int(end);
    return int(position);
}

int utf16Length(const QsciScintillaBase& view)
{
    return toUtf16(view, int(send(view, QsciScintillaBase::SCI_GETLENGTH)));
}

} // namespace wexly::EditorOffsets
