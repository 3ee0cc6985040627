// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/MorphGhost.h"

#include "models/project/WindowLayout.h"
#include "services/platform/Clock.h"
#include "ui/design/Theme.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

// Paints a rounded card that moves and resizes between two rectangles while it fades, then calls
// back. One progress value, animated from 0 to 1 on a spring, drives the look: its change callback
// requests a repaint, and paintEvent() derives shape, radius and opacity from it. The done
// callback hangs on a separate timer, so it does not depend on the spring having settled.
MorphGhost::MorphGhost(WindowLayout::Morph morph, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_morph(morph), m_onDone(std::move(onDone)), m_progress(0, [this] { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (parent)
        setGeometry(parent->rect());
    m_progress.animateTo(1, Curve::spring(flight));
    m_doneTimer = Clock::shared().startSingleShot(doneDelayMs, [this] {
        if (m_onDone)
            m_onDone();
    });
}

MorphGhost::~MorphGhost() = default;

std::function<void()> MorphGhost::clearing(WindowLayout& layout, const QUuid& id)
{
    // Holds the layout weakly, so the function may run after the layout is gone. The id check
    // spares a newer flight that has replaced this one.
    return [layout = QPointer<WindowLayout>(&layout), id] {
        if (layout && layout->morph() && layout->morph()->id == id)
            layout->setMorph(std::nullopt);
    };
}

QRectF MorphGhost::shape() const
{
    const double t = m_progress.value();
    const Rect& a = m_morph.from;
    const Rect& b = m_morph.to;
    // The flight's rectangles are in window coordinates; subtracting this widget's own position
    // there makes them local.
    const QPointF origin = mapTo(window(), QPoint(0, 0));
    // Centre and size are interpolated apart. With midX going 100 to 300 and width 80 to 240, t =
    // 0.5 gives cx 200 and w 160, a left edge of 120 before the origin is taken off.
    const double cx = a.midX() + (b.midX() - a.midX()) * t;
    const double cy = a.midY() + (b.midY() - a.midY()) * t;
    const double w = a.width() + (b.width() - a.width()) * t;
    const double h = a.height() + (b.height() - a.height()) * t;
    return QRectF(cx - w / 2 - origin.x(), cy - h / 2 - origin.y(), w, h);
}

double MorphGhost::radius() const { return 6 + 6 * m_progress.value(); }
// Progress beyond 1 would make this negative, hence the clamp.
double MorphGhost::opacity() const { return std::clamp(1 - m_progress.value(), 0.0, 1.0); }

void MorphGhost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF rect = shape();
    QPainterPath path;
    path.addRoundedRect(rect, radius(), radius());
    // The lifted shadow: blur 18 moved 8 down, drawn as a few widening soft rings.
    QColor shadow = Theme::resolve(Theme::shadowLifted(), this);
    const double alpha = shadow.alphaF();
    // Rings grow the card by 18 down to 3 and each carries a sixth of the alpha, so the overlaps
    // add up and the shadow is densest near the card.
    for (int ring = 6; ring >= 1; --ring) {
        const double grow = ring * 3;
        QPainterPath soft;
        soft.addRoundedRect(rect.translated(0, 8).adjusted(-grow, -grow, grow, grow), radius() + grow, radius() + grow);
        shadow.setAlphaF(float(alpha / 6));
        painter.fillPath(soft, shadow);
    }
    QColor fill = Theme::resolve(Theme::panelSolid(), this);
    fill.setAlphaF(0.85f);
    painter.fillPath(path, fill);
    QColor ink = Theme::resolve(Theme::ink(), this);
    ink.setAlphaF(0.25f);
    painter.setPen(QPen(ink, 1));
    painter.drawPath(path);
}

} // namespace wexly
