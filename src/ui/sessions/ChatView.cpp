// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/ChatView.h"

#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/sessions/SessionsModel.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/sessions/MessageView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace wexly {

namespace {

// How far below the visible area the end marker still counts as in view (the room after the
// last message).
constexpr int markerSlack = 40;
// The height a message takes until it is built.
constexpr int estimatedHeight = 56;

} // namespace

// One message's place: empty with an estimated height until it comes near, then its view.
class ChatView::Slot final : public QWidget {
public:
    Slot(const ChatMessage& message, QWidget* parent) : QWidget(parent), m_message(message)
    {
        setObjectName(QStringLiteral("sessions.messageSlot"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(estimatedHeight);
    }
    const ChatMessage& message() const { return m_message; }
    MessageView* view() const { return m_view; }
    void setMessage(const ChatMessage& message)
    {
        m_message = message;
        if (m_view)
            m_view->setMessage(message);
    }
    void build(const QUuid& session, ProjectModel& model)
    {
        if (m_view)
            return;
        m_view = new MessageView(m_message, session, model, this);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        m_layout->addWidget(m_view);
    }

private:
    ChatMessage m_message;
    MessageView* m_view = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

ChatView::ChatView(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("sessions.chat"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sessions.transcript"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content's size is set here, from its layout's height at the viewport's width.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_content->installEventFilter(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(14);
    m_marker = new QWidget(m_content);
    m_marker->setObjectName(QStringLiteral("bottom"));
    m_marker->setFixedHeight(1);
    m_column->addWidget(m_marker);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        buildNear();
        checkMarker();
    });

    m_jump = new Button(this);
    m_jump->setObjectName(QStringLiteral("sessions.jumpToNew"));
    m_jump->setText(UIText::l(QStringLiteral("新しい返答")));
    m_jump->setSymbol(QStringLiteral("arrow.down"));
    m_jump->setLabelFont(Theme::font(11, QFont::Medium));
    m_jump->setLabelColor(Theme::text());
    m_jump->setHorizontalPadding(10);
    m_jump->setShapeHeight(26);
    m_jump->setLabelFill(Theme::raised(), 13);
    m_jump->setLabelOutline(Theme::line(), 13);
    m_jump->hide();
    connect(m_jump, &QAbstractButton::clicked, this, &ChatView::jumpToEnd);

    SessionsModel& sessions = m_model.sessions();
    connect(&sessions, &SessionsModel::messageChanged, this, &ChatView::messageChanged);
    connect(&sessions, &SessionsModel::runnersChanged, this, &ChatView::refreshCards);
    // What can still be reverted follows the board's history, the editor's texts and files.
    const auto watchBoard = [this] {
        if (BoardModel* board = m_model.boards().boardModel())
            connect(board, &BoardModel::activitiesChanged, this, &ChatView::refreshReverts, Qt::UniqueConnection);
        refreshReverts();
    };
    connect(&m_model.boards(), &ProjectBoards::boardModelChanged, this, watchBoard);
    connect(&m_model.tabs(), &EditorTabs::dirtyTabsChanged, this, &ChatView::refreshReverts);
    connect(&m_model.tabs(), &EditorTabs::tabsChanged, this, &ChatView::refreshReverts);
    watchBoard();
}

ChatView::~ChatView() = default;

QList<MessageView*> ChatView::builtViews() const
{
    QList<MessageView*> views;
    for (Slot* slot : m_slots)
        if (slot->view())
            views.append(slot->view());
    return views;
}

void ChatView::showSession(const Session& session)
{
    const bool other = m_sessionID != session.id;
    const qsizetype oldCount = m_slots.size();
    if (other) {
        qDeleteAll(m_slots);
        m_slots.clear();
        m_sessionID = session.id;
    }
    // Messages are only appended or all removed; keep the slots whose ids still match.
    qsizetype keep = 0;
    while (keep < m_slots.size() && keep < session.messages.size() && m_slots[keep]->message().id == session.messages[keep].id)
        ++keep;
    for (qsizetype i = keep; i < m_slots.size(); ++i)
        delete m_slots[i];
    m_slots.resize(keep);
    for (qsizetype i = keep; i < session.messages.size(); ++i) {
        auto* slot = new Slot(session.messages[i], m_content);
        m_column->insertWidget(int(i), slot);
        m_slots.append(slot);
    }
    if (!m_slots.isEmpty() && !(m_slots.last()->message() == session.messages.last()))
        m_slots.last()->setMessage(session.messages.last());
    // A state change may make a card the one the run waits on; the runner marks it right after
    // it reports.
    QMetaObject::invokeMethod(this, &ChatView::refreshCards, Qt::QueuedConnection);
    // A change of the last message alone is followed where it is reported (messageChanged).
    if (!other && m_slots.size() == oldCount)
        return;
    settleLayout();
    // Not when the transcript is first shown: it opens at its top.
    if (oldCount == 0 && other)
        checkMarker();
    else
        follow();
}

void ChatView::messageChanged(const QUuid& session, const QUuid& message)
{
    if (session != m_sessionID)
        return;
    const std::optional<Session> shown = m_model.sessions().session(session);
    if (!shown)
        return;
    for (qsizetype i = 0; i < m_slots.size() && i < shown->messages.size(); ++i) {
        if (m_slots[i]->message().id != message)
            continue;
        m_slots[i]->setMessage(shown->messages[i]);
        QMetaObject::invokeMethod(this, &ChatView::refreshCards, Qt::QueuedConnection);
        settleLayout();
        if (i == m_slots.size() - 1)
            follow();
        return;
    }
}

void ChatView::follow()
{
    if (m_readingAbove) {
        m_hasUnread = true;
        placeJump();
        return;
    }
    if (m_slots.isEmpty())
        return;
    Slot* last = m_slots.last();
    last->build(*m_sessionID, m_model);
    // Views built near the new place change the heights: place again until it holds.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    for (int round = 0; round < 4; ++round) {
        settleLayout();
        const int target = std::min(std::max(0, last->geometry().bottom() + 1 - m_scroll->viewport()->height()), bar->maximum());
        if (bar->value() == target)
            break;
        const QSignalBlocker quiet(bar);
        bar->setValue(target);
    }
    checkMarker();
}

void ChatView::jumpToEnd()
{
    if (m_slots.isEmpty())
        return;
    m_slots.last()->build(*m_sessionID, m_model);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    for (int round = 0; round < 4; ++round) {
        settleLayout();
        if (round > 0 && bar->value() == bar->maximum())
            break;
        const QSignalBlocker quiet(bar);
        bar->setValue(bar->maximum());
    }
    settleLayout();
    m_hasUnread = false;
    checkMarker();
    placeJump();
}

void ChatView::settleLayout()
{
    if (m_settling)
        return;
    m_settling = true;
    // Build what is near the visible area; built views change heights, so until it settles.
    for (int round = 0; round < 6; ++round) {
        const int width = m_scroll->viewport()->width();
        const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width)
                                                         : m_column->totalSizeHint().height();
        m_content->resize(width, height);
        m_column->activate();
        if (!buildNearOnce())
            break;
    }
    m_settling = false;
}

void ChatView::buildNear()
{
    if (!m_settling && buildNearOnce())
        settleLayout();
}

bool ChatView::buildNearOnce()
{
    if (!m_sessionID)
        return false;
    const int top = m_scroll->verticalScrollBar()->value();
    const int height = std::max(1, m_scroll->viewport()->height());
    const int from = top - height;
    const int to = top + 2 * height;
    bool built = false;
    for (Slot* slot : m_slots) {
        if (slot->view())
            continue;
        const QRect place = slot->geometry();
        if (place.bottom() >= from && place.top() <= to) {
            slot->build(*m_sessionID, m_model);
            built = true;
        }
    }
    return built;
}

void ChatView::checkMarker()
{
    if (m_settling)
        return;
    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    const QRect marker = m_marker->geometry();
    const bool shown = marker.top() <= bottom + markerSlack && marker.bottom() >= top;
    if (shown) {
        m_readingAbove = false;
        m_hasUnread = false;
    } else if (m_markerShown) {
        m_readingAbove = true;
    }
    m_markerShown = shown;
    placeJump();
}

void ChatView::placeJump()
{
    const bool shows = m_hasUnread && m_readingAbove;
    m_jump->setVisible(shows);
    if (!shows)
        return;
    m_jump->adjustSize();
    m_jump->move((width() - m_jump->width()) / 2, height() - m_jump->height() - 8);
    m_jump->raise();
}

void ChatView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    settleLayout();
    QMetaObject::invokeMethod(this, [this] {
        buildNear();
        checkMarker();
    }, Qt::QueuedConnection);
    placeJump();
}

bool ChatView::eventFilter(QObject* watched, QEvent* event)
{
    // A view that changed its height (an output opened, a block grew) asks for a new layout.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_settling)
        QMetaObject::invokeMethod(this, [this] {
            settleLayout();
            checkMarker();
        }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ChatView::refreshReverts()
{
    for (Slot* slot : m_slots)
        if (MessageView* view = slot->view())
            view->refreshRevert();
}

void ChatView::refreshCards()
{
    for (Slot* slot : m_slots)
        if (MessageView* view = slot->view())
            view->refreshCards();
}

} // namespace wexly
