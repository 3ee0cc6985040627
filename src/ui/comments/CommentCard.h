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
    // The height the card's content takes at a width of the card widget (its shadow's room included).
    int idealHeight(int width) const;
    // The room for the shadow around the panel, on every side.
    static constexpr int shadowRoom = 14;

signals:
    // The card took another height by itself, what it shows having changed.
    void refitted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    virtual void limitChanged() {}
    // Measures the content again before the card takes its height.
    virtual void fitContent() {}
    // The panel's width: the widget's less the shadow's room once it has been given one.
    int contentWidth() const;
    // Takes the height the content asks at the card's width.
    void fit();

    BoardModel& m_board;

private:
    double m_limit = 600;
    QPointF m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    QSizeF m_startOffset;
};

} // namespace wexly
