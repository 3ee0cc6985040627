// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/TabStripKeys.h"

#include <QtGui/QKeyEvent>

#include <algorithm>

namespace wexly {

// Finds the picked-out tab by asking isThis for each index up to the first match, then maps the
// key to a press there or a move clamped to the strip.
TabStripKey tabStripKey(const QKeyEvent& event, qsizetype count, const std::function<bool(qsizetype)>& isThis)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < count && at < 0; ++i)
        if (isThis(i))
            at = i;
    // Keys on the number pad carry KeypadModifier, so it is masked out; otherwise the pad's Enter
    // would count as modified.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || at < 0)
        return {};
    using Action = TabStripKey::Action;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return {Action::press, at};
    case Qt::Key_Left: return {Action::move, std::max<qsizetype>(0, at - 1)};
    case Qt::Key_Right: return {Action::move, std::min<qsizetype>(count - 1, at + 1)};
    case Qt::Key_Home: return {Action::move, 0};
    case Qt::Key_End: return {Action::move, count - 1};
    default: return {};
    }
}

} // namespace wexly
