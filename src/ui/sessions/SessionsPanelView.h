// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The AI panel of a project window: the tab row of the agent sessions, the conversation area
// (the current session's transcript, or the empty state with its starter deck and the offer
// of an outside agent) and the composer. The panel keeps the view state its pieces share and
// turns the sessions model's focus and prefill requests into the composer's focus and text.
// Everything durable lives in the sessions model.
#include "domain/session/Session.h"
#include "services/terminal/ExternalAgent.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QDialog;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace wexly {

class ChatView;
class ComposerView;
class ProjectModel;
class SessionTabsRow;

// A mention picked from the list.
struct MentionChoice {
    QString name;
    QString symbol;
    std::optional<QUuid> nodeID;
    std::optional<QString> path;
};

class SessionsPanelView final : public QWidget {
    Q_OBJECT
public:
    explicit SessionsPanelView(ProjectModel& model, QWidget* parent = nullptr);
    ~SessionsPanelView() override;

    // ---- hooks of the window
    // Opens the settings window on its AI page.
    void setOpenSettings(std::function<void()> open);
    // Whether the empty board's start panel covers the board now.
    void setStartPanelShown(std::function<bool()> shown);
    // Makes the starter deck of the empty state for a query; the start panel's work fills it.
    // `openSettings` opens the AI settings page, for cards that need the key.
    using StarterDeckMaker = std::function<QWidget*(ProjectModel& model, const QString& query,
                                                    const std::function<void()>& openSettings, QWidget* parent)>;
    static void setStarterDeckMaker(StarterDeckMaker maker);

    ProjectModel& model() const { return m_model; }

    // ---- view state shared by the pieces
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& text);
    const std::optional<QString>& mentionQuery() const { return m_mentionQuery; }
    bool inputFocused() const { return m_inputFocused; }
    void setInputFocused(bool focused);
    // Sets the mention query from the input's text.
    void updateMention(const QString& text);
    // Writes a chosen mention into the text and attaches it.
    void chooseMention(const MentionChoice& choice);
    // Trims the prompt and hands it to the project model, unless there is nothing to send or
    // the current session runs.
    void send();

    // ---- renaming and the session menu
    void beginRename(const QUuid& session);
    // The open renaming dialog, while there is one.
    QDialog* renameDialog() const;
    const std::optional<QUuid>& renameTarget() const { return m_renameTarget; }
    const QString& renaming() const { return m_renaming; }
    // "名前を変える…", a divider, "このセッションを閉じる".
    QMenu* sessionActions(const QUuid& session, QWidget* parent);

    // ---- pieces
    SessionTabsRow* tabsRow() const { return m_tabs; }
    ComposerView* composer() const { return m_composer; }
    // The transcript while the current session has messages.
    ChatView* chatView() const;
    // The empty state while the current session has none.
    QWidget* emptyState() const;

    // ---- rules
    static QList<Session> agentSessions(const QList<Session>& sessions);
    // The label shown for a chip stored with a request.
    static QString chipLabel(const QString& chip);
    // The mention query of an input text: the characters after its last "@", while they hold
    // no space, line break or ideographic space and number at most 24.
    static std::optional<QString> mentionQueryOf(const QString& text);
    // The agents offered for a terminal, in their fixed order.
    static QList<ExternalAgent> offeredAgents(const QMap<ExternalAgent, bool>& installed);
    static QString offerTitle(const QList<ExternalAgent>& agents);
    static QString offerDescription(const QList<ExternalAgent>& agents);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void handleFocusRequest();
    void handlePrefill();
    void refreshArea();
    void rebuildEmptyState();
    void watchBoard();
    void closeRename(bool apply);
    QWidget* makeStarterDeck(QWidget* parent);
    QWidget* makeAgentOffer(QWidget* parent);

    ProjectModel& m_model;
    QString m_prompt;
    std::optional<QString> m_mentionQuery;
    bool m_inputFocused = false;
    QString m_renaming;
    std::optional<QUuid> m_renameTarget;
    std::function<void()> m_openSettings;
    std::function<bool()> m_startPanelShown;

    QVBoxLayout* m_column = nullptr;
    SessionTabsRow* m_tabs = nullptr;
    QWidget* m_area = nullptr;
    QVBoxLayout* m_areaLayout = nullptr;
    QPointer<ChatView> m_chat;
    QPointer<QScrollArea> m_emptyScroll;
    ComposerView* m_composer = nullptr;
    QPointer<QDialog> m_renameDialog;
    QString m_emptyKey;
    QMetaObject::Connection m_boardConnections[3];
};

} // namespace wexly
