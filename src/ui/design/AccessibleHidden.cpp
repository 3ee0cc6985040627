// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AccessibleHidden.h"

#include "ui/design/AccessibleTraits.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {

constexpr const char* hiddenProperty = "wexlyAccessibleHidden";

} // namespace

void setAccessibleHidden(QWidget* widget, bool hidden)
{
    if (!widget || (widget->property(hiddenProperty).isValid() && isAccessibleHidden(widget) == hidden))
        return;
    // The interface that reads the mark on every question, since interfaces are cached per object.
    if (!widget->property(hiddenProperty).isValid())
        AccessibleTraits::adopt(widget);
    widget->setProperty(hiddenProperty, hidden);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(widget, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

bool isAccessibleHidden(const QWidget* widget)
{
    return widget && widget->property(hiddenProperty).toBool();
}

} // namespace wexly
