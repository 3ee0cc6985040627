// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pin of one thread on the canvas: its look from the thread and the board's comment state,
// a preview card while the pointer rests on it, open and close on a click, a move on a drag,
// and a context menu.

#include "domain/comments/BoardComment.h"
#include "ui/comments/CommentPinShape.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace wexly {

class BoardModel;
class CommentPinPlane;
class SessionsModel;

class CommentPin final : public QWidget {
    Q_OBJECT
public:
    // The room the widget keeps around the 28-point pin for the badge, the dot and the 1.08 growth:
    // the badge's ring reaches 6.75 points past the pin, 9.5 once grown about the tip.
    static constexpr int margin = 10;

    CommentPin(BoardModel& board, SessionsModel* sessions, QWidget* parent);
    void show(const BoardComment& thread);
    const BoardComment& thread() const { return m_thread; }
    // While dragged the pin is drawn away from its place and covers nothing there.
    bool dragging() const { return m_dragging; }
    // Paints what the widget shows, in its own coordinates.
    void paintPin(QPainter& painter) const;
    // A plane holding a pile of pins draws this one with the others in one picture and moves
    // them together; the pin then only takes the pointer and tells the plane when its look
    // changes. None puts it back on the canvas at the same place.
    void setDrawnBy(CommentPinPlane* plane);
    CommentPinPlane* drawnBy() const { return m_plane; }
    // Its place in the canvas's coordinates, in a plane or not.
    QPoint canvasPos() const;
    // Asks for the pin to be drawn again, by itself or by its plane.
    void refresh();
    // The same, only when it would look other than when last drawn.
    void refreshIfChanged();
    // The pin's look now.
    CommentPinShape shape() const;
    bool previewShown() const;
    // Puts the pin's bottom-left corner (the tip) on the canvas point.
    void anchorAt(QPointF tip);
    // The tip's point once the pin's plane has carried it there.
    void movedTo(QPointF tip) { m_tip = tip; }
    QStringList menuTitles() const;
    // Whether a point of the widget lies in the pin's pointer region: the bubble around the pin,
    // or around the preview card while it shows. Presses elsewhere go to the canvas.
    bool inRegion(QPointF point) const;

signals:
    void draggingChanged();
    // Drawn differently or at another size: hover, a drag's step.
    void lookChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setHovered(bool hovered);
    // Hands a pointer event outside the region to the canvas below.
    void forward(QMouseEvent* event);
    QRectF pinBox() const;
    // What a click on the pin does: opens its thread, or closes it when open.
    void toggleThread();

    BoardModel& m_board;
    SessionsModel* m_sessions;
    BoardComment m_thread;
    QPointF m_tip;
    bool m_hovered = false;
    bool m_pressed = false;
    QPointF m_pressAt;
    QPointF m_drag;
    bool m_dragging = false;
    bool m_forwarding = false; // a press outside the region went to the canvas
    QPointer<QWidget> m_canvas;
    QPointer<CommentPinPlane> m_plane;
    // The look last drawn: the pin's, and whether as its preview card.
    mutable std::optional<std::pair<CommentPinShape, bool>> m_drawn;
};

// Holds a pile of overlapping pins and draws them as one picture, kept while they only move
// together: a pan over thousands of threads on one note then moves and draws one widget, not
// every pin again. The pins in it still take the pointer; between them it reaches the canvas.
class CommentPinPlane final : public QWidget {
    Q_OBJECT
public:
    explicit CommentPinPlane(QWidget* parent);
    // The pins it draws, in board order; their places are read when it draws.
    void setPins(const QList<CommentPin*>& pins);
    void redraw();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointer<CommentPin>> m_pins;
    std::vector<QRect> m_places; // each pin's, in the plane
    QImage m_picture;
    bool m_dark = false;
};

} // namespace wexly
