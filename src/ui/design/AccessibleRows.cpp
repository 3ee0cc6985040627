// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AccessibleRows.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include <vector>

namespace wexly {

namespace {

// Presents rows that a widget paints itself as accessible objects, which assistive tools can walk,
// read and press. install() registers makeList() with Qt, which wraps a widget implementing
// AccessibleRows in a RowsList; that in turn makes a RowItem for a row when it is first asked for.
// An item holds only its list and index and asks the widget afresh for text, state and geometry.
// The list caches the row structure and the last reported selection, so the widget has to call
// rowsChanged() when its rows change and currentRowChanged() when the current row or the selection
// moves.
AccessibleRows* rowsOf(QObject* object)
{
    return object ? dynamic_cast<AccessibleRows*>(object) : nullptr;
}

class RowsList;

// Whether the keyboard is on the rows of a list.
bool focusOn(const QWidget* list, const AccessibleRows& rows)
{
    // The keyboard may sit on another widget that acts for the list; null means the list takes it
    // itself.
    const QWidget* owner = rows.accessibleFocusOwner();
    return (owner ? owner : list)->hasFocus();
}

RowsList* listOf(QWidget* widget);

// One painted row. It reads its list through a guarded pointer, so it stays harmless when the
// list is gone (the accessibility cache owns it until then).
class RowItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index is a position and not an identity: once row 2 is removed, the item for 2 describes
    // the row that moved up into its place.
    RowItem(QWidget* list, int index) : m_list(list), m_index(index) {}

    // An item past the end turns invalid when the list shrinks and valid again when it grows back,
    // so the other methods check this before they ask for the row.
    bool isValid() const override { return rows() && m_index < rows()->accessibleRowCount(); }
    // A painted row has no QObject behind it, which is why RowsList::indexOfChild() recognises
    // rows by their type.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return rows()->accessibleRowText(m_index);
        return t == QAccessible::Description ? rows()->accessibleRowDescription(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The row's rectangle is in the list's coordinates, while accessibility wants the
        // screen's; only the corner needs mapping.
        const QRect local = rows()->accessibleRowRect(m_index);
        return QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        return isValid() ? rows()->accessibleRowTraits(m_index).role : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A row that no longer exists reports itself invisible and nothing else, as there are no
        // traits to ask for.
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        const AccessibleRows::Traits traits = rows()->accessibleRowTraits(m_index);
        // Invisible follows the list, offscreen the row: in a visible list 300 high, a row
        // starting at 400 is offscreen but not invisible.
        state.invisible = !m_list->isVisible();
        state.offscreen = !m_list->rect().intersects(rows()->accessibleRowRect(m_index));
        state.focusable = m_list->focusPolicy() != Qt::NoFocus;
        // Focused needs both the keyboard on the list and this row as the current one. Active
        // needs only the latter, so it stays when the focus moves elsewhere.
        state.focused = focusOn(m_list, *rows()) && rows()->accessibleCurrentRow() == m_index;
        state.active = rows()->accessibleCurrentRow() == m_index;
        state.selectable = traits.selectable;
        state.selected = traits.selected;
        state.expandable = traits.expandable;
        // A row that cannot expand is neither expanded nor collapsed; one that can is exactly one
        // of them.
        state.expanded = traits.expandable && traits.expanded;
        state.collapsed = traits.expandable && !traits.expanded;
        state.checkable = traits.checkable;
        state.checked = traits.checkable && traits.checked;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result travels as a void pointer: the action interface is a
        // second base class and lies at another address than the object itself.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        const AccessibleRows::Traits traits = rows()->accessibleRowTraits(m_index);
        QStringList names;
        if (traits.pressable)
            names.append(pressAction());
        if (traits.menu)
            names.append(showMenuAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        // Actions are checked against the row's present traits, so a name it does not offer now is
        // ignored.
        if (!actionNames().contains(name))
            return;
        // After the reader's call has been answered: a press may open a menu or a dialog.
        const bool press = name == pressAction();
        // The lambda captures the list and index by value and never the item, which may be gone
        // when it runs. With the list as context, Qt drops the call if the list is destroyed
        // first.
        QMetaObject::invokeMethod(
            m_list, [list = m_list, index = m_index, press] {
                AccessibleRows* target = list ? rowsOf(list.data()) : nullptr;
                // Rows may have been removed between the request and this call, so the index is
                // checked again.
                if (!target || index >= target->accessibleRowCount())
                    return;
                if (press)
                    target->accessiblePressRow(index);
                else
                    target->accessibleShowRowMenu(index);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    AccessibleRows* rows() const { return m_list ? rowsOf(m_list.data()) : nullptr; }

    QPointer<QWidget> m_list;
    int m_index;
};

class RowsList final : public QAccessibleWidget {
public:
    // The widget has to implement AccessibleRows, since the result of rowsOf() is used unchecked;
    // makeList() makes sure of that.
    explicit RowsList(QWidget* widget) : QAccessibleWidget(widget, rowsOf(widget)->accessibleListRole()) {}

    QAccessible::Role role() const override { return rows() ? rows()->accessibleListRole() : QAccessible::List; }

    // Children are the top rows followed by the list's real widgets: with 3 top rows and 2 widgets
    // there are 5, and child 4 is the second widget. child() and indexOfChild() keep to the same
    // order.
    int childCount() const override { return int(childrenOf(-1).size()) + int(widgets().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<int>& top = childrenOf(-1);
        if (index < 0)
            return nullptr;
        if (index < top.size())
            return item(top[index]);
        const QList<QWidget*> extra = widgets();
        index -= int(top.size());
        return index < extra.size() ? QAccessible::queryAccessibleInterface(extra[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A nested row gives -1 here, because it is a child of its parent row and not of the list.
        if (const auto* row = dynamic_cast<const RowItem*>(child))
            return int(childrenOf(-1).indexOf(row->index()));
        const QList<QWidget*> extra = widgets();
        for (int i = 0; i < extra.size(); ++i) {
            if (child && child->object() == extra[i])
                return int(childrenOf(-1).size()) + i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const AccessibleRows* list = rows();
        if (!list)
            return nullptr;
        // Real widgets are tried before the rows, so they win where the two overlap.
        for (QWidget* extra : widgets()) {
            if (extra->isVisible() && QRect(extra->mapToGlobal(QPoint(0, 0)), extra->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(extra);
        }
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        // Goes through all rows, nested ones included, and returns the hit directly instead of its
        // top ancestor.
        for (int i = 0; i < list->accessibleRowCount(); ++i) {
            const QRect rect = list->accessibleRowRect(i);
            if (rect.contains(local))
                return item(i);
            // Rows are taken to run from top to bottom, so the first one starting below the widget
            // ends the search and a long list is not walked to its end.
            if (rect.top() > widget()->height())
                break;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const AccessibleRows* list = rows();
        // When the keyboard is not on the rows, it may still be in a child widget, which the base
        // class finds.
        if (!list || !focusOn(widget(), *list))
            return QAccessibleWidget::focusChild();
        const int current = list->accessibleCurrentRow();
        return current >= 0 && current < list->accessibleRowCount() ? item(current) : nullptr;
    }

    // Items are made when first asked for and kept for the list's life: a list of a hundred
    // thousand lines makes only those a reader visits.
    QAccessibleInterface* item(int index) const
    {
        if (index < 0 || !rows() || index >= rows()->accessibleRowCount())
            return nullptr;
        // Grows only as far as the highest row asked for; 0 marks a row whose item has not been
        // made.
        if (index >= int(m_items.size()))
            m_items.resize(index + 1, 0);
        // Registering hands the item to Qt's accessibility cache, which owns it from then on. Only
        // the id is kept here.
        if (!m_items[index])
            m_items[index] = QAccessible::registerAccessibleInterface(new RowItem(widget(), index));
        return QAccessible::accessibleInterface(m_items[index]);
    }

    // The rows listed directly under a row (-1: under the list).
    const QList<int>& childrenOf(int parent) const
    {
        // The result is a reference, so the empty case needs a list that outlives the call.
        static const QList<int> none;
        const AccessibleRows* list = rows();
        if (!list)
            return none;
        const int count = list->accessibleRowCount();
        if (!m_nested.has_value())
            m_nested = list->accessibleRowsNested();
        if (!*m_nested) {
            // A flat list: every row under the list, none under a row.
            if (parent >= 0)
                return none;
            // A flat list's content depends on its length alone, so comparing the sizes is enough
            // to know it is current.
            if (m_flat.size() != count) {
                m_flat.resize(count);
                for (int i = 0; i < count; ++i)
                    m_flat[i] = i;
            }
            return m_flat;
        }
        // A changed count rebuilds the tree by itself. Rows that change parents while their number
        // stays the same are noticed only after forget().
        if (m_counted != count) {
            m_children.assign(size_t(count) + 1, {});
            for (int i = 0; i < count; ++i) {
                const int up = list->accessibleRowTraits(i).parent;
                // Slot 0 holds the top rows and slot n + 1 the children of row n. A parent has to
                // come before its row, otherwise the row is listed at the top: parents -1, 0, 0, 5
                // for rows 0 to 3 give slot 0 the rows 0 and 3, and slot 1 the rows 1 and 2.
                // RowItem::parent() applies the same test, and the two must agree.
                m_children[size_t(up >= 0 && up < i ? up + 1 : 0)].append(i);
            }
            m_counted = count;
        }
        const size_t at = size_t(parent + 1);
        return at < m_children.size() ? m_children[at] : none;
    }

    // Drops the structure only. The items stay, since they hold no row data and serve whichever
    // row is at their index.
    void forget()
    {
        m_counted = -1;
        m_nested.reset();
    }

    // The rows whose selected state changed since the last call.
    QList<int> selectionChanges()
    {
        // Compares the rows selected now with those of the last call, in both directions: from 2
        // and 5 to 5 and 7, it returns 7 and 2. The first call returns all selected rows, because
        // nothing has been remembered yet.
        QSet<int> now;
        if (const AccessibleRows* list = rows()) {
            for (int i = 0; i < list->accessibleRowCount(); ++i) {
                if (list->accessibleRowTraits(i).selected)
                    now.insert(i);
            }
        }
        QList<int> changed;
        for (int i : std::as_const(now)) {
            if (!m_selected.contains(i))
                changed.append(i);
        }
        for (int i : std::as_const(m_selected)) {
            if (!now.contains(i))
                changed.append(i);
        }
        m_selected = std::move(now);
        return changed;
    }

private:
    AccessibleRows* rows() const { return rowsOf(widget()); }
    QList<QWidget*> widgets() const { return rows() ? rows()->accessibleRowWidgets() : QList<QWidget*>{}; }

    // Filled from const methods, since Qt's query functions are const; hence mutable, as for the
    // caches below.
    mutable std::vector<QAccessible::Id> m_items;
    mutable std::optional<bool> m_nested;
    mutable QList<int> m_flat;
    mutable std::vector<QList<int>> m_children;
    // The row count m_children was built for; -1 matches no count and so forces a rebuild.
    mutable int m_counted = -1;
    QSet<int> m_selected;
};

// Asking Qt creates the list's interface if there is none yet. The result is null when the
// widget's interface is of another kind.
RowsList* listOf(QWidget* widget)
{
    return widget ? dynamic_cast<RowsList*>(QAccessible::queryAccessibleInterface(widget)) : nullptr;
}

QAccessibleInterface* RowItem::parent() const
{
    RowsList* list = listOf(m_list);
    if (!list || !isValid())
        return list;
    // A parent that is not an earlier row counts as none, and the row then hangs under the list,
    // just as childrenOf() files it.
    const int up = rows()->accessibleRowsNested() ? rows()->accessibleRowTraits(m_index).parent : -1;
    return up >= 0 && up < m_index ? list->item(up) : list;
}

int RowItem::childCount() const
{
    RowsList* list = listOf(m_list);
    return list && isValid() ? int(list->childrenOf(m_index).size()) : 0;
}

QAccessibleInterface* RowItem::child(int index) const
{
    RowsList* list = listOf(m_list);
    if (!list || !isValid())
        return nullptr;
    const QList<int>& below = list->childrenOf(m_index);
    return index >= 0 && index < below.size() ? list->item(below[index]) : nullptr;
}

int RowItem::indexOfChild(const QAccessibleInterface* child) const
{
    RowsList* list = listOf(m_list);
    const auto* row = dynamic_cast<const RowItem*>(child);
    // Only direct children are found; a deeper row or a widget gives -1.
    return list && row && isValid() ? int(list->childrenOf(m_index).indexOf(row->index())) : -1;
}

// A class without Q_OBJECT reports the class name of its nearest base that has it, so two plain Qt
// names are let through along with our own. Null leaves the object to other factories.
QAccessibleInterface* makeList(const QString& className, QObject* object)
{
    // Our lists are widgets of ours: the class name is looked at before the object, since
    // objects of other libraries (a web view's items) come here too, and some of them cannot be
    // asked anything while they take the focus.
    if (!className.startsWith(u"wexly::") && className != u"QWidget" && className != u"QAbstractScrollArea")
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && rowsOf(object) ? new RowsList(widget) : nullptr;
}

} // namespace

// The static makes repeated calls harmless. It has to run before a list's interface is first asked
// for, because Qt caches interfaces per object.
void AccessibleRows::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeList);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibleRows::rowsChanged(QWidget* list)
{
    if (!QAccessible::isActive())
        return;
    RowsList* shown = listOf(list);
    if (!shown)
        return;
    // The cached structure goes before the event is sent, since a reader may ask for the children
    // while handling it.
    shown->forget();
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void AccessibleRows::currentRowChanged(QWidget* list)
{
    if (!QAccessible::isActive())
        return;
    RowsList* shown = listOf(list);
    AccessibleRows* rows = rowsOf(list);
    if (!shown || !rows)
        return;
    // Selection changes are announced even when the list lacks the keyboard; the focus event
    // further down is not.
    for (int index : shown->selectionChanges()) {
        if (QAccessibleInterface* row = shown->item(index)) {
            QAccessible::State flags;
            // The flag says which state changed, not its new value, so a row that lost its
            // selection sets it too. The reader gets the value from state().
            flags.selected = true;
            QAccessibleStateChangeEvent event(row, flags);
            QAccessible::updateAccessibility(&event);
        }
    }
    // A focus event from a list without the keyboard would draw the reader away from where the
    // person is typing.
    if (!focusOn(list, *rows))
        return;
    // Without a current row the index is out of range, item() returns null and no event is sent.
    if (QAccessibleInterface* row = shown->item(rows->accessibleCurrentRow())) {
        QAccessibleEvent event(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// Makes the row's item if needed, whether or not an assistive tool is active; null for an index
// out of range or a widget that is no such list.
QAccessibleInterface* AccessibleRows::rowInterface(QWidget* list, int index)
{
    RowsList* shown = listOf(list);
    return shown ? shown->item(index) : nullptr;
}

} // namespace wexly
