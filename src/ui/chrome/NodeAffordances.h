// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The direct additions beside the one selected node: for a composite part, a chip per optional
// slot it lacks, under its bottom-left corner; for a table, plus buttons that append a column
// and a row, 16 points outside its right and bottom edges. Nothing during a gesture or for any
// other selection. The buttons keep their size at every zoom; only their places follow it.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QUuid>

class QWidget;

namespace wexly {

class Button;

class NodeAffordances final : public CanvasLayer {
public:
    explicit NodeAffordances(const CanvasContext& context);
    ~NodeAffordances() override;

    void paint(QPainter&) override {}
    void sync() override;

    // The chips' roles, in order (none unless a composite part is selected).
    const QList<QString>& chipRoles() const { return m_roles; }
    QList<Button*> buttons() const;
    // Where the column and row buttons are centred now (screen points), when a table is selected.
    QList<QPointF> plusCentres() const;
    // The grips of the selected table, while they show.
    QWidget* lineHandles() const { return m_handles; }

private:
    void place();
    void clear();

    QList<QPointer<Button>> m_buttons;
    QList<QString> m_roles;
    bool m_table = false;
    // Kept across rebuilds while the same table stays selected, so a grip drag survives them.
    QPointer<QWidget> m_handles;
    QUuid m_handlesTable;
};

} // namespace wexly
