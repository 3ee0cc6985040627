// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive tools learn of a control beyond its name, where its class says something else:
// a role of its own (a painted widget that is a page tab or a button), whether it is the
// selected one of its group, the current value of a menu button, and what pressing it does.
// Every answer is read afresh when a tool asks; a change of the selection is announced with
// notifySelection().

#include <QtGui/QAccessible>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace wexly::AccessibleTraits {

void setRole(QWidget* widget, QAccessible::Role role);
// The widget becomes selectable; `selected` says whether it is selected now.
void setSelected(QWidget* widget, std::function<bool()> selected);
void setValue(QWidget* widget, std::function<QString()> value);
// The press action of a widget that is not a button (a button's press clicks it).
void setPress(QWidget* widget, std::function<void()> press);
// Tells listening tools that the selected state of `widget` may have changed.
void notifySelection(QWidget* widget);

// Puts the traits-aware interface in the accessibility cache for `widget` (idempotent).
void adopt(QWidget* widget);
// The same for a widget in its own constructor, before anything could ask for its interface:
// while no tool listens, none was made, and none is made only to be dropped (the question
// searches the interface factories for each class of the widget; hundreds of pins made at once
// paid most of their making for it).
void adoptMade(QWidget* widget);

} // namespace wexly::AccessibleTraits
