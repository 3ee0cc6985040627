// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scrolling transcript of one agent session, oldest message first. Message views are
// built as they come near the visible area and then kept; until then a message takes the
// height its text suggests. The column is placed by hand from cached heights, so a change of
// one message costs that message, never the whole transcript. While a reply streams the newest
// message stays in sight unless the reader scrolled away from the end; then the position is
// left alone and a button offers to jump to the new reply. Whether the reader is at the end
// is learnt from the end marker's place in the visible area.
#include "domain/session/Session.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace wexly {

class Button;
class MessageView;
class Transition;
class ProjectModel;

class ChatView final : public QWidget {
    Q_OBJECT
public:
    explicit ChatView(ProjectModel& model, QWidget* parent = nullptr);
    ~ChatView() override;

    // Shows a session: another session's messages replace these, the same session's follow.
    void showSession(const Session& session);
    const std::optional<QUuid>& sessionID() const { return m_sessionID; }

    bool readingAbove() const { return m_readingAbove; }
    bool hasUnread() const { return m_hasUnread; }
    Button* jumpButton() const { return m_jump; }
    // The picture of the jump button while it leaves; none at rest.
    QWidget* jumpLeaving() const { return m_jumpLeaving; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* endMarker() const { return m_marker; }
    // The message views built so far, in transcript order (none for those not yet near).
    QList<MessageView*> builtViews() const;
    qsizetype messageCount() const { return m_entries.size(); }
    // Scrolls to the end marker and clears the unread flag; animated (the jump button), from
    // far away it goes at once to a screen above the end and moves through the last screen.
    void jumpToEnd(bool animated = false);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One message: its value, its height (estimated until built) and its view once built.
    struct Entry {
        ChatMessage message;
        int height = 0;
        MessageView* view = nullptr;
    };
    void messageChanged(const QUuid& session, const QUuid& message);
    void queueLast(const ChatMessage& message);
    void takeLast();
    void follow();
    void buildNear();
    // Builds the views within `reach` viewports of the visible area; whether it built any.
    bool buildNearOnce(int reach);
    // Builds those a viewport away once the current frame is done.
    void queueMargin();
    void buildMargin();
    void settleLayout();
    void build(qsizetype index);
    // The height of a built view at the column's width; the estimate for the others.
    int measure(const Entry& entry) const;
    // Takes the entry's new height; places the entries after it again.
    void remeasure(qsizetype index);
    // Places the entries from `index` on from their cached heights and sizes the content.
    void placeFrom(qsizetype index);
    void remeasureBuilt();
    int columnWidth() const;
    // Sets the scroll position without building or checking the end marker on the way.
    void scrollQuietly(int value);
    int bottomOf(qsizetype index) const { return m_tops[index] + m_entries[index].height; }
    void checkMarker();
    void placeJump();
    void refreshReverts();
    void refreshCards();

    ProjectModel& m_model;
    std::optional<QUuid> m_sessionID;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_marker = nullptr;
    Button* m_jump = nullptr;
    QPointer<QWidget> m_jumpLeaving;
    QList<Entry> m_entries;
    // The top of every entry in the content, and one more: where the end marker lies.
    QList<int> m_tops{0};
    int m_width = -1;
    bool m_remeasureQueued = false;
    bool m_marginQueued = false;
    bool m_marginWanted = false;
    bool m_readingAbove = false;
    bool m_hasUnread = false;
    bool m_markerShown = false;
    bool m_settling = false;
    bool m_scrollingQuietly = false;
    // The last message's newest value, shown once the events waiting are handled.
    std::optional<ChatMessage> m_lastPending;
    bool m_lastQueued = false;
    // The last screen of a jump to the end.
    std::unique_ptr<Transition> m_scrollMotion;
};

} // namespace wexly
