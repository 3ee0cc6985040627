// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chrome every comment card shares: the rounded panel with its line and shadow, the
// shield that keeps presses and wheels on the card from reaching the canvas, and the header
// drag that moves the card by the board model's commentCardOffset.

#include <QtWidgets/QWidget>

namespace wexly {

class BoardModel;

class CommentCard : public QWidget {
    Q_OBJECT
public:
    CommentCard(BoardModel& board, QWidget* parent);

    // A drag on the widget that travels 2 points moves the card.
    void makeDragHandle(QWidget* handle);
    // The height the layer allows the card.
    double limit() const { return m_limit; }
    void setLimit(double limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    virtual void limitChanged() {}

    BoardModel& m_board;

private:
    double m_limit = 600;
    QPointF m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    QSizeF m_startOffset;
};

} // namespace wexly
