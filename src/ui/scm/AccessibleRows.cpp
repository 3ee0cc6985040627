// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/AccessibleRows.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include <vector>

namespace wexly {

namespace {

// Puts painted lists into Qt's accessibility tree: one list node for a widget that also derives
// from AccessibleRows, and one item per row. install registers makeList, which answers with a
// RowsList when the widget passes the cast below, and with null otherwise so that Qt can look
// elsewhere. RowsList makes RowItem children on demand and keeps their ids. An item stores its
// list and index, and asks the list for text and place at the moment of the call, so changed rows
// need no update here.
AccessibleRows* rowsOf(QObject* object)
{
    return object ? dynamic_cast<AccessibleRows*>(object) : nullptr;
}

// One painted row. It reads its list through a guarded pointer, so it stays harmless when the
// list is gone (the accessibility cache owns it until then).
class RowItem final : public QAccessibleInterface {
public:
    RowItem(QWidget* list, int index) : m_list(list), m_index(index) {}

    // An item can outlast its row. When the list shrinks from 10 rows to 4, items 4 to 9 turn
    // invalid and answer with empty text and an empty rectangle, and they serve again if it grows
    // back.
    bool isValid() const override { return rows() && m_index < rows()->accessibleRowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? rows()->accessibleRowText(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The list answers in its own coordinates, but the interface wants screen coordinates; the
        // size is the same in both.
        const QRect local = rows()->accessibleRowRect(m_index);
        return QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // isValid must come first, because it also covers a list that is gone. A row scrolled out
        // of the list's rectangle counts as invisible.
        state.invisible = !isValid() || !m_list->rect().intersects(rows()->accessibleRowRect(m_index));
        return state;
    }

private:
    AccessibleRows* rows() const { return m_list ? rowsOf(m_list.data()) : nullptr; }

    QPointer<QWidget> m_list;
    int m_index;
};

class RowsList final : public QAccessibleWidget {
public:
    explicit RowsList(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

    int childCount() const override
    {
        const AccessibleRows* rows = rowsOf(widget());
        return rows ? rows->accessibleRowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Items are made when first asked for and kept for the list's life: a list of a
        // hundred thousand lines makes only those a reader visits.
        if (index >= int(m_items.size()))
            m_items.resize(index + 1, 0);
        if (!m_items[index])
            m_items[index] = QAccessible::registerAccessibleInterface(new RowItem(widget(), index));
        return QAccessible::accessibleInterface(m_items[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < int(m_items.size()); ++i)
            if (m_items[i] && QAccessible::accessibleInterface(m_items[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const AccessibleRows* rows = rowsOf(widget());
        if (!rows)
            return nullptr;
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < rows->accessibleRowCount(); ++i) {
            const QRect rect = rows->accessibleRowRect(i);
            if (rect.contains(local))
                return child(i);
            // Rows are expected to run from top to bottom, so the first one that starts below the
            // widget ends the search.
            if (rect.top() > widget()->height())
                break;
        }
        return nullptr;
    }

private:
    // Mutable because child() fills it on demand. The position is the row index and id 0 marks a
    // row not asked for yet: asking for row 50 first leaves 0 to 49 at 0.
    mutable std::vector<QAccessible::Id> m_items;
};

QAccessibleInterface* makeList(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && rowsOf(object) ? new RowsList(widget) : nullptr;
}

} // namespace

void AccessibleRows::install()
{
    // The static's initialiser runs once, so each list can call install without adding a second
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(makeList);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace wexly
