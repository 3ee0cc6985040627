// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's nodes for screen readers. The node layers are rasterised and expose no
// structure, so this layer offers one virtual accessible element per node on the canvas (at
// most `maximumElements`, in document order) inside a container named after the board. The
// container is a child of the canvas widget's own accessible interface. The layer paints
// nothing; the stage keeps it only while `wanted()` holds.

#include "domain/core/IdHash.h"
#include "domain/table/TableMetrics.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QHash>

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QAccessible>

class QAccessibleInterface;

namespace wexly {

class BoardModel;

class BoardAccessibilityLayer final : public CanvasLayer {
public:
    static constexpr int maximumElements = 300;
    // The most cells of one table that get an element.
    static constexpr int maximumCells = 1000;

    explicit BoardAccessibilityLayer(const CanvasContext& context);
    ~BoardAccessibilityLayer() override;

    void paint(QPainter& painter) override;

    // Whether the stage should hold this layer: a screen reader (any assistive client) is
    // listening and the board is not being exported.
    static bool wanted(const BoardModel& board);

    // The container interface (owned by Qt's accessibility cache until the layer goes).
    QAccessibleInterface* container() const;
    // The nodes that have an element now, in order.
    const QList<QUuid>& elementIDs() const;
    // The element of one of those nodes; null for any other id.
    QAccessibleInterface* element(const QUuid& id) const;

    // Canvas coordinates of a node's element: its frame through the viewport, at least 1 × 1.
    QRectF elementRect(const QUuid& id) const;
    QString elementName(const QUuid& id) const;
    bool elementSelected(const QUuid& id) const;
    // The element's default action: this node alone becomes the selection.
    void press(const QUuid& id);

    // A table node's cells, row by row, without those a merged block covers; each is an
    // element under the table's, named by its text, selected while in the table's selected
    // range and focused while the keyboard is on it.
    const QList<TableMetrics::Cell>& cells(const QUuid& table) const;
    QAccessibleInterface* cellElement(const QUuid& table, TableMetrics::Cell cell) const;
    QString cellName(const QUuid& table, TableMetrics::Cell cell) const;
    QRectF cellRect(const QUuid& table, TableMetrics::Cell cell) const;
    bool cellSelected(const QUuid& table, TableMetrics::Cell cell) const;
    bool cellCurrent(const QUuid& table, TableMetrics::Cell cell) const;

    BoardModel& board() const { return m_context.board; }
    BoardCanvasView& view() const { return m_context.view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void invalidate();
    void refresh() const;
    void selectionMoved();
    void followCells(const QUuid& table);

    QAccessible::Id m_containerID = 0;
    mutable bool m_dirty = true;
    mutable QList<QUuid> m_ids;
    mutable IdMap<QAccessible::Id> m_elements;
    QList<QUuid> m_lastSelection;
    mutable IdMap<QList<TableMetrics::Cell>> m_cells;
    mutable QHash<QString, QAccessible::Id> m_cellElements;
    mutable IdSet m_followed;
};

// Tells when assistive technology starts or stops listening; the stage refreshes its slots then.
class AccessibilityActivation final : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit AccessibilityActivation(QObject* parent = nullptr);
    ~AccessibilityActivation() override;

    void accessibilityActiveChanged(bool active) override;

signals:
    void activeChanged(bool active);
};

} // namespace wexly
