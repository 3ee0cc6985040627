// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QAccessible>

class QWidget;

namespace wexly {

// A list whose rows are painted, not widgets: it tells assistive technology how many rows it
// has, what each is called and where it stands, and each row becomes an item of the list's
// accessible tree. A tree nests each row under the row it opens from, so a reader hears its
// level; a row's default action does what a click on it does.
class AccessibleRows {
public:
    struct Traits {
        QAccessible::Role role = QAccessible::ListItem;
        // The row this one is listed under (a tree's open folder); -1 for the list itself.
        // A parent always comes before its rows.
        int parent = -1;
        bool selectable = false;
        bool selected = false;
        bool expandable = false;
        bool expanded = false;
        bool checkable = false;
        bool checked = false;
        // Whether the row has a default action ("Press").
        bool pressable = false;
        // Whether it has a menu ("ShowMenu").
        bool menu = false;
    };

    virtual ~AccessibleRows() = default;
    virtual int accessibleRowCount() const = 0;
    virtual QString accessibleRowText(int index) const = 0;
    // What a reader says after the name (a path, a shortcut).
    virtual QString accessibleRowDescription(int) const { return {}; }
    // In the list widget's coordinates.
    virtual QRect accessibleRowRect(int index) const = 0;
    virtual Traits accessibleRowTraits(int) const { return {}; }
    // Whether rows name parents (a tree): the list asks for it once per change.
    virtual bool accessibleRowsNested() const { return false; }
    virtual QAccessible::Role accessibleListRole() const { return QAccessible::List; }
    // The row the keyboard is on; -1 for none.
    virtual int accessibleCurrentRow() const { return -1; }
    // The widget whose focus puts the keyboard on the rows (a query field over its results);
    // null for the list itself.
    virtual QWidget* accessibleFocusOwner() const { return nullptr; }
    // What a click on the row does.
    virtual void accessiblePressRow(int) {}
    // Opens the row's menu.
    virtual void accessibleShowRowMenu(int) {}
    // Real widgets of the list (a name field over a row), after the rows.
    virtual QList<QWidget*> accessibleRowWidgets() const { return {}; }

    // Makes the accessible tree of every such list (once per process).
    static void install();
    // The rows came, went or moved: readers read the list again.
    static void rowsChanged(QWidget* list);
    // The keyboard's row moved (or the selection did): the reader follows it while the list
    // has the focus, and hears the changed selected state.
    static void currentRowChanged(QWidget* list);
    // The interface of a row, for tests; null when there is none.
    static QAccessibleInterface* rowInterface(QWidget* list, int index);
};

} // namespace wexly
