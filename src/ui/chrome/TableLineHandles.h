// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The grips around a selected table: a thin one left of every row and above every column,
// a square one at the top-left corner. A click selects the line (Shift extends the range),
// a drag moves the line or its selected block, a right click opens the line's menu, and the
// corner drags the whole table. The grips are painted by one overlay over the canvas that
// takes no input; only the two lanes and the corner are input areas of their own.

#include "domain/core/Geometry.h"
#include "ui/design/PopUpMenu.h"
#include "ui/structured/TableLineLayout.h"

#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace wexly {

class BoardModel;
class NodeState;

class TableLineHandles final : public QWidget {
    Q_OBJECT
public:
    // The line drag under way: rows or columns, the moving lines and the drag along the axis.
    struct Dragging {
        bool rows = true;
        TableLines::Span from;
        double offset = 0;
        friend bool operator==(const Dragging&, const Dragging&) = default;
    };
    enum class Area { rows, columns, corner };

    // Shown over `canvas`, which it covers.
    TableLineHandles(BoardModel& board, const QUuid& id, QWidget* canvas);
    ~TableLineHandles() override;

    const QUuid& id() const { return m_id; }
    // The grips as they lie now.
    const TableLines::Layout& layout();
    const std::optional<Dragging>& dragging() const { return m_dragging; }
    const std::optional<qint64>& target() const { return m_target; }
    // The input area of the row lane, the column lane or the corner (hidden while it has
    // nothing in view).
    QWidget* area(Area which) const;

    // The context menu of a line: each entry selects the line alone, then acts on it.
    static QList<PopUpItem> lineMenu(BoardModel& board, const QUuid& id, bool rows, qint64 index);

    // The grips, and while a line drag lasts its ghost and drop bar.
    static void paint(QPainter& painter, const TableLines::Layout& layout, const std::optional<Dragging>& dragging,
                      const std::optional<qint64>& target, bool dark);

    // The pointer on an input area, in global screen points.
    void press(Area area, QPointF global, Qt::MouseButton button);
    void move(QPointF global);
    void release(QPointF global, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void follow(NodeState* state);
    void placeAreas();
    void repaintChanged();
    QPointF local(QPointF global) const;
    std::optional<qint64> indexAt(bool rows, QPointF at) const;

    QPointer<BoardModel> m_board;
    QUuid m_id;
    QPointer<NodeState> m_state;
    std::optional<TableLines::Layout> m_layout;
    QPointer<QWidget> m_rowArea;
    QPointer<QWidget> m_columnArea;
    QPointer<QWidget> m_cornerArea;

    // The press being followed.
    struct Press {
        Area area = Area::rows;
        QPointF global;
        std::optional<qint64> index;
        bool moved = false;
    };
    std::optional<Press> m_press;
    std::optional<Dragging> m_dragging;
    std::optional<qint64> m_target;
    QRect m_painted;
};

} // namespace wexly
