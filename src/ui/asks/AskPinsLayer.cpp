// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskPinsLayer.h"

#include "ui/asks/AskPopover.h"
#include "ui/asks/AskViewHost.h"
#include "ui/canvas/CanvasInput.h"

#include "domain/asks/Asks.h"
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

namespace {

QColor resolved(const ThemeColor& color, const QWidget* widget) { return Theme::resolve(color, Appearance::isDark(widget)); }

void placeCentred(QWidget* widget, QPointF centre)
{
    const QSize size = widget->sizeHint();
    const QRect rect(QPoint(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0))),
                     size);
    if (widget->geometry() != rect)
        widget->setGeometry(rect);
}

} // namespace

// ---- the pin of a group of waiting asks

AskGroupPin::AskGroupPin(BoardModel& board, QWidget* parent) : QAbstractButton(parent), m_board(board)
{
    setObjectName(QStringLiteral("askGroupPin"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { m_board.focus(m_group.ids); });
}

void AskGroupPin::setGroup(const AskPins::Group& group)
{
    const BoardNode* node = m_board.board().node(group.ids.constFirst());
    const bool action = group.ids.size() == 1 && node && node->kind == NodeKind::action;
    if (group == m_group && action == m_action)
        return;
    m_group = group;
    m_action = action;
    const QString name = hoverText();
    if (HoverName* hover = HoverName::of(this))
        hover->setName(name);
    else
        HoverName::install(this, name, HoverName::Edge::top);
    setAccessibleName(name);
    // The count it paints, as its text for whoever reads the button.
    setText(m_group.ids.size() >= 2 ? QString::number(m_group.ids.size()) : QString());
    updateGeometry();
    update();
}

QString AskGroupPin::hoverText() const
{
    if (m_group.ids.size() >= 2)
        return UIText::l(QStringLiteral("決めることが ")) + QString::number(m_group.ids.size())
               + UIText::l(QStringLiteral(" 件（押すと寄る）"));
    return UIText::l(m_action ? QStringLiteral("AI の提案（押すと寄る）") : QStringLiteral("AI の問い（押すと寄る）"));
}

QSize AskGroupPin::sizeHint() const
{
    if (m_group.ids.size() < 2)
        return {18 + 2, 18 + 3};
    const QFontMetricsF metrics(Theme::font(9.5, QFont::Bold));
    const double width = 6 + 9 + 3 + metrics.horizontalAdvance(QString::number(m_group.ids.size())) + 6;
    return {int(std::ceil(std::max(18.0, width))) + 2, 18 + 3};
}

void AskGroupPin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(1, 1, -1, -2);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(Theme::shadowSmall(), this));
    painter.drawRoundedRect(capsule.translated(0, 1), radius, radius);
    painter.setBrush(resolved(m_action ? Theme::aiFill() : Theme::waiting(), this));
    QColor outline(Qt::black);
    outline.setAlphaF(Appearance::isDark(this) ? 0.5 : 0.18);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(capsule, radius, radius);
    const QColor ink = resolved(Theme::onAI(), this);
    const QString symbol = m_action ? QStringLiteral("sparkles") : QStringLiteral("questionmark.circle");
    if (m_group.ids.size() < 2) {
        SymbolIcon::paint(painter, capsule, symbol, ink, 9, QFont::Black);
        return;
    }
    const QRectF inner = capsule.adjusted(6, 0, -6, 0);
    SymbolIcon::paint(painter, QRectF(inner.left(), inner.top(), 9, inner.height()), symbol, ink, 9, QFont::Black);
    painter.setFont(Theme::font(9.5, QFont::Bold));
    painter.setPen(ink);
    painter.drawText(inner.adjusted(9 + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_group.ids.size()));
}

// ---- the pin of a question shown in comment style

AskCommentPin::AskCommentPin(BoardModel& board, const QUuid& id, QWidget* parent)
    : QAbstractButton(parent), m_board(board), m_id(id)
{
    setObjectName(QStringLiteral("askCommentPin"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click that ends a pan or zoom opens nothing.
        if (!acceptsPress(m_board))
            return;
        m_board.select(QList<QUuid>{m_id});
        m_board.setOpenAskID(m_board.openAskID() == m_id ? std::nullopt : std::optional<QUuid>(m_id));
    });
    refresh();
}

void AskCommentPin::refresh()
{
    const BoardNode* node = m_board.board().node(m_id);
    if (!node)
        return;
    m_waiting = Asks::status(node->props) == Asks::Status::waiting;
    const QString state = UIText::l(m_waiting ? QStringLiteral("未回答") : QStringLiteral("回答記録"));
    setToolTip(node->author.displayName() + QStringLiteral(" · ") + state + u'\n' + node->text());
    setAccessibleName(UIText::l(m_waiting ? QStringLiteral("未回答の問い") : QStringLiteral("回答記録")) + QStringLiteral("：")
                      + node->text());
    update();
}

void AskCommentPin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    const NodeState* state = m_board.state(m_id);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(Theme::shadowSmall(), this));
    painter.drawRoundedRect(box.translated(0, 2), 11, 11);
    painter.setBrush(resolved(m_hovered ? Theme::card() : Theme::panel(), this));
    painter.setPen(QPen(resolved(state && state->isSelected() ? Theme::ai() : Theme::line(), this), 1));
    painter.drawRoundedRect(box, 11, 11);
    SymbolIcon::paint(painter, box, m_waiting ? QStringLiteral("text.bubble") : QStringLiteral("checkmark.bubble"),
                      resolved(m_waiting ? Theme::ai() : Theme::text2(), this), 14, QFont::Medium);
}

void AskCommentPin::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AskCommentPin::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AskCommentPin::contextMenuEvent(QContextMenuEvent* event)
{
    const QPointer<BoardModel> board(&m_board);
    const QUuid id = m_id;
    const bool pinned = m_board.board().isPinned(id);
    PopUpMenu::show({PopUpItem::action(UIText::l(QStringLiteral("問いを開く")), [board, id] { if (board) board->setOpenAskID(id); }),
                     PopUpItem::action(UIText::l(QStringLiteral("ボード上に展開")),
                                       [board, id] { if (board) setQuestionDisplay(*board, id, false); })
                         .disabledWhen(pinned)},
                    event->globalPos());
}

// ---- the layer

AskPinsLayer::AskPinsLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::statesChanged, &BoardModel::viewportChanged,
                        &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged, &BoardModel::selectionChanged,
                        &BoardModel::openAskIDChanged})
        QObject::connect(&board, signal, this, [this] { syncLater(); });
    // The ask views' controls on the canvas take their presses before the controller.
    AskViewHost& host = AskViewHost::of(board);
    host.setCanvas(&m_context.view);
    const QPointer<BoardModel> owner(&board);
    m_context.view.input().addPressTaker(this, [owner, view = &m_context.view](Point at) {
        return owner && AskViewHost::of(*owner).press(view, at);
    });
    sync();
}

AskPinsLayer::~AskPinsLayer()
{
    for (const QPointer<AskGroupPin>& pin : std::as_const(m_groups))
        delete pin.data();
    for (const QPointer<AskCommentPin>& pin : std::as_const(m_comments))
        delete pin.data();
    delete m_popover.data();
}

QList<AskGroupPin*> AskPinsLayer::groupPins() const
{
    QList<AskGroupPin*> out;
    for (const QPointer<AskGroupPin>& pin : m_groups)
        if (pin)
            out.append(pin);
    return out;
}

QList<AskCommentPin*> AskPinsLayer::commentPins() const
{
    QList<AskCommentPin*> out;
    for (const QPointer<AskCommentPin>& pin : m_comments)
        if (pin)
            out.append(pin);
    return out;
}

void AskPinsLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const CanvasViewport viewport = board.viewport();
    const Rect area = board.visibleScreenRect();
    QWidget* view = &m_context.view;

    // Comment-style questions first, so the group pins lie above them.
    IdSet keptComments;
    for (const QUuid& id : board.commentAskIDs()) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const Rect frame = state->displayFrame();
        const QPointF centre(viewport.offset.width + viewport.scale * frame.midX(),
                             viewport.offset.height + viewport.scale * frame.midY());
        if (!(centre.x() >= area.minX() - 20 && centre.x() < area.maxX() + 20 && centre.y() >= area.minY() - 20
              && centre.y() < area.maxY() + 20))
            continue;
        keptComments.insert(id);
        QPointer<AskCommentPin>& pin = m_comments[id];
        if (!pin) {
            pin = new AskCommentPin(board, id, view);
            pin->show();
        }
        pin->refresh();
        placeCentred(pin, centre);
    }
    for (auto it = m_comments.begin(); it != m_comments.end();) {
        if (keptComments.contains(it.key()) && *it) {
            ++it;
            continue;
        }
        delete it->data();
        it = m_comments.erase(it);
    }

    syncPopover();

    IdSet keptGroups;
    for (const AskPins::Group& group : AskPins::visible(board)) {
        const QUuid anchor = group.ids.constFirst();
        keptGroups.insert(anchor);
        QPointer<AskGroupPin>& pin = m_groups[anchor];
        if (!pin) {
            pin = new AskGroupPin(board, view);
            pin->show();
        }
        pin->setGroup(group);
        pin->raise();
        placeCentred(pin, QPointF(group.point.x, group.point.y));
    }
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        if (keptGroups.contains(it.key()) && *it) {
            ++it;
            continue;
        }
        delete it->data();
        it = m_groups.erase(it);
    }
}

AskPopover* AskPinsLayer::popover() const { return m_popover.data(); }

void AskPinsLayer::syncPopover()
{
    BoardModel& board = m_context.board;
    const std::optional<QUuid> open = board.openAskID();
    const auto pin = open ? m_comments.constFind(*open) : m_comments.constEnd();
    if (pin == m_comments.constEnd() || !*pin) {
        delete m_popover.data();
        return;
    }
    if (m_popover && m_popover->id() != *open)
        delete m_popover.data();
    if (!m_popover) {
        m_popover = new AskPopover(board, *open, &m_context.view);
        m_popover->show();
    }
    m_popover->placeBeside((*pin)->geometry());
    m_popover->raise();
}

} // namespace wexly
