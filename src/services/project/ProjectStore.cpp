// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectStore.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Overloaded.h"
#include "domain/core/Sha256.h"
#include "domain/core/Uuid.h"
#include "domain/edit/BoardMigrations.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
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
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

ProjectStoreError fileError(const QString& path)
{
    return {ProjectStoreError::Kind::fileSystem,
            QStringLiteral("「%1」を読み書きできません（%2）").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
}

ProjectStoreError failureError(const BoardReadFailure& failure)
{
    return std::visit(Overloaded{
                          [](const DecodingError& e) {
                              return ProjectStoreError{ProjectStoreError::Kind::decoding, e.message()};
                          },
                          [](const BoardReadError&) {
                              return ProjectStoreError{ProjectStoreError::Kind::newerFormat,
                                                       QStringLiteral("新しいバージョンで書かれたボードです")};
                          },
                          [](const BoardError& e) {
                              return ProjectStoreError{ProjectStoreError::Kind::decoding, e.message()};
                          },
                      },
                      failure);
}

bool exists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

std::optional<UnreadableBoard> UnreadableBoard::make(const QString& url, const ProjectStoreError& error)
{
    const QString stem = QFileInfo(url).completeBaseName();
    const std::optional<QUuid> id = uuidFromString(stem);
    if (!id)
        return std::nullopt;
    UnreadableBoard board{*id, stem, error.kind == ProjectStoreError::Kind::newerFormat, url};
    if (const std::optional<QByteArray> bytes = SafeFile::readRegular(url)) {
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

Expected<void, ProjectStoreError> ProjectStore::checkDataFolder() const
{
    // A data folder or boards folder that leads out of the project is never touched.
    for (const QString& path : {m_project.tessaryURL(), m_project.boardsURL()}) {
        if (!ProjectPaths::isInside(path, m_project.rootURL))
            return unexpected(ProjectStoreError{ProjectStoreError::Kind::outsideProject,
                                                QStringLiteral("「%1」がプロジェクトの外を指しています").arg(path)});
    }
    return {};
}

Expected<void, ProjectStoreError> ProjectStore::ensureDirectories()
{
    const std::lock_guard lock(m_mutex);
    if (auto checked = checkDataFolder(); !checked)
        return checked;
    if (!SafeFile::makeFolders(m_project.boardsURL()))
        return unexpected(fileError(m_project.boardsURL()));
    return checkDataFolder();
}

Expected<ProjectManifest, ProjectStoreError> ProjectStore::loadManifest()
{
    const std::lock_guard lock(m_mutex);
    if (auto checked = checkDataFolder(); !checked)
        return unexpected(checked.error());
    const QString path = m_project.manifestURL();
    if (!exists(path))
        return ProjectManifest();
    const std::optional<QByteArray> bytes = SafeFile::readRegular(path);
    if (!bytes)
        return unexpected(fileError(path));
    auto manifest = readManifest(*bytes);
    if (!manifest)
        return unexpected(ProjectStoreError{ProjectStoreError::Kind::decoding, manifest.error().message()});
    return *manifest;
}

Expected<void, ProjectStoreError> ProjectStore::saveManifest(const ProjectManifest& manifest)
{
    const std::lock_guard lock(m_mutex);
    if (auto made = ensureDirectories(); !made)
        return made;
    const std::optional<QByteArray> text = manifestFileText(manifest);
    if (!text)
        return unexpected(ProjectStoreError{ProjectStoreError::Kind::decoding, QStringLiteral("書き出せない値があります")});
    if (!SafeFile::writeAtomically(m_project.manifestURL(), *text))
        return unexpected(fileError(m_project.manifestURL()));
    return {};
}

namespace {

// A board file decoded and repaired, without touching anything: safe on any thread.
struct ReadBoard {
    Board board;
    LoadRepairs repairs;
};

Expected<ReadBoard, ProjectStoreError> decodeAndRepair(const QByteArray& bytes)
{
    auto read = wexly::readBoard(bytes);
    if (!read)
        return unexpected(failureError(read.error()));
    ReadBoard out{std::move(*read), {}};
    out.repairs = repairAfterReading(out.board);
    return out;
}

// A board file that is a link leading out of the boards folder is refused like an unreadable one.
bool leadsOut(const QString& url, const QString& boardsFolder)
{
    const QFileInfo info(url);
    if (!info.isSymLink())
        return false;
    const QString target = info.canonicalFilePath();
    const QString folder = QFileInfo(boardsFolder).canonicalFilePath();
    return target.isEmpty() || folder.isEmpty() || !target.startsWith(folder + QLatin1Char('/'));
}

Expected<ReadBoard, ProjectStoreError> readFile(const QString& url, const QString& boardsFolder)
{
    if (leadsOut(url, boardsFolder)) {
        errno = EACCES;
        return unexpected(fileError(url));
    }
    const std::optional<QByteArray> bytes = SafeFile::readRegular(url);
    if (!bytes)
        return unexpected(fileError(url));
    return decodeAndRepair(*bytes);
}

} // namespace

void ProjectStore::keepRepairs(const QString& url, const Board& board, const std::optional<Board>& beforeFreeCanvas,
                               bool changed)
{
    if (beforeFreeCanvas) {
        const BoardHistoryStore history(m_project.rootURL);
        const QList<BoardVersion> versions = history.list(board.id);
        // A write-back that keeps failing must not add the same copy at every load.
        const bool alreadyKept = !versions.isEmpty() && versions.first().kind == BoardVersion::Kind::named &&
                                 versions.first().name == freeCanvasVersionName() &&
                                 versions.first().boardVersion == beforeFreeCanvas->version;
        if (!alreadyKept)
            history.save(*beforeFreeCanvas, BoardVersion::Kind::named, freeCanvasVersionName(), Date::now());
    }
    if (changed) {
        if (const std::optional<QByteArray> text = boardFileText(board))
            SafeFile::writeAtomically(url, *text);
    }
}

Expected<Board, ProjectStoreError> ProjectStore::readBoardBytes(const QString& url, const QByteArray& bytes)
{
    auto read = decodeAndRepair(bytes);
    if (!read)
        return unexpected(read.error());
    keepRepairs(url, read->board, read->repairs.beforeFreeCanvas, read->repairs.changed);
    return std::move(read->board);
}

Expected<LoadedBoards, ProjectStoreError> ProjectStore::loadBoards()
{
    const std::lock_guard lock(m_mutex);
    if (auto made = ensureDirectories(); !made)
        return unexpected(made.error());
    const QDir folder(m_project.boardsURL());
    if (!folder.isReadable())
        return unexpected(fileError(m_project.boardsURL()));
    QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::NoSort);
    names.removeIf([](const QString& name) { return QFileInfo(name).suffix() != u"json"; });
    std::stable_sort(names.begin(), names.end());

    // Decoding and repairing (text measuring above all) take most of the time and touch
    // nothing, so files are read side by side; what they leave to keep is kept in order.
    const QString boardsFolder = m_project.boardsURL();
    std::vector<std::optional<Expected<ReadBoard, ProjectStoreError>>> read(size_t(names.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < names.size(); i = next++)
            read[size_t(i)] = readFile(folder.filePath(names[i]), boardsFolder);
    };
    const int helpers = int(std::min<qsizetype>(QThread::idealThreadCount(), names.size())) - 1;
    if (helpers > 0) {
        QThreadPool pool;
        pool.setMaxThreadCount(helpers);
        for (int i = 0; i < helpers; ++i)
            pool.start(work);
        work();
        pool.waitForDone();
    } else {
        work();
    }

    LoadedBoards loaded;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString url = folder.filePath(names[i]);
        Expected<ReadBoard, ProjectStoreError>& board = *read[size_t(i)];
        if (board) {
            keepRepairs(url, board->board, board->repairs.beforeFreeCanvas, board->repairs.changed);
            loaded.boards.append(std::move(board->board));
        } else if (auto unreadable = UnreadableBoard::make(url, board.error())) {
            loaded.unreadable.append(std::move(*unreadable));
        }
    }
    return loaded;
}

Expected<std::optional<LoadedBoard>, ProjectStoreError> ProjectStore::loadBoard(const QUuid& id)
{
    return loadBoard(id, QStringList());
}

Expected<std::optional<LoadedBoard>, ProjectStoreError> ProjectStore::loadBoard(const QUuid& id, const QStringList& known)
{
    const std::lock_guard lock(m_mutex);
    if (auto checked = checkDataFolder(); !checked)
        return unexpected(checked.error());
    const QString url = m_project.boardFileURL(id);
    if (!exists(url))
        return std::optional<LoadedBoard>();
    if (leadsOut(url, m_project.boardsURL())) {
        errno = EACCES;
        return unexpected(fileError(url));
    }
    const std::optional<QByteArray> bytes = SafeFile::readRegular(url);
    if (!bytes)
        return unexpected(fileError(url));
    // The digest and the board come from the same bytes.
    const bool newest = id == m_lastWrittenID && *bytes == m_lastWritten.text;
    const QString hash = newest ? m_lastWritten.digest : digest(*bytes);
    if (known.contains(hash)) {
        LoadedBoard own;
        own.board.id = id;
        own.digest = hash;
        own.known = true;
        return std::optional<LoadedBoard>(std::move(own));
    }
    auto board = readBoardBytes(url, *bytes);
    if (!board)
        return unexpected(board.error());
    return std::optional<LoadedBoard>(LoadedBoard{std::move(*board), hash});
}

Expected<WrittenBoard, ProjectStoreError> ProjectStore::write(const Board& board, quint64 ticket,
                                                             const std::function<void(const QByteArray&)>& alongside)
{
    const std::lock_guard lock(m_mutex);
    if (auto made = ensureDirectories(); !made)
        return unexpected(made.error());
    std::optional<QByteArray> text = boardFileText(board);
    if (!text)
        return unexpected(ProjectStoreError{ProjectStoreError::Kind::decoding, QStringLiteral("書き出せない値があります")});
    // Hashing and the caller's work overlap the write and its sync, which mostly wait.
    const QByteArray& bytes = *text;
    QString hash;
    const auto work = [&] {
        hash = digest(bytes);
        if (alongside)
            alongside(bytes);
    };
    std::future<void> helper;
    try {
        helper = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work(); // no thread to be had: one after the other
    }
    const QString url = m_project.boardFileURL(board.id);
    const bool landed = SafeFile::writeAtomically(url, bytes, ticket);
    const int writeError = errno;
    if (helper.valid())
        helper.get();
    if (!landed) {
        errno = writeError;
        return unexpected(fileError(url));
    }
    m_lastWrittenID = board.id;
    m_lastWritten = WrittenBoard{std::move(hash), std::move(*text)};
    return m_lastWritten;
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

Expected<void, ProjectStoreError> ProjectStore::deleteBoard(const QUuid& boardID)
{
    const std::lock_guard lock(m_mutex);
    if (auto checked = checkDataFolder(); !checked)
        return checked;
    if (boardID == m_lastWrittenID) {
        m_lastWrittenID = QUuid();
        m_lastWritten = WrittenBoard();
    }
    const QString url = m_project.boardFileURL(boardID);
    if (exists(url) && ::unlink(QFile::encodeName(url).constData()) != 0)
        return unexpected(fileError(url));
    return {};
}

std::optional<QString> ProjectStore::saveNow(const Board& board, const Project& project, quint64 ticket)
{
    for (const QString& path : {project.tessaryURL(), project.boardsURL()}) {
        if (!ProjectPaths::isInside(path, project.rootURL))
            return std::nullopt;
    }
    SafeFile::makeFolders(project.boardsURL());
    const std::optional<QByteArray> text = boardFileText(board);
    if (!text || !SafeFile::writeAtomically(project.boardFileURL(board.id), *text, ticket))
        return std::nullopt;
    return digest(*text);
}

std::optional<QString> ProjectStore::saveNow(const Board& board, const Project& project)
{
    return saveNow(board, project, SafeFile::takeTicket());
}

} // namespace wexly
