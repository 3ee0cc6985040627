// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AccessibleTraits.h"

#include "ui/design/AccessibleHidden.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include <optional>

namespace wexly::AccessibleTraits {

namespace {

// The traits of one widget, kept by an object that lives with it.
class Holder final : public QObject {
public:
    // The class has no Q_OBJECT, so findChild() sees it as a plain QObject: this name is what
    // tells it from the widget's other children, and holderOf() must look for the same one.
    explicit Holder(QWidget* widget) : QObject(widget) { setObjectName(QStringLiteral("wexly.accessibleTraits")); }

    // An empty role or function means the trait was not set, and the interface then answers as an
    // ordinary widget would.
    std::optional<QAccessible::Role> role;
    std::function<bool()> selected;
    std::function<QString()> value;
    std::function<void()> press;
};

Holder* holderOf(const QWidget* widget)
{
    return widget ? widget->findChild<Holder*>(QStringLiteral("wexly.accessibleTraits"), Qt::FindDirectChildrenOnly) : nullptr;
}

// Makes the holder on first use. The widget must not be null; it owns the holder, which is why
// nothing here deletes it.
Holder& holder(QWidget* widget)
{
    if (Holder* found = holderOf(widget))
        return *found;
    return *new Holder(widget);
}

// A doubled ampersand is parked as a control character while single ones are removed, so "Save &&
// E&xit" becomes "Save & Exit".
QString withoutMnemonics(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

class TraitsInterface final : public QAccessibleWidget {
public:
    TraitsInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::Role role() const override
    {
        // Asked before the holder, so hiding a widget wins even over a role set with setRole().
        if (isAccessibleHidden(widget()))
            return QAccessible::NoRole;
        const Holder* traits = holderOf(widget());
        return traits && traits->role ? *traits->role : QAccessibleWidget::role();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (isAccessibleHidden(widget())) {
            state.invisible = true;
            state.focusable = false;
            return state;
        }
        // The button is asked directly, so the state is right even when the interface was made
        // with a role other than Button.
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            state.checkable = button->isCheckable();
            state.checked = button->isChecked();
            state.pressed = button->isDown();
        }
        if (const Holder* traits = holderOf(widget()); traits && traits->selected) {
            state.selectable = true;
            state.selected = traits->selected();
        }
        if (const Holder* traits = holderOf(widget()); traits && traits->value)
            state.hasPopup = true;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        const Holder* traits = holderOf(widget());
        // The value answers for the description too, and so takes the place of any description set
        // on the widget itself.
        if (traits && traits->value && (t == QAccessible::Value || t == QAccessible::Description))
            return traits->value();
        QString text = QAccessibleWidget::text(t);
        // A name given to the widget wins; the shown text only fills in for an empty one.
        if (t == QAccessible::Name && text.isEmpty())
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
                text = withoutMnemonics(button->text());
        return text;
    }
    int childCount() const override { return isAccessibleHidden(widget()) ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return isAccessibleHidden(widget()) ? nullptr : QAccessibleWidget::child(index);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is offered under the same condition that doAction() tests, so a disabled widget
        // neither lists it nor runs it.
        if (canPress() && widget()->isEnabled())
            names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name != QAccessibleActionInterface::pressAction() || !canPress() || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A function from setPress() goes before the click, so a button that has one runs it and
        // is not clicked.
        if (const Holder* traits = holderOf(widget()); traits && traits->press)
            traits->press();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            button->click();
    }

private:
    bool canPress() const
    {
        const Holder* traits = holderOf(widget());
        return (traits && traits->press) || qobject_cast<const QAbstractButton*>(widget());
    }
};

} // namespace

void adopt(QWidget* widget)
{
    if (!widget)
        return;
    // Asking makes an interface when none is cached yet, so there is usually one to replace here.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
    if (dynamic_cast<TraitsInterface*>(existing))
        return;
    // The first trait puts this interface in the cache in place of whatever was made before,
    // keeping that one's role, so that every later question reaches it; the cache drops it
    // with the widget.
    QAccessible::Role role = qobject_cast<QAbstractButton*>(widget) ? QAccessible::Button : QAccessible::Client;
    if (existing) {
        // The role is read first because deleting the interface by its id destroys the object that
        // would answer.
        role = existing->role();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    QAccessible::registerAccessibleInterface(new TraitsInterface(widget, role));
}

void adoptMade(QWidget* widget)
{
    if (!widget)
        return;
    // A listening tool hears of a widget as it is made and may have asked for its interface.
    if (QAccessible::isActive()) {
        adopt(widget);
        return;
    }
    // Registers directly, without asking for an existing interface. This relies on the widget
    // being new: one cached earlier would not be looked for or removed here.
    QAccessible::registerAccessibleInterface(
        new TraitsInterface(widget, qobject_cast<QAbstractButton*>(widget) ? QAccessible::Button : QAccessible::Client));
}

// Adopting again changes nothing, so traits may be set in any order and more than once; the last
// role given holds.
void setRole(QWidget* widget, QAccessible::Role role)
{
    if (!widget)
        return;
    adopt(widget);
    holder(widget).role = role;
}

void setSelected(QWidget* widget, std::function<bool()> selected)
{
    if (!widget)
        return;
    adopt(widget);
    // An empty function takes the trait away again, since the interface tests the function before
    // it reports the widget as selectable.
    holder(widget).selected = std::move(selected);
}

void setValue(QWidget* widget, std::function<QString()> value)
{
    if (!widget)
        return;
    adopt(widget);
    holder(widget).value = std::move(value);
}

void setPress(QWidget* widget, std::function<void()> press)
{
    if (!widget)
        return;
    adopt(widget);
    holder(widget).press = std::move(press);
}

void notifySelection(QWidget* widget)
{
    if (!widget || !QAccessible::isActive())
        return;
    // The flags of this event name which states changed, not their new values. A tool then asks
    // state(), which calls the stored function, so the new selection must be in place before this
    // is called.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace wexly::AccessibleTraits
