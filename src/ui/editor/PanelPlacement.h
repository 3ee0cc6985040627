// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the editor's floating panels go: pure functions of the text's rectangle on the screen
// (y grows downward), the panel's content and the screen's available area; the widgets only
// apply them. Every frame is kept inside the screen that holds the text.
#include <QtCore/QRect>

#include <optional>

namespace wexly::PanelPlacement {

// The fix menu.
constexpr int menuRowsShown = 8;
constexpr int menuRowHeight = 26;
constexpr int menuWidth = 360;
constexpr int menuPadding = 6;
constexpr int panelInset = 6;
constexpr int lineGap = 2;
int menuHeight(int actionCount);
// Below the text's line; above it when it would run past the screen's bottom.
QRect fixMenu(const QRect& text, int actionCount, const std::optional<QRect>& screen);

// The rename field.
constexpr int renameWidth = 260;
constexpr int renameHeight = 58;
QRect renameField(const QRect& text, const std::optional<QRect>& screen);

// The hover popup of `size` beside the character: its bottom 6 above the character, or below
// when that passes the top of the visible text; sideways 8 inside the visible text.
QRect hover(const QRect& character, const QSize& size, const QRect& visible, const std::optional<QRect>& screen);
// The signature bubble: 4 above the cursor's line, or below when that passes the visible top.
QRect signature(const QRect& cursor, const QSize& size, const QRect& visible, const std::optional<QRect>& screen);

// `frame` moved (not resized, unless larger than the screen) to lie inside `screen`.
QRect keptInside(const QRect& frame, const std::optional<QRect>& screen);

} // namespace wexly::PanelPlacement
