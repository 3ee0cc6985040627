// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/ChatView.h"

#include "models/board/BoardModel.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/sessions/SessionsModel.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/sessions/MessageView.h"
#include "ui/sessions/SessionMotion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QStringTokenizer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// How far below the visible area the end marker still counts as in view (the room after the
// last message).
constexpr int markerSlack = 40;
// The jump button comes in with a fade from 6 points lower, on the default spring.
SessionMotion::Move jumpMove() { return {1, 6, Curve::spring({0.55, 1.0, 0})}; }

// The column's inset on every side and the room between messages.
constexpr int inset = 12;
constexpr int spacing = 14;

// Columns a line of text takes: wide (CJK) characters count twice.
qsizetype columnsOf(QStringView line)
{
    qsizetype columns = 0;
    for (const QChar c : line)
        columns += c.unicode() >= 0x2e80 ? 2 : 1;
    return columns;
}

// Lines a text wraps to at `perLine` columns a line.
int linesOf(QStringView text, qsizetype perLine)
{
    int lines = 0;
    for (const QStringView line : text.tokenize(u'\n'))
        lines += 1 + int(columnsOf(line) / perLine);
    return std::max(1, lines);
}

// A message's height before its view is built: a header line, then its text at the
// transcript's font and its rows and cards at their usual heights.
int estimatedHeight(const ChatMessage& message, int width)
{
    const qsizetype perLine = std::max(8, width / 7);
    int height = 22;
    if (message.role != ChatMessage::Role::assistant)
        return height + 16 + 18 * linesOf(message.text, perLine) + (message.contextChips.isEmpty() ? 0 : 24);
    for (const MessagePart& part : message.parts) {
        if (const GrowingText* text = part.as<GrowingText>())
            height += 6 + 19 * linesOf(text->view(), perLine);
        else if (part.as<ActionRow>())
            height += 24;
        else
            height += 96;
    }
    return height;
}

} // namespace

ChatView::ChatView(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // The transcript and its jump button carry no identifiers: automation has nothing to drive
    // here. The end marker's name is its scroll identity.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(UIText::l(QStringLiteral("会話")));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content's size is set here, from the cached heights at the viewport's width.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_content->installEventFilter(this);
    m_marker = new QWidget(m_content);
    m_marker->setObjectName(QStringLiteral("bottom"));
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll);
    placeFrom(0);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_scrollingQuietly)
            return;
        buildNear();
        checkMarker();
    });

    m_jump = new Button(this);
    m_jump->setText(UIText::l(QStringLiteral("新しい返答")));
    m_jump->setSymbol(QStringLiteral("arrow.down"));
    m_jump->setLabelFont(Theme::font(11, QFont::Medium));
    m_jump->setLabelColor(Theme::text());
    m_jump->setHorizontalPadding(10);
    m_jump->setShapeHeight(26);
    m_jump->setLabelFill(Theme::raised(), 13);
    m_jump->setLabelOutline(Theme::line(), 13);
    m_jump->hide();
    connect(m_jump, &QAbstractButton::clicked, this, [this] { jumpToEnd(true); });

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
    // Files changed on disk outside the editor's tabs.
    connect(&m_model.fileTree(), &FileTreeModel::revisionChanged, this, &ChatView::refreshReverts);
    watchBoard();
}

ChatView::~ChatView() = default;

QList<MessageView*> ChatView::builtViews() const
{
    QList<MessageView*> views;
    for (const Entry& entry : m_entries)
        if (entry.view)
            views.append(entry.view);
    return views;
}

void ChatView::scrollQuietly(int value)
{
    // The scroll area moves the content on the bar's signal: only this view's own reaction
    // waits (blocking the bar would leave the content where it was, out of step with it).
    m_scrollingQuietly = true;
    m_scroll->verticalScrollBar()->setValue(value);
    m_scrollingQuietly = false;
}

int ChatView::columnWidth() const { return std::max(1, m_scroll->viewport()->width() - 2 * inset); }

int ChatView::measure(const Entry& entry) const
{
    const int width = columnWidth();
    if (!entry.view)
        return estimatedHeight(entry.message, width);
    MessageView* view = entry.view;
    int height = view->hasHeightForWidth() ? view->heightForWidth(width) : -1;
    if (height < 0)
        height = view->sizeHint().height();
    return std::clamp(height, view->minimumHeight(), view->maximumHeight());
}

void ChatView::placeFrom(qsizetype index)
{
    const int width = columnWidth();
    m_tops.resize(m_entries.size() + 1);
    if (index == 0)
        m_tops[0] = inset;
    for (qsizetype i = index; i < m_entries.size(); ++i) {
        m_tops[i + 1] = bottomOf(i) + spacing;
        if (MessageView* view = m_entries[i].view) {
            const QRect place(inset, m_tops[i], width, m_entries[i].height);
            if (view->geometry() != place)
                view->setGeometry(place);
        }
    }
    const int end = m_tops[m_entries.size()];
    m_marker->setGeometry(0, end, m_scroll->viewport()->width(), 1);
    const QSize size(m_scroll->viewport()->width(), end + 1 + inset);
    if (m_content->size() != size)
        m_content->resize(size);
}

void ChatView::remeasure(qsizetype index)
{
    Entry& entry = m_entries[index];
    const int height = measure(entry);
    if (height == entry.height) {
        const QRect place(inset, m_tops[index], columnWidth(), height);
        if (entry.view && entry.view->geometry() != place)
            entry.view->setGeometry(place);
        return;
    }
    const int delta = height - entry.height;
    // A message wholly above the visible area keeps what is shown where it was.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const bool above = bottomOf(index) <= bar->value() && bar->value() > 0;
    entry.height = height;
    placeFrom(index);
    if (above) {
        scrollQuietly(bar->value() + delta);
    }
}

void ChatView::build(qsizetype index)
{
    Entry& entry = m_entries[index];
    if (entry.view || !m_sessionID)
        return;
    entry.view = new MessageView(entry.message, *m_sessionID, m_model, m_content);
    // Laid out once, at the column's width.
    entry.view->setGeometry(inset, m_tops[index], columnWidth(), entry.height);
    entry.view->show();
    remeasure(index);
}

void ChatView::remeasureBuilt()
{
    m_remeasureQueued = false;
    // A reader at the end stays there while the views settle their heights (children added
    // to a shown view are shown, and so measured, a moment later).
    const bool atEnd = m_markerShown && !m_readingAbove;
    const int before = m_tops.last();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].view)
            remeasure(i);
    buildNear();
    if (atEnd && m_tops.last() != before)
        follow();
    else
        checkMarker();
}

void ChatView::showSession(const Session& session)
{
    const bool other = m_sessionID != session.id;
    const qsizetype oldCount = m_entries.size();
    if (other) {
        // A jump under way belongs to the transcript shown before.
        m_scrollMotion.reset();
        for (const Entry& entry : std::as_const(m_entries))
            delete entry.view;
        m_entries.clear();
        m_sessionID = session.id;
    }
    // Messages are only appended or all removed; keep the entries whose ids still match. A
    // streamed piece comes here with every message as it was: the first and the last shared
    // one matching say so without walking a long transcript at every piece.
    const qsizetype shared = std::min(m_entries.size(), session.messages.size());
    qsizetype keep = 0;
    if (shared > 0 && m_entries[0].message.id == session.messages[0].id &&
        m_entries[shared - 1].message.id == session.messages[shared - 1].id)
        keep = shared;
    while (keep < shared && m_entries[keep].message.id == session.messages[keep].id)
        ++keep;
    for (qsizetype i = keep; i < m_entries.size(); ++i)
        delete m_entries[i].view;
    m_entries.resize(keep);
    const int width = columnWidth();
    m_entries.reserve(session.messages.size());
    for (qsizetype i = keep; i < session.messages.size(); ++i)
        m_entries.append({session.messages[i], estimatedHeight(session.messages[i], width), nullptr});
    // Every height is taken at this width already: no need to take them all again.
    if (keep == 0)
        m_width = width;
    placeFrom(std::max<qsizetype>(0, keep - 1));
    if (!m_entries.isEmpty() && !(m_entries.last().message == session.messages.last())) {
        if (!other && m_entries.size() == oldCount) {
            // The streamed reply: its pieces of one turn of the event loop make one update.
            queueLast(session.messages.last());
        } else {
            Entry& last = m_entries.last();
            last.message = session.messages.last();
            if (last.view)
                last.view->setMessage(last.message);
            remeasure(m_entries.size() - 1);
        }
    }
    // A state change may make a card the one the run waits on; the runner marks it right after
    // it reports.
    QMetaObject::invokeMethod(this, &ChatView::refreshCards, Qt::QueuedConnection);
    // A change of the last message alone is followed where it is reported (messageChanged).
    if (!other && m_entries.size() == oldCount)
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
    // Streaming changes the last message: look from the end.
    qsizetype index = m_entries.size() - 1;
    while (index >= 0 && m_entries[index].message.id != message)
        --index;
    if (index < 0)
        return;
    const std::optional<Session> shown = m_model.sessions().session(session);
    if (!shown || index >= shown->messages.size() || shown->messages[index].id != message)
        return;
    if (index == m_entries.size() - 1) {
        queueLast(shown->messages[index]);
        return;
    }
    Entry& entry = m_entries[index];
    entry.message = shown->messages[index];
    if (entry.view)
        entry.view->setMessage(entry.message);
    QMetaObject::invokeMethod(this, &ChatView::refreshCards, Qt::QueuedConnection);
    remeasure(index);
    buildNear();
}

void ChatView::queueLast(const ChatMessage& message)
{
    // A reply may stream faster than it can be shown: every piece that came since the last
    // update is shown at once, after the events waiting (keys, the stop button, quitting).
    m_lastPending = message;
    if (m_lastQueued)
        return;
    m_lastQueued = true;
    QMetaObject::invokeMethod(this, &ChatView::takeLast, Qt::QueuedConnection);
}

void ChatView::takeLast()
{
    m_lastQueued = false;
    std::optional<ChatMessage> message = std::exchange(m_lastPending, std::nullopt);
    if (!message || !m_sessionID || m_entries.isEmpty() || m_entries.last().message.id != message->id)
        return;
    // The model's newest value, when the session is the model's.
    if (const std::optional<Session> shown = m_model.sessions().session(*m_sessionID))
        if (!shown->messages.isEmpty() && shown->messages.last().id == message->id)
            message = shown->messages.last();
    Entry& last = m_entries.last();
    if (last.message == *message)
        return;
    last.message = *message;
    if (last.view)
        last.view->setMessage(last.message);
    QMetaObject::invokeMethod(this, &ChatView::refreshCards, Qt::QueuedConnection);
    remeasure(m_entries.size() - 1);
    follow();
}

void ChatView::follow()
{
    if (m_readingAbove) {
        m_hasUnread = true;
        placeJump();
        return;
    }
    if (m_entries.isEmpty())
        return;
    const qsizetype last = m_entries.size() - 1;
    build(last);
    // Views built near the new place change the heights: place again until it holds.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    for (int round = 0; round < 4; ++round) {
        settleLayout();
        const int target = std::min(std::max(0, bottomOf(last) - m_scroll->viewport()->height()), bar->maximum());
        if (bar->value() == target)
            break;
        scrollQuietly(target);
    }
    checkMarker();
}

void ChatView::jumpToEnd(bool animated)
{
    if (m_entries.isEmpty())
        return;
    build(m_entries.size() - 1);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    settleLayout();
    const int screen = m_scroll->viewport()->height();
    if (animated && SessionMotion::animates() && bar->maximum() - bar->value() > screen) {
        // Far away: at once to a screen above the end, then the last screen on the default
        // spring, ending where the end is by then.
        const int from = bar->maximum() - screen;
        scrollQuietly(from);
        settleLayout();
        m_scrollMotion = std::make_unique<Transition>(from, [this] {
            QScrollBar* moving = m_scroll->verticalScrollBar();
            const bool running = m_scrollMotion && m_scrollMotion->isRunning();
            const int value = running ? int(std::lround(m_scrollMotion->value())) : moving->maximum();
            moving->setValue(std::min(value, moving->maximum()));
        });
        m_scrollMotion->animateTo(bar->maximum(), jumpMove().curve);
        m_hasUnread = false;
        checkMarker();
        placeJump();
        return;
    }
    for (int round = 0; round < 4; ++round) {
        settleLayout();
        if (round > 0 && bar->value() == bar->maximum())
            break;
        scrollQuietly(bar->maximum());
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
    if (m_width != columnWidth()) {
        // Another width: every height changes.
        m_width = columnWidth();
        for (Entry& entry : m_entries)
            entry.height = measure(entry);
        placeFrom(0);
    }
    // Built views change the heights, which may bring others into view: until it settles.
    // Those a viewport away are built after this frame.
    for (int round = 0; round < 6; ++round)
        if (!buildNearOnce(0))
            break;
    m_settling = false;
    queueMargin();
}

void ChatView::queueMargin()
{
    // After the next paint of the transcript, so that a frame waits only for what it shows;
    // a window that is not painted builds them a moment later.
    if (m_marginWanted)
        return;
    m_marginWanted = true;
    m_scroll->viewport()->update();
    QTimer::singleShot(100, this, [this] {
        if (m_marginWanted && !m_marginQueued) {
            m_marginWanted = false;
            buildMargin();
        }
    });
}

void ChatView::buildMargin()
{
    m_marginQueued = false;
    if (m_settling)
        return;
    m_settling = true;
    for (int round = 0; round < 6; ++round)
        if (!buildNearOnce(1))
            break;
    m_settling = false;
    checkMarker();
}

void ChatView::buildNear()
{
    if (!m_settling && buildNearOnce(0))
        settleLayout();
    queueMargin();
}

bool ChatView::buildNearOnce(int reach)
{
    if (!m_sessionID || m_entries.isEmpty() || !isVisible())
        return false;
    const int top = m_scroll->verticalScrollBar()->value();
    const int height = std::max(1, m_scroll->viewport()->height());
    const int from = top - reach * height;
    const int to = top + height + reach * height;
    // The first entry whose bottom reaches the range, then those that start within it.
    qsizetype index = std::upper_bound(m_tops.cbegin() + 1, m_tops.cbegin() + m_entries.size(), from) - m_tops.cbegin() - 1;
    bool built = false;
    for (; index < m_entries.size() && m_tops[index] <= to; ++index) {
        if (m_entries[index].view || bottomOf(index) < from)
            continue;
        build(index);
        built = true;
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
    const bool shown = !m_jump->isHidden();
    if (!shows) {
        // It goes as a picture of itself that fades as it sinks.
        if (shown)
            if (QWidget* picture = SessionMotion::leave(m_jump, this, jumpMove())) {
                delete m_jumpLeaving;
                m_jumpLeaving = picture;
                picture->setGeometry(m_jump->geometry());
                picture->show();
                picture->raise();
            }
        m_jump->hide();
        return;
    }
    m_jump->adjustSize();
    m_jump->move((width() - m_jump->width()) / 2, height() - m_jump->height() - 8);
    m_jump->raise();
    if (!shown) {
        delete m_jumpLeaving;
        m_jump->show();
        SessionMotion::enter(m_jump, jumpMove());
    }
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

void ChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Nothing is built while hidden.
    settleLayout();
    checkMarker();
}

bool ChatView::eventFilter(QObject* watched, QEvent* event)
{
    // A view that changed its height (an output opened, a block grew) asks for a new layout.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_remeasureQueued) {
        m_remeasureQueued = true;
        QMetaObject::invokeMethod(this, &ChatView::remeasureBuilt, Qt::QueuedConnection);
    }
    if (watched == m_scroll->viewport() && event->type() == QEvent::Paint && m_marginWanted && !m_marginQueued) {
        m_marginWanted = false;
        m_marginQueued = true;
        QMetaObject::invokeMethod(this, &ChatView::buildMargin, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ChatView::refreshReverts()
{
    for (const Entry& entry : std::as_const(m_entries))
        if (entry.view)
            entry.view->refreshRevert();
}

void ChatView::refreshCards()
{
    for (const Entry& entry : std::as_const(m_entries))
        if (entry.view)
            entry.view->refreshCards();
}

} // namespace wexly
