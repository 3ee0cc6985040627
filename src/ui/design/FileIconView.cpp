// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/FileIconView.h"

#include "ui/design/FileIcon.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

// Shows a file's icon at a fixed square size. The setters store values and request a repaint; each
// paint looks the icon up again from the name. The static paint uses no widget state, so other
// painting code can share it.
FileIconView::FileIconView(const QString& name, double size, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_tint(Theme::text2())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FileIconView::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void FileIconView::setIconSize(double size)
{
    m_size = size;
    // With a fixed size policy the hint decides the layout's size, so the layout must read it
    // again.
    updateGeometry();
    update();
}

void FileIconView::setTint(const ThemeColor& tint)
{
    m_tint = tint;
    update();
}

QSize FileIconView::sizeHint() const
{
    // Rounded up so a fractional size is not clipped: 16.5 gives 17.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void FileIconView::paint(QPainter& painter, const QRectF& box, const QString& name, double size, const QColor& tint)
{
    const QRectF square(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    if (const auto image = FileIcon::image(name)) {
        // Keeps the render hints from leaking into the caller's painter.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        image->paint(painter, square);
        painter.restore();
        return;
    }
    SymbolIcon::paint(painter, square, FileIcon::symbol(name), tint, size * 0.78);
}

void FileIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_name, m_size, Theme::resolve(m_tint, this));
}

} // namespace wexly
