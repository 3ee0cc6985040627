// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The driver of one session's built-in agent: sends the person's request to the model, runs
// the tools it calls one at a time as they complete while the reply streams, asks the person
// where a call needs consent, feeds the results back and repeats until the model ends its
// turn, asks a question or a limit stops it. Everything a run does is recorded in one
// assistant message handed to the owner after every change. Main thread only.

#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/session/ChatTurn.h"
#include "domain/session/PermissionAsk.h"
#include "domain/session/PermissionPolicy.h"
#include "domain/session/Session.h"
#include "domain/session/SessionState.h"
#include "services/tools/RenderFunction.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

struct Board;
struct Project;
struct ProjectManifest;
class BoardToolHost;
class ModelProvider;
class SlideWebRenderer;
class UsageLedger;

class AgentRunner final : public QObject {
    Q_OBJECT
public:
    AgentRunner(QUuid sessionID, std::shared_ptr<ModelProvider> provider, QString model, QObject* parent = nullptr);
    ~AgentRunner() override;

    const QUuid& sessionID() const { return m_sessionID; }
    const QString& model() const { return m_model; }

    // The conversation as sent to the model; the owner may replace it while idle.
    QList<ChatTurn> turns;
    std::function<void(const ChatMessage&)> onMessageUpdate;
    std::function<void(SessionState)> onStateChange;
    // Read whenever a board tool's consent is decided; asks nothing by default.
    std::function<PermissionPolicy()> policy = [] { return PermissionPolicy::never(); };
    std::function<void(PermissionCategory)> onAlwaysAllow;
    // Draws an area of the board the agent works on (board id, area in board coordinates,
    // scale) and answers once with the picture or why there is none; none: nothing is drawn.
    std::function<void(const QUuid&, const Rect&, double, RenderReply)> renderBoard;
    // The shared renderer of slide HTML; none until slides are drawn by the web engine.
    SlideWebRenderer* slideRenderer = nullptr;
    // The ledger whose chat costs the cost question adds up; none: the application's.
    const UsageLedger* usageLedger = nullptr;
    // Project paths the model has read or written while this runner lives.
    QSet<QString> readPaths;

    // A run is going (and further requests are dropped).
    bool isRunning() const { return m_current != nullptr; }
    // The part id of the card the run waits on.
    std::optional<QUuid> awaitingPermission() const
    {
        return m_pendingPermission ? std::optional<QUuid>(m_pendingPermission->partID) : std::nullopt;
    }
    // Starts a run and returns at once. The host must outlive the run or be a QObject.
    void send(const QString& prompt, const QStringList& contextChips, BoardToolHost* host, const Author& author,
              const QString& systemPrompt);
    // Ends the running request: a waiting card is denied, the state is idle at once.
    void stop();
    // The person's answer to the card shown in the part with this id (any waiting card
    // without one).
    void resolvePermission(PermissionAsk::Decision decision, const std::optional<QUuid>& id = std::nullopt);

    // ---- conversation upkeep
    // The conversation's size in tokens: its turns' request JSON at 3 bytes a token, pictures
    // at width × height ÷ 750 tokens each (by their data when the PNG head does not read).
    static qint64 estimatedTokens(const QList<ChatTurn>& turns);
    // The same turns with the old tool results shortened and their pictures dropped; the last
    // `keepingLast` turns and every assistant turn stay whole.
    static QList<ChatTurn> compacted(const QList<ChatTurn>& turns, qsizetype keepingLast);
    // The turns as they are saved: no picture data.
    static QList<ChatTurn> storableTurns(const QList<ChatTurn>& turns);
    // The turns without trailing assistant turns whose tool calls have no results.
    static QList<ChatTurn> resumableTurns(const QList<ChatTurn>& turns);
    // The turns without tool calls that have no result in the next turn and results that
    // answer no call of the turn before (a reply cut inside a call, or a file saved so).
    static QList<ChatTurn> pairedToolCalls(const QList<ChatTurn>& turns);
    // US dollars of the chat requests recorded at or after `since` (main thread).
    static double spent(const Date& since);
    static double spent(const UsageLedger& ledger, const Date& since);
    // The line about the open board that starts every request.
    static QString stateNote(const Board& board, const QList<QUuid>& selection);
    // The tokens of one picture from its PNG head; nothing when the head does not read.
    static std::optional<qint64> pictureTokens(const QString& base64PNG);
    static QString awaitingCommentsText(const Board& board);
    // The instructions a run starts with, built anew for every request. The selection is
    // not part of the text; it is taken so that every request builds its prompt one way.
    static QString systemPrompt(const Project& project, const ProjectManifest& manifest, const Board& board,
                                const QList<QUuid>& selection, const QString& humanName, const QString& projectMap,
                                const std::optional<QString>& playbook, const QString& globalInstructions,
                                const QString& projectFiles);
    // A command line as its card shows it: control and direction characters as escapes.
    static QString visibleCommand(const QString& command);

    struct Run;

private:
    using Continue = std::function<void()>;
    using Result = std::function<void(ContentBlock)>;
    using Reply = std::function<void(QString, bool)>;

    bool isCurrent(const Run& run) const;
    void report(Run& run);
    void setState(Run& run, SessionState state);
    void startRound(const std::shared_ptr<Run>& run);
    void pump(const std::shared_ptr<Run>& run);
    void roundEnded(const std::shared_ptr<Run>& run);
    void wrapUp(const std::shared_ptr<Run>& run);
    void finishRun(const std::shared_ptr<Run>& run);
    void unwind(const std::shared_ptr<Run>& run);
    void fail(const std::shared_ptr<Run>& run, const QString& text);
    void runTool(const std::shared_ptr<Run>& run, const QString& id, const QString& name, const JSONValue& input,
                 Result done);
    void runBoardTool(const std::shared_ptr<Run>& run, const QString& id, const QString& name, const JSONValue& input,
                      Result done);
    void runRenderTool(const std::shared_ptr<Run>& run, const QString& id, const QString& name, const JSONValue& input,
                       Result done);
    void askPermission(const std::shared_ptr<Run>& run, PermissionAsk ask,
                       std::function<void(PermissionAsk::Decision)> done);
    void writeFile(const std::shared_ptr<Run>& run, const QString& name, const JSONValue& input, Reply done);
    void runCommand(const std::shared_ptr<Run>& run, const JSONValue& input, Reply done);
    bool hostGone(const Run& run) const;

    QUuid m_sessionID;
    std::shared_ptr<ModelProvider> m_provider;
    QString m_model;
    std::shared_ptr<Run> m_current;
    quint64 m_generation = 0;
    struct Waiting {
        QUuid partID;
        std::weak_ptr<Run> run;
        std::function<void(PermissionAsk::Decision)> resume;
    };
    std::optional<Waiting> m_pendingPermission;
};

} // namespace wexly
