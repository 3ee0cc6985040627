// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FileChip.h"

#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Draws and sizes a capsule button from a look, a label and a scale. The setters store a value and
// ask for a new layout only where it can change the size, otherwise just for a repaint.
// naturalWidth and paintEvent count padding, symbol, spacing and cut text alike, so both must
// change together. A menu opens from a click or from a context menu event, never from both, and
// either way through showMenu.
QColor chipTint(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

FileChip::FileChip(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    // Focus comes by Tab only, so a click on a chip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_look.textFont = Theme::font(10.5, QFont::Medium);
    m_look.color = Theme::text2();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_menuOnClick)
            showMenu(mapToGlobal(QPoint(0, height())));
    });
}

FileChip::~FileChip() = default;

void FileChip::setLook(const Look& look)
{
    m_look = look;
    updateGeometry();
    update();
}

void FileChip::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    // Replaces an accessible name set before, so a caller that wants another one sets it after the
    // label.
    setAccessibleName(label.left(textLimit));
    updateGeometry();
    update();
}

void FileChip::setScale(double scale)
{
    // paintEvent divides by the scale, so zero, negative and non-finite values are ignored and the
    // last good one stays.
    if (!std::isfinite(scale) || scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

void FileChip::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void FileChip::setMenu(std::function<QList<PopUpItem>()> items, bool onClick)
{
    m_menu = std::move(items);
    m_menuOnClick = onClick;
}

double FileChip::naturalWidth() const
{
    const QString shown = m_label.left(textLimit);
    double width = 2 * m_look.padding;
    if (!m_look.symbol.isEmpty())
        width += m_look.symbolSize;
    // Spacing counts only between a symbol and a text. With the default look and a text 40 wide
    // this gives 14 + 9.5 + 3 + 40 = 66.5.
    if (!shown.isEmpty())
        width += (m_look.symbol.isEmpty() ? 0 : m_look.spacing) + QFontMetricsF(m_look.textFont).horizontalAdvance(shown);
    return width;
}

QSize FileChip::sizeHint() const
{
    return QSize(int(std::ceil(naturalWidth() * m_scale)), int(std::ceil(m_look.height * m_scale)));
}

void FileChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.scale(m_scale, m_scale);
    // The painter is scaled, so the widget's size is taken back to natural units: 34 by 9 pixels
    // at scale 0.5 are drawn as 68 by 18.
    const QRectF shape(0, 0, width() / m_scale, height() / m_scale);
    const double radius = shape.height() / 2;
    if (m_look.hoverHighlight) {
        HoverButtonStyle style;
        style.paintBehind(painter, shape, this, {m_hovered ? 1.0 : 0.0, isDown() ? 1.0 : 0.0});
    }
    if (m_look.fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(chipTint(Theme::resolve(*m_look.fill, this), m_look.fillOpacity));
        painter.drawRoundedRect(shape, radius, radius);
    }
    if (m_look.outline) {
        painter.setPen(QPen(chipTint(Theme::resolve(*m_look.outline, this), m_look.outlineOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so that the stroke is not cut off at the widget's edge.
        painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    const QColor color = Theme::resolve(m_look.color, this);
    const QRectF inner = shape.adjusted(m_look.padding, 0, -m_look.padding, 0);
    const QFontMetricsF metrics(m_look.textFont);
    const QString shown = m_label.left(textLimit);
    const double symbolWidth = m_look.symbol.isEmpty() ? 0 : m_look.symbolSize;
    const double gap = m_look.symbol.isEmpty() || shown.isEmpty() ? 0 : m_look.spacing;
    const double room = std::max(0.0, inner.width() - symbolWidth - gap);
    // The extra 0.5 keeps a rounding difference from eliding a text that just fits.
    const QString line = metrics.elidedText(shown, Qt::ElideRight, room + 0.5);
    const double total = symbolWidth + gap + std::min(room, metrics.horizontalAdvance(line));
    const double left = inner.center().x() - total / 2;
    if (symbolWidth > 0)
        SymbolIcon::paint(painter, QRectF(left, inner.top(), symbolWidth, inner.height()), m_look.symbol, color,
                          m_look.symbolSize, m_look.symbolWeight);
    if (!line.isEmpty()) {
        painter.setFont(m_look.textFont);
        painter.setPen(color);
        painter.drawText(QRectF(left + symbolWidth + gap, inner.top(), room + 1, inner.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
    }
}

bool FileChip::event(QEvent* event)
{
    if (const std::optional<bool> hovered = hoverChange(*event)) {
        m_hovered = *hovered;
        update();
    }
    return QAbstractButton::event(event);
}

void FileChip::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even with nothing to show, since an ignored context menu event would go on to the
    // parent widget.
    if (!m_menu || m_menuOnClick) {
        event->accept();
        return;
    }
    showMenu(event->globalPos());
    event->accept();
}

void FileChip::showMenu(QPoint global)
{
    if (!m_menu)
        return;
    // The items are made anew at each showing, so they follow the state of that moment; an empty
    // list opens nothing.
    const QList<PopUpItem> items = m_menu();
    if (!items.isEmpty())
        PopUpMenu::show(items, global);
}

} // namespace wexly
