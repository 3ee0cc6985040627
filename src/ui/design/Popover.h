// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A popover: one frame of its own over the window, anchored to a control, with a small arrow
// on the side that faces it. It opens on the side it is asked for, or on the other one when the
// screen has no room there; a click outside it or Escape closes it. It holds one content widget.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

namespace wexly {

// The press that closes a popover from outside also reaches its anchor when it lands there: the
// anchor's click must then not open the popover again. The anchor reports the close and its
// presses, and asks before acting on a click.
class PopoverReopenGuard {
public:
    // The popover closed; the mark lasts until the event loop's next turn.
    void closed(QObject* context);
    void pressed() { m_swallow = m_closedJustNow; }
    // Whether this click is the closing press's and must be ignored.
    bool swallowsClick();

private:
    bool m_closedJustNow = false;
    bool m_swallow = false;
};

class Popover : public QWidget {
    Q_OBJECT
public:
    // The side of the anchor the popover opens on.
    enum class Edge { top, bottom, leading, trailing };
    static constexpr int arrowLength = 7;
    static constexpr int arrowWidth = 14;
    static constexpr int gap = 2;
    static constexpr int screenMargin = 6;
    static constexpr double radius = 10;

    // The frame for content of `size` next to `anchor` (both in screen coordinates) on `edge`,
    // kept inside `screen`; the side it ends up on is written to `used`.
    static QRect frame(QSize size, const QRect& anchor, Edge edge, const QRect& screen, Edge* used);

    explicit Popover(QWidget* content, QWidget* parent = nullptr);
    ~Popover() override;

    QWidget* content() const { return m_content; }
    // Opens next to a control on `edge`, or on its other side when the screen lacks room.
    void open(QWidget* anchor, Edge edge);
    void open(const QRect& globalAnchor, Edge edge);
    // The side it opened on last.
    Edge edge() const { return m_edge; }
    // Fits the frame to content whose size changed, at the same anchor, while open.
    void refit();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place(Edge edge);
    void layOut();
    void ringFirstStop();

    QPointer<QWidget> m_content;
    Edge m_edge = Edge::bottom;
    Edge m_asked = Edge::bottom;
    QRect m_anchor; // in screen coordinates
};

} // namespace wexly
