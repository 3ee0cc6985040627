// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/Capsule.h"

#include "ui/project/ChromePainting.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace wexly {

// Lines controls up on one painted capsule that grows with each control added; sizeHint() measures
// the row and resizeEvent() places it.
Capsule::Capsule(QWidget* parent) : QWidget(parent) {}

void Capsule::add(QWidget* control)
{
    control->setParent(this);
    m_controls.append(control);
    setFixedSize(sizeHint());
}

QSize Capsule::sizeHint() const
{
    int w = 4, h = 28;
    for (const QWidget* control : m_controls) {
        // A control without a valid hint counts with its present size. resizeEvent() has to choose
        // in the same way, or the row would not fit: two controls 28 wide make 4 + 56 = 60.
        const QSize size = control->sizeHint().isValid() ? control->sizeHint() : control->size();
        w += size.width();
        h = std::max(h, size.height());
    }
    return {w, h};
}

void Capsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), 16, this);
}

void Capsule::resizeEvent(QResizeEvent*)
{
    int x = 2;
    for (QWidget* control : m_controls) {
        const QSize size = control->sizeHint().isValid() ? control->sizeHint() : control->size();
        control->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
}

} // namespace wexly
