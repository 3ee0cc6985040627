// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/WidgetOpacity.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace wexly {

// Puts an opacity effect on the widget, reuses it on later calls and drops it at full opacity.
void applyWidgetOpacity(QWidget* widget, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1) {
        // Qt deletes the effect it held; one of another kind fails the cast and stays.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(0.0, opacity));
}

} // namespace wexly
