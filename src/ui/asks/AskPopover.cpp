// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskPopover.h"

#include "domain/board/Board.h"
#include "domain/content/AskSizes.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/asks/AskViewHost.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A symbol alone, as the popover's header shows its menu and close button.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol)
    {
        setCursor(Qt::PointingHandCursor);
        // Taking no focus, a click here leaves the keyboard where it is, on the view or in its
        // text field.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol, Theme::resolve(Theme::text2(), this), 11, QFont::DemiBold);
    }

private:
    QString m_symbol;
};

} // namespace

// ---- the view widget

AskViewWidget::AskViewWidget(BoardModel& board, const QUuid& id, bool inPopover, QWidget* parent)
    : QWidget(parent), m_board(board), m_id(id), m_inPopover(inPopover)
{
    // Without tracking, Qt reports moves only while a button is held, and the cursor and hover
    // name set in `mouseMoveEvent` would not follow a free pointer.
    setMouseTracking(true);
    setObjectName(QStringLiteral("askView"));
    // The popover's question takes the keyboard for its options.
    setFocusPolicy(inPopover ? Qt::StrongFocus : Qt::NoFocus);
    // Installed with an empty name; `mouseMoveEvent` fills in the name of the part under the
    // pointer.
    m_hover = HoverName::install(this, QString(), HoverName::Edge::top);
    // The host reports changes for the asks of the whole board, so other ids are passed over. A
    // board change names no ask and refreshes unconditionally.
    connect(&AskViewHost::of(board), &AskViewHost::viewChanged, this, [this](const QUuid& changed) {
        if (changed == m_id)
            refresh();
    });
    connect(&board, &BoardModel::boardChanged, this, &AskViewWidget::refresh);
}

// Measures the question as if shown inline, since in comment style its own props would describe
// the collapsed form. The height is rounded up so that a fraction is not cut off: 101.2 becomes
// 102. Without a node the hint falls back to a height of 60.
QSize AskViewWidget::sizeHint() const
{
    const BoardNode* node = m_board.board().node(m_id);
    if (!node)
        return {AskPopover::viewWidth, 60};
    // A copy, so forcing the display here leaves the node on the board as it is.
    JSONObject props = node->props;
    props.insert(QStringLiteral("display"), QStringLiteral("inline"));
    return {AskPopover::viewWidth, int(std::ceil(Asks::questionHeight(props, AskPopover::viewWidth)))};
}

// Lays the view out at the widget's present size, so painting, hovering and pressing share the
// same rectangles. While the text field is open the part beneath it is emptied, or the typed text
// would be drawn twice.
AskViewLayout AskViewWidget::currentLayout() const
{
    AskViewLayout out = AskViewHost::of(m_board).layout(m_id, m_inPopover, Size{double(width()), double(height())});
    if (m_field)
        for (AskPart& part : out.parts)
            if (part.role == AskPart::Role::writeOpen)
                part.text.clear();
    return out;
}

// Takes the host's press and redirects its field: the host would open one on the canvas, while
// this view needs it inside itself. The guarded pointer covers a widget destroyed before the
// callback runs.
AskPress AskViewWidget::press()
{
    AskPress press = AskViewHost::of(m_board).press(m_id);
    const QPointer<AskViewWidget> self(this);
    press.focusField = [self] {
        if (self)
            self->placeField();
    };
    return press;
}

bool AskViewWidget::pressAt(QPointF point)
{
    const AskViewLayout shown = currentLayout();
    const AskPart* part = shown.at(Point{point.x(), point.y()});
    if (!part)
        return false;
    const AskPart copy = *part;
    press().run(copy);
    refresh();
    return true;
}

// Brings the widget in line with its node: minimum height, text field, then drawing.
void AskViewWidget::refresh()
{
    const BoardNode* node = m_board.board().node(m_id);
    if (node && m_inPopover) {
        // The scroll area stretches the view to its viewport but not below this minimum, which is
        // what lets a long question scroll. Setting it only on a change avoids needless layout
        // passes.
        const int h = sizeHint().height();
        if (minimumHeight() != h)
            setMinimumHeight(h);
    }
    placeField();
    update();
}

// Makes the field follow the layout: a `writeOpen` part creates or moves it, and without such a
// part it is removed. It can therefore be called after any change, and repeated calls do no harm
// to typed text, which lives in the host's draft.
void AskViewWidget::placeField()
{
    const NodeState* s = m_board.state(m_id);
    const AskViewLayout shown = AskViewHost::of(m_board).layout(m_id, m_inPopover, Size{double(width()), double(height())});
    const AskPart* part = shown.find(AskPart::Role::writeOpen);
    if (!s || !part) {
        if (m_field) {
            m_field->hide();
            // Deletion waits for the event loop because this can run inside the field's own
            // `onReturn`. Clearing the pointer at once lets a later call create a fresh field.
            m_field->deleteLater();
            m_field = nullptr;
        }
        return;
    }
    // Noted before the field is made, so focus is taken only on opening. Later calls, which come
    // with each board change, must not pull the keyboard back.
    const bool opened = !m_field;
    if (!m_field) {
        m_field = new AskTextField(this);
        m_field->setObjectName(QStringLiteral("askPopoverField"));
        m_field->setFont(Theme::font(12));
        m_field->setText(AskViewHost::of(m_board).state(m_id).draft);
        const QPointer<AskViewWidget> self(this);
        // `textEdited` reports typing but not `setText`, so restoring the draft above does not
        // write it back.
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            AskViewHost::of(m_board).editState(m_id).draft = text;
            update();
        });
        // Answering can change the board and take this widget away, hence the second check before
        // the refresh.
        m_field->onReturn = [self] {
            if (self)
                self->press().answer(AskViewHost::of(self->m_board).state(self->m_id).draft);
            if (self)
                self->refresh();
        };
        // An empty field left by the keyboard ends the node's live state; one with a draft stays
        // open.
        m_field->onLeave = [self] {
            if (!self || !AskViewHost::of(self->m_board).state(self->m_id).draft.isEmpty())
                return;
            if (NodeState* state = self->m_board.state(self->m_id))
                state->setIsLive(false);
        };
    }
    const Rect& r = part->rect;
    // Starts 8 in from the left and keeps 32 free at the right, so a part 300 wide gives a field
    // 260 wide. The lower bound of 8 keeps a very narrow part from giving a negative width.
    m_field->setGeometry(int(r.minX() + 8), int(r.minY()), std::max(int(r.width() - 8 - 20 - 12), 8), int(r.height()));
    m_field->show();
    if (opened)
        m_field->setFocus(Qt::OtherFocusReason);
}

void AskViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAskLayout(painter, currentLayout(), Appearance::isDark(this));
}

void AskViewWidget::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent widget, so presses beside the controls are not
    // swallowed.
    if (event->button() != Qt::LeftButton || !pressAt(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
}

void AskViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The same layout and hit test as in `pressAt`, so the hand cursor appears where a press would
    // be taken.
    const AskViewLayout shown = currentLayout();
    const AskPart* part = shown.at(Point{event->position().x(), event->position().y()});
    const QString name = part ? part->hoverName : QString();
    if (m_hover)
        m_hover->setName(name);
    setCursor(part ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// Offers unmodified keys to the host first and passes on what it declines. The keypad flag is
// masked out, as Enter on the number pad carries it and would otherwise count as modified.
void AskViewWidget::keyPressEvent(QKeyEvent* event)
{
    const QPointer<AskViewWidget> self(this);
    const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (bare && AskViewHost::of(m_board).key(m_id, event->key(), m_inPopover, [self] {
            if (self)
                self->placeField();
        })) {
        event->accept();
        // The key may have answered the question and removed this widget, so it is checked before
        // being touched again.
        if (self)
            refresh();
        return;
    }
    // Escape and the rest go on to the popover.
    event->ignore();
}

void AskViewWidget::focusOutEvent(QFocusEvent* event)
{
    // The keyboard's place among the options goes with the keyboard, unless into its own field.
    if (!m_field || !m_field->hasFocus()) {
        AskViewState& state = AskViewHost::of(m_board).editState(m_id);
        if (state.keyOption) {
            state.keyOption.reset();
            update();
        }
    }
    QWidget::focusOutEvent(event);
}

void AskViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu entry may be chosen after this widget is gone, so its action holds a guarded board
    // and a copied id instead of `this`.
    const QPointer<BoardModel> board(&m_board);
    const QUuid id = m_id;
    const BoardNode* node = m_board.board().node(id);
    if (!node || node->kind != NodeKind::question)
        return;
    PopUpMenu::show({PopUpItem::action(UIText::l(QStringLiteral("コメント表示にする")),
                                       [board, id] {
                                           // `true` puts the question into comment style; the
                                           // popover's own menu passes `false` to expand it on the
                                           // board.
                                           if (board)
                                               setQuestionDisplay(*board, id, true);
                                       })
                         .disabledWhen(m_board.board().isPinned(id))},
                    event->globalPos());
}

// ---- the popover

AskPopover::AskPopover(BoardModel& board, const QUuid& id, QWidget* parent) : QFrame(parent), m_board(board), m_id(id)
{
    setObjectName(QStringLiteral("askPopover"));
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    // Margins of 12 on both sides leave 336 of the 360 width, which is `viewWidth`. Change these
    // numbers together, or the measured height no longer fits the shown width.
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(UIText::l(QStringLiteral("問い")), this);
    title->setFont(Theme::font(12, QFont::DemiBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
    title->setPalette(palette);
    header->addWidget(title);
    header->addStretch(1);
    auto* menu = new SymbolButton(QStringLiteral("ellipsis"), this);
    menu->setObjectName(QStringLiteral("askPopoverMenu"));
    // Entries are read on each click, so they reflect the pin and the status at that moment.
    connect(menu, &QAbstractButton::clicked, this, [this, menu] {
        const QPointer<BoardModel> owner(&m_board);
        const QUuid ask = m_id;
        QList<PopUpItem> items;
        const QList<std::pair<QString, bool>> entries = menuEntries();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Entries are told apart by position alone: the first expands, a later one deletes.
            // The order in `menuEntries` must stay in step with this.
            const bool expand = i == 0;
            PopUpItem item = PopUpItem::action(entries.at(i).first, false, !expand, [owner, ask, expand] {
                if (!owner)
                    return;
                if (expand)
                    setQuestionDisplay(*owner, ask, false);
                else
                    dismissAsk(*owner, ask);
            });
            items.append(item.disabledWhen(!entries.at(i).second));
        }
        PopUpMenu::show(items, menu->mapToGlobal(QPoint(0, menu->height())));
    });
    header->addWidget(menu);
    auto* close = new SymbolButton(QStringLiteral("xmark"), this);
    close->setObjectName(QStringLiteral("askPopoverClose"));
    HoverName::install(close, UIText::l(QStringLiteral("閉じる")), HoverName::Edge::top);
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Closes only its own popover, never one opened since.
        if (m_board.openAskID() == m_id)
            m_board.setOpenAskID(std::nullopt);
    });
    header->addWidget(close);
    column->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view take the viewport's width while its own minimum height decides whether it
    // scrolls.
    m_scroll->setWidgetResizable(true);
    // Left unfilled, the viewport shows the panel drawn in `paintEvent`.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_view = new AskViewWidget(board, id, true, m_scroll);
    m_scroll->setWidget(m_view);
    column->addWidget(m_scroll);
    // The view listens for the same signal, but the scroll area's height and the popover's size
    // are adjusted here.
    connect(&board, &BoardModel::boardChanged, this, &AskPopover::refresh);
    refresh();
}

// Pairs of label and whether it is enabled. Expanding comes first in each case; deleting is added
// only while the question waits for an answer. A pinned question keeps its entries, but disabled.
QList<std::pair<QString, bool>> AskPopover::menuEntries() const
{
    const BoardNode* node = m_board.board().node(m_id);
    const bool pinned = m_board.board().isPinned(m_id);
    QList<std::pair<QString, bool>> out{{UIText::l(QStringLiteral("ボード上に展開")), !pinned}};
    if (node && Asks::status(node->props) == Asks::Status::waiting)
        out.append({UIText::l(QStringLiteral("問いを削除")), !pinned});
    return out;
}

void AskPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    // The keyboard is handed over before closing, so nothing of this popover is used after
    // `setOpenAskID`.
    if (QWidget* canvas = parentWidget())
        canvas->setFocus(Qt::OtherFocusReason);
    if (m_board.openAskID() == m_id)
        m_board.setOpenAskID(std::nullopt);
}

void AskPopover::refresh()
{
    const int viewHeight = m_view->sizeHint().height();
    // The scroll area gets 24 more than the view, up to 440: a view of 300 gives 324, while one of
    // 500 is held at 440 and scrolls.
    m_scroll->setFixedHeight(std::min(viewHeight + 24, maxScrollHeight));
    m_view->refresh();
    adjustSize();
}

// Needs the final height, so call it after `refresh` has adjusted the size. A pin whose right edge
// is at 600 asks for x 608; in a parent 800 wide that is pulled back to 440. The inner `max` keeps
// the clamp's bounds in order when the parent is smaller than the popover.
void AskPopover::placeBeside(const QRect& pin)
{
    const QWidget* area = parentWidget();
    QPoint at(pin.right() + 8, pin.center().y() - 24);
    if (area) {
        at.setX(std::clamp(at.x(), 0, std::max(area->width() - popoverWidth, 0)));
        at.setY(std::clamp(at.y(), 0, std::max(area->height() - height(), 0)));
    }
    move(at);
}

void AskPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.setBrush(Theme::resolve(Theme::panel(), this));
    // The half-pixel inset centres the line of width 1 on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace wexly
