// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AccessibleText.h"

#include <QtWidgets/QWidget>

namespace wexly {

void setAccessibleNameIfChanged(QWidget* widget, const QString& name)
{
    if (widget && widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setAccessibleDescriptionIfChanged(QWidget* widget, const QString& description)
{
    if (widget && widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace wexly
