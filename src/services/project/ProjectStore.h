// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Board.h"
#include "domain/core/Expected.h"
#include "domain/project/Project.h"
#include "services/project/SafeFile.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThreadPool;
struct stat;

namespace wexly {

// Why the store could not do its work; `message` is shown as it is.
struct ProjectStoreError {
    // changedOutside: a guarded write found another file than the one last read or written.
    enum class Kind { fileSystem, outsideProject, decoding, newerFormat, changedOutside };
    Kind kind = Kind::fileSystem;
    QString message;
    friend bool operator==(const ProjectStoreError&, const ProjectStoreError&) = default;
};

// A board file that could not be read, listed so that the person sees it.
struct UnreadableBoard {
    QUuid id;
    QString name;
    bool newer = false;
    QString url;

    // Nothing when the file name is not a board id. The file is read again for its name,
    // never through a link and never past the board file bound.
    static std::optional<UnreadableBoard> make(const QString& url, const ProjectStoreError& error);
    // The same with the bytes the caller read again (nothing when they could not be read).
    static std::optional<UnreadableBoard> make(const QString& url, const ProjectStoreError& error,
                                               const std::optional<QByteArray>& bytes);
    friend bool operator==(const UnreadableBoard&, const UnreadableBoard&) = default;
};

struct LoadedBoards {
    QList<Board> boards;
    QList<UnreadableBoard> unreadable;
};

struct LoadedBoard {
    Board board;
    QString digest;
    // The echo of the store's own last write (or, for a file the store has never seen, bytes
    // of a digest the caller named): not decoded, `board` is empty.
    bool known = false;
};

// What a save put on disk.
struct WrittenBoard {
    QString digest;
    // False when the file already held these bytes and was left as it was.
    bool replaced = true;
};

// The one owner of a project's data folder. Its operations run one at a time; `post` runs
// work on the store's own thread, in order.
class ProjectStore {
public:
    // Files larger than these are refused unread: a board file far larger than any board the
    // app can hold, and a manifest.
    static constexpr qint64 maximumBoardBytes = 512ll << 20;
    static constexpr qint64 maximumManifestBytes = 32ll << 20;

    explicit ProjectStore(Project project);
    ~ProjectStore();
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;

    const Project& project() const { return m_project; }

    // Runs `work` on the store's thread after everything posted before it.
    void post(std::function<void(ProjectStore&)> work);
    // Waits until everything posted so far has run.
    void waitForPosted();

    Expected<void, ProjectStoreError> ensureDirectories();
    Expected<ProjectManifest, ProjectStoreError> loadManifest();
    Expected<void, ProjectStoreError> saveManifest(const ProjectManifest& manifest);
    // Boards whose repairs changed them are written back on the store's thread right after
    // (waitForPosted waits for it), except those whose earlier state goes to the history first.
    Expected<LoadedBoards, ProjectStoreError> loadBoards();
    // Nothing when the board has no file.
    Expected<std::optional<LoadedBoard>, ProjectStoreError> loadBoard(const QUuid& id);
    // The same, but the echo of this store's last write of the board is not decoded, which the
    // caller may not have heard of yet (its watcher can tell of the write before the store's
    // answer comes). Bytes of an earlier write that come back after a later one, or after the
    // store read other bytes there, are another program's change: a stash popped, a branch
    // switched back. `known` (the caller's own writes) counts only for a file the store has
    // neither written nor read.
    Expected<std::optional<LoadedBoard>, ProjectStoreError> loadBoard(const QUuid& id, const QStringList& known);
    // The digest of the written bytes. `ticket` is taken with the snapshot (SafeFile).
    Expected<QString, ProjectStoreError> save(const Board& board, quint64 ticket);
    Expected<QString, ProjectStoreError> save(const Board& board);
    // The same, telling whether the file was replaced: the text is written and hashed a piece
    // at a time, never held whole, and bytes equal to the file's leave it as it is. `alongside`,
    // when given, runs on a helper thread while the bytes go to disk (work that needs neither),
    // and has finished when this returns.
    // `guarded`: the file is replaced only while it is the one this store last read, wrote or
    // found missing under the name; another program's file meanwhile is left as it is
    // (changedOutside), for the caller to read and reconcile before it writes again.
    Expected<WrittenBoard, ProjectStoreError> write(const Board& board, quint64 ticket,
                                                    const std::function<void()>& alongside = {}, bool guarded = false);
    // Keeps another program's file found under a board's name before a write replaces it: its
    // board, or none when it does not read. Whether it was kept.
    using KeepOutside = std::function<bool(const std::optional<Board>& outside)>;
    // A write that never replaces another program's file unkept. The file is replaced at once
    // while it is the one this store last read, wrote or found missing (with `unsure`, only
    // while it is this store's own last write: the caller has not taken in what was read
    // since); any other file is read, handed to `keep` unless it is the echo of the store's
    // own last write (`known` as for loadBoard), and then replaced, that file and no other. `kept` tells what was kept. changedOutside
    // when `keep` failed or the file kept changing. `ticket` 0 takes one once the store is free.
    Expected<WrittenBoard, ProjectStoreError> writeKeeping(const Board& board, quint64 ticket, const QStringList& known,
                                                           bool unsure, const KeepOutside& keep,
                                                           std::optional<std::optional<Board>>* kept = nullptr);
    Expected<void, ProjectStoreError> deleteBoard(const QUuid& boardID);
    // Whether the board's file is still the one the store wrote last.
    bool holdsOwnWrite(const QUuid& id);

    // Runs on the store's thread with a board whose file another program replaced while the
    // store wrote the repairs of its load back: they were not written, and stay with the board
    // the caller holds; the file is to be read again as any change made outside.
    void setOutsideChangeHandler(std::function<void(const QUuid& id)> handler);

    // On the caller's thread, for the last saves at quit; nothing when nothing was written.
    static std::optional<QString> saveNow(const Board& board, const Project& project, quint64 ticket);
    static std::optional<QString> saveNow(const Board& board, const Project& project);
    static QString digest(QByteArrayView bytes);

private:
    struct OwnWrite;
    // `ownKnown`: the bytes of this store's last write of the board count as known.
    Expected<std::optional<LoadedBoard>, ProjectStoreError> loadBoardKnowing(const QUuid& id, const QStringList& known,
                                                                            bool ownKnown);
    // `writeBack` false leaves the file as it is whatever its repairs change; `read` is the
    // file the bytes came from, the only one a write-back replaces.
    Expected<Board, ProjectStoreError> readBoardBytes(int boards, const QString& name, const QByteArray& bytes,
                                                      const std::optional<OwnWrite>& read, bool writeBack);
    // What reading leaves to be kept: the version before the free canvas, the written-back file
    // (only once that version is kept, and only over the file read). The earlier version is let
    // go of once it is kept.
    void keepRepairs(int boards, const QString& name, const Board& board, std::optional<Board>& beforeFreeCanvas,
                     bool changed, const std::optional<OwnWrite>& read);
    // Writes repairs back over the file read and over no other.
    void keepWritten(int boards, const QString& name, const Board& board, quint64 ticket, const OwnWrite& read);
    // Repairs that stay unwritten, and why (traced). When another program replaced the file,
    // the handler hears of it once the work at hand is done.
    void dropRepairs(int boards, const QString& name, const QString& reason, bool outside);

    // A file the store itself wrote, known again by its identity and times without reading
    // it: the echo of a large board's write would otherwise be read whole and hashed, or
    // decoded when its digest is not the caller's (the write-back of a load's repairs).
    // Also the file a load read, which its write-back may replace.
    struct OwnWrite {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        // Empty for the write-back of repairs: that file holds the board the load gave.
        QString digest;
        bool sameFile(const OwnWrite& other) const
        {
            return device == other.device && inode == other.inode && size == other.size &&
                   seconds == other.seconds && nanoseconds == other.nanoseconds;
        }
    };
    static OwnWrite ownWrite(const struct stat& status, QString digest);
    static SafeFile::Replaces seenAs(const OwnWrite& file);
    std::optional<OwnWrite> fileStatus(int boards, const QString& name) const;
    // Whether the file of that name is still the store's own last write of it.
    bool holdsOwnWriteAt(int boards, const QString& name) const;

    // A board whose load repaired it, to be written back with the ticket taken at the load
    // over the file as it was read.
    struct WriteBack {
        QString name;
        Board board;
        quint64 ticket = 0;
        OwnWrite read;
    };
    void writeBack(const QList<WriteBack>& boards);

    Project m_project;
    std::recursive_mutex m_mutex;
    std::mutex m_handlerMutex;
    std::function<void(const QUuid&)> m_outsideChange;
    // By file name.
    QHash<QString, OwnWrite> m_ownWrites;
    // By file name, the file the store's caller last saw there: read, written, or none.
    QHash<QString, SafeFile::Replaces> m_seen;
    // By file name, the digest of the bytes the store last left in the file, and whether it
    // has read other bytes there since: only bytes it left and has not seen replaced are its
    // own echo. Reads and writes run one at a time, so this is what the file held last.
    struct Left {
        QString digest;
        bool othersSince = false;
    };
    QHash<QString, Left> m_left;
    bool isEcho(const QString& name, const QString& digest, const QStringList& known) const;
    void leftOwn(const QString& name, const QString& digest) { m_left.insert(name, Left{digest, false}); }
    void readOthers(const QString& name) { m_left[name].othersSince = true; }
    std::unique_ptr<QThreadPool> m_thread;
};

} // namespace wexly
