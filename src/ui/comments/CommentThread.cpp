// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentThread.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "models/project/ProjectSeams.h"
#include "models/sessions/SessionsModel.h"
#include "services/platform/Clock.h"
#include "services/localization/UIText.h"
#include "ui/comments/CommentAIStatus.h"
#include "ui/comments/CommentField.h"
#include "ui/comments/CommentMessageRow.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/comments/CommentTargetChip.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace wexly {

namespace {

// Builds and runs the card of one open comment thread: a header with chip and buttons, the
// scrolling messages, the AI status strip and the reply field. Clicks and replies go to the board
// by the thread's id and leave m_thread alone; changes come back through show(), which compares
// the new thread with the old copy and rebuilds only what differs. Session signals and a minute
// timer cover what moves on without the board. Each change of height ends in fitList, which gives
// the message list the room the other parts leave.
Button* headerButton(const QString& objectName, const QString& symbol, double size, QFont::Weight weight, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    button->setLabelFont(Theme::font(size, weight));
    button->setLabelColor(Theme::text2());
    button->setShapeSize({24, 24});
    button->setButtonStyle(std::make_shared<HoverButtonStyle>());
    return button;
}

CommentIntent replyIntent(const BoardComment& thread)
{
    // A reply to a resolved thread is a plain comment even when the thread began as a question.
    // Otherwise a stored intent wins over what isAskingAI tells.
    if (thread.isResolved())
        return CommentIntent::comment;
    if (thread.intent)
        return *thread.intent;
    return thread.isAskingAI() ? CommentIntent::question : CommentIntent::comment;
}

// Threads read from files may hold very many messages: the card lays out the newest only.
constexpr qsizetype shownMessages = 200;

} // namespace

// m_thread already equals the thread here, so the show() call near the end finds no change; the
// empty row layout is what makes it build the rows. m_rows has no parent until setWidget hands it
// to the scroll area, which owns it from then on.
CommentThread::CommentThread(BoardModel& board, ProjectSeams& seams, const BoardComment& thread, QWidget* parent)
    : CommentCard(board, parent), m_seams(seams), m_thread(thread),
      m_chip(new CommentTargetChip(board, thread.target, thread.additionalTargets.value_or(QList<QUuid>{}), this)),
      m_resolve(headerButton(QStringLiteral("commentResolve"), QString(), 14, QFont::Normal, this)),
      m_more(headerButton(QStringLiteral("commentMore"), QStringLiteral("ellipsis"), 12, QFont::Medium, this)),
      m_close(headerButton(QStringLiteral("commentClose"), QStringLiteral("xmark"), 10.5, QFont::DemiBold, this)),
      m_list(new QScrollArea(this)), m_rows(new QWidget), m_rowsLayout(new QVBoxLayout(m_rows)),
      m_status(new CommentAIStatus(board, seams, this)),
      m_field(new CommentField(board, thread.isResolved() ? UIText::l(QStringLiteral("返信すると未解決に戻ります")) : UIText::l(QStringLiteral("返信")),
                               replyIntent(thread), false, this))
{
    setObjectName(QStringLiteral("commentThread"));
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 8, 10, 6);
    row->setSpacing(6);
    row->addWidget(m_chip);
    row->addStretch(1);
    row->addWidget(m_resolve);
    row->addWidget(m_more);
    row->addWidget(m_close);
    makeDragHandle(header);
    HoverName::install(m_more, QStringLiteral("その他"));
    HoverName::install(m_close, QStringLiteral("閉じる（Esc）"));
    connect(m_resolve, &QAbstractButton::clicked, this, [this] { toggleResolved(); });
    connect(m_more, &QAbstractButton::clicked, this, [this] { openMenu(); });
    // Closing only clears the open comment's id; the card does not remove itself here.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_board.comments().setOpenCommentID(std::nullopt); });

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Theme::resolve(Theme::line(), this));
    divider->setPalette(line);

    m_rowsLayout->setContentsMargins(12, 10, 12, 10);
    m_rowsLayout->setSpacing(12);
    m_list->setObjectName(QStringLiteral("commentMessages"));
    m_list->setWidget(m_rows);
    // The rows take the viewport's width, so texts wrap and need no horizontal bar.
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    // The rows are read where they are; Tab passes over the list to the reply field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_rows->setAutoFillBackground(false);
    m_rows->installEventFilter(this);

    auto* fieldBox = new QHBoxLayout;
    // fitList counts these margins again, as width - 20 for the sides and 10 for the bottom;
    // change both together.
    fieldBox->setContentsMargins(10, 0, 10, 10);
    fieldBox->addWidget(m_field);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(header);
    stack->addWidget(divider);
    stack->addWidget(m_list);
    stack->addWidget(m_status);
    stack->addLayout(fieldBox);

    // The thread's id is read when the reply is sent, not when the card is built.
    m_field->onSend = [this](const QString& text, CommentIntent intent) {
        replyToComment(m_board, m_thread.id, text, false, intent);
    };
    m_field->onCancel = [this] { m_board.comments().setOpenCommentID(std::nullopt); };
    connect(&board, &BoardModel::boardChanged, m_chip, &CommentTargetChip::refresh);
    // The session a thread was handed to moves on without the board changing: its state and
    // its stop button follow it while the card is open.
    if (SessionsModel* sessions = m_seams.sessions()) {
        // A run reports its end before it lets go of its task: looked at again a turn later.
        const auto follow = [this] {
            QTimer::singleShot(0, this, [this] {
                // The signals tell of sessions in general, so the card acts only when its own
                // session looks different. show() then gets the thread it already holds: the rows
                // stay, and the strip and the busy state are renewed. With the card as context,
                // the call is dropped if the card goes first.
                if (sessionLook() != m_sessionLook)
                    show(m_thread);
            });
        };
        connect(sessions, &SessionsModel::sessionsChanged, this, follow);
        connect(sessions, &SessionsModel::runnersChanged, this, follow);
    }
    show(thread);
    // show() skips this on its first run, so opening the card marks the thread seen here.
    markSeen();
    // The rows are looked up at each tick, so those made by a later rebuild have their ages
    // renewed too.
    m_minute = Clock::shared().makeTimer(60000, Clock::TimerKind::repeating, [this] {
        for (CommentMessageRow* row : m_rows->findChildren<CommentMessageRow*>())
            row->refreshAge();
    });
    m_minute->start();
}

CommentThread::~CommentThread() = default;

void CommentThread::show(const BoardComment& thread)
{
    // The comparisons need the old copy and must stay above the assignment to m_thread.
    const bool countChanged = thread.messages.size() != m_thread.messages.size();
    const bool first = m_rowsLayout->count() == 0;
    const bool messagesChanged = first || thread.messages != m_thread.messages;
    m_thread = thread;
    const bool resolved = thread.isResolved();
    m_resolve->setSymbol(resolved ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checkmark.circle"));
    m_resolve->setLabelColor(resolved ? Theme::done() : Theme::text2());
    HoverName::install(m_resolve, resolved ? UIText::l(QStringLiteral("未解決に戻す")) : QStringLiteral("解決（ピンを隠す）"));
    m_resolve->update();
    // The strip is brought up to date before the list is fitted, since fitList measures its
    // height.
    m_status->show(thread);
    // Read after m_thread is replaced, because sessionLook goes by m_thread; follow compares
    // against this value.
    m_sessionLook = sessionLook();
    SessionsModel* sessions = m_seams.sessions();
    setBusy(m_board.comments().answeringComments().contains(thread.id)
            || (thread.sessionID && sessions && sessions->isRunning(*thread.sessionID)));
    // rebuildRows ends in fitList itself, so either branch fits the list once.
    if (messagesChanged)
        rebuildRows();
    else
        fitList();
    // A message that arrives while the card is open counts as seen at once. An edit that keeps the
    // count does not move the time.
    if (countChanged && !first)
        markSeen();
}

// A text used only to notice change: empty without a session, "-" when the id finds none, else the
// state's text with "+" while it runs. A session that vanishes or stops thus differs from before
// even if its state reads the same.
QString CommentThread::sessionLook() const
{
    SessionsModel* sessions = m_seams.sessions();
    if (!sessions || !m_thread.sessionID)
        return {};
    const std::optional<Session> session = sessions->session(*m_thread.sessionID);
    if (!session)
        return QStringLiteral("-");
    return SessionsModel::stateText(*session) + (sessions->isRunning(session->id) ? QStringLiteral("+") : QString());
}

void CommentThread::setBusy(bool busy) { m_field->setBusy(busy); }

void CommentThread::rebuildRows()
{
    // takeAt gives up the layout's ownership, so both the row and its item are deleted here.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<BoardComment::Message>& messages = m_thread.messages;
    // With 250 messages the rows run from index 50 to 249. The flag i == 0 marks the thread's true
    // first message, so no row has it once older ones are left out.
    const qsizetype from = std::max<qsizetype>(0, messages.size() - shownMessages);
    for (qsizetype i = from; i < messages.size(); ++i)
        m_rowsLayout->addWidget(new CommentMessageRow(m_board, m_thread.id, i == 0, messages[i], m_rows));
    fitList();
    // The newest message in view once the rows have their heights.
    QTimer::singleShot(0, this, [this] { m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->maximum()); });
}

void CommentThread::fitList()
{
    // Measured at the width the card has: the texts wrap into more lines in a narrower one.
    const int width = contentWidth();
    // isHidden tells of widgets hidden on purpose. isVisible would be false for all parts before
    // the card is on screen, and the first fit would then measure nothing.
    const auto heightAt = [](const QWidget* widget, int w) {
        if (widget->isHidden())
            return 0;
        return widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
    };
    const double content = m_rowsLayout->count() ? heightAt(m_rows, width) : 0;
    // The strip has the full width and the field 10 less on either side, plus the 10 below it. The
    // header is not in this sum; threadListHeight takes off a fixed amount for it.
    const double footer = heightAt(m_status, width) + heightAt(m_field, width - 20) + 10;
    m_list->setFixedHeight(int(CommentPlacement::threadListHeight(content, footer, limit())));
}

void CommentThread::limitChanged() { fitList(); }

void CommentThread::fitContent() { fitList(); }

// A row that takes more or fewer lines (its age written again, a message edited) asks the rows'
// layout again, which stops inside the scroll area: the card fits itself from here.
bool CommentThread::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rows) {
        // Returning false afterwards lets the rows' own layout handle the request as well.
        if (event->type() == QEvent::LayoutRequest)
            fit();
        return false;
    }
    return CommentCard::eventFilter(watched, event);
}

void CommentThread::markSeen()
{
    // The map is copied, changed and set as a whole, so the other threads' times are kept.
    IdMap<Date> seen = m_board.comments().seenComments();
    seen.insert(m_thread.id, Clock::shared().now());
    m_board.comments().setSeenComments(seen);
}

// The new state is worked out from the copy held here; the button changes its look only when
// show() gets the changed thread.
void CommentThread::toggleResolved() { setCommentResolved(m_board, m_thread.id, !m_thread.isResolved()); }

// Repeats the titles openMenu builds, under the same conditions and in the same order, with an
// empty string for the divider. An item added to one has to be added to the other.
QStringList CommentThread::menuTitles() const
{
    QStringList titles{m_thread.isResolved() ? UIText::l(QStringLiteral("未解決に戻す")) : UIText::l(QStringLiteral("解決"))};
    if (m_thread.target && m_board.board().node(*m_thread.target))
        titles.append(UIText::l(QStringLiteral("付いている要素を選ぶ")));
    titles.append(QString());
    titles.append(UIText::l(QStringLiteral("コメントを削除")));
    return titles;
}

void CommentThread::openMenu()
{
    BoardModel& board = m_board;
    // The actions hold the board and a copy of the thread, not the card, so they still work if the
    // card has gone when one is chosen. Whether to resolve or reopen is fixed when the menu opens,
    // matching the title shown.
    const BoardComment thread = m_thread;
    QList<PopUpItem> items;
    items.append(PopUpItem::action(thread.isResolved() ? UIText::l(QStringLiteral("未解決に戻す")) : UIText::l(QStringLiteral("解決")),
                                   [&board, thread] { setCommentResolved(board, thread.id, !thread.isResolved()); }));
    if (thread.target && board.board().node(*thread.target)) {
        const QUuid target = *thread.target;
        items.append(PopUpItem::action(UIText::l(QStringLiteral("付いている要素を選ぶ")), [&board, target] { board.select(QList<QUuid>{target}); }));
    }
    items.append(PopUpItem::divider());
    items.append(PopUpItem::action(UIText::l(QStringLiteral("コメントを削除")), false, true,
                                   [&board, thread] { deleteComment(board, thread.id); }));
    PopUpMenu::show(items, m_more);
}

} // namespace wexly
