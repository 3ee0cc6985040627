// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentsLayer.h"

#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/comments/CommentComposer.h"
#include "ui/comments/CommentPin.h"
#include "ui/comments/CommentPinShape.h"
#include "ui/comments/CommentThread.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

namespace {

// The card widget's room around the 320-point card for its shadow.
constexpr int cardShadow = 14;
const QString shieldKey = QStringLiteral("comment");

} // namespace

CommentsLayer::CommentsLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    const auto again = [this] {
        changed();
        syncLater();
    };
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::viewportChanged, &BoardModel::selectionChanged,
                        &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged})
        connect(&board, signal, this, again);
    connect(&board, &BoardModel::statesChanged, this, [this, again] {
        watchStates();
        again();
    });
    CommentState& state = board.comments();
    for (auto signal : {&CommentState::openCommentIDChanged, &CommentState::commentDraftChanged,
                        &CommentState::showResolvedCommentsChanged, &CommentState::hoveredCommentIDChanged,
                        &CommentState::answeringCommentsChanged, &CommentState::commentAIErrorsChanged,
                        &CommentState::commentCardOffsetChanged, &CommentState::seenCommentsChanged})
        connect(&state, signal, this, again);
    if (CanvasInteraction* interaction = board.interaction()) {
        connect(interaction, &CanvasInteraction::toolChanged, this, again);
        connect(interaction, &CanvasInteraction::commentHoverTargetChanged, this, again);
    }
    watchStates();
    syncLater();
}

CommentsLayer::~CommentsLayer()
{
    for (const QPointer<CommentPin>& pin : std::as_const(m_pins))
        delete pin.data();
    delete m_composer.data();
    delete m_card.data();
    m_context.layout.scrollExclusions.remove(shieldKey);
}

// Pins follow their elements while they are dragged or resized.
void CommentsLayer::watchStates()
{
    m_stateWatch = std::make_unique<QObject>();
    BoardModel& board = m_context.board;
    IdSet targets;
    for (const BoardComment& thread : board.board().comments)
        for (const QUuid& id : thread.targetIDs())
            targets.insert(id);
    const auto again = [this] {
        changed();
        syncLater();
    };
    for (const IdKey& id : targets) {
        if (NodeState* state = board.state(id)) {
            connect(state, &NodeState::dragOffsetChanged, m_stateWatch.get(), again);
            connect(state, &NodeState::previewFrameChanged, m_stateWatch.get(), again);
        }
    }
}

Point CommentsLayer::screen(Point p) const { return m_context.board.viewport().toScreen(p); }

QList<CommentPin*> CommentsLayer::pins() const
{
    QList<CommentPin*> out;
    for (const QPointer<CommentPin>& pin : m_pins)
        if (pin)
            out.append(pin.data());
    return out;
}

CommentComposer* CommentsLayer::composer() const { return m_composer.data(); }
CommentThread* CommentsLayer::card() const { return m_card.data(); }

void CommentsLayer::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const CanvasInteraction* interaction = board.interaction();
    const std::optional<QUuid> hoverTarget =
        interaction && interaction->tool() == CanvasTool::comment ? interaction->commentHoverTarget() : std::nullopt;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::resolve(Theme::selection(), &m_context.view);
    outline.setAlphaF(outline.alphaF() * 0.55f);
    QPen pen(outline, 1.5);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const CanvasViewport& v = board.viewport();
    for (const QUuid& id : CommentPlacement::highlightedTargets(board, hoverTarget)) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const Rect f = state->displayFrame();
        const QRectF r(v.offset.width + f.minX() * v.scale - 5, v.offset.height + f.minY() * v.scale - 5,
                       f.width() * v.scale + 10, f.height() * v.scale + 10);
        painter.drawRoundedRect(r, 7, 7);
    }
    painter.restore();
    if (const auto& draft = board.comments().commentDraft()) {
        const Point s = screen(draft->point);
        CommentPinShape pin;
        pin.author = board.humanAuthor();
        pin.emphasized = true;
        pin.paint(painter, {s.x, s.y - CommentPlacement::pinSide}, &m_context.view);
    }
}

void CommentsLayer::placeCard(QWidget* card, Point pin)
{
    BoardModel& board = m_context.board;
    // A thread read from a damaged file may stand at no finite place: its card opens mid-canvas.
    if (!std::isfinite(pin.x) || !std::isfinite(pin.y))
        pin = board.visibleScreenRect().center();
    const CommentPlacement::CardPlace place = CommentPlacement::cardNextToPin(pin, board.visibleScreenRect());
    if (auto* chrome = qobject_cast<CommentCard*>(card))
        chrome->setLimit(place.limit);
    const int width = int(CommentPlacement::cardWidth) + 2 * cardShadow;
    card->setFixedWidth(width);
    const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    const Size offset = board.comments().commentCardOffset();
    card->setGeometry(int(std::round(place.origin.x + offset.width)) - cardShadow,
                      int(std::round(place.origin.y + offset.height)) - cardShadow, width, height);
    // The computed place, not the dragged one, keeps the canvas from scrolling under it.
    const Point shell = board.canvasOriginInShell();
    m_context.layout.scrollExclusions.insert(
        shieldKey, Rect{shell.x + place.origin.x, shell.y + place.origin.y, CommentPlacement::cardWidth,
                        double(height - 2 * cardShadow)});
    card->show();
    card->raise();
}

void CommentsLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    QWidget* canvas = &m_context.view;
    const Rect visible = board.visibleScreenRect();
    SessionsModel* sessions = m_context.seams.sessions();

    IdMap<QPointer<CommentPin>> kept;
    const bool resolvedToo = board.comments().showResolvedComments();
    // Every thread's place is worked out; only those near the visible area get a pin.
    for (const BoardComment& thread : board.board().comments) {
        if (thread.isResolved() && !resolvedToo)
            continue;
        const Point s = screen(commentLocation(board, thread));
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !CommentPlacement::pinShown(s, visible)
            || kept.contains(thread.id))
            continue;
        QPointer<CommentPin> pin = m_pins.take(thread.id);
        if (!pin)
            pin = new CommentPin(board, sessions, canvas);
        pin->show(thread);
        pin->anchorAt({s.x, s.y});
        pin->QWidget::show();
        kept.insert(thread.id, pin);
    }
    for (const QPointer<CommentPin>& gone : std::as_const(m_pins))
        if (gone)
            gone->deleteLater();
    m_pins = kept;

    const CommentState& state = board.comments();
    const auto& draft = state.commentDraft();
    if (m_composer && (!draft || m_composerPoint != draft->point)) {
        m_composer->deleteLater();
        m_composer = nullptr;
    }
    if (draft) {
        if (!m_composer) {
            m_composer = new CommentComposer(board, m_context.seams, *draft, canvas);
            m_composerPoint = draft->point;
        }
        placeCard(m_composer, screen(draft->point));
    }

    const std::optional<BoardComment> open =
        state.openCommentID() ? comment(board.board(), *state.openCommentID()) : std::nullopt;
    if (m_card && (!open || m_card->threadID() != open->id)) {
        m_card->deleteLater();
        m_card = nullptr;
    }
    if (open) {
        if (!m_card)
            m_card = new CommentThread(board, m_context.seams, *open, canvas);
        else
            m_card->show(*open);
        placeCard(m_card, screen(commentLocation(board, *open)));
    }
    if (!m_composer && !m_card)
        m_context.layout.scrollExclusions.remove(shieldKey);
}

} // namespace wexly
