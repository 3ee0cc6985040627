// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The palette of diagram modes and slide sizes above the tool bar. It places nothing
// itself: a choice arms the canvas interaction, and the next press or drag on the board
// places the frame. Drags that start on it stay on it.

#include "domain/board/BoardMode.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace wexly {

class CanvasInteraction;

class ModeChooser final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 300;

    explicit ModeChooser(CanvasInteraction& interaction, QWidget* parent = nullptr);

    // The mode row under the pointer, and whether the pointer is over the slide row.
    std::optional<BoardMode> hovered() const { return m_hovered; }
    bool slideHovered() const { return m_slideHovered; }

    // A row's hover: entering takes the highlight; leaving drops it only while the row still
    // holds it, so the next row's highlight survives events arriving out of order.
    void rowEntered(BoardMode mode);
    void rowLeft(BoardMode mode);
    void setSlideHovered(bool value);

signals:
    void hoverChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<CanvasInteraction> m_interaction;
    std::optional<BoardMode> m_hovered;
    bool m_slideHovered = false;
};

} // namespace wexly
