// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/GlassPanel.h"

#include "ui/design/Appearance.h"
#include "ui/design/Environment.h"
#include "ui/design/PerfFlags.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

// The hairline over the content in the solid look; it lets the pointer through.
class GlassPanel::Border : public QWidget {
public:
    explicit Border(GlassPanel* panel) : QWidget(panel), m_panel(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_panel->drawsSolid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
        painter.setBrush(Qt::NoBrush);
        const double r = m_panel->radius();
        // Stroked inside the shape's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    }

private:
    GlassPanel* m_panel;
};

QColor glassFill(bool dark)
{
    // Our stand-in for the platform's glass, which blurs what lies behind: without the blur a
    // see-through fill let a white slide wash out the white labels over it, so the panel colour
    // is opaque.
    QColor fill = Theme::resolve(Theme::panel(), dark);
    fill.setAlphaF(1);
    return fill;
}

GlassPanel::GlassPanel(QWidget* content, double radius, bool interactive, bool behind, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_interactive(interactive), m_behind(behind), m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowRoom, shadowRoom, shadowRoom, shadowRoom);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    m_border = new Border(this);
    m_border->raise();
}

QRectF GlassPanel::shapeRect() const
{
    return QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
}

bool GlassPanel::drawsSolid() const { return solidLook(glassStyle(this), PerfFlags::off()); }

bool GlassPanel::solidLook(GlassStyle style, const QSet<QString>& off)
{
    return style == GlassStyle::solid || off.contains(QStringLiteral("glass"));
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    const bool dark = Appearance::isDark(this);
    if (drawsSolid()) {
        Shadow::paintRoundedRect(painter, shape, m_radius, Theme::resolve(Theme::shadowSmall(), dark), 6, QPointF(0, 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::panel(), dark));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(glassFill(dark));
    }
    painter.drawRoundedRect(shape, m_radius, m_radius);
}

void GlassPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_border->setGeometry(shapeRect().toRect());
    m_border->raise();
}

bool GlassPanel::event(QEvent* event)
{
    // Content added later must stay under the border.
    if (event->type() == QEvent::ChildAdded && m_border)
        m_border->raise();
    return QWidget::event(event);
}

GlassPanel* glassPanel(QWidget* content, double radius, bool interactive, bool behind)
{
    return new GlassPanel(content, radius, interactive, behind);
}

} // namespace wexly
