// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AccessibleText.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace wexly {

// Accessible names, descriptions and button texts are compared with what the widget holds and
// written only when they differ; a null widget is ignored. For a button with a name of its own,
// the text changes while a temporary update handler swallows that button's name event. Two
// file-level variables hold the button and the earlier handler for that stretch, and are cleared
// after it.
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

namespace {

const QObject* quietName = nullptr;
QAccessible::UpdateHandler passedOn = nullptr;

// Drops the quiet object's name changes and hands every other event on as it would have gone.
void quietUpdate(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::NameChanged && event->object() == quietName)
        return;
    // The earlier handler is put back for this call, since an update sent while this one is
    // installed would come straight back here without end.
    QAccessible::UpdateHandler mine = QAccessible::installUpdateHandler(passedOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(mine);
}

} // namespace

void setButtonText(QAbstractButton* button, const QString& text)
{
    if (!button || button->text() == text)
        return;
    // The plain path serves a button whose name comes from its text, a call made while another
    // button is being muted, and a time when no reader listens.
    if (button->accessibleName().isEmpty() || quietName || !QAccessible::isActive()) {
        button->setText(text);
        return;
    }
    quietName = button;
    passedOn = QAccessible::installUpdateHandler(quietUpdate);
    button->setText(text);
    QAccessible::installUpdateHandler(passedOn);
    passedOn = nullptr;
    quietName = nullptr;
}

} // namespace wexly
