// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every keyboard shortcut of a menu bar, read from the live menus: one group per top-level
// menu, its items in menu order with nested submenus flattened in place.

#include "ui/platform/KeyChord.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QKeySequence;
class QMenuBar;

namespace wexly::ShortcutList {

struct Item {
    QString title;
    QString keys; // as shown
    QString id() const { return title + keys; }
    friend bool operator==(const Item&, const Item&) = default;
};

struct Group {
    QString menu;
    QList<Item> items;
    QString id() const { return menu; }
    friend bool operator==(const Group&, const Group&) = default;
};

// The groups of a menu bar; nothing without one. Each top-level menu is told it is about to
// show first, as before a shortcut lookup, so a menu brought up to date on demand is current.
// Separators, hidden items and items without title or shortcut are left out; disabled ones stay.
QList<Group> fromMenuBar(QMenuBar* bar);
// The chord of a key sequence's first combination: Ctrl is Command, Alt Option, Meta Control.
KeyChord chord(const QKeySequence& sequence);
// The shown form of a key sequence, as every chord is shown (KeyChord::text).
QString describe(const QKeySequence& sequence);

} // namespace wexly::ShortcutList
