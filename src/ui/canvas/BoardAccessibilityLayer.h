// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's nodes for screen readers. The node layers are rasterised and expose no
// structure, so this layer offers one virtual accessible element per node on the canvas (at
// most `maximumElements`, in document order) inside a container named after the board. The
// container is a child of the canvas widget's own accessible interface. The layer paints
// nothing; the stage keeps it only while `wanted()` holds.

#include "domain/core/IdHash.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QAccessible>

class QAccessibleInterface;

namespace wexly {

class BoardModel;

class BoardAccessibilityLayer final : public CanvasLayer {
public:
    static constexpr int maximumElements = 300;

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

    BoardModel& board() const { return m_context.board; }
    BoardCanvasView& view() const { return m_context.view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void invalidate();
    void refresh() const;
    void selectionMoved();

    QAccessible::Id m_containerID = 0;
    mutable bool m_dirty = true;
    mutable QList<QUuid> m_ids;
    mutable IdMap<QAccessible::Id> m_elements;
    QList<QUuid> m_lastSelection;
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
