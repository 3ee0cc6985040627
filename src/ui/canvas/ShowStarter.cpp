// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/ShowStarter.h"

#include <QtWidgets/QWidget>

namespace wexly {

// The search begins at the widget itself and climbs parent by parent; a null widget gives null.
ShowStarter* ShowStarter::around(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* starter = dynamic_cast<ShowStarter*>(widget))
            return starter;
    }
    return nullptr;
}

} // namespace wexly
