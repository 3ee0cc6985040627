// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scrolling transcript of one agent session, oldest message first. Message views are
// built as they come near the visible area and then kept. While a reply streams the newest
// message stays in sight unless the reader scrolled away from the end; then the position is
// left alone and a button offers to jump to the new reply. Whether the reader is at the end
// is learnt from the end marker's place in the visible area.
#include "domain/session/Session.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace wexly {

class Button;
class MessageView;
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
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* endMarker() const { return m_marker; }
    // The message views built so far, in transcript order (none for those not yet near).
    QList<MessageView*> builtViews() const;
    qsizetype messageCount() const { return m_slots.size(); }
    // Scrolls to the end marker and clears the unread flag.
    void jumpToEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Slot;
    void messageChanged(const QUuid& session, const QUuid& message);
    void follow();
    void buildNear();
    // Builds the slots near the visible area; whether it built any.
    bool buildNearOnce();
    void settleLayout();
    void checkMarker();
    void placeJump();
    void refreshReverts();
    void refreshCards();

    ProjectModel& m_model;
    std::optional<QUuid> m_sessionID;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_marker = nullptr;
    Button* m_jump = nullptr;
    QList<Slot*> m_slots;
    bool m_readingAbove = false;
    bool m_hasUnread = false;
    bool m_markerShown = false;
    bool m_settling = false;
};

} // namespace wexly
