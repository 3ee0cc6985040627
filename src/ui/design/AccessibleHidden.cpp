// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AccessibleHidden.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {

constexpr const char* hiddenProperty = "wexlyAccessibleHidden";

// Reads the mark on every question, since interfaces are cached per object.
class HiddenAwareInterface : public QAccessibleWidget {
public:
    explicit HiddenAwareInterface(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override
    {
        return isAccessibleHidden(widget()) ? QAccessible::NoRole : QAccessibleWidget::role();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (isAccessibleHidden(widget())) {
            state.invisible = true;
            state.focusable = false;
        }
        return state;
    }
    int childCount() const override { return isAccessibleHidden(widget()) ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return isAccessibleHidden(widget()) ? nullptr : QAccessibleWidget::child(index);
    }
};

} // namespace

void setAccessibleHidden(QWidget* widget, bool hidden)
{
    if (!widget || (widget->property(hiddenProperty).isValid() && isAccessibleHidden(widget) == hidden))
        return;
    if (!widget->property(hiddenProperty).isValid()) {
        // The first mark puts our interface in the cache in place of whatever was made before,
        // so that every later question reaches it; the cache drops it with the widget.
        QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
        if (!dynamic_cast<HiddenAwareInterface*>(existing)) {
            if (existing)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
            QAccessible::registerAccessibleInterface(new HiddenAwareInterface(widget));
        }
    }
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
