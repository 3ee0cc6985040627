// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small round mark beside a selected node that an agent placed: it sits left of the node's
// top-left corner while that node alone is selected and no gesture is under way, and its hover
// name tells who placed the node and when, and who changed it since. It does nothing else.

#include "domain/content/ThemeColor.h"

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <optional>

namespace wexly {

class BoardModel;

class ProvenanceBadge final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;

    // The badge the board calls for now; none unless one agent-placed node alone is selected
    // and the pointer is idle.
    static ProvenanceBadge* make(const BoardModel& board, QWidget* parent);
    // Where its centre goes on the canvas for the selected node; none when it shows no badge.
    static std::optional<QPointF> centre(const BoardModel& board);
    // The fill for the node's author.
    static ThemeColor fill(const BoardModel& board, const QUuid& id);

    const QUuid& node() const { return m_node; }
    const ThemeColor& fillColor() const { return m_fill; }
    // Moves it to the node's place in the current viewport.
    void place(const BoardModel& board);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProvenanceBadge(const QUuid& node, ThemeColor fill, const QString& detail, QWidget* parent);

    QUuid m_node;
    ThemeColor m_fill;
};

} // namespace wexly
