// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/EchoLayer.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/MarksSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Highlights the nodes an echo refers to by dimming the stage around them, and points to those out
// of view with a compass chip. The window layout supplies the echo; matched() turns it into node
// ids, geometry() sorts these into windows and a compass, and paint() draws both at the strength
// of the fade. The last echo is kept after it ends, so the fade-out still has something to show.
// Places are worked out at each paint, so panning or zooming needs only a repaint.
constexpr double grow = 6;
constexpr double cornerRadius = 9;
constexpr double compassInset = 70;
constexpr double chipHeight = 24;
constexpr double chipPadding = 9;
constexpr double chipGap = 5;
constexpr double arrowSize = 10;
const Curve fade = Curve::easeOut(0.12);

QFont labelFont()
{
    return Theme::font(11, QFont::DemiBold);
}

void paintChip(QPainter& painter, const EchoLayer::Compass& compass, double presence, bool dark)
{
    const QString text = EchoLayer::compassLabel(compass.count);
    const QFont font = labelFont();
    const double textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    // A label 40 wide gives 9 + 10 + 5 + 40 + 9 = 73.
    const double width = chipPadding + arrowSize + chipGap + textWidth + chipPadding;
    painter.save();
    painter.setOpacity(painter.opacity() * presence);
    painter.translate(compass.centre);
    // The chip grows from 0.8 of its size to full size as it fades in, about its centre because
    // the painter was moved there first.
    const double scale = 0.8 + 0.2 * presence;
    painter.scale(scale, scale);
    const QRectF box(-width / 2, -chipHeight / 2, width, chipHeight);
    Shadow::paintRoundedRect(painter, box, chipHeight / 2, Theme::resolve(Theme::shadowSmall(), dark), 4, {0, 2});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(Theme::aiFill(), dark));
    painter.drawRoundedRect(box, chipHeight / 2, chipHeight / 2);
    const QColor on = Theme::resolve(Theme::onAI(), dark);
    painter.save();
    painter.translate(box.left() + chipPadding + arrowSize / 2, 0);
    // The compass angle is in radians and the painter wants degrees. Both run clockwise on screen,
    // as y points down.
    painter.rotate(compass.angle * 180 / M_PI);
    painter.setBrush(on);
    painter.drawPath(Marks::arrowPath(arrowSize, 0.09));
    painter.restore();
    painter.setFont(font);
    painter.setPen(on);
    painter.drawText(QRectF(box.left() + chipPadding + arrowSize + chipGap, box.top(), textWidth + 1, chipHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

} // namespace

EchoLayer::EchoLayer(const CanvasContext& context)
    : CanvasLayer(context), m_presence(0, [this] { changed(); }), m_watch(this, [this] { changed(); })
{
    WindowLayout& layout = m_context.layout;
    BoardModel& board = m_context.board;
    connect(&layout, &WindowLayout::echoChanged, this, [this] { echoChanged(); });
    connect(&board, &BoardModel::boardChanged, this, [this] { rewatch(); });
    connect(&board, &BoardModel::statesChanged, this, [this] { rewatch(); });
    const auto repaint = [this] { changed(); };
    connect(&board, &BoardModel::viewportChanged, this, repaint);
    connect(&board, &BoardModel::canvasSizeChanged, this, repaint);
    connect(&board, &BoardModel::contentInsetsChanged, this, repaint);
    if (layout.echo()) {
        m_shown = layout.echo();
        // An echo already present when the layer is made shows at full strength at once, without a
        // fade.
        m_presence.jumpTo(1);
    }
    rewatch();
}

EchoLayer::~EchoLayer() = default;

void EchoLayer::echoChanged()
{
    const std::optional<WindowLayout::Echo>& echo = m_context.layout.echo();
    if (echo) {
        m_shown = echo;
        m_presence.animateTo(1, fade);
    } else {
        // m_shown is left alone here; paint() drops it once the fade has ended.
        m_presence.animateTo(0, fade);
    }
    rewatch();
}

void EchoLayer::rewatch()
{
    // The matches depend on the board's nodes as well as the echo, so the watched set is rebuilt
    // when either changes.
    m_watch.watch(m_context.board, matched(m_shown, m_context.board.board()));
    changed();
}

QList<QUuid> EchoLayer::matched(const std::optional<WindowLayout::Echo>& echo, const Board& board)
{
    QList<QUuid> out;
    if (!echo)
        return out;
    // A path takes precedence: when the echo has one, its node list is not read.
    if (echo->path) {
        // Both sides are brought to one Unicode form, since the same name may be spelled with
        // composed or decomposed characters, such as é as one code point or as e plus an accent.
        const QString wanted = echo->path->normalized(QString::NormalizationForm_C);
        for (const BoardNode& node : board.nodes) {
            if (node.kind != NodeKind::fileCard && node.kind != NodeKind::text)
                continue;
            const QStringList paths = node.referencedPaths();
            for (const QString& path : paths) {
                if (path.normalized(QString::NormalizationForm_C) == wanted) {
                    out.append(node.id);
                    // One matching path is enough; going on could list the node twice.
                    break;
                }
            }
        }
        return out;
    }
    for (const QUuid& id : echo->nodes) {
        // Ids no longer on the board are dropped.
        if (board.node(id))
            out.append(id);
    }
    return out;
}

// Follows the line from the centre of the visible area to the target until it meets the area inset
// by 70. With an area of 1000 by 600 at the origin and a target at (2000, 300), tx is 430 / 1500,
// ty is infinite, and the chip lands at (930, 300).
QPointF EchoLayer::compassCentre(const QRectF& visible, QPointF target)
{
    const QPointF from = visible.center();
    const QRectF in = visible.adjusted(compassInset, compassInset, -compassInset, -compassInset);
    // Too small an area for the inset: the chip goes as near the target as V allows.
    if (in.width() <= 0 || in.height() <= 0)
        return {std::clamp(target.x(), visible.left(), visible.right()),
                std::clamp(target.y(), visible.top(), visible.bottom())};
    const double dx = target.x() - from.x();
    const double dy = target.y() - from.y();
    const double inf = std::numeric_limits<double>::infinity();
    // A zero difference never reaches a side on that axis; infinity avoids the division and lets
    // the other axis decide.
    const double tx = dx != 0 ? ((dx > 0 ? in.right() : in.left()) - from.x()) / dx : inf;
    const double ty = dy != 0 ? ((dy > 0 ? in.bottom() : in.top()) - from.y()) / dy : inf;
    const double t = std::min(tx, ty);
    // Both are infinite when the target is the centre itself, and multiplying by zero would give
    // NaN.
    if (!std::isfinite(t))
        return from;
    return {from.x() + dx * t, from.y() + dy * t};
}

QString EchoLayer::compassLabel(int count)
{
    return UIText::l(QStringLiteral("外に %lld 件"), {qint64(count)});
}

EchoLayer::Geometry EchoLayer::geometry(const BoardModel& board, const QList<QUuid>& ids, const QRectF& visible)
{
    Geometry out;
    const CanvasViewport& viewport = board.viewport();
    const QPointF c = visible.center();
    std::optional<QRectF> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    int outside = 0;
    for (const QUuid& id : ids) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const std::optional<QRectF> shown = Marks::screenRect(viewport, state->displayFrame());
        if (!shown)
            continue;
        // The margin is added before the visibility test, so a node 5 beyond the edge still counts
        // as a window.
        const QRectF window = shown->adjusted(-grow, -grow, grow, grow);
        if (window.intersects(visible)) {
            out.windows.append(window);
            continue;
        }
        ++outside;
        const QPointF d = window.center() - c;
        const double distance = std::hypot(d.x(), d.y());
        // The strict comparison keeps the earlier id when two nodes are equally far.
        if (!nearest || distance < nearestDistance) {
            nearest = window;
            nearestDistance = distance;
        }
    }
    // An empty visible area gets no compass, though nodes may have been counted as outside.
    if (nearest && !visible.isEmpty()) {
        const QPointF target = nearest->center();
        const QPointF centre = compassCentre(visible, target);
        // The chip points at the nearest outside node, but its count covers all the outside ones.
        out.compass = Compass{centre, std::atan2(target.y() - c.y(), target.x() - c.x()), outside};
    }
    return out;
}

void EchoLayer::paint(QPainter& painter)
{
    const double presence = m_presence.value();
    // Zero presence alone is not the end: a fade-in also starts there, so the echo must be gone
    // too before m_shown is dropped.
    if (presence <= 0 && !m_context.layout.echo()) {
        m_shown.reset();
        return;
    }
    if (!m_shown || presence <= 0)
        return;
    const BoardModel& board = m_context.board;
    const Rect v = board.visibleScreenRect();
    const QRectF visible(v.origin.x, v.origin.y, v.size.width, v.size.height);
    const Geometry shown = geometry(board, matched(m_shown, board.board()), visible);
    const bool dark = Appearance::isDark(&m_context.view);
    const QRectF stage = QRectF(m_context.view.rect());
    painter.setRenderHint(QPainter::Antialiasing);
    if (!shown.windows.isEmpty()) {
        painter.save();
        painter.setOpacity(painter.opacity() * presence);
        QPainterPath dim;
        // With the odd-even rule, a rounded rectangle inside the stage rectangle becomes a hole,
        // leaving that node undimmed.
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(stage);
        QList<QRectF> drawn;
        drawn.reserve(shown.windows.size());
        for (const QRectF& window : shown.windows) {
            const QRectF bounded = Marks::bounded(window, stage);
            drawn.append(bounded);
            dim.addRoundedRect(bounded, cornerRadius, cornerRadius);
        }
        QColor dimColour = Theme::resolve(Theme::canvas(), dark);
        // Scales the theme colour's own alpha, so an opaque canvas colour dims at 0.55.
        dimColour.setAlphaF(float(dimColour.alphaF() * 0.55));
        painter.fillPath(dim, dimColour);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::resolve(Theme::aiFill(), dark), 1.5));
        for (const QRectF& window : std::as_const(drawn))
            painter.drawRoundedRect(window, cornerRadius, cornerRadius);
        painter.restore();
    }
    // Drawn after the dimming so that the chip stays on top of it; windows and a chip can appear
    // together.
    if (shown.compass)
        paintChip(painter, *shown.compass, presence, dark);
}

} // namespace wexly
