// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root model of one open project window. It keeps the project, owns every per-project
// service and the window's areas, and hands each area the services and the other areas it
// works with when it makes them:
//   boards()          ProjectBoards   manifest, board list, loading, saving, outside changes to
//                                     board files, versions, agent checkpoints, facts
//   tabs()            EditorTabs      editor tabs, unsaved texts, backups, live previews,
//                                     the editor notice
//   layout()          WindowLayout    surface, side panels, palette, terminal panel, echo,
//                                     morph, sheets, scroll exclusions
//   sessionRecords()  SessionRecords  stored AI sessions and the always-allowed categories
//   seams()           ProjectSeams    the places later subsystems fill in
// Callers reach the area they need (`project.boards().switchBoard(id)`), and a view that needs
// one area only may take that area. Main thread only.
#include "domain/asks/Asks.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Author.h"
#include "domain/core/Expected.h"
#include "domain/project/Project.h"
#include "domain/session/FileChange.h"
#include "models/project/ReferenceResults.h"
#include "services/tools/RenderFunction.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace wexly {

enum class ExternalAgent;
class AppSettings;
struct DeckStyle;
class EditorHandle;
class EditorTabs;
class FileReferences;
class FileTreeModel;
class GitStatus;
struct JumpHistory;
class JSONValue;
class LanguageServers;
class SnippetStore;
class MCPServer;
class ModelProvider;
class ModelStream;
class MCPService;
class Timer;
class Preferences;
class Presentation;
class ProjectBoards;
class ProjectLocalStore;
class ProjectSearchModel;
class ProjectSeams;
class ProjectStore;
class BoardModel;
struct Activity;
struct TourStop;
namespace TourPlan {
struct Scope;
}
class SessionRecords;
class SessionsModel;
class SourceControlModel;
struct Starter;
class TerminalsModel;
class UnsavedBackups;
class WindowLayout;

class ProjectModel final : public QObject {
    Q_OBJECT
public:
    ProjectModel(Project project, AppSettings& settings, QObject* parent = nullptr);
    ~ProjectModel() override;

    // ---- identity and owned services
    const Project& project() const { return m_project; }
    AppSettings& settings() const { return m_settings; }
    ProjectStore& store() const { return *m_store; }
    ProjectLocalStore& localStore() const { return *m_localStore; }
    TerminalsModel& terminals() const { return *m_terminals; }
    FileTreeModel& fileTree() const { return *m_fileTree; }
    FileReferences& references() const { return *m_references; }
    UnsavedBackups& backups() const { return *m_backups; }

    // ---- areas
    ProjectBoards& boards() const { return *m_boards; }
    EditorTabs& tabs() const { return *m_tabs; }
    WindowLayout& layout() const { return *m_layout; }
    SessionRecords& sessionRecords() const { return *m_sessionRecords; }
    ProjectSeams& seams() const { return *m_seams; }
    // The slide show of this window.
    Presentation& presentation() const { return *m_presentation; }
    // The project's git state and its source-control model.
    GitStatus& gitStatus() const { return *m_gitStatus; }
    SourceControlModel& sourceControl() const { return *m_sourceControl; }
    // The project-wide search of the navigator's search page.
    ProjectSearchModel& search() const { return *m_search; }
    SessionsModel& sessions() const;
    // The live editors by tab path; the editor views register and remove them.
    std::map<QString, std::weak_ptr<EditorHandle>>& editors() { return m_editors; }
    // The window's language servers; documents are named by absolute path.
    LanguageServers& languageServers() const { return *m_languageServers; }
    // The user's and the project's snippets the completion list offers.
    SnippetStore& snippets() const { return *m_snippets; }
    // A server's WorkspaceEdit, applied as the rename's edits are: live editors take theirs as
    // one undo step each, other files of the project become unsaved tabs, files outside it are
    // skipped. True, with the editor notice, when a place changed.
    bool applyServerEdit(const JSONValue& edit);
    // Observed: what the navigator's references page lists; set by the find-references command.
    const std::optional<ReferenceResults>& referenceResults() const { return m_referenceResults; }
    void setReferenceResults(const std::optional<ReferenceResults>& value);
    // Where the editor's positioned jumps came from (ProjectModelNavigation.cpp).
    JumpHistory& jumpHistory() const { return *m_jumpHistory; }

    // ---- agent requests (ProjectModelRequests.cpp)
    // A board frame or a project file mentioned for the next request.
    struct Mention {
        QUuid id;
        QString name;
        QString symbol;
        std::optional<QUuid> nodeID;
        std::optional<QString> path;
        friend bool operator==(const Mention&, const Mention&) = default;
    };
    // Observed; consumed by the next request.
    const QList<Mention>& mentions() const { return m_mentions; }
    void setMentions(const QList<Mention>& value);
    // At most seven titled frames, then files named on the board or open in tabs, whose name
    // or path holds the query regardless of case.
    QList<Mention> mentionCandidates(const QString& query) const;
    // Sends a request with the person's context: the selection, the board, the mentions and
    // the open file as chips, the files changed in git as context.
    void sendToAgent(const QString& prompt, const QStringList& chips = {}, const QStringList& aiContext = {});
    // A question option as a plain message to the current session; the starter stays attached.
    void answerOption(const QString& option);
    // Observed: the text of the inline request field.
    const QString& inlinePrompt() const { return m_inlinePrompt; }
    void setInlinePrompt(const QString& value);
    void askInline();
    // The inline request as an action card below the selection, aimed at it.
    void placeInlineAsAction();
    // Places the starter's frame, attaches the starter to the composer and opens the panel.
    void chooseStarter(const Starter& starter);

    // ---- agents' file changes (ProjectModelFileChanges.cpp)
    // Writes an allowed change inside the project and brings the editor up to date; every
    // board model's writes come here. Paths that lead out, into ".git" or ".tessary", or to
    // files hidden from the AI are refused with the reason.
    Expected<void, QString> writeFileFromAI(const FileChange& change);
    // The file's current text (an open tab's unsaved text first) is still the change's result.
    bool canRevert(const FileChange& change) const;
    // Puts the text before the change back, or moves a created file to the Trash.
    bool revertAIChange(const FileChange& change);
    void showChange(const FileChange& change);
    std::optional<FileChange> fileChange(const QUuid& id) const;
    // Observed: the tab path whose diff the editor shows, and the agent's change shown there.
    const std::optional<QString>& diffTarget() const { return m_diffTarget; }
    void setDiffTarget(const std::optional<QString>& path);
    const std::optional<FileChange>& shownChange() const { return m_shownChange; }
    void setShownChange(const std::optional<FileChange>& change);

    // ---- pictures of the shown board (ProjectModelRender.cpp)
    // Draws a board area grown by a margin as the canvas shows it, at a scale (pixels per
    // point); the ui installs it once the window has its canvas.
    using BoardCapture = std::function<void(const Rect& bounds, double scale, double margin, RenderReply reply)>;
    void setBoardCapture(BoardCapture capture) { m_boardCapture = std::move(capture); }
    const BoardCapture& boardCapture() const { return m_boardCapture; }
    // Slides of the shown board as one PDF in a deck style (pixels per point for the pages
    // that are captured); installed with the capture.
    using SlidesPDF = std::function<void(const QList<BoardNode>& slides, const DeckStyle& style, double pixelsPerPoint,
                                         std::function<void(Expected<QByteArray, QString>)> done)>;
    void setSlidesPDF(SlidesPDF writer) { m_slidesPDF = std::move(writer); }
    const SlidesPDF& slidesPDF() const { return m_slidesPDF; }
    // The area with 32 points around it; busy while the window shows no board, the canvas is
    // in a gesture or a text is being edited on it.
    void renderBoardImage(const Rect& bounds, double scale, RenderReply reply);
    // The in-app agent's render function: the board it works on must be the one shown, and
    // the project model must still be there when it is called.
    std::function<void(const QUuid& board, const Rect& bounds, double scale, RenderReply reply)> agentRenderFunction();

    // ---- the board's local MCP server and agent terminals (ProjectModelMCP.cpp)
    // None until the first start; then the same server for the model's life.
    MCPServer* mcp() const { return m_mcpServer.get(); }
    // Makes sure the server exists and listens; `done` gets its address, or none when it
    // could not start or told no port within 5 s.
    void startMCP(std::function<void(const std::optional<QString>&)> done = {});
    // startMCP, then the terminals' shared environment for tabs started from now on.
    void prepareBoardConnection(std::function<void(const std::optional<QString>&)> done = {});
    void applyExternalMCPAccess();
    void regenerateExternalMCPToken();
    void typeAgentCommand(ExternalAgent agent);
    void openAgentTerminal(ExternalAgent agent, bool continuing);
    // "Claude Code" or "Codex" for names that contain them in any case; others unchanged.
    static QString agentDisplayName(const QString& name);

    // ---- AI answers to board comments (ProjectModelCommentAI.cpp)
    // The author of every AI answer to a comment.
    static QUuid commentAgentID();
    static Author commentAgent();
    // Used for comment answers instead of the account's provider; none by default.
    const std::shared_ptr<ModelProvider>& commentProviderOverride() const { return m_commentProviderOverride; }
    void setCommentProviderOverride(std::shared_ptr<ModelProvider> provider);
    // Asks the AI about the thread and writes its answer into it once the stream ends; a
    // task is handed to an agent session instead.
    void answerComment(const QUuid& id);
    // Gives the thread's work to an agent session and sends it there.
    void handOffComment(const QUuid& id);
    // Brings the session that took the thread's work forward and opens the right panel.
    void openCommentSession(const QUuid& id);
    // Types mentions of the selected items into the current terminal tab, without Enter.
    void sendSelectionToTerminal();

    // ---- catch-up tours (ProjectModelTours.cpp)
    // Has the AI write a catch-up of the shown board on a subject and plays it on the board's
    // tour player while it streams; a saved tour of the same request plays at once unless
    // `fresh`. A given title is shown as is and leaves the recent subjects alone.
    void startTour(const QString& subject, const TourPlan::Scope& scope,
                   const std::optional<QString>& context = std::nullopt,
                   const std::optional<QString>& title = std::nullopt, bool fresh = false);
    // Newest first, at most 4, kept by the window layout for the launcher.
    const QStringList& recentTourSubjects() const;
    void rememberTourSubject(const QString& subject);
    // The AI explains the last seven days' work, or the updates by others since the last
    // visit (recording a new visit); the quick tour shows those updates without the AI.
    void startRecentWork();
    void startSinceLastVisit();
    void startSinceLastVisitTour();
    // What a stop's card hands over: the AI panel with the stop's nodes as chips, the comment
    // composer on its first node still there, and its next steps as notes in a new frame.
    void askAIFromTour(const TourStop& stop);
    void commentFromTour(const TourStop& stop);
    std::optional<QUuid> keepNextStepsFromTour(const TourStop& stop, const QString& subject);
    // Places the steps on the stop's board; none when that board is gone or nothing was placed.
    static std::optional<QUuid> keepNextSteps(const TourStop& stop, const QString& subject, BoardModel& board);
    // Used for tour writing instead of the settings' provider; none by default.
    const std::shared_ptr<ModelProvider>& tourProviderOverride() const { return m_tourProviderOverride; }
    void setTourProviderOverride(std::shared_ptr<ModelProvider> provider);

    // ---- answers to asks (ProjectModelAsks.cpp), the board models' delivery hooks
    // Sends an answered question or a pressed action to whoever asked; none when nothing
    // went out (the answer then stays on the board for the agent to read).
    std::optional<Asks::Delivery> deliver(const QString& text, const BoardNode& node);
    // Takes a terminal answer back while it is still the tab's last typed text.
    bool retract(const QString& text, const BoardNode& node, const Asks::Delivery& delivery);

signals:
    void mcpChanged();
    void diffTargetChanged();
    void shownChangeChanged();
    void mentionsChanged();
    void inlinePromptChanged();
    void referenceResultsChanged();

private:
    void makeMCP();
    void makeLanguageServers();
    void openAIPanel();
    void startWorkExplanation(BoardModel& board, const QList<Activity>& activities, const QString& title,
                              const QString& subject);
    QString scopeName(const TourPlan::Scope& scope) const;
    // The terminal tab an outside agent's connection runs in, by the service's own record.
    std::optional<QUuid> agentTerminal(const QUuid& identity) const;

    Project m_project;
    AppSettings& m_settings;
    Preferences& m_defaults;
    std::unique_ptr<ProjectStore> m_store;
    std::unique_ptr<TerminalsModel> m_terminals;
    std::unique_ptr<FileTreeModel> m_fileTree;
    std::unique_ptr<FileReferences> m_references;
    std::unique_ptr<UnsavedBackups> m_backups;
    std::unique_ptr<ProjectLocalStore> m_localStore;

    std::unique_ptr<GitStatus> m_gitStatus;
    std::unique_ptr<SourceControlModel> m_sourceControl;
    std::unique_ptr<ProjectSeams> m_seams;
    std::unique_ptr<SessionRecords> m_sessionRecords;
    std::unique_ptr<WindowLayout> m_layout;
    std::unique_ptr<EditorTabs> m_tabs;
    std::unique_ptr<ProjectBoards> m_boards;
    std::unique_ptr<Presentation> m_presentation;
    std::unique_ptr<LanguageServers> m_languageServers;
    std::unique_ptr<SnippetStore> m_snippets;
    std::unique_ptr<ProjectSearchModel> m_search;
    BoardCapture m_boardCapture;
    SlidesPDF m_slidesPDF;

    std::map<QString, std::weak_ptr<EditorHandle>> m_editors;
    QList<Mention> m_mentions;
    std::optional<QString> m_diffTarget;
    std::optional<FileChange> m_shownChange;
    std::optional<ReferenceResults> m_referenceResults;
    std::unique_ptr<JumpHistory> m_jumpHistory;
    QString m_inlinePrompt;
    std::shared_ptr<ModelProvider> m_commentProviderOverride;
    std::shared_ptr<ModelProvider> m_tourProviderOverride;
    // Comment answers under way; dropping one cancels its transfer.
    std::vector<std::unique_ptr<ModelStream>> m_commentStreams;
    // Last, so they go first: their hooks reach the areas above.
    std::unique_ptr<MCPService> m_mcpService;
    std::unique_ptr<MCPServer> m_mcpServer;
    std::vector<std::unique_ptr<Timer>> m_mcpWaits;
};

// One model per project folder for the life of the process.
class ProjectRegistry {
public:
    static ProjectRegistry& shared();
    ProjectModel& model(const Project& project, AppSettings& settings);
    // Called with every model made from now on.
    void setOnMade(std::function<void(ProjectModel&)> hook) { m_onMade = std::move(hook); }
    QList<ProjectModel*> allModels() const;
    // Deletes every model. Whoever owns the settings they were made with calls this before
    // the settings go, so no model outlives them; later calls of model() make new ones.
    void releaseAll();

private:
    QHash<QString, ProjectModel*> m_models;
    std::function<void(ProjectModel&)> m_onMade;
};

} // namespace wexly
