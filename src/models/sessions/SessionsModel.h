// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The AI panel's model of one project window: its agent conversations, which one is selected,
// one runner for every conversation sent to since the model was made, and the one-shot values
// other parts of the window hand the panel (a notice, a text to prefill, a focus request and
// the quick-start starter attached to the composer). Every property signals only when its
// value really changes; the hooks signal on every write. Main thread only.
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/project/LocalRecords.h"
#include "domain/project/Starter.h"
#include "domain/session/ChatTurn.h"
#include "domain/session/PermissionAsk.h"
#include "domain/session/PermissionPolicy.h"
#include "domain/session/Session.h"
#include "services/tools/RenderFunction.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class AgentRunner;
class AppSettings;
class BoardModel;
class ModelProvider;
struct Project;
struct ProjectManifest;

class SessionsModel final : public QObject {
    Q_OBJECT
public:
    // A starter attached to the composer; a fresh id per attachment, so attaching the same
    // starter again is a change.
    struct AttachedStarter {
        QUuid id;
        Starter starter;
        std::optional<QUuid> skeletonID;
        friend bool operator==(const AttachedStarter&, const AttachedStarter&) = default;
    };

    explicit SessionsModel(QObject* parent = nullptr);
    ~SessionsModel() override;

    // ---- observed state
    const QList<Session>& sessions() const { return m_sessions; }
    const std::optional<QUuid>& currentSessionID() const { return m_currentSessionID; }
    void setCurrentSessionID(const std::optional<QUuid>& id);
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& text);
    const std::optional<AttachedStarter>& attached() const { return m_attached; }
    void setAttached(const std::optional<AttachedStarter>& starter);
    const std::optional<QUuid>& focusRequest() const { return m_focusRequest; }
    void setFocusRequest(const std::optional<QUuid>& token);
    const std::optional<QString>& prefill() const { return m_prefill; }
    void setPrefill(const std::optional<QString>& text);

    // ---- hooks the project model installs
    void setBasePolicy(std::function<PermissionPolicy()> policy);
    void setOnAlwaysAllow(std::function<void(PermissionCategory)> hook);
    // Called after every change of the sessions that an operation of this model makes.
    void setOnChange(std::function<void()> hook);
    // Used for every send instead of the configured provider.
    void setProviderOverride(std::shared_ptr<ModelProvider> provider);
    const std::shared_ptr<ModelProvider>& providerOverride() const { return m_providerOverride; }
    PermissionPolicy basePolicy() const { return m_basePolicy ? m_basePolicy() : PermissionPolicy::never(); }
    // Handed to every runner before each send; not observed.
    std::function<void(const QUuid&, const Rect&, double, RenderReply)> renderBoard;

    // ---- sessions
    std::optional<Session> current() const;
    std::optional<Session> session(const QUuid& id) const;
    Session newSession(const std::optional<QString>& name = std::nullopt,
                       const std::optional<QUuid>& boardID = std::nullopt);
    QString defaultName() const;
    // A short name made from a request: whole words up to 24 characters for spaced Latin
    // text, else the first 12 characters.
    static QString shortName(const QString& text);
    void rename(const QUuid& id, const QString& name);
    void close(const QUuid& id);
    void removeAll();
    bool isRunning(const QUuid& id) const;
    void stop(const QUuid& id);
    static QString stateText(const Session& session);
    bool canSend(const QUuid& id, const AppSettings& settings);
    // The runner of a session, once it was sent to.
    AgentRunner* runner(const QUuid& id) const { return m_runners.value(id); }

    // ---- sending
    void send(const QString& prompt, const QStringList& contextChips, const AppSettings& settings, BoardModel* host,
              const Project& project, const ProjectManifest& manifest, const QString& projectMap,
              const std::optional<QUuid>& to, const QStringList& aiContext);

    // ---- saving
    SessionsFile snapshot() const;
    void restore(const SessionsFile& file);

    // ---- answers
    void resolvePermission(const QUuid& session, const QUuid& part, PermissionAsk::Decision decision);
    bool isAwaitingPermission(const QUuid& session, const QUuid& part) const;

signals:
    void sessionsChanged();
    void currentSessionIDChanged();
    void noticeChanged();
    void attachedChanged();
    void focusRequestChanged();
    void prefillChanged();
    void runnersChanged();
    void hooksChanged();
    // One message of a session was replaced or appended (with sessionsChanged).
    void messageChanged(const QUuid& session, const QUuid& message);

private:
    struct ActiveStarter {
        AttachedStarter attached;
        QString note;
    };

    void changed();
    qsizetype indexOf(const QUuid& id) const;
    void markAnswered(const QUuid& id, const QString& answer);
    void installPermissionHooks(AgentRunner& runner, const QUuid& target);
    void messageUpdated(const QUuid& target, const ChatMessage& message);
    void stateChanged(const QUuid& target, SessionState state, BoardModel* host);
    void dropRunner(const QUuid& id);

    QList<Session> m_sessions;
    std::optional<QUuid> m_currentSessionID;
    IdMap<AgentRunner*> m_runners;
    std::optional<QString> m_notice;
    std::optional<AttachedStarter> m_attached;
    std::optional<QUuid> m_focusRequest;
    std::optional<QString> m_prefill;
    IdMap<ActiveStarter> m_activeStarters;
    std::function<PermissionPolicy()> m_basePolicy;
    std::function<void(PermissionCategory)> m_onAlwaysAllow;
    std::function<void()> m_onChange;
    IdMap<QList<ChatTurn>> m_restoredTurns;
    std::shared_ptr<ModelProvider> m_providerOverride;
};

} // namespace wexly
