// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Screen geometry of the editor view's text: the rectangle of the character at a UTF-16 offset
// and the screen area around it.
#include <QtCore/QRect>

#include <optional>

class QWidget;

namespace wexly {

class SourceEditorView;

namespace EditorGeometry {

// The character's rectangle (an empty character is a caret's width) in global coordinates;
// none when the view is in no window or the offset is outside the text.
std::optional<QRect> characterRect(const SourceEditorView& view, int offset);
// The available area of the screen that holds the point, else of the primary screen.
std::optional<QRect> screenArea(const QPoint& globalPoint);

} // namespace EditorGeometry
} // namespace wexly
