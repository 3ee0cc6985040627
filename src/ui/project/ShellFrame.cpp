// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ShellFrame.h"

#include <QtWidgets/QWidget>

namespace wexly {

namespace {

// Marks a widget through a dynamic property, then finds it again by climbing the parents, stopping
// at the topmost widget when none is marked. A marked widget passed in is its own origin.
const char* const shellProperty = "wexlyShellSpace";

} // namespace

void markShell(QWidget* root) { root->setProperty(shellProperty, true); }

Rect shellFrame(const QWidget* widget)
{
    const QWidget* root = widget;
    while (root->parentWidget() && !root->property(shellProperty).toBool())
        root = root->parentWidget();
    const QPoint origin = widget->mapTo(root, QPoint(0, 0));
    return {double(origin.x()), double(origin.y()), double(widget->width()), double(widget->height())};
}

} // namespace wexly
