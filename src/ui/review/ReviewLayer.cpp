// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review/ReviewLayer.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

// Marks the nodes of the current review with a dashed outline and a sparkle badge in their
// author's colour. Changes of the review or of the node states renew the list of watched nodes;
// changes of the viewport, the canvas size or a watched node only report the layer as changed. The
// marks are not stored: paint collects them anew through marks each time.
ReviewLayer::ReviewLayer(const CanvasContext& context) : CanvasLayer(context), m_watch(this, [this] { changed(); })
{
    BoardModel& board = m_context.board;
    connect(&board, &BoardModel::reviewChanged, this, [this] { rewatch(); });
    connect(&board, &BoardModel::statesChanged, this, [this] { rewatch(); });
    const auto repaint = [this] { changed(); };
    connect(&board, &BoardModel::viewportChanged, this, repaint);
    connect(&board, &BoardModel::canvasSizeChanged, this, repaint);
    rewatch();
}

ReviewLayer::~ReviewLayer() = default;

void ReviewLayer::rewatch()
{
    QList<QUuid> ids;
    for (const IdKey& id : m_context.board.review().nodes)
        ids.append(id);
    m_watch.watch(m_context.board, ids);
    // Needed even when the list is empty, so that the marks of a finished review disappear.
    changed();
}

// Walks the board's nodes and not the set of ids, so marks come out, and are painted, in the
// board's own order. A listed node with no state or no screen rectangle gets no mark.
QList<ReviewLayer::Mark> ReviewLayer::marks(const BoardModel& board, bool dark)
{
    QList<Mark> out;
    const IdSet& listed = board.review().nodes;
    if (listed.isEmpty())
        return out;
    const Board& b = board.board();
    // A listed frame's outline would run around its listed children's own.
    IdSet parentsOfListed;
    // Only the direct parent of each listed node is collected.
    for (const IdKey& id : listed)
        if (const BoardNode* node = b.node(id); node && node->parent)
            parentsOfListed.insert(*node->parent);
    for (const BoardNode& node : b.nodes) {
        if (!listed.contains(node.id))
            continue;
        const NodeState* state = board.state(node.id);
        if (!state)
            continue;
        const std::optional<QRectF> shown = Marks::screenRect(board.viewport(), state->displayFrame());
        if (!shown)
            continue;
        // A frame listed together with one of its children keeps its badge but loses its outline;
        // listed alone, it has both.
        const bool framesListed = state->node().kind == NodeKind::frame && parentsOfListed.contains(node.id);
        out.append({node.id, shown->adjusted(-3, -3, 3, 3), !framesListed,
                    AgentIdentity::color(state->node().author).resolved(dark)});
    }
    return out;
}

void ReviewLayer::paint(QPainter& painter)
{
    const bool dark = Appearance::isDark(&m_context.view);
    const QList<Mark> all = marks(m_context.board, dark);
    if (all.isEmpty())
        return;
    const QRectF stage = QRectF(m_context.view.rect());
    const QColor canvas = Theme::resolve(Theme::canvas(), dark);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Mark& mark : all) {
        // The badge is centred on a corner and reaches past the outline by half its size and the
        // ring. Without the extra room, a node just off the stage would lose a badge that is still
        // partly in sight.
        if (!mark.outline.adjusted(-badgeSize, -badgeSize, badgeSize, badgeSize).intersects(stage))
            continue;
        if (mark.drawsOutline) {
            QColor line = mark.color;
            line.setAlphaF(0.35);
            QPen pen(line, 1);
            // Dashes are counted in pen widths, here 1: 4 points drawn, 3 left open. Flat caps
            // keep that, while square ones would turn it into 5 and 2.
            pen.setDashPattern({4, 3});
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(Marks::bounded(mark.outline, stage), 6, 6);
        }
        // Taken from the full outline, not the bounded one drawn above, so the badge stays on the
        // node's real corner.
        const QPointF corner = mark.outline.topRight();
        const QRectF badge(corner.x() - badgeSize / 2, corner.y() - badgeSize / 2, badgeSize, badgeSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(canvas);
        // A disc in the canvas colour, 1.5 points larger all round, parts the badge from the
        // outline. It has to come after the outline and before the badge.
        painter.drawEllipse(badge.adjusted(-1.5, -1.5, 1.5, 1.5));
        painter.setBrush(mark.color);
        painter.drawEllipse(badge);
        SymbolIcon::paint(painter, badge, QStringLiteral("sparkles"), Qt::black, 7, QFont::Bold);
    }
}

} // namespace wexly
