// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChromeBar.h"

#include "ui/design/Appearance.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/PerfFlags.h"
#include "ui/design/Theme.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace wexly {

namespace {

class Divider final : public QWidget {
public:
    Divider(double height, double space) : m_height(height), m_space(space)
    {
        setFixedSize(int(std::lround(1 + 2 * space)), int(std::lround(height)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(m_space, 0, 1, m_height), Theme::resolve(Theme::line(), this));
    }

private:
    double m_height;
    double m_space;
};

} // namespace

ChromeBar::ChromeBar(double radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(2);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    // A press on the bar leaves the keyboard where it was (with an in-place editor being typed
    // into): Qt hands it to the first ancestor that takes click focus, which would be the
    // canvas below, and the edit would end. The bar takes it and gives it straight back.
    setFocusPolicy(Qt::ClickFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != this && !isAncestorOf(now))
            m_focusBefore = now;
    });
    m_focusBefore = QApplication::focusWidget();
}

void ChromeBar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason && m_focusBefore && m_focusBefore->window() == window())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void ChromeBar::clear()
{
    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void ChromeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (GlassPanel::solidLook(glassStyle(this), PerfFlags::off())) {
        painter.setPen(QPen(Theme::resolve(Theme::line(), dark), 1));
        painter.setBrush(Theme::resolve(Theme::panel(), dark));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(glassFill(dark));
    }
    painter.drawRoundedRect(shape, m_radius, m_radius);
}

void ChromeBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width())
        emit widthChanged(width());
}

// Presses on the bar's own background stop here.
void ChromeBar::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ChromeBar::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ChromeBar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ChromeBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ChromeBar::wheelEvent(QWheelEvent* event) { event->accept(); }

QWidget* barDivider(double height, double space) { return new Divider(height, space); }

} // namespace wexly
