// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/CanvasInput.h"

#include "canvas/BoardCanvasView.h"

namespace wexly {

CanvasInput::CanvasInput(BoardCanvasView& view) : m_view(view) {}

CanvasInput::~CanvasInput() = default;

double BoardCanvasView::toolbarX(double width) const
{
    return width / 2;
}

bool BoardCanvasView::event(QEvent* event) { return QWidget::event(event); }
void BoardCanvasView::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
void BoardCanvasView::moveEvent(QMoveEvent* event) { QWidget::moveEvent(event); }
void BoardCanvasView::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void BoardCanvasView::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }
void BoardCanvasView::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void BoardCanvasView::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }
void BoardCanvasView::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void BoardCanvasView::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }
void BoardCanvasView::wheelEvent(QWheelEvent* event) { QWidget::wheelEvent(event); }
void BoardCanvasView::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void BoardCanvasView::keyReleaseEvent(QKeyEvent* event) { QWidget::keyReleaseEvent(event); }
void BoardCanvasView::enterEvent(QEnterEvent* event) { QWidget::enterEvent(event); }
void BoardCanvasView::leaveEvent(QEvent* event) { QWidget::leaveEvent(event); }
void BoardCanvasView::focusInEvent(QFocusEvent* event) { QWidget::focusInEvent(event); }
void BoardCanvasView::focusOutEvent(QFocusEvent* event) { QWidget::focusOutEvent(event); }
void BoardCanvasView::dragEnterEvent(QDragEnterEvent* event) { QWidget::dragEnterEvent(event); }
void BoardCanvasView::dragMoveEvent(QDragMoveEvent* event) { QWidget::dragMoveEvent(event); }
void BoardCanvasView::dragLeaveEvent(QDragLeaveEvent* event) { QWidget::dragLeaveEvent(event); }
void BoardCanvasView::dropEvent(QDropEvent* event) { QWidget::dropEvent(event); }

} // namespace wexly
