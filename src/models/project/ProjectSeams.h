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
#include "services/terminal/ExternalAgent.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class ProjectModel;

class ProjectSeams final : public QObject {
    Q_OBJECT
public:
    explicit ProjectSeams(QObject* parent = nullptr);
    ~ProjectSeams() override;

    // ---- AI sessions
    // Whether an agent of one of the project's sessions is at work now.
    bool anySessionRunning() const;

    // ---- git and source control
    // Seam(git): no repository until source control arrives.
    bool isGitRepository() const;
    // Seam(git): no changed paths until source control arrives.
    QStringList gitChangedPaths() const;
    // Seam(git): nothing to refresh until source control arrives.
    void refreshGit();
    // Seam(git): nothing to schedule until source control arrives.
    void scheduleGitRefresh(int afterMs);
    // The provider and model name that suggest commit messages; none without an account.
    struct CommitMessageProvider {
        QString provider;
        QString model;
    };
    // Seam(model providers): no provider suggests commit messages until accounts arrive.
    std::optional<CommitMessageProvider> suggestProvider() const;

    // ---- the local MCP server and outside access: the project model's (ProjectModelMCP.cpp)
    void setModel(ProjectModel* model);
    // Starts the board's server; false when no project model is there.
    bool startMCP();
    void applyExternalMCPAccess();

    // ---- presentation and terminals
    // Seam(presentation): no presentation is running until presenting arrives.
    bool presentationActive() const;
    // The board's server and the connection variables for terminals started from now on.
    void prepareTerminalConnection();
    void openAgentTerminal(ExternalAgent agent, bool continuing);
    void typeAgentCommand(ExternalAgent agent);

    // ---- language servers and language add-ons
    // Seam(language servers): formats nothing until language servers arrive.
    void formatBeforeSave(const QString& path);
    // Seam(language servers): tells no server until language servers arrive.
    void languageServerDidSave(const QString& url, const QString& text);
    // Seam(language servers): stops no server and re-highlights no tab until they arrive.
    void languageAddonsChanged(const QSet<QString>& languages, const QStringList& servers);

    // ---- snippets
    // Seam(snippets): loads nothing until the project's snippet store arrives.
    void reloadSnippets();

    // ---- dragging board items onto the file tree
    // The tree's folder under a window point (top-left origin), from the rows it shows.
    std::optional<QString> treeFolder(Point windowPoint) const;
    // Seam(file tree view): writes nothing until board items can be dropped into the tree.
    void saveBoardItems(const QList<QUuid>& ids, const QString& folder);

    // ---- what board models hand over
    // Seam(AI sessions and terminals): none (the board keeps the answer) until deliveries arrive.
    std::optional<Asks::Delivery> deliver(const QString& text, const BoardNode& node);
    // Seam(AI sessions and terminals): false until deliveries arrive.
    bool retract(const QString& text, const BoardNode& node, const Asks::Delivery& delivery);
    // Seam(comment answers): does nothing until the AI answers comment threads.
    void answerComment(const QUuid& thread);
    // ---- what the canvas's selection bar hands over
    // Opens the project model's inline request over the selection.
    void askInline();
    // Seam(comments): opens no thread until comments on the selection arrive.
    void beginCommentOnSelection(const QList<QUuid>& ids);
    // Seam(terminals): types nothing until the terminal takes a board reference.
    void sendSelectionToTerminal(const QList<QUuid>& ids);
    // Seam(tours): starts nothing until tours of a selection arrive.
    void startTour(const QList<QUuid>& ids);
    // Seam(presentation): starts no show until slide shows arrive.
    void startPresentation(const QUuid& from);
    // Opens the export sheet for a whole deck.
    void exportDeck(const QUuid& deck);

private:
    QPointer<ProjectModel> m_model;
};

} // namespace wexly
