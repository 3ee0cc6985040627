// SPDX-License-Identifier: GPL-3.0-or-later
// The boards' side of changes made outside: board files written by other programs, and paths
// moved in the file tree that board items refer to.
#include "models/project/ProjectBoards.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/FileReferences.h"
#include "models/project/MovedPath.h"
#include "models/project/OnMain.h"
#include "models/project/ProjectSeams.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/TraceLog.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/FileWriters.h"
#include "services/project/ProjectLocalStore.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <algorithm>

namespace wexly {

namespace {
// For diagnosis: what became of a board file another program changed.
void traceOutside(const QUuid& id, const char* what)
{
    // The text is built in a lambda, so the work is done only if the trace log calls it.
    TraceLog::trace(u"store", [&] {
        return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json: ") + QString::fromUtf8(what);
    });
}
} // namespace

// ---- outside changes

bool ProjectBoards::writerAtWork(const QUuid& id, bool askSystem)
{
    // True while another program is seen writing the board's file, but for no longer than
    // writerBoundMs from the first sighting. A program that keeps the file open for good therefore
    // cannot put off the reading without end.
    const QString path = m_project.boardFileURL(id);
    OutsideRead& read = m_outsideReads[id];
    // The file watch is asked first; the system is queried only when the watch sees no writer and
    // the caller allows it.
    if (!m_fileTree.beingWritten(path) && !(askSystem && FileWriters::openForWriting(path))) {
        // -1 means that no writer is being timed, so the next one gets the full bound.
        read.writerSinceMs = -1;
        return false;
    }
    const qint64 now = Clock::shared().monotonicMs();
    // Set at the first sighting only. A writer first seen at 1000 and met again at 1400 has used
    // 400 of its bound.
    if (read.writerSinceMs < 0)
        read.writerSinceMs = now;
    return now - read.writerSinceMs < writerBoundMs;
}

void ProjectBoards::awaitOutsideWriter(const QUuid& id)
{
    const QPointer<ProjectBoards> self(this);
    // Each tick arms the next until the writer is gone or its bound has passed, then reads the
    // file as settled. The timer is kept in settle, where boardFilesChanged can drop it when a new
    // change arrives.
    m_outsideReads[id].settle = Clock::shared().startSingleShot(writerPollMs, [self, id] {
        if (!self)
            return;
        if (self->writerAtWork(id, true))
            self->awaitOutsideWriter(id);
        else
            self->readOutside(id, true);
    });
}

bool ProjectBoards::awaitWriter(const QString& path, qint64 deadlineMs, bool askSystem) const
{
    // Holds the calling thread, unlike awaitOutsideWriter, until no writer is seen or the deadline
    // passes; false means one was still there at the end.
    for (;;) {
        const bool watched = m_fileTree.beingWritten(path);
        if (!watched && !(askSystem && FileWriters::openForWriting(path)))
            return true;
        // The deadline is a point in time on the system's monotonic clock, not a duration, and has
        // to be made from that same clock.
        const qint64 left = deadlineMs - Clock::system().monotonicMs();
        if (left <= 0)
            return false;
        // A watched file can be waited for through the tree; a writer known only from the system
        // query is polled by sleeping. Both waits are cut to the time left, so with 30 ms to go
        // the sleep is 30 and not 50.
        if (watched)
            (void)m_fileTree.awaitClosed(path, int(std::min<qint64>(left, 100)));
        else
            QThread::msleep(quint64(std::min<qint64>(left, 50)));
    }
}

bool ProjectBoards::hasLocalWork(const QUuid& id) const
{
    // Work that a reload would lose: a save waiting or under way, or an item being edited on the
    // canvas.
    if (m_pendingBoards.contains(id) || m_persisting.contains(id))
        return true;
    if (BoardModel* live = liveModel(id); live && live->interaction() && live->interaction()->editingID())
        return true;
    // This does not look at the id: while a session runs, any board counts as having local work.
    return m_seams.anySessionRunning();
}

void ProjectBoards::boardFilesChanged(const QStringList& paths)
{
    if (m_boards.isEmpty()) {
        // The load may have read a file before this change replaced it: read again after it.
        if (m_loadState == LoadState::loading)
            for (const QString& path : paths)
                if (!m_changedWhileLoading.contains(path))
                    m_changedWhileLoading.append(path);
        return;
    }
    IdSet ids;
    // File names that are not UUIDs are passed over, and the set makes a board reported twice in
    // one call be read once.
    for (const QString& path : paths)
        if (auto id = uuidFromString(QFileInfo(path).completeBaseName()))
            ids.insert(*id);
    for (const IdKey& key : ids) {
        const QUuid id = key;
        OutsideRead& read = m_outsideReads[id];
        // Reads already under way carry the older number, by which their callbacks know that they
        // have been overtaken.
        ++read.generation;
        // A writer still at work: the settled read waits for it to pause again.
        read.settle.reset();
        readOutside(id, false);
    }
}

// Loads the file through the store and handles the result on the main thread. The settled flag
// says that the file has had its pause; without it, bytes that do not decode lead to a second read
// and not to a report.
void ProjectBoards::readOutside(const QUuid& id, bool settled)
{
    const QPointer<ProjectBoards> self(this);
    OutsideRead& read = m_outsideReads[id];
    // Matched by the decrement that opens the callback, ahead of its early returns, so each read
    // is counted off whichever way it ends.
    ++read.inFlight;
    const quint64 generation = read.generation;
    // The echo of an own write is told by its digest without decoding the board.
    m_store.post([self, id, generation, settled, known = m_writtenBoards.value(id)](ProjectStore& store) {
        auto loaded = store.loadBoard(id, known);
        onMain([self, id, generation, settled, loaded = std::move(loaded)] {
            if (!self)
                return;
            --self->m_outsideReads[id].inFlight;
            // There are three outcomes: an error, a board, or success with no board. The last
            // skips both branches and only ends the settling below.
            if (!loaded) {
                // Another program rewriting the file in place (truncated, then its bytes in
                // pieces) is caught midway: only bytes that still do not decode once their
                // writer has paused have made the file unreadable.
                if (self->m_outsideReads.value(id).generation != generation)
                    return; // a later change is read behind this one
                // Nor are bytes whose writer still has the file open: it has paused, not ended
                // (its close is told as a change, which reads the file again).
                const bool decoding = loaded.error().kind == ProjectStoreError::Kind::decoding;
                // The first failure to decode buys the file outsideSettleMs to come to rest.
                // Returning here leaves settling on and the waiting save unreleased; errors of
                // other kinds are reported at once.
                if (decoding && !settled) {
                    OutsideRead& read = self->m_outsideReads[id];
                    read.settling = true;
                    read.settle = Clock::shared().startSingleShot(outsideSettleMs, [self, id] {
                        if (self)
                            self->readOutside(id, true);
                    });
                    return;
                }
                if (decoding && self->writerAtWork(id, true)) {
                    traceOutside(id, "waits for its writer");
                    self->m_outsideReads[id].settling = true;
                    self->awaitOutsideWriter(id);
                    return;
                }
                // The writer has gone or used up its bound, so its timing is cleared and the
                // failure is taken as final.
                self->m_outsideReads[id].writerSinceMs = -1;
                self->externalBoardUnreadable(id, loaded.error());
            } else if (*loaded) {
                // The file can be read again, so an earlier entry for it is removed, even when the
                // bytes turn out to be an own write.
                QList<UnreadableBoard> unreadable = self->m_unreadableBoards;
                unreadable.removeIf([&](const UnreadableBoard& entry) { return entry.id == id; });
                self->setUnreadableBoards(unreadable);
                if (!(*loaded)->known)
                    self->adoptExternalBoard((*loaded)->board, (*loaded)->digest);
            }
            // Only the newest read ends the settling. An overtaken one leaves the flag and the
            // waiting save to the read behind it.
            if (self && self->m_outsideReads.value(id).generation == generation) {
                self->m_outsideReads[id].settling = false;
                self->releaseWaitingSave(id);
            }
        });
    });
}

// A board not yet in the list is added, one without local work is replaced, and one with local
// work stays as it is while the outside content is put aside.
void ProjectBoards::adoptExternalBoard(const Board& board, const QString& digest)
{
    // The echo of an own write never comes here: the store told it (it knows which bytes it
    // last left in the file). Bytes of an earlier own write brought back are a change like any.
    (void)digest;
    const QUuid id = board.id;
    const qsizetype at = indexOf(id);
    if (at < 0) {
        // A file that turns up again for a board deleted here must not bring the board back.
        if (m_deletedBoards.contains(id))
            return;
        QList<Board> boards = m_boards;
        boards.append(board);
        setBoards(boards);
        setBoardOrderFromBoards();
        rebuildPresence();
        return;
    }
    if (m_boards[at] == board)
        return;

    if (!hasLocalWork(id)) {
        QList<Board> boards = m_boards;
        boards[at] = board;
        setBoards(boards);
        rebuildPresence();
        // The live model still holds the old content, so it is let go before the switch below can
        // pick it up again.
        m_liveModels.remove(id);
        if (m_boardModel->board().id == id) {
            // Read before switchBoard changes the model, then put back if it differs, so the
            // canvas does not jump under the person on a reload.
            const CanvasViewport camera = m_boardModel->viewport();
            switchBoard(id);
            if (m_boardModel->viewport() != camera)
                m_boardModel->setViewport(camera);
            m_boardModel->showNotice(UIText::l(QStringLiteral("ほかの場所で変更されたので、読み直しました")));
        }
        traceOutside(id, "taken in from outside");
        return;
    }

    // Local work wins; the outside content must survive somewhere before a write replaces it.
    BoardModel* live = liveModel(id);
    const BoardHistoryStore history(m_project.rootURL);
    if (history.save(board, BoardVersion::Kind::named, UIText::l(QStringLiteral("ほかの場所での変更")),
                     Clock::shared().now())) {
        traceOutside(id, "outside content kept as a version");
        if (live)
            live->showNotice(UIText::l(QStringLiteral("「%@」がほかの場所で変更されました。こちらの変更を残し、"
                                                      "ほかの場所の内容はバージョン履歴に入れました"),
                                       {board.name}));
        return;
    }
    // Second choice when the history could not take the board: the file itself is copied as it
    // stands on disk.
    if (m_localStore.keepUnreadableCopy(m_project.boardFileURL(id))) {
        if (live)
            live->showNotice(UIText::l(QStringLiteral("「%@」がほかの場所で変更されました。こちらの変更を残し、"
                                                      "ほかの場所の内容は控えに写しました"),
                                       {m_boards[at].name}));
        return;
    }
    // Nothing kept the outside bytes: hold the write back until the person has been told.
    cancelSave(id);
    boardSaveFailed(m_boards[at], UIText::l(QStringLiteral("ほかの場所での変更を残せませんでした")));
}

ProjectStore::KeepOutside ProjectBoards::keepOutside(const Board& board) const
{
    // The returned function owns copies of all it uses and does not touch this object, so it can
    // run later and elsewhere. Its result tells whether the outside content has been kept.
    return [board, root = m_project.rootURL, local = m_localStore, url = m_project.boardFileURL(board.id),
            name = UIText::l(QStringLiteral("ほかの場所での変更")), now = Clock::shared().now()](const std::optional<Board>& outside) {
        // Equal content means that nothing would be lost by writing over it.
        if (outside && *outside == board)
            return true;
        if (outside && BoardHistoryStore(root).save(*outside, BoardVersion::Kind::named, name, now))
            return true;
        // Reached when the outside bytes gave no board or the history refused it; copying the file
        // needs no decoding.
        return local.keepUnreadableCopy(url);
    };
}

void ProjectBoards::keptOutsideNotice(const QUuid& id, const QString& outsideName)
{
    // The notice needs a live model to appear on; without one the call does nothing.
    if (BoardModel* live = liveModel(id))
        live->showNotice(UIText::l(QStringLiteral("「%@」がほかの場所で変更されました。こちらの変更を残し、"
                                                  "ほかの場所の内容はバージョン履歴に入れました"),
                                   {outsideName}));
}

void ProjectBoards::externalBoardUnreadable(const QUuid& id, const ProjectStoreError& error)
{
    const QString url = m_project.boardFileURL(id);
    // An error that yields no entry ends the call here, with the board left open and the list
    // unchanged.
    const std::optional<UnreadableBoard> entry = UnreadableBoard::make(url, error);
    if (!entry)
        return;
    const qsizetype at = indexOf(id);
    if (at >= 0) {
        // Copied before the board leaves the list, because the notice after the switch still needs
        // the name.
        const QString name = m_boards[at].name;
        if (hasLocalWork(id)) {
            // The board stays open with the local content, and the unreadable bytes are copied
            // aside before a save replaces them. If the copy fails, the save is cancelled and
            // reported as failed.
            if (m_localStore.keepUnreadableCopy(url)) {
                if (BoardModel* live = liveModel(id))
                    live->showNotice(
                        UIText::l(QStringLiteral("「%@」がほかの場所で書き換えられましたが、読めませんでした。"
                                                 "こちらの変更を残し、ほかの場所の内容は控えに写しました"),
                                  {name}),
                        true);
            } else {
                cancelSave(id);
                boardSaveFailed(m_boards[at], UIText::l(QStringLiteral("ほかの場所での変更を残せませんでした")));
            }
            return;
        }
        const bool wasCurrent = m_boardModel->board().id == id;
        traceOutside(id, "closed: unreadable");
        QList<Board> boards = m_boards;
        boards.removeAt(at);
        // If the last board is the one closing, a new one takes its place, so first() below has a
        // board to switch to.
        if (wasCurrent && boards.isEmpty())
            boards.append(newBoard(firstBoardName(), BoardKind::free));
        setBoards(boards);
        m_liveModels.remove(id);
        rebuildPresence();
        if (wasCurrent) {
            switchBoard(m_boards.first().id);
            m_boardModel->showNotice(
                entry->newer ? UIText::l(QStringLiteral("「%@」は新しいバージョンの Wexly で保存されたので、閉じました"),
                                         {name})
                             : UIText::l(QStringLiteral("「%@」がほかの場所で書き換えられ、読めなくなったので閉じました"),
                                         {name}),
                true);
        }
    }
    QList<UnreadableBoard> unreadable = m_unreadableBoards;
    // An older entry for the id is taken out first, so a file that fails again is listed once,
    // with its latest error.
    unreadable.removeIf([&](const UnreadableBoard& e) { return e.id == id; });
    unreadable.append(*entry);
    setUnreadableBoards(unreadable);
}

void ProjectBoards::pathMoved(const QString& from, const QString& to)
{
    // Works on a copy, since the loop writes to m_boards and a live model's change may reach it
    // too.
    const QList<Board> boards = m_boards;
    for (const Board& board : boards) {
        QList<BoardCommand> commands;
        for (const BoardNode& node : board.nodes) {
            const QStringList paths = node.referencedPaths();
            if (std::none_of(paths.cbegin(), paths.cend(),
                             [&](const QString& p) { return MovedPath::affectedBy(p, from); }))
                continue;
            JSONObject props;
            if (node.kind == NodeKind::fileCard) {
                // A file card keeps one path in its own property, so its first reference is the
                // one to rewrite.
                props.insert(QStringLiteral("path"), MovedPath::movedForm(paths.first(), from, to));
            } else {
                QStringList lines;
                // The text property is replaced as a whole, so paths the move does not touch must
                // be put back in their lines. Moving docs to notes changes "docs/a.md" and keeps
                // "src/x.cpp" as it is.
                for (const QString& p : paths)
                    lines.append(MovedPath::affectedBy(p, from) ? MovedPath::movedForm(p, from, to) : p);
                props.insert(QStringLiteral("text"), lines.join(QLatin1Char('\n')));
            }
            commands.append(BoardCommand::update(node.id, props));
        }
        if (commands.isEmpty())
            continue;
        const QString summary = UIText::l(QStringLiteral("ファイルの移動に追従"));
        // A live model holds its own board value. Changing only the stored list would leave the
        // model on the old path, so the commands go through it.
        if (BoardModel* live = liveModel(board.id)) {
            // A refused update leaves the items on the old path, as in the stored branch below.
            (void)live->apply(commands, live->humanAuthor(), summary, std::nullopt, false);
            continue;
        }
        // Looked up again by id, because positions in m_boards may no longer match the copy being
        // walked.
        const qsizetype at = indexOf(board.id);
        if (at < 0)
            continue;
        Board value = m_boards[at];
        (void)value.apply(commands, Author::human(m_settings.humanName()), summary, std::nullopt);
        m_boards[at] = value;
        emit boardsChanged();
        rebuildPresence();
        persist(value);
    }
}

bool ProjectBoards::changeComments(const QUuid& boardID, const std::function<bool(Board&)>& edit)
{
    // As in pathMoved, an open board is changed through its model and others in the stored list.
    if (BoardModel* live = liveModel(boardID))
        return live->changeComments(edit);
    const qsizetype at = indexOf(boardID);
    if (at < 0)
        return false;
    // The edit works on a copy and reports whether it changed something. On false the copy is
    // dropped, with no signal and no save.
    Board value = m_boards[at];
    if (!edit(value))
        return false;
    m_boards[at] = value;
    emit boardsChanged();
    persist(value);
    return true;
}

} // namespace wexly
