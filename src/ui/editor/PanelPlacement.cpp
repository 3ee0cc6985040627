// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/PanelPlacement.h"

#include <algorithm>

namespace wexly::PanelPlacement {

// Computes screen frames for the editor's floating panels from plain rectangles and sizes, keeping
// no state between calls. The fix menu and the rename field start just under the text, while the
// hover popup and the signature bubble share beside(), which tries above the anchor first. Each
// path ends in keptInside(), so the screen limit overrides the earlier choices.
int menuHeight(int actionCount)
{
    // Ten actions count as eight rows: 26 * 8 + 2 * 6 = 220. Zero or a negative count leaves the
    // padding, 12.
    return menuRowHeight * std::clamp(actionCount, 0, menuRowsShown) + 2 * menuPadding;
}

QRect keptInside(const QRect& frame, const std::optional<QRect>& screen)
{
    if (!screen || !screen->isValid())
        return frame;
    QRect out = frame;
    // Shrinking comes before moving: std::clamp needs its upper bound not to lie below the lower
    // one, which holds once the frame fits.
    out.setWidth(std::min(frame.width(), screen->width()));
    out.setHeight(std::min(frame.height(), screen->height()));
    out.moveLeft(std::clamp(out.left(), screen->left(), screen->left() + screen->width() - out.width()));
    out.moveTop(std::clamp(out.top(), screen->top(), screen->top() + screen->height() - out.height()));
    return out;
}

QRect fixMenu(const QRect& text, int actionCount, const std::optional<QRect>& screen)
{
    const int height = menuHeight(actionCount);
    QRect frame(text.left() - panelInset, text.top() + text.height() + lineGap, menuWidth, height);
    // With text at top 1000, height 16, three actions and a screen ending at 1080, the menu would
    // span 1018 to 1108, so it moves up to 1000 - 2 - 90 = 908.
    if (screen && frame.top() + frame.height() > screen->top() + screen->height())
        frame.moveTop(text.top() - lineGap - height);
    return keptInside(frame, screen);
}

QRect renameField(const QRect& text, const std::optional<QRect>& screen)
{
    return keptInside(QRect(text.left() - panelInset, text.top() + text.height() + lineGap, renameWidth, renameHeight),
                      screen);
}

namespace {

QRect beside(const QRect& anchor, const QSize& size, const QRect& visible, int gap, int left,
             const std::optional<QRect>& screen)
{
    QRect frame(QPoint(left, anchor.top() - gap - size.height()), size);
    if (frame.top() < visible.top())
        frame.moveTop(anchor.top() + anchor.height() + gap);
    frame.moveLeft(std::max(frame.left(), visible.left() + 8));
    // Applied last, so the right margin wins when the panel is too wide for both.
    frame.moveLeft(std::min(visible.left() + visible.width() - size.width() - 8, frame.left()));
    return keptInside(frame, screen);
}

} // namespace

QRect hover(const QRect& character, const QSize& size, const QRect& visible, const std::optional<QRect>& screen)
{
    return beside(character, size, visible, 6, character.left(), screen);
}

QRect signature(const QRect& cursor, const QSize& size, const QRect& visible, const std::optional<QRect>& screen)
{
    return beside(cursor, size, visible, 4, cursor.left() - 8, screen);
}

} // namespace wexly::PanelPlacement
