// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectStore.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Overloaded.h"
#include "domain/core/Sha256.h"
#include "domain/core/Uuid.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/table/TableSizing.h"
#include "services/localization/SystemReason.h"
#include "services/localization/UIText.h"
#include "services/project/BoardHistoryStore.h"
#include "services/platform/HeapSettings.h"
#include "services/platform/TraceLog.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <vector>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

using SafeFile::Descriptor;
using SafeFile::ReadError;

ProjectStoreError fileError(const QString& path, int code)
{
    return {ProjectStoreError::Kind::fileSystem,
            UIText::l(QStringLiteral("「%@」を読み書きできません。"), {path}) + u'\n' + SystemReason::described(code)};
}

ProjectStoreError fileError(const QString& path)
{
    return fileError(path, errno);
}

ProjectStoreError outsideError(const QString& path)
{
    return {ProjectStoreError::Kind::outsideProject,
            UIText::l(QStringLiteral("%@ はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません"), {path})};
}

ProjectStoreError readError(const QString& path, const ReadError& error)
{
    return error.kind == ReadError::Kind::link ? outsideError(path) : fileError(path, error.code);
}

// The data folder and its boards folder.
struct DataFolders {
    Descriptor tessary;
    Descriptor boards;
};

// The data folder below the project's root. A link in its place (or in the boards folder's)
// is followed only to a folder inside the project, judged by what was opened.
Expected<Descriptor, SafeFile::FolderError> openDataFolder(const Project& project, std::optional<int> mode,
                                                           std::optional<QString>* realRoot = nullptr)
{
    auto root = SafeFile::openFolder(project.rootURL, {}, mode);
    if (!root)
        return unexpected(SafeFile::FolderError{root.error().code, -1});
    const std::optional<QString> real = SafeFile::openedPath(root->get());
    if (!real)
        return unexpected(SafeFile::FolderError{ENOENT, -1});
    if (realRoot)
        *realRoot = real;
    return SafeFile::openFolderWithin(root->get(), QStringLiteral(".tessary"), *real, mode);
}

Expected<DataFolders, ProjectStoreError> openDataFolders(const Project& project, bool make, int* code = nullptr)
{
    const std::optional<int> mode = make ? std::optional<int>(SafeFile::umaskMode) : std::nullopt;
    const auto failed = [&](const SafeFile::FolderError& error, const QString& path) {
        if (code)
            *code = error.code;
        return error.code == ELOOP ? outsideError(path) : fileError(path, error.code);
    };
    std::optional<QString> realRoot;
    auto tessary = openDataFolder(project, mode, &realRoot);
    if (!tessary)
        return unexpected(failed(tessary.error(), tessary.error().depth < 0 ? project.rootURL : project.tessaryURL()));
    auto boards = SafeFile::openFolderWithin(tessary->get(), QStringLiteral("boards"), *realRoot, mode);
    if (!boards)
        return unexpected(failed(boards.error(), project.boardsURL()));
    return DataFolders{std::move(*tessary), std::move(*boards)};
}

QString boardFileName(const QUuid& id)
{
    return uuidString(id) + QStringLiteral(".json");
}

// Where a link in the boards folder leads, when that is a file of the same folder.
std::optional<QString> siblingTarget(int boards, const QString& name)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(boards, QFile::encodeName(name).constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    const qsizetype slash = target.lastIndexOf('/');
    const QString leaf = QFile::decodeName(target.mid(slash + 1));
    if (!SafeFile::isPlainName(leaf))
        return std::nullopt;
    if (slash < 0)
        return leaf;
    const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
    struct stat there {};
    struct stat here {};
    if (::fstatat(boards, folder.constData(), &there, 0) != 0 || ::fstat(boards, &here) != 0)
        return std::nullopt;
    if (there.st_dev != here.st_dev || there.st_ino != here.st_ino)
        return std::nullopt;
    return leaf;
}

// A board file's bytes. A link is followed only to a file of the same folder, which is then
// read relative to the folder: nothing outside it is ever read.
// `status`, when given, gets the status of the file read under the name itself, and is left
// alone for a link (whose file a write-back never replaces).
Expected<QByteArray, ReadError> readBoardFile(int boards, const QString& name, std::optional<struct stat>* status = nullptr)
{
    struct stat info {};
    auto bytes = SafeFile::readAt(boards, name, ProjectStore::maximumBoardBytes, SafeFile::Link::refuse, &info);
    if (bytes && status)
        *status = info;
    if (bytes || bytes.error().kind != ReadError::Kind::link)
        return bytes;
    const std::optional<QString> sibling = siblingTarget(boards, name);
    if (!sibling)
        return bytes;
    return SafeFile::readAt(boards, *sibling, ProjectStore::maximumBoardBytes);
}

// Every entry of the folder but "." and "..", in the order the file system gives.
std::optional<QStringList> entryNames(int folder)
{
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return std::nullopt;
    }
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

ProjectStoreError failureError(const BoardReadFailure& failure)
{
    return std::visit(Overloaded{
                          [](const DecodingError& e) {
                              return ProjectStoreError{ProjectStoreError::Kind::decoding, e.message()};
                          },
                          [](const BoardReadError&) {
                              return ProjectStoreError{ProjectStoreError::Kind::newerFormat,
                                                       UIText::l(QStringLiteral("新しいバージョンで書かれたボードです"))};
                          },
                          [](const BoardError& e) {
                              return ProjectStoreError{ProjectStoreError::Kind::decoding, e.message()};
                          },
                      },
                      failure);
}

} // namespace

std::optional<UnreadableBoard> UnreadableBoard::make(const QString& url, const ProjectStoreError& error)
{
    const QFileInfo file(url);
    const auto bytes = SafeFile::readInside(file.path(), file.fileName(), ProjectStore::maximumBoardBytes);
    return make(url, error, bytes ? std::optional<QByteArray>(*bytes) : std::nullopt);
}

std::optional<UnreadableBoard> UnreadableBoard::make(const QString& url, const ProjectStoreError& error,
                                                     const std::optional<QByteArray>& bytes)
{
    const QString stem = QFileInfo(url).completeBaseName();
    const std::optional<QUuid> id = uuidFromString(stem);
    if (!id)
        return std::nullopt;
    UnreadableBoard board{*id, stem, error.kind == ProjectStoreError::Kind::newerFormat, url};
    if (bytes) {
        if (const std::optional<JSONValue> json = JSONValue::parse(QByteArrayView(*bytes))) {
            const JSONValue* name = json->find(u"name");
            if (name && name->isString() && !name->string().isEmpty())
                board.name = name->string();
        }
    }
    return board;
}

ProjectStore::ProjectStore(Project project) : m_project(std::move(project)), m_thread(std::make_unique<QThreadPool>())
{
    m_thread->setMaxThreadCount(1);
    m_thread->setExpiryTimeout(-1);
}

ProjectStore::~ProjectStore()
{
    m_thread->waitForDone();
}

void ProjectStore::post(std::function<void(ProjectStore&)> work)
{
    m_thread->start([this, work = std::move(work)] { work(*this); });
}

void ProjectStore::waitForPosted()
{
    m_thread->waitForDone();
}

QString ProjectStore::digest(QByteArrayView bytes)
{
    return sha256Hex(bytes);
}

Expected<void, ProjectStoreError> ProjectStore::ensureDirectories()
{
    const std::lock_guard lock(m_mutex);
    auto folders = openDataFolders(m_project, true);
    if (!folders)
        return unexpected(folders.error());
    return {};
}

Expected<ProjectManifest, ProjectStoreError> ProjectStore::loadManifest()
{
    const std::lock_guard lock(m_mutex);
    int code = 0;
    auto folders = openDataFolders(m_project, false, &code);
    if (!folders) {
        // No data folder yet: nothing is created by reading.
        if (code != ENOENT)
            return unexpected(folders.error());
        auto tessary = openDataFolder(m_project, std::nullopt);
        if (!tessary) {
            if (tessary.error().code == ENOENT)
                return ProjectManifest();
            return unexpected(folders.error());
        }
        folders = DataFolders{std::move(*tessary), Descriptor()};
    }
    const QString path = m_project.manifestURL();
    const auto bytes = SafeFile::readAt(folders->tessary.get(), QStringLiteral("project.json"), maximumManifestBytes);
    if (!bytes) {
        if (bytes.error().kind == ReadError::Kind::missing)
            return ProjectManifest();
        return unexpected(readError(path, bytes.error()));
    }
    auto manifest = readManifest(*bytes);
    if (!manifest)
        return unexpected(ProjectStoreError{ProjectStoreError::Kind::decoding, manifest.error().message()});
    return *manifest;
}

Expected<void, ProjectStoreError> ProjectStore::saveManifest(const ProjectManifest& manifest)
{
    const std::lock_guard lock(m_mutex);
    auto folders = openDataFolders(m_project, true);
    if (!folders)
        return unexpected(folders.error());
    const std::optional<QByteArray> text = manifestFileText(manifest);
    if (!text)
        return unexpected(ProjectStoreError{ProjectStoreError::Kind::decoding, UIText::l(QStringLiteral("書き出せない値があります"))});
    if (!SafeFile::writeAt(folders->tessary.get(), QStringLiteral("project.json"), *text, SafeFile::takeTicket()))
        return unexpected(fileError(m_project.manifestURL()));
    return {};
}

namespace {

struct StreamedBoard {
    SafeFile::Streamed outcome = SafeFile::Streamed::failed;
    bool unwritable = false;
    int code = 0; // errno of a failed write
    QString digest;
};

// The board file text goes to disk and through the hash a piece at a time: the whole text of
// a large board is as large as its file and was held once more by every write. Bytes equal
// to the file's leave it as it is.
StreamedBoard streamBoard(int boards, const QString& name, const Board& board, quint64 ticket, struct stat* landed,
                          const std::optional<SafeFile::Replaces>& only = std::nullopt)
{
    StreamedBoard out;
    Sha256Stream hash;
    bool refused = false;
    bool whole = true;
    const SafeFile::Fill fill = [&](const SafeFile::Put& put) {
        whole = writeBoardFileText(board, [&](QByteArrayView piece) {
            hash.add(piece);
            refused = refused || !put(piece);
            return !refused;
        });
        return whole;
    };
    out.outcome = SafeFile::writeStreamAt(boards, name, fill, ticket, SafeFile::umaskMode, SafeFile::Sync::data,
                                          landed, true, only);
    out.code = errno;
    // A number that is not finite stopped the text: no fault of the disk's.
    out.unwritable = !whole && !refused;
    if (out.outcome == SafeFile::Streamed::written || out.outcome == SafeFile::Streamed::unchanged)
        out.digest = QString::fromLatin1(hash.finish().toHex());
    return out;
}

ProjectStoreError unwritableError()
{
    return ProjectStoreError{ProjectStoreError::Kind::decoding, UIText::l(QStringLiteral("書き出せない値があります"))};
}

// A board file decoded and repaired, without touching anything: safe on any thread.
struct ReadBoard {
    Board board;
    LoadRepairs repairs;
    // The status of the file read, taken before its bytes; a write-back replaces only that file.
    std::optional<struct stat> status;
};

Expected<ReadBoard, ProjectStoreError> decodeAndRepair(QByteArray bytes)
{
    auto read = wexly::readBoard(std::move(bytes));
    if (!read)
        return unexpected(failureError(read.error()));
    ReadBoard out{std::move(*read), {}, std::nullopt};
    out.repairs = repairAfterReading(out.board);
    return out;
}

// A load of more nodes than this gives the pages it freed back to the system.
constexpr qsizetype largeLoadNodes = 20000;

Expected<ReadBoard, ProjectStoreError> readFile(int boards, const QString& name, const QString& url)
{
    std::optional<struct stat> status;
    auto bytes = readBoardFile(boards, name, &status);
    if (!bytes)
        return unexpected(readError(url, bytes.error()));
    auto read = decodeAndRepair(std::move(*bytes));
    if (read)
        read->status = status;
    return read;
}

} // namespace

void ProjectStore::keepRepairs(int boards, const QString& name, const Board& board,
                               std::optional<Board>& beforeFreeCanvas, bool changed, const std::optional<OwnWrite>& read)
{
    bool kept = true;
    if (beforeFreeCanvas) {
        const BoardHistoryStore history(m_project.rootURL);
        const QList<BoardVersion> versions = history.list(board.id);
        // A write-back that keeps failing must not add the same copy at every load.
        const bool alreadyKept = !versions.isEmpty() && versions.first().kind == BoardVersion::Kind::named &&
                                 versions.first().name == freeCanvasVersionName() &&
                                 versions.first().boardVersion == beforeFreeCanvas->version;
        // The file is the only copy of the earlier board until the history holds it.
        kept = alreadyKept ||
               history.save(*beforeFreeCanvas, BoardVersion::Kind::named, freeCanvasVersionName(), Date::now());
        // Not held beside the written-back text: on a large board both are as large as the file.
        beforeFreeCanvas.reset();
    }
    if (!changed)
        return;
    if (!kept)
        return dropRepairs(boards, name, QStringLiteral("the earlier version could not be kept"), false);
    if (!read)
        return dropRepairs(boards, name, QStringLiteral("the file read is not one a write-back replaces"), false);
    keepWritten(boards, name, board, SafeFile::takeTicket(), *read);
}

void ProjectStore::keepWritten(int boards, const QString& name, const Board& board, quint64 ticket, const OwnWrite& read)
{
    const SafeFile::Replaces only = seenAs(read);
    struct stat landed {};
    const StreamedBoard streamed = streamBoard(boards, name, board, ticket, &landed, only);
    switch (streamed.outcome) {
    case SafeFile::Streamed::written:
    case SafeFile::Streamed::unchanged:
        m_ownWrites.insert(name, ownWrite(landed, QString()));
        m_seen.insert(name, SafeFile::Replaces::file(landed));
        // Known again by its identity only, as before: its bytes are the load's board, not
        // a digest the caller wrote.
        leftOwn(name, QString());
        return;
    case SafeFile::Streamed::superseded:
        return dropRepairs(boards, name, QStringLiteral("another program replaced the file since it was read"), true);
    case SafeFile::Streamed::failed:
        return dropRepairs(boards, name,
                           streamed.unwritable ? QStringLiteral("the board cannot be written")
                                               : QString::fromLocal8Bit(std::strerror(streamed.code)),
                           false);
    }
}

void ProjectStore::dropRepairs(int boards, const QString& name, const QString& reason, bool outside)
{
    TraceLog::trace(u"store", [&] {
        return QStringLiteral("%1: the repairs of its load stay unwritten: %2").arg(name, reason);
    });
    if (!outside)
        return;
    // A file the store wrote itself since the load is no change from outside.
    if (holdsOwnWriteAt(boards, name))
        return;
    const std::optional<QUuid> id = uuidFromString(QFileInfo(name).completeBaseName());
    if (!id)
        return;
    // After the work at hand, whose result the caller takes first.
    post([id = *id](ProjectStore& store) {
        std::function<void(const QUuid&)> handler;
        {
            const std::lock_guard lock(store.m_handlerMutex);
            handler = store.m_outsideChange;
        }
        if (handler)
            handler(id);
    });
}

void ProjectStore::setOutsideChangeHandler(std::function<void(const QUuid& id)> handler)
{
    const std::lock_guard lock(m_handlerMutex);
    m_outsideChange = std::move(handler);
}

void ProjectStore::writeBack(const QList<WriteBack>& boards)
{
    const std::lock_guard lock(m_mutex);
    auto folders = openDataFolders(m_project, true);
    if (!folders)
        return;
    // A file changed since the load is someone else's, however late in the write it came:
    // the load that follows its change repairs it again.
    for (const WriteBack& board : boards)
        keepWritten(folders->boards.get(), board.name, board.board, board.ticket, board.read);
}

SafeFile::Replaces ProjectStore::seenAs(const OwnWrite& file)
{
    SafeFile::Replaces seen;
    seen.device = file.device;
    seen.inode = file.inode;
    seen.size = file.size;
    seen.seconds = file.seconds;
    seen.nanoseconds = file.nanoseconds;
    return seen;
}

ProjectStore::OwnWrite ProjectStore::ownWrite(const struct stat& status, QString digest)
{
    return OwnWrite{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                    qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), std::move(digest)};
}

std::optional<ProjectStore::OwnWrite> ProjectStore::fileStatus(int boards, const QString& name) const
{
    struct stat status {};
    if (::fstatat(boards, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
        return std::nullopt;
    return ownWrite(status, QString());
}

Expected<Board, ProjectStoreError> ProjectStore::readBoardBytes(int boards, const QString& name, const QByteArray& bytes,
                                                                const std::optional<OwnWrite>& read, bool writeBack)
{
    auto decoded = decodeAndRepair(bytes);
    if (!decoded)
        return unexpected(decoded.error());
    if (writeBack)
        keepRepairs(boards, name, decoded->board, decoded->repairs.beforeFreeCanvas, decoded->repairs.changed, read);
    return std::move(decoded->board);
}

Expected<LoadedBoards, ProjectStoreError> ProjectStore::loadBoards()
{
    const std::lock_guard lock(m_mutex);
    auto folders = openDataFolders(m_project, true);
    if (!folders)
        return unexpected(folders.error());
    const int boards = folders->boards.get();
    std::optional<QStringList> listed = entryNames(boards);
    if (!listed)
        return unexpected(fileError(m_project.boardsURL()));
    QStringList names = std::move(*listed);
    names.removeIf([](const QString& name) { return QFileInfo(name).suffix() != u"json"; });
    std::stable_sort(names.begin(), names.end());

    // Decoding and repairing (text measuring above all) take most of the time and touch
    // nothing, so files are read side by side; what they leave to keep is kept in order. The
    // boards read are the main thread's to keep, so they are made in its heap.
    const QString boardsFolder = m_project.boardsURL();
    const auto urlOf = [&](const QString& name) { return boardsFolder + u'/' + name; };
    std::vector<std::optional<Expected<ReadBoard, ProjectStoreError>>> read(size_t(names.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < names.size(); i = next++)
            read[size_t(i)] = readFile(boards, names[i], urlOf(names[i]));
    };
    runOnMainHeap(int(std::min<qsizetype>(QThread::idealThreadCount(), names.size())), work);

    LoadedBoards loaded;
    qsizetype nodes = 0;
    QList<WriteBack> writeBacks;
    for (qsizetype i = 0; i < names.size(); ++i) {
        Expected<ReadBoard, ProjectStoreError>& board = *read[size_t(i)];
        if (board) {
            // The earlier version goes to the history before anything replaces its file; plain
            // repairs are written once the boards are handed over, so a large board is shown
            // without waiting for its file to be written and synced. Their tickets are taken
            // now, before any save of what the person does next.
            const std::optional<OwnWrite> status =
                board->status ? std::optional<OwnWrite>(ownWrite(*board->status, {})) : std::nullopt;
            if (board->status)
                m_seen.insert(names[i], SafeFile::Replaces::file(*board->status));
            readOthers(names[i]);
            if (board->repairs.beforeFreeCanvas)
                keepRepairs(boards, names[i], board->board, board->repairs.beforeFreeCanvas, board->repairs.changed,
                            status);
            else if (board->repairs.changed && status) {
                writeBacks.append(WriteBack{names[i], board->board, SafeFile::takeTicket(), *status});
                // Without the kept lookups, which the board's first edit then finds its own.
                writeBacks.last().board.editMemo = {};
            }
            nodes += board->board.nodes.size();
            loaded.boards.append(std::move(board->board));
            continue;
        }
        readOthers(names[i]);
        const auto again = readBoardFile(boards, names[i]);
        if (auto unreadable = UnreadableBoard::make(urlOf(names[i]), board.error(),
                                                    again ? std::optional<QByteArray>(*again) : std::nullopt))
            loaded.unreadable.append(std::move(*unreadable));
    }
    if (!writeBacks.isEmpty())
        post([writeBacks = std::move(writeBacks)](ProjectStore& store) { store.writeBack(writeBacks); });
    // The files and parses of large boards were several times their boards, and their repairs
    // measured every table once.
    if (nodes > largeLoadNodes) {
        TableMetrics::releaseKeptMeasures();
        releaseFreeHeap();
    }
    return loaded;
}

Expected<std::optional<LoadedBoard>, ProjectStoreError> ProjectStore::loadBoard(const QUuid& id)
{
    return loadBoardKnowing(id, QStringList(), false);
}

Expected<std::optional<LoadedBoard>, ProjectStoreError> ProjectStore::loadBoard(const QUuid& id, const QStringList& known)
{
    return loadBoardKnowing(id, known, true);
}

Expected<std::optional<LoadedBoard>, ProjectStoreError> ProjectStore::loadBoardKnowing(const QUuid& id,
                                                                                      const QStringList& known,
                                                                                      bool ownKnown)
{
    const std::lock_guard lock(m_mutex);
    int code = 0;
    auto folders = openDataFolders(m_project, false, &code);
    if (!folders) {
        if (code == ENOENT)
            return std::optional<LoadedBoard>();
        return unexpected(folders.error());
    }
    const QString name = boardFileName(id);
    const auto own = m_ownWrites.constFind(name);
    if (own != m_ownWrites.cend()) {
        const std::optional<OwnWrite> now = fileStatus(folders->boards.get(), name);
        const bool noneSince = !m_left.value(name).othersSince;
        if (now && now->sameFile(*own) && noneSince &&
            (ownKnown || own->digest.isEmpty() || known.contains(own->digest))) {
            m_seen.insert(name, seenAs(*own));
            LoadedBoard same;
            same.board.id = id;
            same.digest = own->digest;
            same.known = true;
            return std::optional<LoadedBoard>(std::move(same));
        }
    }
    std::optional<struct stat> status;
    const auto bytes = readBoardFile(folders->boards.get(), name, &status);
    if (!bytes) {
        if (bytes.error().kind == ReadError::Kind::missing) {
            m_seen.insert(name, SafeFile::Replaces::none());
            return std::optional<LoadedBoard>();
        }
        return unexpected(readError(m_project.boardFileURL(id), bytes.error()));
    }
    // What the caller reconciles is the file it has seen, readable or not.
    if (status)
        m_seen.insert(name, SafeFile::Replaces::file(*status));
    // The digest and the board come from the same bytes.
    const QString hash = digest(*bytes);
    const bool ownBytes = own != m_ownWrites.cend() && !own->digest.isEmpty() && own->digest == hash;
    if (ownKnown ? isEcho(name, hash, known) : known.contains(hash)) {
        LoadedBoard own;
        own.board.id = id;
        own.digest = hash;
        own.known = true;
        return std::optional<LoadedBoard>(std::move(own));
    }
    // Readable or not, bytes other than those the store left there have been seen.
    if (m_left.value(name).digest != hash)
        readOthers(name);
    // Bytes this store wrote last are the board as its owner holds it, even when the owner has
    // not heard of the write yet: repairing them on disk would overwrite what the person just did
    // (a note made smaller than its text would grow back).
    auto board = readBoardBytes(folders->boards.get(), name, *bytes,
                                status ? std::optional<OwnWrite>(ownWrite(*status, {})) : std::nullopt, !ownBytes);
    if (!board)
        return unexpected(board.error());
    return std::optional<LoadedBoard>(LoadedBoard{std::move(*board), hash});
}

Expected<WrittenBoard, ProjectStoreError> ProjectStore::write(const Board& board, quint64 ticket,
                                                             const std::function<void()>& alongside, bool guarded)
{
    const std::lock_guard lock(m_mutex);
    auto folders = openDataFolders(m_project, true);
    if (!folders)
        return unexpected(folders.error());
    // The caller's work overlaps the write and its sync, which mostly wait.
    std::future<void> helper;
    if (alongside) {
        try {
            helper = std::async(std::launch::async, alongside);
        } catch (const std::system_error&) {
            alongside(); // no thread to be had: one after the other
        }
    }
    const QString url = m_project.boardFileURL(board.id);
    const QString name = boardFileName(board.id);
    struct stat status {};
    const auto seen = m_seen.constFind(name);
    const std::optional<SafeFile::Replaces> only =
        guarded && seen != m_seen.cend() ? std::optional<SafeFile::Replaces>(*seen) : std::nullopt;
    const StreamedBoard streamed = streamBoard(folders->boards.get(), name, board, ticket, &status, only);
    const int writeError = errno;
    if (helper.valid())
        helper.get();
    if (streamed.unwritable)
        return unexpected(unwritableError());
    if (streamed.outcome == SafeFile::Streamed::superseded)
        return unexpected(ProjectStoreError{ProjectStoreError::Kind::changedOutside,
                                            UIText::l(QStringLiteral("ほかの場所での変更"))});
    if (streamed.outcome == SafeFile::Streamed::failed) {
        errno = writeError;
        return unexpected(fileError(url));
    }
    m_ownWrites.insert(name, ownWrite(status, streamed.digest));
    m_seen.insert(name, SafeFile::Replaces::file(status));
    leftOwn(name, streamed.digest);
    return WrittenBoard{streamed.digest, streamed.outcome == SafeFile::Streamed::written};
}

Expected<WrittenBoard, ProjectStoreError> ProjectStore::writeKeeping(const Board& board, quint64 ticket,
                                                                    const QStringList& known, bool unsure,
                                                                    const KeepOutside& keep,
                                                                    std::optional<std::optional<Board>>* kept)
{
    const std::lock_guard lock(m_mutex);
    auto folders = openDataFolders(m_project, true);
    if (!folders)
        return unexpected(folders.error());
    const int boards = folders->boards.get();
    const QString url = m_project.boardFileURL(board.id);
    const QString name = boardFileName(board.id);
    // Taken once the store's earlier work is done: a load's repairs written back meanwhile are older.
    if (ticket == 0)
        ticket = SafeFile::takeTicket();
    std::optional<SafeFile::Replaces> only;
    // A write-back of repairs holds the board of the file read, which the caller may not have
    // taken in.
    if (const auto own = m_ownWrites.constFind(name); own != m_ownWrites.cend() && (!unsure || !own->digest.isEmpty()))
        if (const std::optional<OwnWrite> now = fileStatus(boards, name); now && now->sameFile(*own))
            only = seenAs(*own);
    if (!only && !unsure) {
        // A board this store never found a file of (a new one) expects none.
        const auto seen = m_seen.constFind(name);
        only = seen != m_seen.cend() ? *seen : SafeFile::Replaces::none();
    }
    const ProjectStoreError changed{ProjectStoreError::Kind::changedOutside,
                                    UIText::l(QStringLiteral("ほかの場所での変更を残せませんでした"))};
    // Another program still writing gets a few turns; then the file it leaves is its own.
    for (int turn = 0; turn < 4; ++turn) {
        if (only) {
            struct stat landed {};
            const StreamedBoard streamed = streamBoard(boards, name, board, ticket, &landed, only);
            if (streamed.unwritable)
                return unexpected(unwritableError());
            if (streamed.outcome == SafeFile::Streamed::failed) {
                errno = streamed.code;
                return unexpected(fileError(url));
            }
            if (streamed.outcome != SafeFile::Streamed::superseded) {
                m_ownWrites.insert(name, ownWrite(landed, streamed.digest));
                m_seen.insert(name, SafeFile::Replaces::file(landed));
                leftOwn(name, streamed.digest);
                return WrittenBoard{streamed.digest, streamed.outcome == SafeFile::Streamed::written};
            }
        }
        std::optional<struct stat> status;
        const auto bytes = readBoardFile(boards, name, &status);
        if (!bytes && bytes.error().kind == ReadError::Kind::missing) {
            only = SafeFile::Replaces::none();
            continue;
        }
        if (!status)
            return unexpected(changed); // no regular file of its own: nothing a write may replace
        only = SafeFile::Replaces::file(*status);
        const QString hash = bytes ? digest(*bytes) : QString();
        if (bytes && isEcho(name, hash, known))
            continue;
        if (!bytes || m_left.value(name).digest != hash)
            readOthers(name);
        std::optional<Board> outside;
        if (bytes)
            if (auto decoded = readBoardBytes(boards, name, *bytes, std::nullopt, false))
                outside = std::move(*decoded);
        if (!keep(outside))
            return unexpected(changed);
        if (kept)
            *kept = std::move(outside);
    }
    return unexpected(changed);
}

Expected<QString, ProjectStoreError> ProjectStore::save(const Board& board, quint64 ticket)
{
    auto written = write(board, ticket);
    if (!written)
        return unexpected(written.error());
    return written->digest;
}

Expected<QString, ProjectStoreError> ProjectStore::save(const Board& board)
{
    return save(board, SafeFile::takeTicket());
}

bool ProjectStore::isEcho(const QString& name, const QString& digest, const QStringList& known) const
{
    const auto left = m_left.constFind(name);
    if (left == m_left.cend())
        return known.contains(digest);
    return !left->othersSince && !left->digest.isEmpty() && left->digest == digest;
}

bool ProjectStore::holdsOwnWrite(const QUuid& id)
{
    const std::lock_guard lock(m_mutex);
    const QString name = boardFileName(id);
    if (!m_ownWrites.contains(name))
        return false;
    auto folders = openDataFolders(m_project, false);
    return folders && holdsOwnWriteAt(folders->boards.get(), name);
}

bool ProjectStore::holdsOwnWriteAt(int boards, const QString& name) const
{
    const auto own = m_ownWrites.constFind(name);
    if (own == m_ownWrites.cend())
        return false;
    const std::optional<OwnWrite> now = fileStatus(boards, name);
    return now && now->sameFile(*own);
}

Expected<void, ProjectStoreError> ProjectStore::deleteBoard(const QUuid& boardID)
{
    const std::lock_guard lock(m_mutex);
    int code = 0;
    auto folders = openDataFolders(m_project, false, &code);
    if (!folders) {
        if (code == ENOENT)
            return {};
        return unexpected(folders.error());
    }
    m_ownWrites.remove(boardFileName(boardID));
    m_seen.remove(boardFileName(boardID));
    m_left.remove(boardFileName(boardID));
    const QByteArray name = QFile::encodeName(boardFileName(boardID));
    struct stat info {};
    const int boards = folders->boards.get();
    if (::fstatat(boards, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && ::unlinkat(boards, name.constData(), 0) != 0)
        return unexpected(fileError(m_project.boardFileURL(boardID)));
    return {};
}

std::optional<QString> ProjectStore::saveNow(const Board& board, const Project& project, quint64 ticket)
{
    auto folders = openDataFolders(project, true);
    if (!folders)
        return std::nullopt;
    const StreamedBoard streamed = streamBoard(folders->boards.get(), boardFileName(board.id), board, ticket, nullptr);
    if (streamed.outcome == SafeFile::Streamed::failed)
        return std::nullopt;
    return streamed.digest;
}

std::optional<QString> ProjectStore::saveNow(const Board& board, const Project& project)
{
    return saveNow(board, project, SafeFile::takeTicket());
}

} // namespace wexly
