// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/PanelPlacement.h"

#include <algorithm>

namespace wexly::PanelPlacement {

int menuHeight(int actionCount)
{
    return menuRowHeight * std::clamp(actionCount, 0, menuRowsShown) + 2 * menuPadding;
}

QRect keptInside(const QRect& frame, const std::optional<QRect>& screen)
{
    if (!screen || !screen->isValid())
        return frame;
    QRect out = frame;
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
    if (screen && frame.top() + frame.height() > screen->top() + screen->height())
        frame.moveTop(text.top() - lineGap - height);
    return keptInside(frame, screen);
}

QRect renameField(const QRect& text, const std::optional<QRect>& screen)
{
    return keptInside(QRect(text.left() - panelInset, text.top() + text.height() + lineGap, renameWidth, renameHeight),
                      screen);
}

} // namespace wexly::PanelPlacement
