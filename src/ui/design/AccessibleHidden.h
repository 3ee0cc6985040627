// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decorations that assistive tools should skip (a streak along the window edge, a card that
// flies between surfaces) and layers that are out of use for a while (a terminal card parked
// off screen). Their accessible interface reports no role and the invisible state while the
// mark is set; the mark can change at any time.

class QWidget;

namespace wexly {

void setAccessibleHidden(QWidget* widget, bool hidden = true);
bool isAccessibleHidden(const QWidget* widget);

} // namespace wexly
