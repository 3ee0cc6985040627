// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/ConnectionButton.h"

#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "ui/design/Theme.h"
#include "ui/terminal/ConnectionPopover.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>

namespace wexly {

namespace {

// Shows a chip whose dot and label follow the client count of the project's MCP server, and opens
// a popover on click. The count is read from the model on each call and never cached, so size,
// paint and accessible name agree only if they are refreshed together. watchActivity does that
// refresh when the server or its clients change. toggle makes and places the popover, which
// reports its hiding back for a repaint.
constexpr double dot = 6;
constexpr double gap = 4;
constexpr double inset = 7;
constexpr int chipHeight = 20;

} // namespace

ConnectionButton::ConnectionButton(ProjectModel& model, QWidget* parent) : QAbstractButton(parent), m_model(model)
{
    setObjectName(QStringLiteral("terminal.connection"));
    setToolTip(UIText::l(QStringLiteral("ボードへの接続（Claude Code・Codex）")));
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(11));
    connect(this, &QAbstractButton::clicked, this, &ConnectionButton::toggle);
    connect(&m_model, &ProjectModel::mcpChanged, this, &ConnectionButton::watchActivity);
    // mcpChanged tells only of later changes, so a server that already exists is picked up here.
    watchActivity();
}

ConnectionButton::~ConnectionButton()
{
    delete m_popover;
}

void ConnectionButton::watchActivity()
{
    MCPServer* server = m_model.mcp();
    MCPActivity* activity = server ? &server->service().activity() : nullptr;
    // mcpChanged can arrive again with the same activity, and a second connection would run the
    // refresh twice per change.
    if (activity && activity != m_watched) {
        m_watched = activity;
        connect(activity, &MCPActivity::clientsChanged, this, [this] {
            updateGeometry();
            update();
            nameForReaders();
        });
    }
    // Runs even without a new activity: when the server has gone, the label falls back to the
    // unconnected text.
    updateGeometry();
    update();
    nameForReaders();
}

// Readers hear what the chip shows, and what it is about as its description.
void ConnectionButton::nameForReaders()
{
    setAccessibleName(UIText::l(QStringLiteral("ボードへの接続")) + QStringLiteral("、") + labelText());
    setAccessibleDescription(toolTip());
}

int ConnectionButton::clientCount() const
{
    MCPServer* server = m_model.mcp();
    return server ? int(server->service().activity().clients().size()) : 0;
}

QString ConnectionButton::labelText() const
{
    const int n = clientCount();
    return n > 0 ? UIText::l(QStringLiteral("接続中 %lld"), {qint64(n)}) : UIText::l(QStringLiteral("未接続"));
}

ConnectionPopover* ConnectionButton::popover() const { return m_popover; }

bool ConnectionButton::isOpen() const { return m_popover && m_popover->isVisible(); }

QSize ConnectionButton::sizeHint() const
{
    // A label 40.2 wide gives 14 + 6 + 4 + 40.2 = 64.2, rounded up to 65 so that its last glyph is
    // not cut.
    const int text = fontMetrics().horizontalAdvance(labelText());
    return {int(std::ceil(inset * 2 + dot + gap + text)), chipHeight};
}

void ConnectionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (isOpen()) {
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.08);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, fill);
    }
    const QColor dotColor = Theme::resolve(clientCount() > 0 ? Theme::running() : Theme::text3(), this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor);
    painter.drawEllipse(QRectF(inset, (box.height() - dot) / 2, dot, dot));
    painter.setPen(Theme::resolve(Theme::text2(), this));
    painter.setFont(font());
    painter.drawText(QRectF(inset + dot + gap, 0, box.width() - inset * 2 - dot - gap, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, labelText());
}

void ConnectionButton::toggle()
{
    if (isOpen()) {
        m_popover->hide();
        return;
    }
    // A new popover each time, so its copied mark starts empty.
    delete m_popover;
    m_popover = new ConnectionPopover(m_model, m_openSettings, this);
    connect(m_popover, &ConnectionPopover::closed, this, [this] { update(); });
    m_popover->adjustSize();
    // Above the chip, its edge on the chip's top.
    const QPoint anchor = mapToGlobal(QPoint(0, 0));
    // With the chip at (500, 900), 65 wide, and a popover of 360 by 400, this gives x = 500 + 32 -
    // 180 = 352 and y = 900 - 400 - 4 = 496.
    QPoint at(anchor.x() + width() / 2 - m_popover->width() / 2, anchor.y() - m_popover->height() - 4);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() < area.top())
            at.setY(anchor.y() + chipHeight + 4);
        // std::clamp needs an upper bound no smaller than the lower one. On a screen narrower than
        // the popover the inner max gives the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popover->width())));
    }
    m_popover->move(at);
    m_popover->show();
    // The capsule is painted only while the popover is visible, so the repaint follows show().
    update();
}

} // namespace wexly
