// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/BottomPanel.h"

#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/Haptics.h"
#include "ui/project/ShellFrame.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Holds a content widget on a rounded card and turns drags of a thin handle into a new share of
// the work area in the terminals model. The handle passes the pointer's travel to dragTo(), which
// counts from the size kept in m_start until endDrag() clears it. Layout, moves and open changes
// keep one entry in the window layout's scroll exclusions in step with the card, until retire() or
// the destructor gives it up.
const QString exclusion = QStringLiteral("bottom");

// The comparison is exact: 0.5 counts and 0.499 does not, so a share has to be snapped onto one of
// these values to match.
bool isSnapPoint(double share) { return share == 1.0 / 3 || share == 0.5 || share == 2.0 / 3; }

} // namespace

class BottomPanel::Handle : public QWidget {
public:
    explicit Handle(BottomPanel& panel) : QWidget(&panel), m_panel(panel)
    {
        setObjectName(QStringLiteral("terminalResizeHandle"));
        HoverName::install(this, QStringLiteral("引いて大きさを変える（二度押しで半分）"));
    }
    bool hovered = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hovered && !m_panel.isDragging())
            return;
        QPainter painter(this);
        QColor color = Theme::resolve(Theme::selection(), this);
        color.setAlphaF(0.3f);
        // The longer side tells the direction. A handle 300 wide gets a bar 276 long, and one of
        // 24 or less gets none.
        const QRectF bar = width() > height() ? QRectF(12, 3, std::max(0, width() - 24), 2)
                                              : QRectF(3, 12, 2, std::max(0, height() - 24));
        painter.fillRect(bar, color);
    }
    void enterEvent(QEnterEvent*) override
    {
        hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressAt = event->globalPosition();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressAt)
            return;
        const QPointF translation = event->globalPosition() - *m_pressAt;
        // The one-point slack holds only until a drag begins; after that, a move back to the
        // starting point must still be followed.
        if (!m_panel.isDragging() && std::abs(translation.x()) < 1 && std::abs(translation.y()) < 1)
            return;
        m_panel.dragTo(translation);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_pressAt.reset();
        m_panel.endDrag();
    }
    // Qt sends this in place of the second press, so m_pressAt stays empty and moving before the
    // release drags nothing.
    void mouseDoubleClickEvent(QMouseEvent*) override { m_panel.restoreHalf(); }

private:
    BottomPanel& m_panel;
    // In global coordinates, since the handle itself can move during a drag and local positions
    // would shift with it.
    std::optional<QPointF> m_pressAt;
};

BottomPanel::BottomPanel(TerminalsModel& terminals, WindowLayout& layout, QWidget* content, QWidget* parent)
    : QWidget(parent), m_terminals(terminals), m_layout(layout), m_alive(&layout), m_content(content)
{
    setObjectName(QStringLiteral("bottomPanel"));
    m_content->setParent(this);
    m_handle = new Handle(*this);
    connect(&terminals, &TerminalsModel::isOpenChanged, this, [this] { openChanged(); });
    connect(&terminals, &TerminalsModel::placementChanged, this, [this] { relayout(); });
}

QWidget* BottomPanel::handle() const { return m_handle; }

BottomPanel::~BottomPanel()
{
    // m_layout is a plain reference and may be used only while m_alive still points to the model.
    // After retire() the entry may belong to another card under the same key.
    if (m_alive && !m_retired)
        m_layout.scrollExclusions.remove(exclusion);
}

void BottomPanel::retire()
{
    if (m_retired)
        return;
    if (m_alive)
        m_layout.scrollExclusions.remove(exclusion);
    m_retired = true;
}

void BottomPanel::relayout()
{
    const TerminalsModel& terminals = m_terminals;
    const QRect card = rect().adjusted(margin, margin, -margin, -margin);
    m_content->setGeometry(card);
    switch (terminals.placement()) {
    case TerminalsModel::Dock::bottom:
        m_handle->setCursor(Qt::SizeVerCursor);
        m_handle->setGeometry(card.left(), card.top(), card.width(), 8);
        break;
    case TerminalsModel::Dock::right:
        m_handle->setCursor(Qt::SizeHorCursor);
        m_handle->setGeometry(card.left(), card.top(), 8, card.height());
        break;
    case TerminalsModel::Dock::left:
        m_handle->setCursor(Qt::SizeHorCursor);
        // QRect::right() is the last column inside the rectangle, hence the + 1: a card from 8,
        // 300 wide, has right() 307 and the handle starts at 300.
        m_handle->setGeometry(card.right() + 1 - 8, card.top(), 8, card.height());
        break;
    }
    // The handle overlaps the content and must lie above it to get the pointer.
    m_handle->raise();
    report();
}

void BottomPanel::report()
{
    if (m_retired)
        return;
    Rect frame = shellFrame(this);
    // Kept even while the terminals are closed, so that openChanged() can insert it without
    // measuring again.
    m_panelRect = Rect{frame.origin.x + margin, frame.origin.y + margin, std::max(0.0, frame.size.width - 2 * margin),
                       std::max(0.0, frame.size.height - 2 * margin)};
    if (m_terminals.isOpen())
        m_layout.scrollExclusions.insert(exclusion, *m_panelRect);
    else
        m_layout.scrollExclusions.remove(exclusion);
}

void BottomPanel::openChanged()
{
    if (m_retired)
        return;
    if (m_terminals.isOpen() && m_panelRect)
        m_layout.scrollExclusions.insert(exclusion, *m_panelRect);
    else
        m_layout.scrollExclusions.remove(exclusion);
}

void BottomPanel::dragTo(QPointF translation)
{
    TerminalsModel& terminals = m_terminals;
    const TerminalsModel::Dock placement = terminals.placement();
    const bool bottom = placement == TerminalsModel::Dock::bottom;
    const double total = bottom ? terminals.workSize().height : terminals.workSize().width;
    if (!(total > 0))
        return;
    // The translation is measured from the press, not from the last move, so it must be added to
    // the size at the start and not to the current one.
    if (!m_start)
        m_start = bottom ? terminals.height() : terminals.width();
    double wanted = *m_start - translation.x();
    if (bottom)
        wanted = *m_start - translation.y();
    else if (placement == TerminalsModel::Dock::left)
        wanted = *m_start + translation.x();
    // The panel grows towards its inner edge. At the bottom, a start of 300 dragged up by 60 wants
    // 360, which is a share of 0.4 of a total of 900 before snapping.
    const double share = TerminalsModel::snapped(wanted / total, total);
    // Compared before setFraction() passes the new share on, so resting on a snap point does not
    // tick again.
    if (share != terminals.fraction() && isSnapPoint(share))
        Haptics::alignment();
    terminals.setFraction(share);
    m_handle->update();
}

void BottomPanel::endDrag()
{
    m_start.reset();
    m_handle->update();
}

void BottomPanel::restoreHalf() { m_terminals.setFraction(0.5); }

void BottomPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::resolve(Theme::text(), this).lightness() > 128;
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    painter.drawRoundedRect(QRectF(rect()).adjusted(margin, margin, -margin, -margin), 12, 12);
}

void BottomPanel::resizeEvent(QResizeEvent*) { relayout(); }

void BottomPanel::moveEvent(QMoveEvent*) { report(); }

} // namespace wexly
