// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/PresentationColumn.h"

#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/present/PresentationControls.h"
#include "ui/present/PresentationNotesOverlay.h"
#include "ui/present/ShowFade.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QRegion>

#include <algorithm>

namespace wexly {

PresentationColumn::PresentationColumn(ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_presentation(model.presentation())
{
    setObjectName(QStringLiteral("slideShow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&m_presentation, &Presentation::showsNotesOverlayChanged, this, &PresentationColumn::sync);
    connect(&m_presentation, &Presentation::presenterOpenChanged, this, &PresentationColumn::sync);
    connect(&m_presentation, &Presentation::indexChanged, this, &PresentationColumn::place);
    connect(&m_presentation, &Presentation::leaving, this, &PresentationColumn::leave);
    setMouseTracking(true);
    sync();
    m_starting = false;
}

void PresentationColumn::sync()
{
    // An ending show closes its presenter first: no controls come back for its last moment.
    const bool running = m_presentation.isActive() && !m_presentation.isEnding();
    const bool controls = running && !m_presentation.presenterOpen();
    if (controls && !m_controls) {
        m_controls = new PresentationControls(m_presentation, this, m_starting);
        connect(m_controls, &PresentationControls::shownChanged, this, &PresentationColumn::place);
        m_controls->show();
    } else if (!controls && m_controls) {
        delete m_controls.data();
    }
    const bool notes = running && m_presentation.showsNotesOverlay();
    if (notes && !m_notes) {
        m_notes = new PresentationNotesOverlay(m_presentation, m_model, this);
        m_notes->show();
    } else if (!notes && m_notes) {
        delete m_notes.data();
    }
    place();
}

void PresentationColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Bottom up: the controls 28 above the bottom, the overlay 12 above them, both centred.
void PresentationColumn::place()
{
    QRegion taken;
    int bottom = height() - bottomPadding;
    if (m_controls) {
        const QSize size = m_controls->sizeHint();
        const QRect at((width() - size.width()) / 2, bottom - size.height(), size.width(), size.height());
        m_controls->setGeometry(at);
        // Also while it fades out, or it would not be drawn; a click there is then the column's.
        if (!m_controls->isHidden())
            taken += at;
        bottom = at.top() - spacing;
    }
    if (m_notes) {
        const int w = std::min(width(), PresentationNotesOverlay::panelWidth + 2 * PresentationNotesOverlay::outerPadding);
        // In a wider column the panel stays 900 wide and centred.
        const int h = std::clamp(m_notes->heightForWidth(w), 0, std::max(0, bottom));
        const QRect at((width() - w) / 2, bottom - h, w, h);
        m_notes->setGeometry(at);
        taken += at;
    }
    // Elsewhere the pointer reaches the canvas and its mask.
    // (An empty mask would clear it: a point outside stands for none.)
    setMask(taken.isEmpty() ? QRegion(-1, -1, 1, 1) : taken);
}

} // namespace wexly

namespace wexly {

void PresentationColumn::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_controls && !m_controls->shown() &&
        m_controls->geometry().contains(event->position().toPoint()))
        m_presentation.next();
}

void PresentationColumn::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    m_presentation.pointerMoved();
}

// What shows of the column stays behind as stills that fade out over the window.
void PresentationColumn::leave()
{
    QWidget* host = parentWidget();
    if (!host || !isVisible() || !ShowFade::animates())
        return;
    if (m_controls && !m_controls->isHidden() && m_controls->opacity() > 0) {
        const double opacity = m_controls->opacity();
        applyWidgetOpacity(m_controls, 1);
        const QPixmap still = m_controls->grab();
        ShowFader::start(*host, QRect(mapTo(host, m_controls->pos()), m_controls->size()), still, opacity);
    }
    if (m_notes && !m_notes->isHidden())
        ShowFader::start(*host, QRect(mapTo(host, m_notes->pos()), m_notes->size()), m_notes->grab());
}

} // namespace wexly
