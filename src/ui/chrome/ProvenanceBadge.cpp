// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ProvenanceBadge.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// The one selected node the badge is for, with its placing text; none when no badge shows.
std::optional<std::pair<QUuid, QString>> badgeSubject(const BoardModel& board)
{
    if (board.selection().size() != 1)
        return std::nullopt;
    const QUuid id = board.selection().first();
    const std::optional<AIReview::Provenance> provenance = board.provenance(id);
    // A state is required as well as provenance, because centre() uses the state of the returned
    // node without testing it again.
    if (!provenance || !board.state(id))
        return std::nullopt;
    // A board without an interaction counts as idle and can still show the badge.
    if (const CanvasInteraction* interaction = board.interaction(); interaction && !interaction->isIdle())
        return std::nullopt;
    return std::pair{id, provenance->detail};
}

} // namespace

ProvenanceBadge::ProvenanceBadge(const QUuid& node, ThemeColor fill, const QString& detail, QWidget* parent)
    : QWidget(parent), m_node(node), m_fill(std::move(fill))
{
    setFixedSize(side, side);
    setObjectName(QStringLiteral("board.provenance"));
    setAccessibleName(detail);
    HoverName::install(this, detail, HoverName::Edge::top);
}

// Gives null when no badge is due. The badge is placed but not shown here, and a given parent owns
// it as its child widget.
ProvenanceBadge* ProvenanceBadge::make(const BoardModel& board, QWidget* parent)
{
    const auto subject = badgeSubject(board);
    if (!subject)
        return nullptr;
    auto* badge = new ProvenanceBadge(subject->first, fill(board, subject->first), subject->second, parent);
    badge->place(board);
    return badge;
}

std::optional<QPointF> ProvenanceBadge::centre(const BoardModel& board)
{
    const auto subject = badgeSubject(board);
    if (!subject)
        return std::nullopt;
    // badgeSubject() has just found this state, so it cannot be null here.
    const Rect frame = board.state(subject->first)->displayFrame();
    const CanvasViewport& v = board.viewport();
    // The node's top-left corner on screen. With offset (100, 50), scale 2 and a frame at (10, 20)
    // it is (120, 90), which centres the badge at (106, 100); the last shift is not scaled, so it
    // stays the same at every zoom.
    const QPointF corner(v.offset.width + frame.minX() * v.scale, v.offset.height + frame.minY() * v.scale);
    return corner + QPointF(-14, 10);
}

// Only the two agents named below have a colour of their own. Other agents, authors that are not
// agents and ids without a state all get the general AI colour.
ThemeColor ProvenanceBadge::fill(const BoardModel& board, const QUuid& id)
{
    const NodeState* state = board.state(id);
    if (!state || !state->node().author.isAgent())
        return Theme::aiFill();
    switch (AgentIdentity::kind(state->node().author)) {
    case AgentIdentity::Kind::claude: return AgentIdentity::claude();
    case AgentIdentity::Kind::codex: return AgentIdentity::codex();
    case AgentIdentity::Kind::generic: break;
    }
    return Theme::aiFill();
}

// Without a finite centre the badge stays where it was, as rounding needs a finite number.
void ProvenanceBadge::place(const BoardModel& board)
{
    const std::optional<QPointF> at = centre(board);
    if (!at || !std::isfinite(at->x()) || !std::isfinite(at->y()))
        return;
    move(int(std::lround(at->x() - side / 2.0)), int(std::lround(at->y() - side / 2.0)));
}

void ProvenanceBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5-point pen, so the ring's outer edge meets the widget's edge and is
    // not clipped.
    const QRectF box(0.75, 0.75, side - 1.5, side - 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(m_fill, this));
    painter.drawEllipse(box);
    SymbolIcon::paint(painter, QRectF(0, 0, side, side), QStringLiteral("sparkles"), Theme::resolve(Theme::onAI(), this), 8,
                      QFont::Bold);
    painter.setPen(QPen(Theme::resolve(Theme::canvas(), this), 1.5));
    // The ring is drawn last, over the disc and symbol. Without this reset the second ellipse
    // would be filled with whatever brush was set and could cover the symbol.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box);
}

// It only informs, but a press on it must not reach the canvas and start a marquee.
void ProvenanceBadge::mousePressEvent(QMouseEvent* event) { event->accept(); }
// Accepted like the press, or the release would pass on to the parent widget by itself.
void ProvenanceBadge::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

} // namespace wexly
