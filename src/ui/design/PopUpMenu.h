// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A context-style menu shown at the pointer, built from plain item values whose actions are
// callbacks.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <functional>
#include <memory>
#include <variant>

class QAction;
class QMenu;
class QWidget;

namespace wexly {

struct PopUpItem {
    struct Action {
        std::function<void()> run;
    };
    struct Submenu {
        QList<PopUpItem> items;
    };
    struct Divider {};
    // A heading over the entries after it.
    struct Section {};
    using Kind = std::variant<Action, Submenu, Divider, Section>;

    QString title;
    Kind kind;
    bool checked = false;
    // Shows the title in the platform's red.
    bool destructive = false;
    // Drawn before the title; a checked entry with an icon shows the icon in place of the
    // check mark.
    QIcon icon;
    // Shown dimmed, and choosing it does nothing.
    bool disabled = false;

    static PopUpItem action(const QString& title, bool checked, bool destructive, std::function<void()> run);
    static PopUpItem action(const QString& title, std::function<void()> run) { return action(title, false, false, std::move(run)); }
    // The same entry, dimmed when `disabled`.
    PopUpItem disabledWhen(bool disabled) const;
    // A submenu shows neither a check mark nor a red title.
    static PopUpItem submenu(const QString& title, const QList<PopUpItem>& items);
    static PopUpItem divider();
    static PopUpItem section(const QString& title);
};

namespace PopUpMenu {

// Builds the menu and shows it at the pointer; returns once it has closed. The actions of the
// menu stay alive until the next menu is shown.
void show(const QList<PopUpItem>& items);
// The same at a point on the screen.
void show(const QList<PopUpItem>& items, QPoint globalPosition);
// The same from a control: below it, or above it when below it would pass the bottom of the
// control's window; kept within the window's sides.
void show(const QList<PopUpItem>& items, const QWidget* anchor);
// Where a menu of `size` opens from a control of `anchor` in a window of `window` (all on the
// screen).
QPoint placeBeside(QSize size, const QRect& anchor, const QRect& window);

// The menu of the items, kept (with their actions) until the next build or show.
QMenu* build(const QList<PopUpItem>& items);
// Whether a built menu entry draws its title in red.
bool isDestructive(const QAction* action);

} // namespace PopUpMenu

} // namespace wexly
