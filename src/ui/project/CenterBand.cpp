// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/CenterBand.h"

#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "ui/comments/CommentsTray.h"
#include "ui/project/HelpCapsule.h"
#include "ui/project/LocationButton.h"
#include "ui/project/PresentButton.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/project/SurfaceToggle.h"
#include "ui/project/TerminalCapsule.h"
#include "ui/project/WindowGeometry.h"
#include "ui/tours/TourButton.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

#include <cmath>

namespace wexly {

CenterBand::CenterBand(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent)
    : QWidget(parent), m_model(model), m_parts(parts)
{
    setObjectName(QStringLiteral("centerBand"));
    m_location = new LocationButton(model.project(), model.boards(), model.layout(), parts, this);
    m_help = new HelpCapsule(parts, this);
    m_toggle = new SurfaceToggle(model.layout(), parts, this);
    m_terminal = new TerminalCapsule(model, parts, this);
    refresh();
}

void CenterBand::refresh()
{
    // The board's own controls exist only on the board surface.
    const bool board = m_model.layout().surface() == Surface::board;
    if (board && !m_present) {
        m_tour = m_parts.make(ProjectWindowParts::Piece::tourButton, this);
        m_comments = m_parts.make(ProjectWindowParts::Piece::commentsTray, this);
        m_present = new PresentButton(m_model.boards(), m_model.layout(), m_parts, this);
        for (QWidget* widget : {m_tour, m_comments, static_cast<QWidget*>(m_present)})
            widget->show();
    } else if (!board && m_present) {
        delete m_tour;
        delete m_comments;
        delete m_present;
        m_tour = m_comments = nullptr;
        m_present = nullptr;
    }
    m_location->setShowsProject(!m_model.layout().leftOpen());
    m_location->refresh();
    m_toggle->refresh();
    if (m_present)
        m_present->refresh();
    place(m_windowWidth);
}

void CenterBand::place(double windowWidth)
{
    m_windowWidth = windowWidth;
    const WindowGeometry::Inputs in = WindowGeometry::inputs(
        {windowWidth, 0}, m_model.layout().current(), m_model.layout().terminalShown(), m_model.terminals());
    const WindowGeometry::CenterBandExtent extent =
        WindowGeometry::centerBand(windowWidth, m_model.layout().current(), WindowGeometry::terminalLeadingInset(in),
                                   WindowGeometry::terminalSideInset(in), m_model.layout().isFullScreen());
    m_available = extent.available;
    m_compact = extent.compact;
    if (m_present)
        m_present->setCompact(m_compact);
    if (auto* tray = qobject_cast<CommentsTray*>(m_comments))
        tray->setCompact(m_compact);
    if (auto* tour = qobject_cast<TourButton*>(m_tour))
        tour->setCompact(m_compact);
    const QRect frame(int(std::round(extent.frame.origin.x)), int(extent.frame.origin.y), int(std::floor(extent.frame.size.width)),
                      int(extent.frame.size.height));
    if (geometry() == frame)
        layoutRow();
    else
        setGeometry(frame);
}

void CenterBand::resizeEvent(QResizeEvent*) { layoutRow(); }

// A control whose label changed (the tray's count) asks for its new width.
bool CenterBand::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        layoutRow();
    return QWidget::event(event);
}

void CenterBand::layoutRow()
{
    constexpr int gap = 8;
    QList<QWidget*> trailing;
    for (QWidget* widget : {m_tour, m_comments, static_cast<QWidget*>(m_present), static_cast<QWidget*>(m_help),
                            static_cast<QWidget*>(m_toggle), static_cast<QWidget*>(m_terminal)})
        if (widget)
            trailing.append(widget);
    const auto sizeOf = [](QWidget* widget) {
        const QSize hint = widget->sizeHint();
        return hint.isValid() ? hint : QSize(0, 28);
    };
    int others = 0;
    for (QWidget* widget : trailing)
        others += sizeOf(widget).width() + gap;
    // Nothing of the row may lie outside the band, where a panel covers it and takes its
    // clicks. Short of room, the location keeps its icon and the start of the board's name,
    // and the controls that still do not fit are left out: the tour, the comments and the help
    // capsule first (each also answers from the menu or a shortcut), then the present button;
    // the surface toggle and the terminal capsule stay longest.
    constexpr int locationLeast = 96;
    QList<QWidget*> dropping;
    for (QWidget* widget : {m_tour, m_comments, static_cast<QWidget*>(m_help), static_cast<QWidget*>(m_present),
                            static_cast<QWidget*>(m_toggle), static_cast<QWidget*>(m_terminal)})
        if (widget)
            dropping.append(widget);
    const qsizetype lasting = std::min<qsizetype>(2, dropping.size());
    qsizetype dropped = 0;
    for (const int kept : {std::min(m_location->sizeHint().width(), locationLeast), 0}) {
        const qsizetype droppable = kept > 0 ? dropping.size() - lasting : dropping.size();
        while (dropped < droppable && kept + gap + others > width()) {
            others -= sizeOf(dropping[dropped]).width() + gap;
            ++dropped;
        }
    }
    const QList<QWidget*> left = dropping.mid(0, dropped);
    for (QWidget* widget : trailing)
        widget->setVisible(!left.contains(widget));
    trailing.removeIf([&left](QWidget* widget) { return left.contains(widget); });
    // The location button is sized first; the stretch gives way.
    m_location->fit(std::max(0, width() - others - gap));
    m_location->setVisible(m_location->width() >= locationLeast / 2);
    int x = m_location->width();
    m_location->move(0, (height() - m_location->height()) / 2);
    int right = width();
    for (auto it = trailing.rbegin(); it != trailing.rend(); ++it) {
        const QSize size = sizeOf(*it);
        right -= size.width();
        (*it)->setGeometry(right, (height() - size.height()) / 2, size.width(), size.height());
        right -= gap;
    }
    m_dragArea = QRect(x + gap, 0, std::max(0, right - x - gap), height());
}

void CenterBand::mousePressEvent(QMouseEvent* event)
{
    // Only the empty stretch reaches the band itself: a drag there moves the window.
    if (event->button() == Qt::LeftButton && m_dragArea.contains(event->position().toPoint()))
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
}

} // namespace wexly
