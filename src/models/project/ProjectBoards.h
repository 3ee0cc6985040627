// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The boards of one project window: the manifest and the board list, loading them, the current
// board's editing model and the live models of boards shown before, the saving of every board
// and the reconciling of outside changes to board files, versions and agent checkpoints, the
// project facts, and where the boards meet the rest of the window (references that open files,
// the cards the editor returns to, paths moved in the file tree). Observed fields signal
// ...Changed only on a real change. Main thread only; file work runs on the board store's
// thread and reports back through queued calls that hold the area weakly.
#include "domain/board/Board.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/project/BoardVersion.h"
#include "domain/project/Project.h"
#include "domain/project/ProjectFacts.h"
#include "models/board/BoardModelHost.h"
#include "models/project/ProjectServices.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class BoardModel;
class EditorTabs;
class ProjectSeams;
class SessionRecords;
class Timer;
class WindowLayout;

class ProjectBoards final : public QObject, public BoardModelHost {
    Q_OBJECT
public:
    // Where a load stands; what the window shows follows from it.
    enum class LoadState { notLoaded, loading, loaded, failed };

    // Shows a placeholder board until the load.
    ProjectBoards(const ProjectServices& services, WindowLayout& layout, EditorTabs& tabs, SessionRecords& sessions,
                  ProjectSeams& seams, QObject* parent = nullptr);
    ~ProjectBoards() override;

    // The project model's write of agents' file changes, which every board model uses.
    std::function<Expected<void, QString>(const FileChange&)> aiFileWriter;

    // ---- content and loading (observed)
    const ProjectManifest& manifest() const { return m_manifest; }
    // The boards in display order.
    const QList<Board>& list() const { return m_boards; }
    BoardModel* boardModel() const { return m_boardModel; }
    const QList<UnreadableBoard>& unreadableBoards() const { return m_unreadableBoards; }
    // Lists one more board file that could not be read (an observed change).
    void appendUnreadableBoard(const UnreadableBoard& board) { setUnreadableBoards(m_unreadableBoards + QList{board}); }
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }
    // The text the window's failure band shows, empty without a failure.
    QString loadFailureText() const;
    // The identity of the last load started (0 before any); finished loads keep theirs.
    quint64 loadTask() const { return m_loadTask; }
    LoadState loadState() const { return m_loadState; }
    // Makes sure the content is loaded once: joins a running load, returns at once after a
    // successful one, starts again after a failed one. loadFinished() follows every load.
    void load();
    // Writes every pending local state at once, on this thread: visits, board saves, the
    // current board's undo file and the sessions. For the quit.
    void flushLocalState();
    // The open in-place edits of the project's boards go into their boards at once (and close,
    // with `ending`): before a quit, a window's close or a board switch, so that no typed text
    // waits for a pause that never comes.
    void commitOpenEdits(bool ending);

    // ---- board saving and outside changes
    const IdMap<quint64>& saveTasks() const { return m_saveTaskIDs; }
    const IdMap<Board>& pendingBoards() const { return m_pendingBoards; }
    QStringList writtenDigests(const QUuid& id) const { return m_writtenBoards.value(id); }
    const std::optional<QString>& boardSaveFailure() const { return m_boardSaveFailure; }
    const std::optional<QString>& manifestSaveFailure() const { return m_manifestSaveFailure; }
    void boardFilesChanged(const QStringList& paths);
    // Board items follow a path moved in the file tree; boards without a live model are
    // written at once.
    void pathMoved(const QString& from, const QString& to);

    // ---- board list
    void switchBoard(const QUuid& id);
    void createBoard(BoardKind kind);
    void renameBoard(const QUuid& id, const QString& name);
    void duplicateBoard(const QUuid& id);
    void deleteBoard(const QUuid& id);
    // Writes the manifest on the store's thread; a failure is told like a failed board save.
    void saveManifest();
    void updateInstructions(const QString& text);

    // ---- versions and agent checkpoints
    void nameCurrentVersion(const QString& name);
    void openVersionAsBoard(const BoardVersion& version);
    void restoreVersion(const BoardVersion& version);
    const IdMap<qint64>& lastAgentCheckpoint() const { return m_lastAgentCheckpoint; }
    // The name of a version opened as a board: the board's name and the version's date.
    static QString versionBoardName(const QString& boardName, const Date& date);

    // ---- facts
    void rescanFacts();
    const ProjectFacts& scannedFacts() const { return m_scannedFacts; }
    const QString& scannedMap() const { return m_scannedMap; }
    ProjectFacts facts() const;
    std::optional<QString> gitChangesNote() const;
    static std::optional<QString> gitChangesNote(QStringList paths);

    // ---- the boards and the window
    QString visitKey(const QUuid& boardID) const;
    BoardModel* liveModel(const QUuid& id) const;
    // Changes the threads of a board: through its live model when it has one, else in the
    // stored board, which is then saved. Whether anything changed.
    bool changeComments(const QUuid& boardID, const std::function<bool(Board&)>& edit);
    void rebuildPresence();
    void boardSelectionChanged(const QList<QUuid>& ids);
    // Opens a project-relative path a board refers to: a folder in the file tree, a file in
    // an editor tab; a missing path beeps.
    void openReference(const QString& path);
    // Leaves the editor for the first file card of the current board that shows the file.
    void returnToCard(const QString& path);
    // Selects the items of the current board that refer to the file and brings them into view.
    void revealFileOnBoard(const QString& path);
    // The slide or deck the present commands act on: the one holding the single selected item.
    std::optional<QUuid> selectedSlideID() const;
    // Agent changes of the current board since the editor was entered; 0 on the board.
    int unseenPlacements() const;

    // The name of the board shown before the first load.
    static QString placeholderName();
    static QString firstBoardName();
    // A board is written once its changes pause for saveDelayMs; under changes that never
    // pause, its oldest change not yet written is on disk about saveBoundMs after it was made:
    // the write starts that long after it, less what the board's recent writes took.
    static constexpr int saveDelayMs = 400;
    static constexpr int saveBoundMs = 1400;
    static constexpr int keptWriteTimes = 8;
    static constexpr int keptDigests = 8;
    // A changed board file that does not read is read again once no change of it was told for
    // this long (twice the watcher's gathering window) before its board is closed.
    static constexpr int outsideSettleMs = 500;
    // A save that keeps meeting another program's new file reconciles it this often; then it
    // keeps what it meets before it replaces it.
    static constexpr int maxReconciles = 4;
    // Another program that still has a board file open for writing (a copy from a slow disk, a
    // sync client that truncates and then downloads) is waited for, this long at most from when
    // it was first found at work, before its file is judged unreadable or replaced; a program
    // that keeps the file open longer leaves it to be judged as it stands. At the quit the wait
    // is shorter; past it the file is left to its writer and the board held here goes to the
    // version history.
    static constexpr int writerBoundMs = 20000;
    static constexpr int quitWriterBoundMs = 5000;
    static constexpr int writerPollMs = 250;

signals:
    void manifestChanged();
    void boardsChanged();
    void boardModelChanged();
    void unreadableBoardsChanged();
    void loadFailureChanged();
    void loadTaskChanged();
    void saveTasksChanged();
    void lastAgentCheckpointChanged();
    void scannedFactsChanged();
    void loadFinished();
    // For the window: a warning with its message and informative text, one button.
    void saveFailureAlert(const QString& message, const QString& informative);
    // The system beep.
    void beep();

private:
    struct Pending;
    // The reading of one board's file after changes made outside: the changes told so far,
    // and the settled read of a file that did not read.
    struct OutsideRead {
        quint64 generation = 0;
        int inFlight = 0;
        std::shared_ptr<Timer> settle;
        // A file that did not read waits for its writer to pause, and a write of the board
        // waits for it, so that nothing replaces the file before it has been taken in.
        bool settling = false;
        bool saveWaits = false;
        // When another program was first found still writing the file (monotonic), or -1.
        qint64 writerSinceMs = -1;
    };
    // Whether another program still writes the board's file, within writerBoundMs of when it was
    // first found at it: the watcher saw a change and no close since, or (with `askSystem`) a
    // process holds the file open for writing.
    bool writerAtWork(const QUuid& id, bool askSystem);
    // Reads the file again once its writer is done (or the bound has passed).
    void awaitOutsideWriter(const QUuid& id);
    // For the quit: waits until the deadline (monotonic) for the writer of the file to close it.
    bool awaitWriter(const QString& path, qint64 deadlineMs, bool askSystem) const;
    // The save held back behind a file being taken in goes on once it is.
    void releaseWaitingSave(const QUuid& id);
    // How a write keeps another program's file of the board before it replaces it.
    ProjectStore::KeepOutside keepOutside(const Board& board) const;
    // The notice of local work kept over another program's board.
    void keptOutsideNotice(const QUuid& id, const QString& outsideName);
    void performLoad();
    // On the store's thread: the unreadable files of the load that another program was still
    // writing are read again once it is done.
    static void readAfterWriters(ProjectStore& store, LoadedBoards& loaded, const std::atomic<bool>& ending);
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
    // A save whose file another program replaced since it was read: reconcile, then save again.
    void saveMetOutsideChange(const QUuid& id);
    void noteWritten(const QUuid& id, const QString& digest);
    void boardSaveFailed(const Board& board, const QString& description);
    void manifestSaveFailed(const QString& description);
    // Reads a board file another program changed; `settled`: its writer has paused since.
    void readOutside(const QUuid& id, bool settled);
    void adoptExternalBoard(const Board& board, const QString& digest);
    void externalBoardUnreadable(const QUuid& id, const ProjectStoreError& error);
    bool hasLocalWork(const QUuid& id) const;
    void cancelSave(const QUuid& id);
    void wire(BoardModel* model);
    // ---- the host of the board models it shows (ProjectBoardsHost.cpp)
    std::optional<Asks::Delivery> onDeliver(const BoardNode& ask, const QString& text) override;
    bool onRetract(const BoardNode& ask, const Asks::Delivery& delivery, const QString& text) override;
    void onAskAI(const QUuid& thread) override;
    void onOpenFile(const QString& path) override;
    QWindow* windowProvider() const override;
    std::optional<QString> treeDropFolder(Point windowPoint) const override;
    QString treeDropName(const QString& folder) const override;
    void treeDropHighlight(const std::optional<QString>& folder) override;
    void treeDropSave(const QList<QUuid>& ids, const QString& folder) override;
    std::optional<QString> unsavedTextProvider(const QString& path) const override;
    QHash<QString, QString> allUnsavedTextsProvider() const override;
    [[nodiscard]] std::optional<Expected<void, QString>> fileWriter(const FileChange& change) override;
    void storeVisit(const QUuid& boardID);
    void revealInTree(const QString& absolute, bool includingItself);
    // The flight back into the active file's card as the editor gives way to the board.
    void morphBackToCard();
    std::optional<Rect> cardRectInWindow(const QUuid& nodeID) const;
    Board newBoard(const QString& name, BoardKind kind) const;
    qsizetype indexOf(const QUuid& id) const;

    const Project& m_project;
    AppSettings& m_settings;
    Preferences& m_defaults;
    ProjectStore& m_store;
    ProjectLocalStore& m_localStore;
    FileTreeModel& m_fileTree;
    FileReferences& m_references;
    WindowLayout& m_layout;
    EditorTabs& m_tabs;
    SessionRecords& m_sessions;
    ProjectSeams& m_seams;

    BoardModel* m_boardModel = nullptr;
    ProjectManifest m_manifest;
    QList<Board> m_boards;
    QList<UnreadableBoard> m_unreadableBoards;
    std::optional<QString> m_loadFailure;
    quint64 m_loadTask = 0;
    LoadState m_loadState = LoadState::notLoaded;

    // One waiting save per board: its timer and what it will write.
    IdMap<std::shared_ptr<Pending>> m_saves;
    // Per board, how long its last few writes took from their start to their landing (ms).
    IdMap<QList<qint64>> m_writeTimes;
    IdMap<quint64> m_saveTaskIDs;
    quint64 m_nextSaveTask = 0;
    IdMap<Board> m_pendingBoards;
    IdMap<QStringList> m_writtenBoards;
    IdMap<QPointer<BoardModel>> m_liveModels;
    IdSet m_deletedBoards;
    IdMap<OutsideRead> m_outsideReads;
    // Immediate writes on their way, per board: local work until they land.
    IdMap<int> m_persisting;
    // Board files reported changed while the load ran, read again once it has finished.
    QStringList m_changedWhileLoading;
    std::optional<QString> m_boardSaveFailure;
    std::optional<QString> m_manifestSaveFailure;
    IdMap<qint64> m_lastAgentCheckpoint;

    ProjectFacts m_scannedFacts;
    QString m_scannedMap;
    std::shared_ptr<std::atomic<quint64>> m_factsGeneration;
    // Set once the quit has begun: the load's wait for a writer ends.
    std::shared_ptr<std::atomic<bool>> m_ending = std::make_shared<std::atomic<bool>>(false);
};

} // namespace wexly
