// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the project window meets the subsystems that come later: source control, the local MCP
// server, terminals and presenting, agent permissions and sessions, language servers and
// language add-ons, snippets, the commit message provider, the file tree's board drops, and
// what board models hand over: answers to asks, comments for the AI and agents' file writes.
// Each is one function answering its neutral value, so each subsystem replaces one body.
#include "domain/asks/Asks.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"
#include "domain/session/FileChange.h"
#include "models/git/GitFileState.h"
#include "models/git/SourceControlModel.h"
#include "services/terminal/ExternalAgent.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace wexly {

class ProjectModel;
class SessionsModel;
struct Clip;

class ProjectSeams final : public QObject {
    Q_OBJECT
public:
    explicit ProjectSeams(QObject* parent = nullptr);
    ~ProjectSeams() override;

    // ---- AI sessions
    // Whether an agent of one of the project's sessions is at work now.
    bool anySessionRunning() const;

    // ---- git and source control
    // The project's git state: whether it lies in a working tree, and its changed files.
    bool isGitRepository() const;
    QStringList gitChangedPaths() const;
    // Project-relative path → state of every changed file.
    QHash<QString, GitFileState> gitFiles() const;
    void refreshGit();
    void scheduleGitRefresh(int afterMs);
    // The provider and model name that suggest commit messages: the settings' provider and
    // model; none without one (then the source-control model shows the settings' notice).
    std::optional<SourceControlModel::ProviderChoice> suggestProvider() const;

    // ---- the local MCP server and outside access: the project model's (ProjectModelMCP.cpp)
    void setModel(ProjectModel* model);
    // Starts the board's server; false when no project model is there.
    bool startMCP();
    void applyExternalMCPAccess();

    // ---- presentation and terminals
    // Whether the project's slide show runs.
    bool presentationActive() const;
    // The board's server and the connection variables for terminals started from now on.
    void prepareTerminalConnection();
    void openAgentTerminal(ExternalAgent agent, bool continuing);
    void typeAgentCommand(ExternalAgent agent);

    // ---- language servers and language add-ons
    // With format on save, the file's editor is formatted by its server before it is saved;
    // returns once that is done.
    void formatBeforeSave(const QString& path);
    // The file was written: its server hears of it.
    void languageServerDidSave(const QString& url, const QString& text);
    // An add-on was installed or removed: its servers stop and their states are forgotten.
    void languageAddonsChanged(const QSet<QString>& languages, const QStringList& servers);

    // ---- snippets
    // The next lookup of the project's snippets reads their folders again.
    void reloadSnippets();

    // ---- dragging board items onto the file tree
    // The tree's folder under a window point (top-left origin), while the navigator shows the tree.
    std::optional<QString> treeFolder(Point windowPoint) const;
    // The items become files of the folder, written in the background.
    void saveBoardItems(const QList<QUuid>& ids, const QString& folder);
    // Copied board items pasted into the tree's folder; false (the paste goes on as an
    // ordinary one) for a clip without nodes.
    bool saveBoardClip(const Clip& clip, const QString& folder);

    // ---- what board models hand over
    // The project model's delivery of an answer; none (the board keeps it) without one.
    std::optional<Asks::Delivery> deliver(const QString& text, const BoardNode& node);
    // The project model's retraction; false without one.
    bool retract(const QString& text, const BoardNode& node, const Asks::Delivery& delivery);
    // The AI answers the thread, or takes its task to an agent session.
    void answerComment(const QUuid& thread);
    // The thread's work goes to an agent session; its session comes forward.
    void handOffComment(const QUuid& thread);
    void openCommentSession(const QUuid& thread);
    // A task kept on the board as an action card below the selection instead of a thread.
    void placeInlineAsAction(const QString& prompt);
    // The project's agent sessions; none without a project model.
    SessionsModel* sessions() const;
    // ---- what the canvas's selection bar hands over
    // Opens the project model's inline request over the selection.
    void askInline();
    // Opens the selection's open thread or starts a comment on it, on the shown board.
    void beginCommentOnSelection(const QList<QUuid>& ids);
    // Types mentions of the selection into the current terminal tab.
    void sendSelectionToTerminal(const QList<QUuid>& ids);
    // The AI explains these nodes of the shown board as a catch-up.
    void startTour(const QList<QUuid>& ids);
    // Starts a full-screen show from a slide or deck.
    void startPresentation(const QUuid& from);
    // Opens the export sheet for a whole deck.
    void exportDeck(const QUuid& deck);

signals:
    // The git state found a repository, lost it or changed its files.
    void gitChanged();

private:
    QPointer<ProjectModel> m_model;
    // Formattings before a save still waiting for their server, by tab path.
    QHash<QString, std::shared_ptr<bool>> m_formatting;
};

} // namespace wexly
