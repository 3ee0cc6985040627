// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorGeometry.h"

#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>

namespace wexly::EditorGeometry {

// Converts a UTF-16 offset to a byte position, asks Scintilla for the pixel points of that
// position and the next one, and builds the character's rectangle from the difference. The result
// is mapped from viewport to global coordinates, so it can be compared with the screen area that
// the second function finds. Both functions keep no state and answer with an empty optional when
// there is nothing to measure.
std::optional<QRect> characterRect(const SourceEditorView& view, int offset)
{
    if (!view.window() || offset < 0 || offset > EditorOffsets::utf16Length(view))
        return std::nullopt;
    // SendScintilla is not const; the messages sent here only query the view.
    auto& scintilla = const_cast<SourceEditorView&>(view);
    const long position = EditorOffsets::toBytes(view, offset);
    const int x = int(scintilla.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = int(scintilla.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
    const int line = int(scintilla.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    const int height = std::max(1, int(scintilla.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))));
    const long next = scintilla.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    int width = 1;
    // At the end of the text there is no next position, so the width stays 1.
    if (next > position) {
        const int nextX = int(scintilla.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, next));
        const int nextY = int(scintilla.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, next));
        // A next position on another row, as at a line's end, gives no usable width.
        if (nextY == y && nextX > x)
            width = nextX - x;
    }
    const QPoint topLeft = view.viewport()->mapToGlobal(QPoint(x, y));
    return QRect(topLeft, QSize(width, height));
}

std::optional<QRect> screenArea(const QPoint& globalPoint)
{
    if (QScreen* screen = QGuiApplication::screenAt(globalPoint))
        return screen->availableGeometry();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    // Reached only when the application has no screen at all.
    return std::nullopt;
}

} // namespace wexly::EditorGeometry
