// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/FloatingPanel.h"

#include "models/project/ProjectModel.h"
#include "services/platform/Clock.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace wexly {

namespace {

const char* const shellProperty = "wexlyShellSpace";

} // namespace

void markShell(QWidget* root) { root->setProperty(shellProperty, true); }

Rect shellFrame(const QWidget* widget)
{
    const QWidget* root = widget;
    while (root->parentWidget() && !root->property(shellProperty).toBool())
        root = root->parentWidget();
    const QPoint origin = widget->mapTo(root, QPoint(0, 0));
    return {double(origin.x()), double(origin.y()), double(widget->width()), double(widget->height())};
}

void DelayedChecks::after(int ms, std::function<void()> check)
{
    // Fired timers are dropped on the next start; a view starts few of them.
    std::erase_if(m_timers, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_timers.push_back(Clock::shared().makeTimer(ms, Clock::TimerKind::singleShot, std::move(check)));
    m_timers.back()->start();
}

// ---- ResizeHandle

ResizeHandle::ResizeHandle(PanelSide side, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_side(side), m_model(model)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftResizeHandle") : QStringLiteral("rightResizeHandle"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(8);
}

double ResizeHandle::draggedWidth(PanelSide side, double startWidth, double dx)
{
    return side == PanelSide::left ? std::clamp(startWidth + dx, leftMin, leftMax)
                                   : std::clamp(startWidth - dx, rightMin, rightMax);
}

void ResizeHandle::paintEvent(QPaintEvent*)
{
    // A drag shows the bar fully; hovering eases it in.
    const double shown = m_startWidth ? 1.0 : m_hover.value();
    if (shown <= 0)
        return;
    QPainter painter(this);
    QColor color = Theme::resolve(Theme::selection(), this);
    color.setAlphaF(float(0.3 * shown));
    painter.fillRect(QRectF(3, 12, 2, std::max(0, height() - 24)), color);
}

void ResizeHandle::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
}

void ResizeHandle::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

void ResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->globalPosition();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const double dx = event->globalPosition().x() - m_pressAt->x();
    if (!m_startWidth) {
        // A drag starts after one point of movement.
        if (std::abs(dx) < 1 && std::abs(event->globalPosition().y() - m_pressAt->y()) < 1)
            return;
        const PanelLayout layout = m_model.layout();
        m_startWidth = m_side == PanelSide::left ? layout.leftWidth : layout.rightWidth;
    }
    PanelLayout layout = m_model.layout();
    (m_side == PanelSide::left ? layout.leftWidth : layout.rightWidth) = draggedWidth(m_side, *m_startWidth, dx);
    m_model.setLayout(layout);
    update();
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_pressAt.reset();
    m_startWidth.reset();
    update();
}

// ---- FloatingPanel

FloatingPanel::FloatingPanel(PanelSide side, ProjectModel& model, QWidget* content, QWidget* parent)
    : QWidget(parent), m_side(side), m_model(model), m_alive(&model), m_content(content)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftPanel") : QStringLiteral("rightPanel"));
    setMouseTracking(true);
    m_content->setParent(this);
    m_handle = new ResizeHandle(side, model, this);
}

FloatingPanel::~FloatingPanel()
{
    if (m_alive && !m_retired)
        m_model.scrollExclusions.remove(exclusionName());
}

void FloatingPanel::retire()
{
    if (m_retired)
        return;
    if (m_alive)
        m_model.scrollExclusions.remove(exclusionName());
    m_retired = true;
}

QString FloatingPanel::exclusionName() const
{
    return m_side == PanelSide::left ? QStringLiteral("left") : QStringLiteral("right");
}

bool FloatingPanel::isPeek() const
{
    const bool open = m_side == PanelSide::left ? m_model.leftOpen() : m_model.rightOpen();
    return m_model.peeking() == m_side && !open;
}

void FloatingPanel::reportFrame()
{
    if (m_retired || !m_alive)
        return;
    Rect frame = shellFrame(this);
    frame = {frame.origin.x + margin, frame.origin.y + margin, std::max(0.0, frame.size.width - 2 * margin),
             std::max(0.0, frame.size.height - 2 * margin)};
    m_model.scrollExclusions.insert(exclusionName(), frame);
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const bool dark = Theme::resolve(Theme::text(), this).lightness() > 128;
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    painter.drawRoundedRect(card, 12, 12);
}

void FloatingPanel::resizeEvent(QResizeEvent*)
{
    const QRect card = rect().adjusted(margin, margin, -margin, -margin);
    m_content->setGeometry(card);
    const int x = m_side == PanelSide::left ? card.right() + 1 - m_handle->width() : card.left();
    m_handle->setGeometry(x, card.top(), m_handle->width(), card.height());
    m_handle->raise();
    reportFrame();
}

void FloatingPanel::moveEvent(QMoveEvent*) { reportFrame(); }

void FloatingPanel::enterEvent(QEnterEvent*) { m_model.setPanelHovered(m_side, true); }

void FloatingPanel::mouseMoveEvent(QMouseEvent*) { m_model.setPanelHovered(m_side, true); }

void FloatingPanel::leaveEvent(QEvent*)
{
    m_model.setPanelHovered(m_side, false);
    if (!isPeek())
        return;
    ProjectModel* model = &m_model;
    const PanelSide side = m_side;
    m_checks.after(peekEndMs, [model, side] {
        if (model->peeking() == side && !model->hoveredPanels().contains(side))
            model->setPeeking(std::nullopt);
    });
}

// ---- EdgeHotZone

EdgeHotZone::EdgeHotZone(PanelSide side, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_side(side), m_model(model)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftHotZone") : QStringLiteral("rightHotZone"));
    setFixedWidth(width);
    HoverName::install(this, side == PanelSide::left ? QStringLiteral("左パネル（⌃⌘S）")
                                                     : QStringLiteral("右パネル（⌃⌘I）"));
}

QRectF EdgeHotZone::pillRect() const
{
    const double t = m_hover.value();
    const double w = 3 + t;
    const double h = 44 + 20 * t;
    const double x = m_side == PanelSide::left ? 5 : QWidget::width() - 5 - w;
    return {x, (height() - h) / 2, w, h};
}

void EdgeHotZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Theme::resolve(Theme::text3(), this);
    color.setAlphaF(float(0.35 + 0.55 * m_hover.value()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF pill = pillRect();
    painter.drawRoundedRect(pill, pill.width() / 2, pill.width() / 2);
}

void EdgeHotZone::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
    ProjectModel* model = &m_model;
    const PanelSide side = m_side;
    m_checks.after(peekStartMs, [this, model, side] {
        if (m_hovered && !model->peeking())
            model->setPeeking(side);
    });
}

void EdgeHotZone::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

void EdgeHotZone::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_model.togglePanel(m_side);
}

} // namespace wexly
