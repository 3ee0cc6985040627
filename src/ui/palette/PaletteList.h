// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command palette's list of entries under the query field.

#include "ui/design/AccessibleRows.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <utility>

namespace wexly {

class CommandPaletteView;

// The lazily drawn list: only the rows in view are painted.
class PaletteList : public QWidget, public AccessibleRows {
    Q_OBJECT
public:
    explicit PaletteList(CommandPaletteView& view, QWidget* parent = nullptr);

    static constexpr int rowHeight = 32;
    // A row's shortcut as drawn: a chord named as the menus name it, other keys as texts do.
    static QString shownShortcut(const QString& shortcut);
    // Recomputes the places of headers and rows for the shown list.
    void relayout();
    int contentHeight() const { return m_contentHeight; }
    int scrollOffset() const { return m_offset; }
    void setScrollOffset(int offset);
    // The row rectangle of an entry in the list's content coordinates.
    QRect rowRect(int index) const;
    // Header tops in content coordinates with their top padding, for tests.
    QList<std::pair<int, int>> headers() const;
    int indexAt(QPoint point) const;
    // The least scroll that shows the row.
    void scrollTo(int index);

    // Readers hear the highlighted row while the query field has the focus.
    int accessibleRowCount() const override;
    QString accessibleRowText(int index) const override;
    QString accessibleRowDescription(int index) const override;
    QRect accessibleRowRect(int index) const override;
    Traits accessibleRowTraits(int index) const override;
    int accessibleCurrentRow() const override;
    QWidget* accessibleFocusOwner() const override;
    void accessiblePressRow(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CommandPaletteView& m_view;
    QList<int> m_rowTops;
    QList<std::pair<int, int>> m_headers; // top, padding
    int m_contentHeight = 0;
    int m_offset = 0;
    int m_hovered = -1;
};

} // namespace wexly
