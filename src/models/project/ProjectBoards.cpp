// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectBoards.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/TourPlayer.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/OnMain.h"
#include "models/project/ProjectSeams.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/platform/TraceLog.h"
#include "services/project/AIExclusion.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/FileWriters.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/RecentProjects.h"
#include "services/project/SafeFile.h"

#include <QtCore/QThread>

#include <algorithm>
#include <utility>

namespace wexly {

namespace {

// What a failed save alert tells besides the failure: the change is kept and written again.
QString keptForTheNextSave(const QString& description, const Project& project)
{
    return description + QStringLiteral("\n\n") +
           UIText::l(QStringLiteral("変更はアプリの中に残っています。保存先（%@）に書き込めるか確かめてください。"
                                    "次に変更したときに、もう一度保存します。"),
                     {project.tessaryURL()});
}

} // namespace

// A board's waiting save: its timer and the values captured at the change.
struct ProjectBoards::Pending {
    Board board;
    // The undo history as it stood at the change; the fingerprint is made in the save task.
    struct Undo {
        Board board;
        QList<Activity> activities;
        QList<Activity> redo;
    };
    std::optional<Undo> undo;
    quint64 boardTicket = 0;
    quint64 undoTicket = 0;
    // How often it met another file than the one last read or written and reconciled it. Each
    // try replaces only the file read last; after maxReconciles, another program that keeps
    // rewriting the file has it kept (as any outside change under local work) before it goes.
    int reconciles = 0;
    // When the oldest change this save holds was made (monotonic): the write lands about
    // saveBoundMs after it, however the changes keep coming.
    qint64 oldestChangeMs = 0;
    std::unique_ptr<Timer> timer;
};

QString ProjectBoards::placeholderName() { return UIText::l(QStringLiteral("読み込み中")); }
QString ProjectBoards::firstBoardName() { return UIText::l(QStringLiteral("はじめてのボード")); }

ProjectBoards::ProjectBoards(const ProjectServices& services, WindowLayout& layout, EditorTabs& tabs,
                             SessionRecords& sessions, ProjectSeams& seams, QObject* parent)
    : QObject(parent),
      m_project(services.project),
      m_settings(services.settings),
      m_defaults(services.defaults),
      m_store(services.store),
      m_localStore(services.localStore),
      m_fileTree(services.fileTree),
      m_references(services.references),
      m_layout(layout),
      m_tabs(tabs),
      m_sessions(sessions),
      m_seams(seams),
      m_factsGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    const Board placeholder = newBoard(placeholderName(), BoardKind::free);
    m_boardModel = new BoardModel(placeholder, Author::human(m_settings.humanName()), m_project.rootURL, {}, this);
    connect(&m_layout, &WindowLayout::leavingEditor, this, &ProjectBoards::morphBackToCard);
    connect(&m_sessions, &SessionRecords::notice, this,
            [this](const QString& text) { m_boardModel->showNotice(text); });
    // Repairs whose write-back another program's file superseded stay with the board held
    // here; that file is read again as any change made outside.
    const QPointer<ProjectBoards> self(this);
    m_store.setOutsideChangeHandler([self, project = m_project](const QUuid& id) {
        onMain([self, path = project.boardFileURL(id)] {
            if (self)
                self->boardFilesChanged({path});
        });
    });
}

ProjectBoards::~ProjectBoards() = default;

// ---- setters

void ProjectBoards::setManifest(const ProjectManifest& value)
{
    if (m_manifest == value)
        return;
    m_manifest = value;
    emit manifestChanged();
}

void ProjectBoards::setBoards(const QList<Board>& value)
{
    if (m_boards == value)
        return;
    m_boards = value;
    emit boardsChanged();
}

void ProjectBoards::setBoardModel(BoardModel* model)
{
    if (m_boardModel == model)
        return;
    BoardModel* old = m_boardModel;
    m_boardModel = model;
    emit boardModelChanged();
    // Live-model entries hold models weakly: the old one goes once nothing shows it.
    if (old)
        old->deleteLater();
}

void ProjectBoards::setUnreadableBoards(const QList<UnreadableBoard>& value)
{
    if (m_unreadableBoards == value)
        return;
    m_unreadableBoards = value;
    emit unreadableBoardsChanged();
}

void ProjectBoards::setLoadFailure(const std::optional<QString>& value)
{
    if (m_loadFailure == value)
        return;
    m_loadFailure = value;
    emit loadFailureChanged();
}

void ProjectBoards::setScannedFacts(const ProjectFacts& value)
{
    if (m_scannedFacts == value)
        return;
    m_scannedFacts = value;
    emit scannedFactsChanged();
}

void ProjectBoards::setBoardOrderFromBoards()
{
    ProjectManifest manifest = m_manifest;
    manifest.boardOrder.clear();
    for (const Board& board : m_boards)
        manifest.boardOrder.append(board.id);
    setManifest(manifest);
}

qsizetype ProjectBoards::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_boards.size(); ++i)
        if (m_boards[i].id == id)
            return i;
    return -1;
}

Board ProjectBoards::newBoard(const QString& name, BoardKind kind) const
{
    Board board;
    board.id = QUuid::createUuid();
    board.name = name;
    board.kind = kind;
    board.createdAt = Clock::shared().now();
    return board;
}

// ---- loading and quitting

QString ProjectBoards::loadFailureText() const
{
    if (!m_loadFailure)
        return {};
    return UIText::l(QStringLiteral("読み込みに失敗しました：")) + *m_loadFailure;
}

void ProjectBoards::load()
{
    if (m_loadState == LoadState::loading || m_loadState == LoadState::loaded)
        return;
    static quint64 tasks = 0;
    m_loadTask = ++tasks;
    m_loadState = LoadState::loading;
    emit loadTaskChanged();
    performLoad();
}

void ProjectBoards::performLoad()
{
    const QPointer<ProjectBoards> self(this);
    const Board first = newBoard(firstBoardName(), BoardKind::free);
    const quint64 ticket = SafeFile::takeTicket();
    m_store.post([self, first, ticket, ending = m_ending](ProjectStore& store) {
        auto manifest = store.loadManifest();
        std::optional<Expected<LoadedBoards, ProjectStoreError>> boards;
        std::optional<Expected<QString, ProjectStoreError>> written;
        if (manifest) {
            boards = store.loadBoards();
            if (*boards)
                readAfterWriters(store, **boards, *ending);
            if (*boards && (*boards)->boards.isEmpty() && (*boards)->unreadable.isEmpty())
                written = store.save(first, ticket);
        }
        onMain([self, manifest = std::move(manifest), boards = std::move(boards), written = std::move(written),
                first]() mutable {
            if (self)
                self->finishLoad(std::move(manifest), std::move(boards), std::move(written), first);
        });
    });
}

void ProjectBoards::readAfterWriters(ProjectStore& store, LoadedBoards& loaded, const std::atomic<bool>& ending)
{
    // A file another program is still writing has not become unreadable: it is read again once
    // its writer closes it (within the bound), and shown as its board then.
    const qint64 deadline = Clock::system().monotonicMs() + writerBoundMs;
    for (qsizetype i = 0; i < loaded.unreadable.size();) {
        const UnreadableBoard entry = loaded.unreadable[i];
        bool waited = false;
        while (!entry.newer && FileWriters::openForWriting(entry.url) && !ending &&
               Clock::system().monotonicMs() < deadline) {
            waited = true;
            QThread::msleep(writerPollMs / 5);
        }
        if (!waited) {
            ++i;
            continue;
        }
        auto again = store.loadBoard(entry.id);
        if (again && *again) {
            loaded.boards.append((*again)->board);
            loaded.unreadable.removeAt(i);
        } else {
            ++i;
        }
    }
}

void ProjectBoards::failLoad(const QString& description)
{
    m_changedWhileLoading.clear();
    setLoadFailure(description);
    m_loadState = LoadState::failed;
    emit loadFinished();
}

void ProjectBoards::finishLoad(Expected<ProjectManifest, ProjectStoreError> manifest,
                               std::optional<Expected<LoadedBoards, ProjectStoreError>> loaded,
                               std::optional<Expected<QString, ProjectStoreError>> firstWrite, Board first)
{
    if (!manifest)
        return failLoad(manifest.error().message);
    setManifest(*manifest);
    if (!loaded || !*loaded)
        return failLoad(loaded ? loaded->error().message : QString());
    setUnreadableBoards((*loaded)->unreadable);
    QList<Board> boards = (*loaded)->boards;
    if (boards.isEmpty()) {
        if (firstWrite) {
            if (!*firstWrite)
                return failLoad(firstWrite->error().message);
            noteWritten(first.id, **firstWrite);
        }
        boards = {first};
    }

    const QList<QUuid>& order = m_manifest.boardOrder;
    const auto rank = [&](const Board& board) {
        const qsizetype at = order.indexOf(board.id);
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(boards.begin(), boards.end(), [&](const Board& a, const Board& b) {
        const qsizetype ra = rank(a);
        const qsizetype rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return a.createdAt.secondsSince2001 < b.createdAt.secondsSince2001;
    });
    setBoards(boards);
    rebuildPresence();

    QUuid shown = boards.first().id;
    if (m_manifest.lastBoardID)
        for (const Board& board : boards)
            if (board.id == *m_manifest.lastBoardID) {
                shown = board.id;
                break;
            }
    // The board last shown could not be read: the project still opens on it next time, once
    // its file is mended, and the person learns why another board shows.
    std::optional<UnreadableBoard> refused;
    for (const UnreadableBoard& board : std::as_const(m_unreadableBoards))
        if (m_manifest.lastBoardID == board.id)
            refused = board;
    switchBoard(shown);
    if (refused) {
        ProjectManifest manifest = m_manifest;
        manifest.lastBoardID = refused->id;
        setManifest(manifest);
        saveManifest();
        m_boardModel->showNotice(
            refused->newer ? UIText::l(QStringLiteral("「%@」は新しいバージョンの Wexly で保存されたので、開けませんでした"), {refused->name})
                           : UIText::l(QStringLiteral("「%@」を読めなかったので開けませんでした。ファイルはそのまま残してあります"),
                                       {refused->name}),
            true);
    }
    setLoadFailure(std::nullopt);
    RecentProjects::touch(m_defaults, m_project, m_boardModel->board().name);
    m_tabs.restoreBackups();
    m_sessions.restoreSessions();
    m_seams.refreshGit();
    rescanFacts();
    if (m_defaults.boolValue(QStringLiteral("mcp.externalAllowed")))
        m_seams.startMCP();
    m_loadState = LoadState::loaded;
    emit loadFinished();
    // Files replaced while the load read them (another process's last write landing) are read
    // again now, as any change made outside: the load may have read them before.
    if (!m_changedWhileLoading.isEmpty())
        boardFilesChanged(std::exchange(m_changedWhileLoading, {}));
}

void ProjectBoards::commitOpenEdits(bool ending)
{
    if (m_boardModel)
        commitOpenEdit(*m_boardModel, ending);
    for (const QPointer<BoardModel>& live : std::as_const(m_liveModels))
        if (live && live != m_boardModel)
            commitOpenEdit(*live, ending);
}

void ProjectBoards::flushLocalState()
{
    commitOpenEdits(false);
    const QUuid current = m_boardModel->board().id;
    const bool shown = indexOf(current) >= 0;
    if (shown)
        storeVisit(current);

    m_ending->store(true);
    // The writers of board files still at work get a while, together, to finish.
    const qint64 writersDeadline = Clock::system().monotonicMs() + quitWriterBoundMs;
    for (auto it = m_pendingBoards.cbegin(); it != m_pendingBoards.cend(); ++it) {
        if (auto save = m_saves.value(it.key()); save && save->timer)
            save->timer->stop();
        if (m_deletedBoards.contains(it.key()))
            continue;
        // A writer past the wait keeps its file: the board held here goes to the history, where
        // the next start finds it, rather than over a file half written.
        // The system is asked only of a file already seen unsure: a program that merely holds a
        // board file open must not keep the quit waiting.
        const OutsideRead read = m_outsideReads.value(it.key());
        const bool unsure = read.inFlight > 0 || read.settling || read.writerSinceMs >= 0;
        if (!awaitWriter(m_project.boardFileURL(it.key()), writersDeadline, read.settling || read.writerSinceMs >= 0)) {
            TraceLog::trace(u"store", [&] {
                return uuidString(it.key()) +
                       QStringLiteral(".json: left to its writer, the board held here kept as a version");
            });
            const BoardHistoryStore history(m_project.rootURL);
            const Date now = Clock::shared().now();
            if (!history.save(it.value(), BoardVersion::Kind::auto_, std::nullopt, now))
                (void)history.save(it.value(), BoardVersion::Kind::named, it.value().name, now);
            continue;
        }
        // Another program's file written since the last one taken in is kept before it goes;
        // a read of it on its way is taken in no more, nor the file its writer just closed.
        // The newest state of the board: its ticket is taken once the store is free.
        if (auto written = m_store.writeKeeping(it.value(), 0, m_writtenBoards.value(it.key()), unsure,
                                                keepOutside(it.value())))
            noteWritten(it.key(), written->digest);
    }
    m_pendingBoards.clear();

    m_sessions.saveSessionsNow();

    if (shown)
        m_localStore.saveUndo(m_boardModel->undoSnapshot(), current, SafeFile::takeTicket());
    m_defaults.flush();
}

// ---- saving

void ProjectBoards::cancelSave(const QUuid& id)
{
    if (auto save = m_saves.value(id); save && save->timer)
        save->timer->stop();
}

void ProjectBoards::boardDidChange(const Board& board)
{
    const QUuid id = board.id;
    if (m_deletedBoards.contains(id))
        return;
    // A reported change is a real one: no deep comparison of the list on the main thread.
    if (const qsizetype at = indexOf(id); at >= 0) {
        m_boards[at] = board;
        emit boardsChanged();
    }
    rebuildPresence();
    const qint64 now = Clock::shared().monotonicMs();
    qint64 oldest = now;
    if (const auto waiting = m_saves.value(id); waiting && waiting->timer && waiting->timer->isActive())
        oldest = waiting->oldestChangeMs;
    cancelSave(id);

    auto save = std::make_shared<Pending>();
    save->board = board;
    save->oldestChangeMs = oldest;
    save->boardTicket = SafeFile::takeTicket();
    if (m_boardModel->board().id == id) {
        // Without the edit path's kept lookups: shared with this copy, the next edit could not
        // update them in place and indexed the whole board again.
        Board shown = m_boardModel->board();
        shown.editMemo = {};
        save->undo = Pending::Undo{std::move(shown), m_boardModel->activities(), m_boardModel->redoStack()};
        save->undoTicket = SafeFile::takeTicket();
    }
    m_pendingBoards.insert(id, board);
    // A quiet spell writes the changes; a steady stream of them is written early enough for
    // the oldest to land within the bound, so a crash loses at most that much. A write's sync
    // takes from milliseconds to a good part of a second on a busy disk: the slowest of the
    // board's recent writes is allowed for.
    const QList<qint64> took = m_writeTimes.value(id);
    const qint64 writing = took.isEmpty() ? 0 : *std::max_element(took.cbegin(), took.cend());
    const qint64 delay = std::clamp<qint64>(oldest + saveBoundMs - writing - now, 0, saveDelayMs);
    save->timer = Clock::shared().startSingleShot(int(delay), [this, id] { startSave(id); });
    m_saves.insert(id, save);
    m_saveTaskIDs.insert(id, ++m_nextSaveTask);
    emit saveTasksChanged();
}

void ProjectBoards::startSave(const QUuid& id)
{
    const std::shared_ptr<Pending> save = m_saves.value(id);
    if (!save || m_deletedBoards.contains(id))
        return;
    // A file that did not read is taken in once its writer has paused: the write waits.
    if (OutsideRead& read = m_outsideReads[id]; read.settling) {
        read.saveWaits = true;
        return;
    }
    // Nor does a file another program still writes get replaced: the rest of its bytes would
    // go into a file no name holds. Its close is told as a change and read first.
    if (writerAtWork(id, false)) {
        const QPointer<ProjectBoards> self(this);
        save->timer = Clock::shared().startSingleShot(writerPollMs, [self, id] {
            if (self)
                self->startSave(id);
        });
        return;
    }
    const QPointer<ProjectBoards> self(this);
    const Board board = save->board;
    const std::optional<Pending::Undo> undo = save->undo;
    const quint64 boardTicket = save->boardTicket;
    const quint64 undoTicket = save->undoTicket;
    const QString root = m_project.rootURL;
    const ProjectLocalStore local = m_localStore;
    const Date now = Clock::shared().now();
    const qint64 started = Clock::shared().monotonicMs();
    // Past its rounds the write keeps whatever it meets; a write of the board's own file that
    // meets another file comes back to be reconciled.
    const bool keeping = save->reconciles >= maxReconciles;
    ProjectStore::KeepOutside keep = keeping ? keepOutside(board) : ProjectStore::KeepOutside();
    m_store.post([self, board, undo, boardTicket, undoTicket, root, local, now, id, started, keeping,
                  known = m_writtenBoards.value(id), keep = std::move(keep)](ProjectStore& store) {
        // The undo record is made while the board file text goes to disk; its fingerprint is
        // hashed as it is encoded, so neither text is held whole.
        std::optional<TrimmedUndo> undoRecord;
        std::function<void()> prepareUndo;
        if (undo) {
            prepareUndo = [&] {
                UndoFile file;
                file.activities = undo->activities;
                file.redo = undo->redo;
                // An empty history is only removed: no fingerprint is needed.
                if (!file.activities.isEmpty() || !file.redo.isEmpty())
                    file.fingerprint = BoardFingerprint(undo->board);
                undoRecord = trimmedUndoFile(std::move(file));
            };
        }
        Expected<WrittenBoard, ProjectStoreError> written = unexpected(ProjectStoreError{});
        if (keeping) {
            if (prepareUndo)
                prepareUndo();
            written = store.writeKeeping(board, boardTicket, known, false, keep);
        } else {
            written = store.write(board, boardTicket, prepareUndo, true);
        }
        if (!keeping && !written && written.error().kind == ProjectStoreError::Kind::changedOutside) {
            onMain([self, id] {
                if (self)
                    self->saveMetOutsideChange(id);
            });
            return;
        }
        if (!written) {
            const QString message = written.error().message;
            onMain([self, board, message] {
                if (self)
                    self->boardSaveFailed(board, message);
            });
            return;
        }
        onMain([self, id, digest = written->digest, started] {
            if (!self)
                return;
            self->noteWritten(id, digest);
            self->m_boardSaveFailure.reset();
            QList<qint64>& took = self->m_writeTimes[id];
            took.append(Clock::shared().monotonicMs() - started);
            if (took.size() > keptWriteTimes)
                took.removeFirst();
        });
        const BoardHistoryStore history(root);
        if (history.isDue(board, now))
            history.save(board, BoardVersion::Kind::auto_, std::nullopt, now);
        onMain([self, id, board] {
            if (self && self->m_pendingBoards.contains(id) && self->m_pendingBoards.value(id) == board)
                self->m_pendingBoards.remove(id);
        });
        // Another instance of the app saving this board writes its undo file after its board
        // file: the record goes down only while the board file is still this save's, and over
        // the undo file seen then.
        if (undoRecord) {
            const std::optional<SafeFile::Replaces> seen = local.undoFileNow(id);
            if (seen && store.holdsOwnWrite(id))
                local.saveUndo(*undoRecord, id, undoTicket, seen);
        }
    });
}

void ProjectBoards::saveMetOutsideChange(const QUuid& id)
{
    const std::shared_ptr<Pending> save = m_saves.value(id);
    // Read and reconciled as any change made outside (the board has local work, so the other
    // file's content goes to the history), then this save again, behind that read.
    boardFilesChanged({m_project.boardFileURL(id)});
    const QPointer<ProjectBoards> self(this);
    m_store.post([self, id, save](ProjectStore&) {
        onMain([self, id, save] {
            // A newer change has a save of its own.
            if (!self || !save || self->m_saves.value(id) != save || !self->m_pendingBoards.contains(id))
                return;
            ++save->reconciles;
            self->startSave(id);
        });
    });
}

void ProjectBoards::releaseWaitingSave(const QUuid& id)
{
    OutsideRead& read = m_outsideReads[id];
    if (!read.saveWaits || read.settling)
        return;
    read.saveWaits = false;
    if (m_saves.value(id) && m_pendingBoards.contains(id))
        startSave(id);
}

void ProjectBoards::persist(const Board& board)
{
    if (m_deletedBoards.contains(board.id))
        return;
    const QPointer<ProjectBoards> self(this);
    const quint64 ticket = SafeFile::takeTicket();
    const QUuid id = board.id;
    ++m_persisting[id];
    // A file waiting to be read again is not taken in yet.
    const bool unsure = m_outsideReads.value(id).settling;
    m_store.post([self, board, ticket, known = m_writtenBoards.value(id), unsure,
                  keep = keepOutside(board)](ProjectStore& store) {
        std::optional<std::optional<Board>> kept;
        const auto written = store.writeKeeping(board, ticket, known, unsure, keep, &kept);
        onMain([self, board, digest = written ? written->digest : QString(),
                message = written ? QString() : written.error().message, ok = bool(written), kept = std::move(kept)] {
            if (!self)
                return;
            const QUuid id = board.id;
            if (--self->m_persisting[id] <= 0)
                self->m_persisting.remove(id);
            if (ok)
                self->noteWritten(id, digest);
            else
                self->boardSaveFailed(board, message);
            if (kept && *kept && **kept != board)
                self->keptOutsideNotice(id, (*kept)->name);
        });
    });
}

void ProjectBoards::noteWritten(const QUuid& id, const QString& digest)
{
    QStringList& digests = m_writtenBoards[id];
    digests.append(digest);
    if (digests.size() > keptDigests)
        digests = digests.mid(digests.size() - keptDigests);
}

void ProjectBoards::boardSaveFailed(const Board& board, const QString& description)
{
    if (indexOf(board.id) >= 0 && !m_pendingBoards.contains(board.id))
        m_pendingBoards.insert(board.id, board);
    if (m_boardSaveFailure)
        return;
    m_boardSaveFailure = description;
    emit saveFailureAlert(UIText::l(QStringLiteral("「%@」を保存できませんでした"), {board.name}),
                          keptForTheNextSave(description, m_project));
}

// Told once until a manifest write succeeds again, as board saves are: every switch of boards
// writes the manifest.
void ProjectBoards::manifestSaveFailed(const QString& description)
{
    if (m_manifestSaveFailure)
        return;
    m_manifestSaveFailure = description;
    emit saveFailureAlert(UIText::l(QStringLiteral("プロジェクト設定とボードの並びを保存できませんでした")),
                          keptForTheNextSave(description, m_project));
}

// ---- board list

QString ProjectBoards::visitKey(const QUuid& boardID) const
{
    return QStringLiteral("catchup.visit.") + m_project.rootURL + QLatin1Char('.') +
           boardID.toString(QUuid::WithoutBraces).toUpper();
}

void ProjectBoards::storeVisit(const QUuid& boardID)
{
    m_defaults.setDouble(visitKey(boardID), Clock::shared().now().secondsSince2001);
}

BoardModel* ProjectBoards::liveModel(const QUuid& id) const
{
    if (m_boardModel && m_boardModel->board().id == id)
        return m_boardModel;
    return m_liveModels.value(id).data();
}

void ProjectBoards::switchBoard(const QUuid& id)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        return;
    // What is being typed goes into the board it was typed on.
    commitOpenEdit(*m_boardModel, true);
    const Board target = m_boards[at];
    BoardModel* current = m_boardModel;
    const QUuid currentID = current->board().id;
    const bool currentListed = indexOf(currentID) >= 0;
    if (currentListed)
        storeVisit(currentID);
    if (currentListed && currentID != id && current->board().name != placeholderName())
        current->persistViewport();
    if (current->tour().phase() != TourPlayer::Phase::idle)
        current->tour().end(false);

    BoardModel* model = m_liveModels.value(id).data();
    if (!model || model->board() != target) {
        model = new BoardModel(target, Author::human(m_settings.humanName()), m_project.rootURL,
                               AIExclusion::patterns(m_project.rootURL, m_manifest), this);
        // The lookups the load's last batch kept are the model's alone: shared, its first edit
        // would index the whole board again beside them.
        m_boards[at].editMemo = {};
        if (auto undo = m_localStore.loadUndo(id))
            model->restoreUndo(*undo);
        m_liveModels.insert(id, QPointer<BoardModel>(model));
    }
    wire(model);
    if (model != current) {
        if (model->contentInsets() != current->contentInsets())
            model->setContentInsets(current->contentInsets());
        if (model->canvasSize() != current->canvasSize())
            model->setCanvasSize(current->canvasSize());
    }
    setBoardModel(model);

    ProjectManifest manifest = m_manifest;
    manifest.lastBoardID = id;
    setManifest(manifest);
    saveManifest();
    m_layout.showBoardWithoutMorph();
}

void ProjectBoards::createBoard(BoardKind kind)
{
    const auto count = std::count_if(m_boards.cbegin(), m_boards.cend(),
                                      [&](const Board& b) { return b.kind == kind; });
    const QString name = UIText::l(kind == BoardKind::structure ? QStringLiteral("コード構造 %lld")
                                                                : QStringLiteral("ボード %lld"),
                                   {qint64(count + 1)});
    const Board board = newBoard(name, kind);
    QList<Board> boards = m_boards;
    boards.append(board);
    setBoards(boards);
    setBoardOrderFromBoards();
    persist(board);
    switchBoard(board.id);
}

void ProjectBoards::renameBoard(const QUuid& id, const QString& name)
{
    const qsizetype at = indexOf(id);
    if (at < 0 || name.isEmpty())
        return;
    if (BoardModel* live = liveModel(id)) {
        Board board = live->board();
        if (board.name == name)
            return;
        board.name = name;
        live->setBoard(board);
        boardDidChange(board);
        return;
    }
    Board renamed = m_boards[at];
    renamed.name = name;
    // A change still waiting for its write would put the old name back: rename that value.
    if (m_pendingBoards.contains(id)) {
        boardDidChange(renamed);
        return;
    }
    QList<Board> boards = m_boards;
    boards[at] = renamed;
    setBoards(boards);
    persist(renamed);
}

void ProjectBoards::duplicateBoard(const QUuid& id)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        return;
    Board copy = m_boards[at];
    copy.id = QUuid::createUuid();
    copy.name = m_boards[at].name + UIText::l(QStringLiteral(" のコピー"));
    copy.createdAt = Clock::shared().now();
    QList<Board> boards = m_boards;
    boards.insert(at + 1, copy);
    setBoards(boards);
    setBoardOrderFromBoards();
    saveManifest();
    persist(copy);
}

void ProjectBoards::deleteBoard(const QUuid& target)
{
    // A copy: the caller's id may be the one in the list that setBoards() replaces below.
    const QUuid id = target;
    const qsizetype at = indexOf(id);
    if (m_boards.size() <= 1 || at < 0)
        return;
    const bool wasCurrent = m_boardModel->board().id == id;
    QList<Board> boards = m_boards;
    boards.removeAt(at);
    setBoards(boards);
    setBoardOrderFromBoards();

    m_saves.remove(id);
    m_writeTimes.remove(id);
    if (m_saveTaskIDs.remove(id))
        emit saveTasksChanged();
    m_pendingBoards.remove(id);
    m_liveModels.remove(id);
    // On the store's serial thread, after any write of this board already under way; no
    // later write of the id is started.
    m_deletedBoards.insert(id);
    const ProjectLocalStore local = m_localStore;
    const QString root = m_project.rootURL;
    m_store.post([id, local, root](ProjectStore& store) {
        (void)store.deleteBoard(id); // ignored: a file left behind comes back as a board on the next open
        local.removeUndo(id);
        BoardHistoryStore(root).removeAll(id);
    });
    if (wasCurrent)
        switchBoard(m_boards.first().id);
}

void ProjectBoards::saveManifest()
{
    const QPointer<ProjectBoards> self(this);
    const ProjectManifest manifest = m_manifest;
    m_store.post([self, manifest](ProjectStore& store) {
        const auto saved = store.saveManifest(manifest);
        onMain([self, failure = saved ? std::optional<QString>() : std::optional<QString>(saved.error().message)] {
            if (!self)
                return;
            if (failure)
                self->manifestSaveFailed(*failure);
            else
                self->m_manifestSaveFailure.reset();
        });
    });
}

void ProjectBoards::updateInstructions(const QString& text)
{
    ProjectManifest manifest = m_manifest;
    manifest.instructions = text;
    setManifest(manifest);
    saveManifest();
}

} // namespace wexly
