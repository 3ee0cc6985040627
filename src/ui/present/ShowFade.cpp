// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/ShowFade.h"

#include "ui/design/AccessibleHidden.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/platform/ReduceMotion.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>

namespace wexly {

// Covers part of a widget with a still picture, or plain black, and fades it to nothing. start()
// refuses when there would be nothing to see, otherwise it builds the overlay and sets its opacity
// running towards 0. The transition's ticks come back through frame(), which repaints until the
// run stops and then disposes of the widget, so callers need not delete it.
bool ShowFade::animates() { return !ReduceMotion::enabled(); }

Curve ShowFade::curve() { return animates() ? Curve::easeOut(seconds) : Curve::immediate(); }

ShowFader* ShowFader::start(QWidget& parent, const QRect& area, const QPixmap& still, double opacity)
{
    if (!ShowFade::animates() || !parent.isVisible() || area.isEmpty() || opacity <= 0)
        return nullptr;
    auto* fader = new ShowFader(parent, still, std::min(opacity, 1.0));
    fader->setGeometry(area);
    fader->show();
    fader->raise();
    fader->m_opacity.animateTo(0, ShowFade::curve());
    return fader;
}

ShowFader::ShowFader(QWidget& parent, const QPixmap& still, double opacity)
    : QWidget(&parent), m_still(still), m_opacity(opacity, [this] { frame(); })
{
    setObjectName(QStringLiteral("presentationFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleHidden(this);
}

void ShowFader::frame()
{
    // This runs inside a callback of m_opacity, which the widget owns, so deletion waits for the
    // event loop; hide() takes the still away at once.
    if (!m_opacity.isRunning()) {
        hide();
        deleteLater();
        return;
    }
    // Views that come back as the show ends are made after it: it stays over them.
    raise();
    update();
}

void ShowFader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity.value());
    if (m_still.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawPixmap(rect(), m_still);
}

} // namespace wexly
