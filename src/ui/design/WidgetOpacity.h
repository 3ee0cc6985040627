// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace wexly {

// Draws the widget and its children at this opacity, through an opacity effect while it is
// below 1; at 1 the effect goes, so a widget at rest draws as it is, at no cost.
void applyWidgetOpacity(QWidget* widget, double opacity);

} // namespace wexly
