// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root model of one open project window: the manifest and boards, the current board's
// editing model, the saving of every board and the reconciling of outside changes to board
// files, and the window's surfaces and panels. It owns every per-project service. Observed
// fields signal ...Changed only on a real change. Main thread only; file work runs on the
// board store's thread and reports back through queued calls that hold the model weakly.
#include "domain/board/Board.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/project/BoardVersion.h"
#include "domain/project/LocalRecords.h"
#include "domain/project/Project.h"
#include "domain/project/ProjectFacts.h"
#include "models/project/WindowState.h"
#include "services/project/DroppedItem.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QWindow;

namespace wexly {

class AppSettings;
class BoardModel;
class FileReferences;
class FileTreeModel;
class Preferences;
class ProjectLocalStore;
class TerminalsModel;
class Timer;
class UnsavedBackups;

class ProjectModel final : public QObject {
    Q_OBJECT
public:
    // Where a load stands; what the window shows follows from it.
    enum class LoadState { notLoaded, loading, loaded, failed };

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

    // Services that arrive later answer as if empty, one function each, so that each
    // subsystem replaces one body.
    bool anySessionRunning() const;
    bool sessionsWired() const { return m_sessionsWired; }
    // git and source control
    bool isGitRepository() const;
    QStringList gitChangedPaths() const;
    void refreshGit();
    void scheduleGitRefresh(int afterMs);
    // The provider and model name that suggest commit messages; none without an account.
    struct CommitMessageProvider {
        QString provider;
        QString model;
    };
    std::optional<CommitMessageProvider> suggestProvider() const;
    // The local MCP server and outside access.
    bool startMCP();
    void applyExternalMCPAccess();
    // Presentation, terminals, permissions
    bool presentationActive() const;
    void prepareTerminalConnection();
    void probeTerminalAgents();
    void wirePermissions();
    // Language servers and language add-ons
    void formatBeforeSave(const QString& path);
    void languageServerDidSave(const QString& url, const QString& text);
    void languageAddonsChanged(const QSet<QString>& languages, const QStringList& servers);
    // Snippets: the project's snippet store is loaded with its subsystem.
    void reloadSnippets();
    // Unsaved-text backups (written 1.0 s after a tab's last change) and live previews on
    // file cards (0.3 s after it).
    void restoreBackups();
    void scheduleBackup(const QString& path, const QString& url);
    void dropBackup(const QString& path);
    // Quitting without saving: every pending and written backup of the project goes.
    void discardAllBackups();
    void scheduleLivePreview(const QString& path);
    void cancelLivePreview(const QString& path);
    static constexpr int backupDelayMs = 1000;
    static constexpr int livePreviewDelayMs = 300;
    // How many files the load brought back from backups; the window clears it.
    const std::optional<QString>& restoredNotice() const { return m_restoredNotice; }
    void setRestoredNotice(const std::optional<QString>& value);
    // Dragging board items onto the file tree: the folder under a window point, and the write.
    std::optional<QString> treeFolder(Point windowPoint) const;
    void saveBoardItems(const QList<QUuid>& ids, const QString& folder);
    bool isTabDirty(const QString& path) const { return m_dirtyTabs.contains(path); }
    bool hasDirtyTab() const { return !m_dirtyTabs.isEmpty(); }
    void rebuildPresence();

    // ---- editor buffers (observed: dirtyTabs)
    // Tab paths whose text differs from their file; exactly the paths `buffers` holds.
    const QSet<QString>& dirtyTabs() const { return m_dirtyTabs; }
    // Tab path to unsaved editor text.
    const QHash<QString, QString>& buffers() const { return m_buffers; }
    // Absolute file path to the text the tab's editor was loaded from or the model last wrote.
    const QHash<QString, QString>& editorContents() const { return m_editorContents; }
    // The editor host records the file text it built a tab's editor from.
    void recordEditorContent(const QString& absolutePath, const QString& text);
    void editorTextChanged(const QString& path, const QString& url, const QString& text);
    // The answer to the question asked when a saved file was changed on disk meanwhile.
    enum class ChangedOnDiskAnswer { overwrite, reload, cancel };
    // Installed by the window; without it such a save is cancelled, so nothing is replaced unseen.
    std::function<ChangedOnDiskAnswer(const QString& fileName)> changedOnDiskPrompt;
    // True when the tab is saved, clean or not open.
    bool saveFile(const QString& path);
    void saveActiveFile();
    // Saves the dirty tabs in tab order; stops at the first failure.
    bool saveAll();
    void revertFile(const QString& path);
    // Reloads the tab of a project-relative path written outside the editor.
    void reloadFromDisk(const QString& path);
    void reloadTabAfterAIWrite(const QString& path);
    std::optional<QString> currentText(const QString& path) const;
    // The file names of the dirty tabs, in tab order.
    QStringList unsavedFileNames() const;
    // Unsaved texts of the open tabs by canonical absolute path.
    QHash<QString, QString> unsavedTextsByAbsolutePath() const;

    // ---- language server requests
    // Opens a document a server asks to show; a range starts at 0-based line and character.
    bool showDocument(const QUrl& url, std::optional<std::pair<int, int>> rangeStart);
    // A server's message shown over the editor: its label, "：" and the text.
    void languageServerMessage(const QString& label, const QString& text);
    const std::optional<QString>& editorNotice() const { return m_editorNotice; }
    void showEditorNotice(const QString& text);

    // ---- AI sessions, held as their stored records until the sessions model arrives
    // Reads "sessions.json" once at load and from then on saves every change.
    void restoreSessions();
    const SessionsFile& sessionsSnapshot() const { return m_sessions; }
    // The sessions model's change report: saved 1.0 s after the last of a burst.
    void sessionsDidChange(const SessionsFile& snapshot);
    static constexpr int sessionsSaveDelayMs = 1000;

    // ---- files moved, deleted or changed outside
    void filesChangedExternally(const QStringList& paths);
    void pathMoved(const QString& from, const QString& to);
    void pathDeleted(const QString& path);

    // ---- content and loading (observed)
    const ProjectManifest& manifest() const { return m_manifest; }
    const QList<Board>& boards() const { return m_boards; }
    BoardModel* boardModel() const { return m_boardModel; }
    const QList<UnreadableBoard>& unreadableBoards() const { return m_unreadableBoards; }
    // Lists one more board file that could not be read (an observed change).
    void appendUnreadableBoard(const UnreadableBoard& board) { setUnreadableBoards(m_unreadableBoards + QList{board}); }
    const QList<PermissionCategory>& alwaysAllowed() const { return m_alwaysAllowed; }
    // Moves the category to the end of the list or drops it, and writes the list at once. A
    // failed write keeps the change in memory and tells the person it was not saved.
    void setAlwaysAllowed(PermissionCategory category, bool allowed);
    // Agent changes of the current board since the editor was entered; 0 on the board.
    int unseenPlacements() const;
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }
    // The text the window's failure band shows, empty without a failure.
    QString loadFailureText() const;
    // The identity of the last load started (0 before any); finished loads keep theirs.
    quint64 loadTask() const { return m_loadTask; }
    LoadState loadState() const { return m_loadState; }

    // Makes sure the content is loaded once: joins a running load, returns at once after a
    // successful one, starts again after a failed one. loadFinished() follows every load.
    void load();
    // Writes every pending local state at once, on this thread. For the quit.
    void flushLocalState();

    // ---- board saving and outside changes
    const IdMap<quint64>& saveTasks() const { return m_saveTaskIDs; }
    const IdMap<Board>& pendingBoards() const { return m_pendingBoards; }
    QStringList writtenDigests(const QUuid& id) const { return m_writtenBoards.value(id); }
    const std::optional<QString>& boardSaveFailure() const { return m_boardSaveFailure; }
    void boardFilesChanged(const QStringList& paths);

    // ---- board list
    void switchBoard(const QUuid& id);
    void createBoard(BoardKind kind);
    void renameBoard(const QUuid& id, const QString& name);
    void duplicateBoard(const QUuid& id);
    void deleteBoard(const QUuid& id);
    void saveManifest();
    void updateInstructions(const QString& text);

    // ---- versions and agent checkpoints
    void nameCurrentVersion(const QString& name);
    void openVersionAsBoard(const BoardVersion& version);
    void restoreVersion(const BoardVersion& version);
    const IdMap<qint64>& lastAgentCheckpoint() const { return m_lastAgentCheckpoint; }
    bool historySheetOpen() const { return m_historySheetOpen; }
    void setHistorySheetOpen(bool value);
    // The name of a version opened as a board: the board's name and the version's date.
    static QString versionBoardName(const QString& boardName, const Date& date);

    // ---- wiring
    QString visitKey(const QUuid& boardID) const;
    BoardModel* liveModel(const QUuid& id) const;
    void boardSelectionChanged(const QList<QUuid>& ids);
    // Opens a project-relative path a board refers to: a folder in the file tree, a file in
    // an editor tab; a missing path beeps.
    void openReference(const QString& path);
    void openFile(const QString& path, std::optional<int> line = std::nullopt,
                  std::optional<int> column = std::nullopt, std::optional<int> length = std::nullopt);
    // Plain window fields, notified only on a change.
    struct ExportRequest {
        QUuid id;
        bool selectionOnly = false;
        std::optional<QUuid> deckID;
        friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
    };
    const std::optional<ExportRequest>& exportSheet() const { return m_exportSheet; }
    void setExportSheet(const std::optional<ExportRequest>& value);
    bool tourLauncherOpen() const { return m_tourLauncherOpen; }
    void setTourLauncherOpen(bool value);
    const QStringList& recentTourSubjects() const { return m_recentTourSubjects; }
    void setRecentTourSubjects(const QStringList& value);

    // ---- editor tabs (the model's side; the editor views come later)
    const QList<EditorTab>& tabs() const { return m_tabs; }
    const std::optional<QString>& activeTabPath() const { return m_activeTabPath; }
    void setActiveTabPath(const std::optional<QString>& value);
    const QStringList& recentTabs() const { return m_recentTabs; }
    const QStringList& recentlyClosed() const { return m_recentlyClosed; }
    // The first tab of the active path.
    std::optional<EditorTab> activeTab() const;
    // The tabs that keep a live editor: the most recently activated ones and the active tab.
    QList<EditorTab> liveTabs() const;
    QList<LivePane> livePanes() const;
    static constexpr int liveTabLimit = 12;
    // Adds a tab at the end without activating it; nothing when the path has one.
    void appendTab(const QString& path, const QString& url);
    void closeTab(const QString& path);
    // The answer to the question asked before a file with unsaved changes is closed.
    enum class CloseAnswer { save, discard, cancel };
    // Installed by the window; without it a dirty tab stays open.
    std::function<CloseAnswer(const QString& fileName)> closeQuestion;
    // Closes the tab, first asking about unsaved changes.
    void requestCloseTab(const QString& path);
    // The close command: the active tab on the editor surface, else the window.
    void closeActiveTabOrWindow();
    // Reopens the most recently closed file that still exists and has no tab.
    void reopenClosedTab();
    // Moves an open tab, or opens an existing file as a new tab, before the target's tab or at
    // the end, and activates it.
    void moveTab(const QString& path, const std::optional<QString>& before);
    // Files dropped on the tab strip or the editor. Without `reorderingBefore` each is opened;
    // with it each is moved before the tab it names, or to the end when it names none.
    bool openDropped(const QList<DroppedItem>& items,
                     const std::optional<std::optional<QString>>& reorderingBefore = std::nullopt);
    // Leaves the editor for the first file card of the current board that shows the file.
    void returnToCard(const QString& path);
    // Selects the items of the current board that refer to the file and brings them into view.
    void revealFileOnBoard(const QString& path);
    int editorFocusRequest() const { return m_editorFocusRequest; }
    void requestEditorFocus();
    // The slide or deck the present commands act on: the one holding the single selected item.
    std::optional<QUuid> selectedSlideID() const;

    // ---- facts
    void rescanFacts();
    const ProjectFacts& scannedFacts() const { return m_scannedFacts; }
    const QString& scannedMap() const { return m_scannedMap; }
    ProjectFacts facts() const;
    std::optional<QString> gitChangesNote() const { return gitChangesNote(gitChangedPaths()); }
    static std::optional<QString> gitChangesNote(QStringList paths);

    // ---- surfaces and panels
    Surface surface() const { return m_surface; }
    void setSurface(Surface value);
    const QMap<Surface, PanelLayout>& layouts() const { return m_layouts; }
    PanelLayout layout() const;
    void setLayout(const PanelLayout& value);
    void setPanelWidth(PanelSide side, double width);
    void togglePanel(PanelSide side);
    void toggleFocusMode();
    const std::optional<PanelSide>& peeking() const { return m_peeking; }
    void setPeeking(const std::optional<PanelSide>& value);
    static PanelLayout clamped(PanelLayout layout);
    bool leftOpen() const { return layout().leftOpen; }
    void setLeftOpen(bool value);
    bool rightOpen() const { return layout().rightOpen; }
    void setRightOpen(bool value);
    const QSet<PanelSide>& hoveredPanels() const { return m_hoveredPanels; }
    void setPanelHovered(PanelSide side, bool hovered);
    bool isFullScreen() const { return m_isFullScreen; }
    void setIsFullScreen(bool value);
    NavigatorMode navigatorMode() const { return m_navigatorMode; }
    void setNavigatorMode(NavigatorMode value);
    void toggleNavigator(NavigatorMode mode);
    void toggleProjectSearch() { toggleNavigator(NavigatorMode::search); }
    void toggleSourceControl() { toggleNavigator(NavigatorMode::sourceControl); }

    // Window areas in which the canvas leaves scroll events alone.
    QHash<QString, Rect> scrollExclusions;
    bool canvasReceivesScroll(Point at) const;

    const std::optional<PaletteMode>& paletteMode() const { return m_paletteMode; }
    void openPalette(PaletteMode mode);
    void closePalette();
    bool askingInline() const { return m_askingInline; }
    void setAskingInline(bool value);

    // Hides the terminal panel, or prepares the board connection and then shows it.
    void toggleTerminal();
    bool terminalShown() const;

    bool projectSettingsOpen() const { return m_projectSettingsOpen; }
    void setProjectSettingsOpen(bool value);
    // When the editor was last entered through setSurface(); the distant future otherwise.
    Date editorEnteredAt() const { return m_editorEnteredAt; }
    static constexpr double distantFuture = 63113904000.0;

    // The ghost of a file card the window animates between the card and the editor.
    struct Morph {
        Rect from;
        Rect to;
        QUuid id;
        friend bool operator==(const Morph&, const Morph&) = default;
    };
    const std::optional<Morph>& morph() const { return m_morph; }
    void setMorph(const std::optional<Morph>& value);
    // The card the editor was last opened from or returned to: node id and path.
    std::optional<std::pair<QUuid, QString>> morphCard;

    // What the board highlights for the pointer resting on something in a side panel.
    struct Echo {
        std::optional<QString> path;
        QList<QUuid> nodes;
        friend bool operator==(const Echo&, const Echo&) = default;
    };
    const std::optional<Echo>& echo() const { return m_echo; }
    void setEcho(const std::optional<Echo>& value);
    const QSet<QString>& boardEchoPaths() const { return m_boardEchoPaths; }
    void setBoardEchoPaths(const QSet<QString>& value);

    QPointer<QWindow> window;

    // The name of the board shown before the first load.
    static QString placeholderName();
    static QString firstBoardName();
    static constexpr int saveDelayMs = 400;
    static constexpr int keptDigests = 8;

signals:
    void manifestChanged();
    void boardsChanged();
    void boardModelChanged();
    void unreadableBoardsChanged();
    void alwaysAllowedChanged();
    void loadFailureChanged();
    void loadTaskChanged();
    void saveTasksChanged();
    void lastAgentCheckpointChanged();
    void historySheetOpenChanged();
    void scannedFactsChanged();
    void surfaceChanged();
    void layoutsChanged();
    void peekingChanged();
    void hoveredPanelsChanged();
    void isFullScreenChanged();
    void navigatorModeChanged();
    void echoChanged();
    void boardEchoPathsChanged();
    void paletteModeChanged();
    void askingInlineChanged();
    void projectSettingsOpenChanged();
    void editorEnteredAtChanged();
    void morphChanged();
    void exportSheetChanged();
    void tourLauncherOpenChanged();
    void recentTourSubjectsChanged();
    void tabsChanged();
    void activeTabPathChanged();
    void editorFocusRequestChanged();
    void dirtyTabsChanged();
    void editorNoticeChanged();
    void restoredNoticeChanged();
    void loadFinished();
    // For the window: a warning with its message and informative text, one button.
    void saveFailureAlert(const QString& message, const QString& informative);
    // The system beep.
    void beep();

private:
    struct Pending;
    void performLoad();
    void finishLoad(Expected<ProjectManifest, ProjectStoreError> manifest,
                    std::optional<Expected<LoadedBoards, ProjectStoreError>> boards,
                    std::optional<Expected<QString, ProjectStoreError>> firstWrite, Board first);
    void failLoad(const QString& description);

    void setManifest(const ProjectManifest& value);
    void setBoards(const QList<Board>& value);
    void setBoardModel(BoardModel* model);
    void setUnreadableBoards(const QList<UnreadableBoard>& value);
    void setLoadFailure(const std::optional<QString>& value);
    void setScannedFacts(const ProjectFacts& value);
    void setBoardOrderFromBoards();

    void boardDidChange(const Board& board);
    void checkpointBeforeAgent(const Board& board);
    std::optional<Board> versionBoard(const BoardVersion& version) const;
    void startSave(const QUuid& id);
    void persist(const Board& board);
    void noteWritten(const QUuid& id, const QString& digest);
    void boardSaveFailed(const Board& board, const QString& description);
    void adoptExternalBoard(const Board& board, const QString& digest);
    void externalBoardUnreadable(const QUuid& id, const ProjectStoreError& error);
    bool hasLocalWork(const QUuid& id) const;
    void cancelSave(const QUuid& id);
    void wire(BoardModel* model);
    void storeVisit(const QUuid& boardID);
    void revealInTree(const QString& absolute, bool includingItself);
    Board newBoard(const QString& name, BoardKind kind) const;
    qsizetype indexOf(const QUuid& id) const;
    void readStoredLayouts();
    void scheduleSessionsSave();
    void setTabs(const QList<EditorTab>& value);
    void setEditorEnteredAt(Date value);
    std::optional<Rect> cardRectInWindow(const QUuid& nodeID) const;
    QString tabURL(const QString& path) const;
    EditorTab newTab(const QString& path, const QString& url);
    bool hasTab(const QString& path) const;
    std::optional<EditorTab> tab(const QString& path) const;
    void setDirty(const QString& path, const std::optional<QString>& buffer);
    void bumpRevision(const QString& path);
    // A regular file's text when it is valid UTF-8; FIFOs and devices are not opened blocking.
    static std::optional<QString> readUTF8(const QString& path);

    Project m_project;
    AppSettings& m_settings;
    Preferences& m_defaults;
    std::unique_ptr<ProjectStore> m_store;
    std::unique_ptr<TerminalsModel> m_terminals;
    std::unique_ptr<FileTreeModel> m_fileTree;
    std::unique_ptr<FileReferences> m_references;
    std::unique_ptr<ProjectLocalStore> m_localStore;
    BoardModel* m_boardModel = nullptr;
    QList<QPointer<BoardModel>> m_ownedModels;

    ProjectManifest m_manifest;
    QList<Board> m_boards;
    QList<UnreadableBoard> m_unreadableBoards;
    QList<PermissionCategory> m_alwaysAllowed;
    std::optional<QString> m_loadFailure;
    quint64 m_loadTask = 0;
    LoadState m_loadState = LoadState::notLoaded;

    // One waiting save per board: its timer and what it will write.
    IdMap<std::shared_ptr<Pending>> m_saves;
    IdMap<quint64> m_saveTaskIDs;
    quint64 m_nextSaveTask = 0;
    IdMap<Board> m_pendingBoards;
    IdMap<QStringList> m_writtenBoards;
    IdMap<QPointer<BoardModel>> m_liveModels;
    IdSet m_deletedBoards;
    std::optional<QString> m_boardSaveFailure;
    IdMap<qint64> m_lastAgentCheckpoint;
    bool m_historySheetOpen = false;

    ProjectFacts m_scannedFacts;
    QString m_scannedMap;
    std::shared_ptr<std::atomic<quint64>> m_factsGeneration;

    Surface m_surface = Surface::board;
    QMap<Surface, PanelLayout> m_layouts;
    std::optional<PanelSide> m_peeking;
    QSet<PanelSide> m_hoveredPanels;
    bool m_isFullScreen = false;
    NavigatorMode m_navigatorMode = NavigatorMode::tree;
    std::optional<Echo> m_echo;
    QSet<QString> m_boardEchoPaths;
    std::optional<PaletteMode> m_paletteMode;
    bool m_askingInline = false;
    bool m_projectSettingsOpen = false;
    Date m_editorEnteredAt{distantFuture};
    std::optional<Morph> m_morph;
    std::optional<ExportRequest> m_exportSheet;
    bool m_tourLauncherOpen = false;
    QStringList m_recentTourSubjects;

    QList<EditorTab> m_tabs;
    std::optional<QString> m_activeTabPath;
    QStringList m_recentTabs;
    QStringList m_recentlyClosed;
    int m_tabGeneration = 0;
    int m_editorFocusRequest = 0;
    QSet<QString> m_dirtyTabs;
    QHash<QString, QString> m_buffers;
    QHash<QString, QString> m_editorContents;
    std::optional<QString> m_editorNotice;
    std::unique_ptr<Timer> m_editorNoticeTimer;
    std::unique_ptr<UnsavedBackups> m_backups;
    std::map<QString, std::unique_ptr<Timer>> m_backupTasks;
    std::map<QString, std::unique_ptr<Timer>> m_livePreviewTasks;
    std::optional<QString> m_restoredNotice;

    SessionsFile m_sessions;
    bool m_sessionsWired = false;
    std::unique_ptr<Timer> m_sessionsSaveTimer;
};

// One model per project folder for the life of the process.
class ProjectRegistry {
public:
    static ProjectRegistry& shared();
    ProjectModel& model(const Project& project, AppSettings& settings);
    QList<ProjectModel*> allModels() const;
    // Deletes every model. Whoever owns the settings they were made with calls this before
    // the settings go, so no model outlives them; later calls of model() make new ones.
    void releaseAll();

private:
    QHash<QString, ProjectModel*> m_models;
};

} // namespace wexly
