// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"

#include "domain/board/BoardLookup.h"
#include "domain/core/Uuid.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/board/TourPlayer.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/FileReferences.h"
#include "models/project/UnsavedBackups.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/NotificationCenter.h"
#include "services/platform/Preferences.h"
#include "services/project/AIExclusion.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectFactsScan.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectReader.h"
#include "services/project/RecentProjects.h"
#include "services/project/SafeFile.h"
#include "services/project/WrittenFingerprint.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Runs `work` on the main thread's event loop; callers capture the model as a QPointer.
template <typename F>
void onMain(F work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

QString layoutKey(const QString& root, Surface surface)
{
    return QStringLiteral("shell.") + root + (surface == Surface::board ? QStringLiteral(".board")
                                                                        : QStringLiteral(".editor"));
}

std::optional<PanelLayout> decodeLayout(const JSONValue& stored)
{
    std::optional<JSONValue> value = stored;
    if (stored.isString())
        value = JSONValue::parse(stored.string());
    if (!value || !value->isObject())
        return std::nullopt;
    const JSONObject& object = value->object();
    const auto flag = [&](const char* key) -> std::optional<bool> {
        const JSONValue* v = object.find(QString::fromLatin1(key));
        if (!v || !v->isBool())
            return std::nullopt;
        return v->boolean();
    };
    const auto number = [&](const char* key) -> std::optional<double> {
        const JSONValue* v = object.find(QString::fromLatin1(key));
        if (!v || !v->isNumber())
            return std::nullopt;
        return v->number();
    };
    const auto leftOpen = flag("leftOpen");
    const auto rightOpen = flag("rightOpen");
    const auto leftWidth = number("leftWidth");
    const auto rightWidth = number("rightWidth");
    if (!leftOpen || !rightOpen || !leftWidth || !rightWidth)
        return std::nullopt;
    return PanelLayout{*leftOpen, *rightOpen, *leftWidth, *rightWidth};
}

double clampWidth(double width, double low, double high, double fallback)
{
    if (std::isnan(width))
        return fallback;
    return std::clamp(width, low, high);
}

} // namespace

// A board's waiting save: its timer and the values captured at the change.
struct ProjectModel::Pending {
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
    std::unique_ptr<Timer> timer;
};

QString ProjectModel::placeholderName() { return UIText::l(QStringLiteral("読み込み中")); }
QString ProjectModel::firstBoardName() { return UIText::l(QStringLiteral("はじめてのボード")); }

ProjectModel::ProjectModel(Project project, AppSettings& settings, QObject* parent)
    : QObject(parent),
      m_project(std::move(project)),
      m_settings(settings),
      m_defaults(Preferences::standard()),
      m_factsGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    const QString root = m_project.rootURL;
    m_store = std::make_unique<ProjectStore>(m_project);
    m_terminals = std::make_unique<TerminalsModel>(root, m_defaults);

    Board placeholder = newBoard(placeholderName(), BoardKind::free);
    m_boardModel = new BoardModel(placeholder, Author::human(m_settings.humanName()), root, {}, this);

    m_fileTree = std::make_unique<FileTreeModel>(root);
    m_references = std::make_unique<FileReferences>(root);
    m_backups = std::make_unique<UnsavedBackups>(root);
    m_localStore = std::make_unique<ProjectLocalStore>(root);
    m_alwaysAllowed = m_localStore->loadAlwaysAllowed();
    readStoredLayouts();

    const QPointer<ProjectModel> self(this);
    m_fileTree->onMove = [self](const QString& from, const QString& to) {
        if (self)
            self->pathMoved(from, to);
    };
    m_fileTree->onDelete = [self](const QString& path) {
        if (self)
            self->pathDeleted(path);
    };
    m_fileTree->onExternalChange = [self](const QStringList& paths) {
        if (!self)
            return;
        self->filesChangedExternally(paths);
        self->scheduleGitRefresh(400);
        self->rescanFacts();
    };
    m_fileTree->onGitChange = [self] {
        if (self)
            self->scheduleGitRefresh(400);
    };
    m_fileTree->onBoardFilesChange = [self](const QStringList& paths) {
        if (self)
            self->boardFilesChanged(paths);
    };

    // Process-wide notifications; the connection ends with the model.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == AppSettings::externalTerminalAccessChanged)
            applyExternalMCPAccess();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                scheduleGitRefresh(100);
        });
    }
    wirePermissions();
    probeTerminalAgents();
}

ProjectModel::~ProjectModel()
{
    m_saves.clear();
    m_store.reset(); // finishes its queue before the services go
}

// ---- services that come later: empty answers

bool ProjectModel::anySessionRunning() const { return false; }
bool ProjectModel::isGitRepository() const { return false; }
QStringList ProjectModel::gitChangedPaths() const { return {}; }
void ProjectModel::refreshGit() {}
void ProjectModel::scheduleGitRefresh(int) {}
std::optional<ProjectModel::CommitMessageProvider> ProjectModel::suggestProvider() const { return std::nullopt; }
bool ProjectModel::startMCP() { return false; }
void ProjectModel::applyExternalMCPAccess() {}
bool ProjectModel::presentationActive() const { return false; }
void ProjectModel::prepareTerminalConnection() {}
void ProjectModel::probeTerminalAgents() {}
void ProjectModel::wirePermissions() {}
void ProjectModel::formatBeforeSave(const QString&) {}
void ProjectModel::languageServerDidSave(const QString&, const QString&) {}
void ProjectModel::reloadSnippets() {}
std::optional<QString> ProjectModel::treeFolder(Point) const { return std::nullopt; }
void ProjectModel::saveBoardItems(const QList<QUuid>&, const QString&) {}

void ProjectModel::languageAddonsChanged(const QSet<QString>&, const QStringList&)
{
    // Stopping and forgetting servers and re-highlighting tabs of the added languages come
    // with the language servers and the language table.
}

void ProjectModel::rebuildPresence() { m_references->rebuildPresence(m_boards); }

// ---- setters

void ProjectModel::setManifest(const ProjectManifest& value)
{
    if (m_manifest == value)
        return;
    m_manifest = value;
    emit manifestChanged();
}

void ProjectModel::setBoards(const QList<Board>& value)
{
    if (m_boards == value)
        return;
    m_boards = value;
    emit boardsChanged();
}

void ProjectModel::setBoardModel(BoardModel* model)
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

void ProjectModel::setUnreadableBoards(const QList<UnreadableBoard>& value)
{
    if (m_unreadableBoards == value)
        return;
    m_unreadableBoards = value;
    emit unreadableBoardsChanged();
}

void ProjectModel::setLoadFailure(const std::optional<QString>& value)
{
    if (m_loadFailure == value)
        return;
    m_loadFailure = value;
    emit loadFailureChanged();
}

void ProjectModel::setScannedFacts(const ProjectFacts& value)
{
    if (m_scannedFacts == value)
        return;
    m_scannedFacts = value;
    emit scannedFactsChanged();
}

void ProjectModel::setBoardOrderFromBoards()
{
    ProjectManifest manifest = m_manifest;
    manifest.boardOrder.clear();
    for (const Board& board : m_boards)
        manifest.boardOrder.append(board.id);
    setManifest(manifest);
}

qsizetype ProjectModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_boards.size(); ++i)
        if (m_boards[i].id == id)
            return i;
    return -1;
}

Board ProjectModel::newBoard(const QString& name, BoardKind kind) const
{
    Board board;
    board.id = QUuid::createUuid();
    board.name = name;
    board.kind = kind;
    board.createdAt = Clock::shared().now();
    return board;
}

// ---- loading and quitting

QString ProjectModel::loadFailureText() const
{
    if (!m_loadFailure)
        return {};
    return UIText::l(QStringLiteral("読み込みに失敗しました：")) + *m_loadFailure;
}

void ProjectModel::load()
{
    if (m_loadState == LoadState::loading || m_loadState == LoadState::loaded)
        return;
    static quint64 tasks = 0;
    m_loadTask = ++tasks;
    m_loadState = LoadState::loading;
    emit loadTaskChanged();
    performLoad();
}

void ProjectModel::performLoad()
{
    const QPointer<ProjectModel> self(this);
    const Board first = newBoard(firstBoardName(), BoardKind::free);
    const quint64 ticket = SafeFile::takeTicket();
    m_store->post([self, first, ticket](ProjectStore& store) {
        auto manifest = store.loadManifest();
        std::optional<Expected<LoadedBoards, ProjectStoreError>> boards;
        std::optional<Expected<QString, ProjectStoreError>> written;
        if (manifest) {
            boards = store.loadBoards();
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

void ProjectModel::failLoad(const QString& description)
{
    setLoadFailure(description);
    m_loadState = LoadState::failed;
    emit loadFinished();
}

void ProjectModel::finishLoad(Expected<ProjectManifest, ProjectStoreError> manifest,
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
    switchBoard(shown);
    setLoadFailure(std::nullopt);
    RecentProjects::touch(m_defaults, m_project, m_boardModel->board().name);
    restoreBackups();
    restoreSessions();
    refreshGit();
    rescanFacts();
    if (m_defaults.boolValue(QStringLiteral("mcp.externalAllowed")))
        startMCP();
    m_loadState = LoadState::loaded;
    emit loadFinished();
}

void ProjectModel::flushLocalState()
{
    const QUuid current = m_boardModel->board().id;
    const bool shown = indexOf(current) >= 0;
    if (shown)
        storeVisit(current);

    for (auto it = m_pendingBoards.cbegin(); it != m_pendingBoards.cend(); ++it) {
        if (auto save = m_saves.value(it.key()); save && save->timer)
            save->timer->stop();
        if (m_deletedBoards.contains(it.key()))
            continue;
        if (auto digest = ProjectStore::saveNow(it.value(), m_project, SafeFile::takeTicket()))
            noteWritten(it.key(), *digest);
    }
    m_pendingBoards.clear();

    m_sessionsSaveTimer.reset();
    if (m_sessionsWired)
        m_localStore->saveSessions(m_sessions, SafeFile::takeTicket());

    if (shown)
        m_localStore->saveUndo(m_boardModel->undoSnapshot(), current, SafeFile::takeTicket());
    m_defaults.flush();
}

// ---- saving

void ProjectModel::cancelSave(const QUuid& id)
{
    if (auto save = m_saves.value(id); save && save->timer)
        save->timer->stop();
}

void ProjectModel::boardDidChange(const Board& board)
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
    cancelSave(id);

    auto save = std::make_shared<Pending>();
    save->board = board;
    save->boardTicket = SafeFile::takeTicket();
    if (m_boardModel->board().id == id) {
        save->undo = Pending::Undo{m_boardModel->board(), m_boardModel->activities(), m_boardModel->redoStack()};
        save->undoTicket = SafeFile::takeTicket();
    }
    m_pendingBoards.insert(id, board);
    save->timer = Clock::shared().startSingleShot(saveDelayMs, [this, id] { startSave(id); });
    m_saves.insert(id, save);
    m_saveTaskIDs.insert(id, ++m_nextSaveTask);
    emit saveTasksChanged();
}

void ProjectModel::startSave(const QUuid& id)
{
    const std::shared_ptr<Pending> save = m_saves.value(id);
    if (!save || m_deletedBoards.contains(id))
        return;
    const QPointer<ProjectModel> self(this);
    const Board board = save->board;
    const std::optional<Pending::Undo> undo = save->undo;
    const quint64 boardTicket = save->boardTicket;
    const quint64 undoTicket = save->undoTicket;
    const QString root = m_project.rootURL;
    const ProjectLocalStore local = *m_localStore;
    const Date now = Clock::shared().now();
    m_store->post([self, board, undo, boardTicket, undoTicket, root, local, now, id](ProjectStore& store) {
        // The undo record is made from the board file text while that text goes to disk.
        std::optional<TrimmedUndo> undoRecord;
        const auto prepareUndo = [&](const QByteArray& text) {
            if (!undo)
                return;
            UndoFile file;
            file.activities = undo->activities;
            file.redo = undo->redo;
            // An empty history is only removed: no fingerprint is needed.
            if (!file.activities.isEmpty() || !file.redo.isEmpty())
                file.fingerprint = undo->board == board ? fingerprintFromFileText(board, text)
                                                        : BoardFingerprint(undo->board);
            undoRecord = trimmedUndoFile(std::move(file));
        };
        const auto written = store.write(board, boardTicket, prepareUndo);
        if (!written) {
            const QString message = written.error().message;
            onMain([self, board, message] {
                if (self)
                    self->boardSaveFailed(board, message);
            });
            return;
        }
        onMain([self, id, digest = written->digest] {
            if (!self)
                return;
            self->noteWritten(id, digest);
            self->m_boardSaveFailure.reset();
        });
        const BoardHistoryStore history(root);
        if (history.isDue(board, now))
            history.save(board, BoardVersion::Kind::auto_, std::nullopt, now);
        onMain([self, id, board] {
            if (self && self->m_pendingBoards.contains(id) && self->m_pendingBoards.value(id) == board)
                self->m_pendingBoards.remove(id);
        });
        if (undoRecord)
            local.saveUndo(*undoRecord, id, undoTicket);
    });
}

void ProjectModel::persist(const Board& board)
{
    if (m_deletedBoards.contains(board.id))
        return;
    const QPointer<ProjectModel> self(this);
    const quint64 ticket = SafeFile::takeTicket();
    m_store->post([self, board, ticket](ProjectStore& store) {
        const auto written = store.save(board, ticket);
        onMain([self, board, digest = written ? *written : QString(),
                message = written ? QString() : written.error().message, ok = bool(written)] {
            if (!self)
                return;
            if (ok)
                self->noteWritten(board.id, digest);
            else
                self->boardSaveFailed(board, message);
        });
    });
}

void ProjectModel::noteWritten(const QUuid& id, const QString& digest)
{
    QStringList& digests = m_writtenBoards[id];
    digests.append(digest);
    if (digests.size() > keptDigests)
        digests = digests.mid(digests.size() - keptDigests);
}

void ProjectModel::boardSaveFailed(const Board& board, const QString& description)
{
    if (indexOf(board.id) >= 0 && !m_pendingBoards.contains(board.id))
        m_pendingBoards.insert(board.id, board);
    if (m_boardSaveFailure)
        return;
    m_boardSaveFailure = description;
    const QString message = UIText::l(QStringLiteral("「%@」を保存できませんでした"), {board.name});
    const QString informative =
        description + QStringLiteral("\n\n") +
        UIText::l(QStringLiteral("変更はアプリの中に残っています。保存先（%@）に書き込めるか確かめてください。"
                                 "次に変更したときに、もう一度保存します。"),
                  {m_project.tessaryURL()});
    emit saveFailureAlert(message, informative);
}

// ---- outside changes

bool ProjectModel::hasLocalWork(const QUuid& id) const
{
    if (m_pendingBoards.contains(id))
        return true;
    if (BoardModel* live = liveModel(id); live && live->interaction() && live->interaction()->editingID())
        return true;
    return anySessionRunning();
}

void ProjectModel::boardFilesChanged(const QStringList& paths)
{
    if (m_boards.isEmpty())
        return;
    IdSet ids;
    for (const QString& path : paths)
        if (auto id = uuidFromString(QFileInfo(path).completeBaseName()))
            ids.insert(*id);
    const QPointer<ProjectModel> self(this);
    for (const IdKey& key : ids) {
        const QUuid id = key;
        // The echo of an own write is told by its digest without decoding the board.
        m_store->post([self, id, known = m_writtenBoards.value(id)](ProjectStore& store) {
            auto loaded = store.loadBoard(id, known);
            onMain([self, id, loaded = std::move(loaded)] {
                if (!self)
                    return;
                if (!loaded)
                    return self->externalBoardUnreadable(id, loaded.error());
                if (!*loaded)
                    return;
                QList<UnreadableBoard> unreadable = self->m_unreadableBoards;
                unreadable.removeIf([&](const UnreadableBoard& entry) { return entry.id == id; });
                self->setUnreadableBoards(unreadable);
                if (!(*loaded)->known)
                    self->adoptExternalBoard((*loaded)->board, (*loaded)->digest);
            });
        });
    }
}

void ProjectModel::adoptExternalBoard(const Board& board, const QString& digest)
{
    const QUuid id = board.id;
    if (m_writtenBoards.value(id).contains(digest))
        return;
    const qsizetype at = indexOf(id);
    if (at < 0) {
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
        m_liveModels.remove(id);
        if (m_boardModel->board().id == id) {
            const CanvasViewport camera = m_boardModel->viewport();
            switchBoard(id);
            if (m_boardModel->viewport() != camera)
                m_boardModel->setViewport(camera);
            m_boardModel->showNotice(UIText::l(QStringLiteral("ほかの場所で変更されたので、読み直しました")));
        }
        return;
    }

    // Local work wins; the outside content must survive somewhere before a write replaces it.
    BoardModel* live = liveModel(id);
    const BoardHistoryStore history(m_project.rootURL);
    if (history.save(board, BoardVersion::Kind::named, UIText::l(QStringLiteral("ほかの場所での変更")),
                     Clock::shared().now())) {
        if (live)
            live->showNotice(UIText::l(QStringLiteral("「%@」がほかの場所で変更されました。こちらの変更を残し、"
                                                      "ほかの場所の内容はバージョン履歴に入れました"),
                                       {board.name}));
        return;
    }
    if (m_localStore->keepUnreadableCopy(m_project.boardFileURL(id))) {
        if (live)
            live->showNotice(UIText::l(QStringLiteral("「%@」がほかの場所で書き換えられましたが、読めませんでした。"
                                                      "こちらの変更を残し、ほかの場所の内容は控えに写しました"),
                                       {m_boards[at].name}));
        return;
    }
    // Nothing kept the outside bytes: hold the write back until the person has been told.
    cancelSave(id);
    boardSaveFailed(m_boards[at], UIText::l(QStringLiteral("ほかの場所での変更を残せませんでした")));
}

void ProjectModel::externalBoardUnreadable(const QUuid& id, const ProjectStoreError& error)
{
    const QString url = m_project.boardFileURL(id);
    const std::optional<UnreadableBoard> entry = UnreadableBoard::make(url, error);
    if (!entry)
        return;
    const qsizetype at = indexOf(id);
    if (at >= 0) {
        const QString name = m_boards[at].name;
        if (hasLocalWork(id)) {
            if (m_localStore->keepUnreadableCopy(url)) {
                if (BoardModel* live = liveModel(id))
                    live->showNotice(
                        UIText::l(QStringLiteral("「%@」がほかの場所で書き換えられましたが、読めませんでした。"
                                                 "こちらの変更を残し、ほかの場所の内容は控えに写しました"),
                                  {name}));
            } else {
                cancelSave(id);
                boardSaveFailed(m_boards[at], UIText::l(QStringLiteral("ほかの場所での変更を残せませんでした")));
            }
            return;
        }
        const bool wasCurrent = m_boardModel->board().id == id;
        QList<Board> boards = m_boards;
        boards.removeAt(at);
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
                                         {name}));
        }
    }
    QList<UnreadableBoard> unreadable = m_unreadableBoards;
    unreadable.removeIf([&](const UnreadableBoard& e) { return e.id == id; });
    unreadable.append(*entry);
    setUnreadableBoards(unreadable);
}

// ---- board list

QString ProjectModel::visitKey(const QUuid& boardID) const
{
    return QStringLiteral("catchup.visit.") + m_project.rootURL + QLatin1Char('.') +
           boardID.toString(QUuid::WithoutBraces).toUpper();
}

void ProjectModel::storeVisit(const QUuid& boardID)
{
    m_defaults.setDouble(visitKey(boardID), Clock::shared().now().secondsSince2001);
}

BoardModel* ProjectModel::liveModel(const QUuid& id) const
{
    if (m_boardModel && m_boardModel->board().id == id)
        return m_boardModel;
    return m_liveModels.value(id).data();
}

void ProjectModel::switchBoard(const QUuid& id)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        return;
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
        if (auto undo = m_localStore->loadUndo(id))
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
    if (m_surface == Surface::editor) {
        m_surface = Surface::board;
        emit surfaceChanged();
    }
}

void ProjectModel::wire(BoardModel* model)
{
    const std::optional<JSONValue> visit = m_defaults.object(visitKey(model->board().id));
    model->setLastVisit(visit && visit->isNumber() ? std::optional<Date>(Date{visit->number()}) : std::nullopt);
    model->setSinceLastVisitShown(!model->updatesSinceLastVisit().isEmpty());
    const QPointer<ProjectModel> self(this);
    model->setOnChange([self](const Board& board) {
        if (self)
            self->boardDidChange(board);
    });
    model->setOnSelectionChange([self](const QList<QUuid>& ids) {
        if (self)
            self->boardSelectionChanged(ids);
    });
    BoardModel::TreeDrop drop;
    drop.folder = [self](Point at) -> std::optional<QString> { return self ? self->treeFolder(at) : std::nullopt; };
    const QString root = m_project.rootURL;
    drop.name = [root](const QString& folder) {
        if (QDir::cleanPath(folder) == QDir::cleanPath(root))
            return QFileInfo(QDir::cleanPath(root)).fileName();
        return QFileInfo(QDir::cleanPath(folder)).fileName();
    };
    drop.highlight = [self](const std::optional<QString>& folder) {
        if (self)
            self->m_fileTree->setBoardDragTarget(folder);
    };
    drop.save = [self](const QList<QUuid>& ids, const QString& folder) {
        if (self)
            self->saveBoardItems(ids, folder);
    };
    model->treeDrop = drop;
    // Deliveries, comment answers and agent file writes are installed with the features that
    // answer them.
    model->onOpenFile = [self](const QString& path) {
        if (self)
            self->openReference(path);
    };
    model->windowProvider = [self]() -> QWindow* { return self ? self->window.data() : nullptr; };
    model->unsavedTextProvider = [self](const QString& path) -> std::optional<QString> {
        if (!self || !self->m_buffers.contains(path))
            return std::nullopt;
        return self->m_buffers.value(path);
    };
    model->allUnsavedTextsProvider = [self]() -> QHash<QString, QString> {
        return self ? self->unsavedTextsByAbsolutePath() : QHash<QString, QString>();
    };
    model->setWillApplyAgentChange([self](const Board& board) {
        if (self)
            self->checkpointBeforeAgent(board);
    });
}

void ProjectModel::boardSelectionChanged(const QList<QUuid>& ids)
{
    if (ids.size() != 1)
        return;
    const Board& board = m_boardModel->board();
    const auto node = std::find_if(board.nodes.cbegin(), board.nodes.cend(),
                                   [&](const BoardNode& n) { return n.id == ids.first(); });
    if (node == board.nodes.cend())
        return;
    QString path;
    if (node->kind == NodeKind::fileCard) {
        path = node->stringProp(u"path").value_or(QString());
    } else if (node->stringProp(u"preset")) {
        if (const JSONValue* files = node->props.find(u"files");
            files && files->isArray() && !files->array().isEmpty() && files->array().first().isString())
            path = files->array().first().string();
    }
    if (path.isEmpty())
        return;
    revealInTree(QFileInfo(m_project.rootURL + QLatin1Char('/') + path).absoluteFilePath(), false);
}

void ProjectModel::revealInTree(const QString& absolute, bool includingItself)
{
    const QString root = QFileInfo(m_project.rootURL).absoluteFilePath();
    QString folder = includingItself ? absolute : QFileInfo(absolute).path();
    while (folder.startsWith(root) && folder != root) {
        m_fileTree->expand(folder);
        folder = QFileInfo(folder).path();
    }
    m_fileTree->setSelectedPath(absolute);
}

void ProjectModel::openReference(const QString& path)
{
    // The preview refuses paths that lead out of the project: they read as missing.
    const FileReferences::Preview preview = m_references->preview(path);
    if (!preview.exists) {
        emit beep();
        return;
    }
    if (preview.isDirectory) {
        revealInTree(QFileInfo(m_project.rootURL + QLatin1Char('/') + path).absoluteFilePath(), true);
        return;
    }
    if (m_surface == Surface::board) {
        const Board& board = m_boardModel->board();
        const auto card = std::find_if(board.nodes.cbegin(), board.nodes.cend(), [&](const BoardNode& node) {
            return node.kind == NodeKind::fileCard && node.referencedPaths().contains(path);
        });
        if (card != board.nodes.cend()) {
            if (const std::optional<Rect> from = cardRectInWindow(card->id)) {
                morphCard = std::make_pair(card->id, path);
                setMorph(Morph{*from, m_boardModel->canvasFrameInWindow(), QUuid::createUuid()});
            }
        }
    }
    openFile(path);
}

// ---- editor tabs

QString ProjectModel::tabURL(const QString& path) const
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return m_project.rootURL + QLatin1Char('/') + path;
}

void ProjectModel::setTabs(const QList<EditorTab>& value)
{
    if (m_tabs == value)
        return;
    m_tabs = value;
    emit tabsChanged();
}

void ProjectModel::setActiveTabPath(const std::optional<QString>& value)
{
    if (m_activeTabPath != value) {
        m_activeTabPath = value;
        emit activeTabPathChanged();
    }
    if (value && (m_recentTabs.isEmpty() || m_recentTabs.first() != *value)) {
        m_recentTabs.removeAll(*value);
        m_recentTabs.prepend(*value);
    }
}

void ProjectModel::requestEditorFocus()
{
    ++m_editorFocusRequest;
    emit editorFocusRequestChanged();
}

void ProjectModel::openFile(const QString& path, std::optional<int> line, std::optional<int> column,
                            std::optional<int> length)
{
    QList<EditorTab> tabs = m_tabs;
    const auto at = std::find_if(tabs.begin(), tabs.end(), [&](const EditorTab& tab) { return tab.path == path; });
    if (at == tabs.end()) {
        EditorTab tab = newTab(path, tabURL(path));
        tab.pendingLine = line;
        tab.pendingColumn = column;
        tab.pendingLength = length;
        tabs.append(tab);
    } else if (line) {
        at->pendingLine = line;
        at->pendingColumn = column;
        at->pendingLength = length;
        ++at->navigation;
    }
    setTabs(tabs);
    setActiveTabPath(path);
    setSurface(Surface::editor);
}

EditorTab ProjectModel::newTab(const QString& path, const QString& url)
{
    EditorTab tab;
    tab.path = path;
    tab.url = url;
    tab.generation = ++m_tabGeneration;
    return tab;
}

bool ProjectModel::hasTab(const QString& path) const
{
    return std::any_of(m_tabs.cbegin(), m_tabs.cend(), [&](const EditorTab& tab) { return tab.path == path; });
}

std::optional<EditorTab> ProjectModel::activeTab() const
{
    if (!m_activeTabPath)
        return std::nullopt;
    for (const EditorTab& tab : m_tabs)
        if (tab.path == *m_activeTabPath)
            return tab;
    return std::nullopt;
}

QList<EditorTab> ProjectModel::liveTabs() const
{
    const QSet<QString> recent(m_recentTabs.cbegin(), m_recentTabs.cbegin() + std::min<qsizetype>(m_recentTabs.size(), liveTabLimit));
    QList<EditorTab> live;
    for (const EditorTab& tab : m_tabs)
        if (recent.contains(tab.path) || m_activeTabPath == tab.path)
            live.append(tab);
    return live;
}

QList<LivePane> ProjectModel::livePanes() const
{
    QList<LivePane> panes;
    for (const EditorTab& tab : liveTabs())
        panes.append(LivePane{tab});
    return panes;
}

void ProjectModel::appendTab(const QString& path, const QString& url)
{
    if (hasTab(path))
        return;
    setTabs(m_tabs + QList{newTab(path, url)});
}

void ProjectModel::reopenClosedTab()
{
    while (!m_recentlyClosed.isEmpty()) {
        const QString path = m_recentlyClosed.takeFirst();
        if (!QFileInfo::exists(tabURL(path)) || hasTab(path))
            continue;
        // Opening enters the editor through setSurface, which also asks for the focus.
        openFile(path);
        return;
    }
}

void ProjectModel::moveTab(const QString& path, const std::optional<QString>& before)
{
    if (before == path)
        return;
    QList<EditorTab> tabs = m_tabs;
    const auto at = std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& tab) { return tab.path == path; });
    EditorTab tab;
    if (at != tabs.cend()) {
        tab = *at;
        tabs.erase(at);
    } else {
        const QString url = tabURL(path);
        if (!QFileInfo(url).isFile())
            return;
        tab = newTab(path, url);
    }
    const auto target = before ? std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == *before; })
                               : tabs.cend();
    tabs.insert(target - tabs.cbegin(), tab);
    setTabs(tabs);
    setActiveTabPath(path);
    setSurface(Surface::editor);
}

bool ProjectModel::openDropped(const QList<DroppedItem>& items,
                               const std::optional<std::optional<QString>>& reorderingBefore)
{
    const QString root = FileTree::canonicalPath(m_project.rootURL);
    const QString prefix = root == u"/" ? root : root + QLatin1Char('/');
    bool handled = false;
    for (const DroppedItem& item : items) {
        if (item.isDatabaseRow())
            continue;
        const std::optional<QString> url = item.fileURL(m_project.rootURL);
        if (!url || QFileInfo(*url).isDir())
            continue;
        const QString canonical = FileTree::canonicalPath(*url);
        const QString path =
            canonical.startsWith(prefix) ? canonical.mid(prefix.size()) : QFileInfo(*url).absoluteFilePath();
        handled = true;
        if (reorderingBefore)
            moveTab(path, *reorderingBefore);
        else
            openFile(path);
    }
    return handled;
}

void ProjectModel::returnToCard(const QString& path)
{
    const Board& board = m_boardModel->board();
    const auto card = std::find_if(board.nodes.cbegin(), board.nodes.cend(), [&](const BoardNode& node) {
        return node.kind == NodeKind::fileCard && node.referencedPaths().contains(path);
    });
    if (card == board.nodes.cend())
        return;
    const QUuid id = card->id;
    m_boardModel->select(QList{id});
    if (const std::optional<Rect> bounds = m_boardModel->board().bounds({id});
        bounds && !m_boardModel->visibleBoardRect().contains(*bounds))
        m_boardModel->focus({id});
    morphCard = std::make_pair(id, path);
    setSurface(Surface::board);
}

void ProjectModel::revealFileOnBoard(const QString& path)
{
    const Board& board = m_boardModel->board();
    const BoardLookup lookup(board);
    QList<QUuid> shown;
    IdSet seen;
    for (const BoardNode& node : board.nodes) {
        if (!node.referencedPaths().contains(path))
            continue;
        // An item inside a preset stands for the preset: the nearest preset frame above it.
        QUuid standIn = node.id;
        for (const QUuid& ancestor : lookup.ancestorIDs(node)) {
            const BoardNode* frame = lookup.node(ancestor);
            if (frame && frame->stringProp(u"preset")) {
                standIn = ancestor;
                break;
            }
        }
        if (!seen.contains(standIn)) {
            seen.insert(standIn);
            shown.append(standIn);
        }
    }
    if (shown.isEmpty())
        return;
    m_boardModel->select(shown);
    if (const std::optional<Rect> bounds = m_boardModel->board().bounds(shown);
        bounds && !m_boardModel->visibleBoardRect().contains(*bounds))
        m_boardModel->focus(shown);
}

void ProjectModel::closeTab(const QString& path)
{
    QList<EditorTab> tabs = m_tabs;
    const qsizetype at = std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == path; }) -
                         tabs.cbegin();
    if (at == tabs.size())
        return;
    m_editorContents.remove(tabs[at].url);
    tabs.removeAt(at);
    setTabs(tabs);
    setDirty(path, std::nullopt);
    dropBackup(path);
    cancelLivePreview(path);
    m_references->setLive(path, std::nullopt);
    m_recentTabs.removeAll(path);
    m_recentlyClosed.removeAll(path);
    m_recentlyClosed.prepend(path);
    if (m_activeTabPath == path) {
        std::optional<QString> next;
        for (const QString& recent : std::as_const(m_recentTabs))
            if (std::any_of(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == recent; })) {
                next = recent;
                break;
            }
        if (!next && !tabs.isEmpty())
            next = tabs.last().path;
        setActiveTabPath(next);
    }
    if (tabs.isEmpty() && m_surface == Surface::editor) {
        m_surface = Surface::board;
        emit surfaceChanged();
    }
}

// ---- files moved, deleted or changed outside

namespace {

// The path itself, or anything inside it when it is a folder.
bool affectedBy(const QString& path, const QString& by)
{
    return path == by || (path.startsWith(by) && path.size() > by.size() && path[by.size()] == QLatin1Char('/'));
}

QString movedForm(const QString& path, const QString& from, const QString& to)
{
    return to + path.mid(from.size());
}

} // namespace

void ProjectModel::pathMoved(const QString& from, const QString& to)
{
    // Tabs: unsaved texts, dirty marks and backups follow them once the editor keeps them.
    QList<EditorTab> tabs = m_tabs;
    for (EditorTab& tab : tabs) {
        if (!affectedBy(tab.path, from))
            continue;
        const QString moved = movedForm(tab.path, from, to);
        const QString movedURL = tabURL(moved);
        if (m_activeTabPath == tab.path)
            setActiveTabPath(moved);
        if (m_buffers.contains(tab.path)) {
            m_buffers.insert(moved, m_buffers.take(tab.path));
            dropBackup(tab.path);
            scheduleBackup(moved, movedURL);
        }
        for (QString& recent : m_recentTabs)
            if (recent == tab.path)
                recent = moved;
        // The list holds each path once, also when the setter brought the new one forward.
        m_recentTabs.removeDuplicates();
        if (m_dirtyTabs.remove(tab.path)) {
            m_dirtyTabs.insert(moved);
            emit dirtyTabsChanged();
        }
        if (m_editorContents.contains(tab.url))
            m_editorContents.insert(movedURL, m_editorContents.take(tab.url));
        tab.path = moved;
        tab.url = movedURL;
    }
    setTabs(tabs);

    const QList<Board> boards = m_boards;
    for (const Board& board : boards) {
        QList<BoardCommand> commands;
        for (const BoardNode& node : board.nodes) {
            const QStringList paths = node.referencedPaths();
            if (std::none_of(paths.cbegin(), paths.cend(), [&](const QString& p) { return affectedBy(p, from); }))
                continue;
            JSONObject props;
            if (node.kind == NodeKind::fileCard) {
                props.insert(QStringLiteral("path"), movedForm(paths.first(), from, to));
            } else {
                QStringList lines;
                for (const QString& p : paths)
                    lines.append(affectedBy(p, from) ? movedForm(p, from, to) : p);
                props.insert(QStringLiteral("text"), lines.join(QLatin1Char('\n')));
            }
            commands.append(BoardCommand::update(node.id, props));
        }
        if (commands.isEmpty())
            continue;
        const QString summary = UIText::l(QStringLiteral("ファイルの移動に追従"));
        if (BoardModel* live = liveModel(board.id)) {
            // A refused update leaves the items on the old path, as in the stored branch below.
            (void)live->apply(commands, live->humanAuthor(), summary, std::nullopt, false);
            continue;
        }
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

void ProjectModel::pathDeleted(const QString& path)
{
    // A dirty tab keeps its unsaved text; saving it writes the file again.
    const QList<EditorTab> tabs = m_tabs;
    for (const EditorTab& tab : tabs)
        if (affectedBy(tab.path, path) && !isTabDirty(tab.path))
            closeTab(tab.path);
}

void ProjectModel::filesChangedExternally(const QStringList& paths)
{
    m_references->invalidate(paths);
    QSet<QString> changed;
    for (const QString& path : paths)
        changed.insert(FileTree::canonicalPath(path));
    // Without a recorded editor text every really changed clean tab reloads.
    QList<EditorTab> tabs = m_tabs;
    bool any = false;
    for (EditorTab& tab : tabs) {
        if (!changed.contains(FileTree::canonicalPath(tab.url)) || isTabDirty(tab.path) || !QFileInfo::exists(tab.url))
            continue;
        // Unchanged against what the editor shows, as after the model's own write.
        if (const auto recorded = m_editorContents.constFind(tab.url); recorded != m_editorContents.cend())
            if (const std::optional<QString> text = readUTF8(tab.url); text && *text == *recorded)
                continue;
        tab.pendingLine.reset();
        ++tab.revision;
        any = true;
    }
    if (any)
        setTabs(tabs);
}

// ---- AI sessions

void ProjectModel::restoreSessions()
{
    if (std::optional<SessionsFile> file = m_localStore->loadSessions())
        m_sessions = *file;
    m_sessionsWired = true;
}

void ProjectModel::sessionsDidChange(const SessionsFile& snapshot)
{
    m_sessions = snapshot;
    if (m_sessionsWired)
        scheduleSessionsSave();
}

void ProjectModel::scheduleSessionsSave()
{
    const QPointer<ProjectModel> self(this);
    m_sessionsSaveTimer = Clock::shared().startSingleShot(sessionsSaveDelayMs, [self] {
        if (!self)
            return;
        const SessionsFile snapshot = self->m_sessions;
        const ProjectLocalStore local = *self->m_localStore;
        const quint64 ticket = SafeFile::takeTicket();
        QThreadPool::globalInstance()->start([local, snapshot, ticket] { local.saveSessions(snapshot, ticket); });
    });
}

std::optional<QUuid> ProjectModel::selectedSlideID() const
{
    const QList<QUuid>& selection = m_boardModel->selection();
    if (selection.size() != 1)
        return std::nullopt;
    const Board& board = m_boardModel->board();
    const auto find = [&](const QUuid& id) -> const BoardNode* {
        for (const BoardNode& node : board.nodes)
            if (node.id == id)
                return &node;
        return nullptr;
    };
    QUuid at = selection.first();
    // Bounded by the board's nesting limit, so a parent cycle in a damaged board ends.
    for (int depth = 0; depth <= Board::maximumDepth + 1; ++depth) {
        const BoardNode* node = find(at);
        if (!node)
            break;
        if (node->kind == NodeKind::frame && (slideSize(*node) || node->boolProp(u"deck") == true))
            break;
        if (!node->parent)
            break;
        at = *node->parent;
    }
    const BoardNode* stop = find(at);
    if (!stop)
        return std::nullopt;
    if (stop->kind == NodeKind::frame && slideSize(*stop))
        return at;
    return isDeck(*stop) ? std::optional<QUuid>(at) : std::nullopt;
}

void ProjectModel::createBoard(BoardKind kind)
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

void ProjectModel::renameBoard(const QUuid& id, const QString& name)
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

void ProjectModel::duplicateBoard(const QUuid& id)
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

void ProjectModel::deleteBoard(const QUuid& id)
{
    const qsizetype at = indexOf(id);
    if (m_boards.size() <= 1 || at < 0)
        return;
    const bool wasCurrent = m_boardModel->board().id == id;
    QList<Board> boards = m_boards;
    boards.removeAt(at);
    setBoards(boards);
    setBoardOrderFromBoards();

    m_saves.remove(id);
    if (m_saveTaskIDs.remove(id))
        emit saveTasksChanged();
    m_pendingBoards.remove(id);
    m_liveModels.remove(id);
    // On the store's serial thread, after any write of this board already under way; no
    // later write of the id is started.
    m_deletedBoards.insert(id);
    const ProjectLocalStore local = *m_localStore;
    const QString root = m_project.rootURL;
    m_store->post([id, local, root](ProjectStore& store) {
        (void)store.deleteBoard(id); // ignored: a file left behind comes back as a board on the next open
        local.removeUndo(id);
        BoardHistoryStore(root).removeAll(id);
    });
    if (wasCurrent)
        switchBoard(m_boards.first().id);
}

void ProjectModel::saveManifest()
{
    const ProjectManifest manifest = m_manifest;
    m_store->post([manifest](ProjectStore& store) { (void)store.saveManifest(manifest); });
}

void ProjectModel::updateInstructions(const QString& text)
{
    ProjectManifest manifest = m_manifest;
    manifest.instructions = text;
    setManifest(manifest);
    saveManifest();
}

// ---- versions and agent checkpoints

void ProjectModel::setHistorySheetOpen(bool value)
{
    if (m_historySheetOpen == value)
        return;
    m_historySheetOpen = value;
    emit historySheetOpenChanged();
}

void ProjectModel::checkpointBeforeAgent(const Board& board)
{
    if (m_lastAgentCheckpoint.contains(board.id) && m_lastAgentCheckpoint.value(board.id) == board.version)
        return;
    if (board.nodes.isEmpty())
        return;
    m_lastAgentCheckpoint.insert(board.id, board.version);
    emit lastAgentCheckpointChanged();
    const QString root = m_project.rootURL;
    const Date now = Clock::shared().now();
    QThreadPool::globalInstance()->start([root, board, now] {
        BoardHistoryStore(root).save(board, BoardVersion::Kind::beforeAgent, std::nullopt, now);
    });
}

void ProjectModel::nameCurrentVersion(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype end = trimmed.size();
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == 40) {
            end = graphemes.position();
            break;
        }
    }
    BoardHistoryStore(m_project.rootURL)
        .save(m_boardModel->board(), BoardVersion::Kind::named, trimmed.left(end), Clock::shared().now());
}

QString ProjectModel::versionBoardName(const QString& boardName, const Date& date)
{
    const QDateTime at = date.toDateTime().toLocalTime();
    const QLocale locale;
    return boardName + QChar(0xFF08) + locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(at.time(), QLocale::ShortFormat) + QChar(0xFF09);
}

std::optional<Board> ProjectModel::versionBoard(const BoardVersion& version) const
{
    std::optional<Board> board = BoardHistoryStore(m_project.rootURL).load(m_boardModel->board().id, version.id);
    if (board)
        freezeArrangedFrames(*board);
    return board;
}

void ProjectModel::openVersionAsBoard(const BoardVersion& version)
{
    std::optional<Board> board = versionBoard(version);
    if (!board)
        return;
    board->id = QUuid::createUuid();
    board->name = versionBoardName(m_boardModel->board().name, version.date);
    board->version = 0;
    QList<Board> boards = m_boards;
    boards.append(*board);
    setBoards(boards);
    setBoardOrderFromBoards();
    persist(*board);
    switchBoard(board->id);
}

void ProjectModel::restoreVersion(const BoardVersion& version)
{
    const std::optional<Board> board = versionBoard(version);
    if (!board)
        return;
    BoardHistoryStore(m_project.rootURL)
        .save(m_boardModel->board(), BoardVersion::Kind::beforeRestore, std::nullopt, Clock::shared().now());
    m_boardModel->restoreContent(*board, UIText::l(QStringLiteral("バージョンを戻す")));
}

// ---- facts

void ProjectModel::rescanFacts()
{
    const QStringList patterns = AIExclusion::patterns(m_project.rootURL, m_manifest);
    m_boardModel->setExcludedPatterns(patterns);
    const quint64 generation = ++*m_factsGeneration;
    const std::shared_ptr<std::atomic<quint64>> newest = m_factsGeneration;
    const QPointer<ProjectModel> self(this);
    const QString root = m_project.rootURL;
    QThreadPool::globalInstance()->start([self, newest, generation, root, patterns] {
        // A scan overtaken before it began is skipped; the newer one answers for it.
        if (newest->load() != generation)
            return;
        const ProjectFacts facts = ProjectFactsScan::scan(root, patterns, 4, 3000);
        const QString map = ProjectReader::map(root, patterns, 6000);
        onMain([self, newest, generation, facts, map] {
            if (!self || newest->load() != generation)
                return;
            self->setScannedFacts(facts);
            self->m_scannedMap = map;
        });
    });
}

ProjectFacts ProjectModel::facts() const
{
    ProjectFacts facts = m_scannedFacts;
    facts.hasGit = facts.hasGit || isGitRepository();
    facts.isDirty = isGitRepository() && !gitChangedPaths().isEmpty();
    const Board& board = m_boardModel->board();
    facts.hasHumanNotes = std::any_of(board.nodes.cbegin(), board.nodes.cend(), [](const BoardNode& node) {
        return node.kind == NodeKind::note && !node.author.isAgent();
    });
    facts.hasSelection = !m_boardModel->selection().isEmpty();
    facts.hasKey = m_settings.provider() == AppSettings::Provider::mock || m_settings.hasAPIKey();
    return facts;
}

std::optional<QString> ProjectModel::gitChangesNote(QStringList paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    std::sort(paths.begin(), paths.end());
    QString note = UIText::l(QStringLiteral("変更中のファイル（Git）: ")) + paths.mid(0, 40).join(QLatin1Char(' '));
    if (paths.size() > 40)
        note += UIText::l(QStringLiteral(" …（ほか %lld）"), {qint64(paths.size() - 40)});
    return note;
}

// ---- surfaces and panels

std::optional<Rect> ProjectModel::cardRectInWindow(const QUuid& nodeID) const
{
    const NodeState* state = m_boardModel->state(nodeID);
    if (!state)
        return std::nullopt;
    const Rect frame = state->displayFrame();
    const CanvasViewport& view = m_boardModel->viewport();
    const Point canvas = m_boardModel->canvasFrameInWindow().origin;
    return Rect(view.offset.width + frame.minX() * view.scale + canvas.x,
                view.offset.height + frame.minY() * view.scale + canvas.y, frame.width() * view.scale,
                frame.height() * view.scale);
}

void ProjectModel::setSurface(Surface value)
{
    if (value == Surface::board && m_surface == Surface::editor && morphCard && m_activeTabPath == morphCard->second) {
        if (const std::optional<Rect> card = cardRectInWindow(morphCard->first)) {
            const Rect canvas = m_boardModel->canvasFrameInWindow();
            if (canvas.insetBy(-40, -40).contains(card->center()))
                setMorph(Morph{canvas, *card, QUuid::createUuid()});
        }
    }
    if (m_surface != value) {
        m_surface = value;
        emit surfaceChanged();
    }
    if (value == Surface::editor) {
        requestEditorFocus();
        setEditorEnteredAt(Clock::shared().now());
    } else {
        setEditorEnteredAt(Date{distantFuture});
    }
}

void ProjectModel::setAlwaysAllowed(PermissionCategory category, bool allowed)
{
    QList<PermissionCategory> list = m_alwaysAllowed;
    list.removeAll(category);
    if (allowed)
        list.append(category);
    if (list != m_alwaysAllowed) {
        m_alwaysAllowed = list;
        emit alwaysAllowedChanged();
    }
    // Silently losing the write would bring a switched-off permission back at the next start.
    if (!m_localStore->saveAlwaysAllowed(list) && m_boardModel)
        m_boardModel->showNotice(UIText::l(QStringLiteral("常に許可する操作を保存できませんでした。次に開いたときは元に戻ります")));
}

int ProjectModel::unseenPlacements() const
{
    if (m_surface != Surface::editor || !m_boardModel)
        return 0;
    int count = 0;
    for (const Activity& activity : m_boardModel->activities()) {
        if (activity.author.isAgent() && activity.date > m_editorEnteredAt)
            ++count;
    }
    return count;
}

void ProjectModel::setEditorEnteredAt(Date value)
{
    if (m_editorEnteredAt == value)
        return;
    m_editorEnteredAt = value;
    emit editorEnteredAtChanged();
}

void ProjectModel::setMorph(const std::optional<Morph>& value)
{
    if (m_morph == value)
        return;
    m_morph = value;
    emit morphChanged();
}

void ProjectModel::setProjectSettingsOpen(bool value)
{
    if (m_projectSettingsOpen == value)
        return;
    m_projectSettingsOpen = value;
    emit projectSettingsOpenChanged();
}

void ProjectModel::setAskingInline(bool value)
{
    if (m_askingInline == value)
        return;
    m_askingInline = value;
    emit askingInlineChanged();
}

void ProjectModel::openPalette(PaletteMode mode)
{
    setAskingInline(false);
    if (m_paletteMode == mode)
        return;
    m_paletteMode = mode;
    emit paletteModeChanged();
}

void ProjectModel::closePalette()
{
    if (m_paletteMode) {
        m_paletteMode.reset();
        emit paletteModeChanged();
    }
    scrollExclusions.remove(QStringLiteral("palette"));
}

void ProjectModel::toggleTerminal()
{
    // Where the keyboard focus goes once the panel hides is the window's to decide.
    if (m_terminals->isOpen()) {
        m_terminals->setIsOpen(false);
        return;
    }
    const QPointer<ProjectModel> self(this);
    onMain([self] {
        if (!self)
            return;
        self->prepareTerminalConnection();
        self->m_terminals->setIsOpen(true);
    });
}

bool ProjectModel::terminalShown() const { return m_terminals->isOpen() && !presentationActive(); }

void ProjectModel::setExportSheet(const std::optional<ExportRequest>& value)
{
    if (m_exportSheet == value)
        return;
    m_exportSheet = value;
    emit exportSheetChanged();
}

void ProjectModel::setTourLauncherOpen(bool value)
{
    if (m_tourLauncherOpen == value)
        return;
    m_tourLauncherOpen = value;
    emit tourLauncherOpenChanged();
}

void ProjectModel::setRecentTourSubjects(const QStringList& value)
{
    if (m_recentTourSubjects == value)
        return;
    m_recentTourSubjects = value;
    emit recentTourSubjectsChanged();
}

void ProjectModel::readStoredLayouts()
{
    if (QCoreApplication::arguments().contains(QStringLiteral("--fresh-layout")))
        return;
    for (const Surface surface : {Surface::board, Surface::editor}) {
        const std::optional<JSONValue> stored = m_defaults.object(layoutKey(m_project.rootURL, surface));
        if (!stored)
            continue;
        if (auto layout = decodeLayout(*stored))
            m_layouts.insert(surface, clamped(*layout));
    }
}

PanelLayout ProjectModel::clamped(PanelLayout layout)
{
    const PanelLayout defaults;
    layout.leftWidth = clampWidth(layout.leftWidth, 200, 420, defaults.leftWidth);
    layout.rightWidth = clampWidth(layout.rightWidth, 300, 560, defaults.rightWidth);
    return layout;
}

PanelLayout ProjectModel::layout() const { return m_layouts.value(m_surface, PanelLayout()); }

void ProjectModel::setLayout(const PanelLayout& value)
{
    if (m_layouts.value(m_surface) != value || !m_layouts.contains(m_surface)) {
        m_layouts.insert(m_surface, value);
        emit layoutsChanged();
    }
    JSONObject object;
    object.insert(QStringLiteral("leftOpen"), value.leftOpen);
    object.insert(QStringLiteral("rightOpen"), value.rightOpen);
    object.insert(QStringLiteral("leftWidth"), value.leftWidth);
    object.insert(QStringLiteral("rightWidth"), value.rightWidth);
    m_defaults.setObject(layoutKey(m_project.rootURL, m_surface), JSONValue(object));
}

void ProjectModel::setPanelWidth(PanelSide side, double width)
{
    PanelLayout value = layout();
    if (side == PanelSide::left)
        value.leftWidth = clampWidth(width, 200, 420, value.leftWidth);
    else
        value.rightWidth = clampWidth(width, 300, 560, value.rightWidth);
    setLayout(value);
}

void ProjectModel::setPeeking(const std::optional<PanelSide>& value)
{
    if (m_peeking == value)
        return;
    m_peeking = value;
    emit peekingChanged();
}

void ProjectModel::setLeftOpen(bool value)
{
    if (value && m_peeking == PanelSide::left)
        setPeeking(std::nullopt);
    PanelLayout next = layout();
    next.leftOpen = value;
    setLayout(next);
}

void ProjectModel::setRightOpen(bool value)
{
    if (value && m_peeking == PanelSide::right)
        setPeeking(std::nullopt);
    PanelLayout next = layout();
    next.rightOpen = value;
    setLayout(next);
}

void ProjectModel::togglePanel(PanelSide side)
{
    setPeeking(std::nullopt);
    if (side == PanelSide::left)
        setLeftOpen(!leftOpen());
    else
        setRightOpen(!rightOpen());
}

void ProjectModel::setPanelHovered(PanelSide side, bool hovered)
{
    if (m_hoveredPanels.contains(side) == hovered)
        return;
    if (hovered)
        m_hoveredPanels.insert(side);
    else
        m_hoveredPanels.remove(side);
    emit hoveredPanelsChanged();
}

void ProjectModel::setIsFullScreen(bool value)
{
    if (m_isFullScreen == value)
        return;
    m_isFullScreen = value;
    emit isFullScreenChanged();
}

void ProjectModel::setNavigatorMode(NavigatorMode value)
{
    if (m_navigatorMode == value)
        return;
    m_navigatorMode = value;
    emit navigatorModeChanged();
}

void ProjectModel::toggleNavigator(NavigatorMode mode)
{
    if (mode == m_navigatorMode && leftOpen() && mode != NavigatorMode::tree) {
        setNavigatorMode(NavigatorMode::tree);
        return;
    }
    setNavigatorMode(mode);
    if (!leftOpen())
        togglePanel(PanelSide::left);
}

bool ProjectModel::canvasReceivesScroll(Point at) const
{
    if (m_paletteMode)
        return false;
    for (auto it = scrollExclusions.cbegin(); it != scrollExclusions.cend(); ++it)
        if (it.value().contains(at))
            return false;
    return true;
}

void ProjectModel::setEcho(const std::optional<Echo>& value)
{
    if (m_echo == value)
        return;
    m_echo = value;
    emit echoChanged();
}

void ProjectModel::setBoardEchoPaths(const QSet<QString>& value)
{
    if (m_boardEchoPaths == value)
        return;
    m_boardEchoPaths = value;
    emit boardEchoPathsChanged();
}

void ProjectModel::toggleFocusMode()
{
    PanelLayout value = layout();
    const bool open = !value.leftOpen && !value.rightOpen;
    setPeeking(std::nullopt);
    value.leftOpen = open;
    value.rightOpen = open;
    setLayout(value);
}

// ---- registry

ProjectRegistry& ProjectRegistry::shared()
{
    static ProjectRegistry registry;
    return registry;
}

ProjectModel& ProjectRegistry::model(const Project& project, AppSettings& settings)
{
    if (ProjectModel* existing = m_models.value(project.id()))
        return *existing;
    auto* model = new ProjectModel(project, settings);
    m_models.insert(project.id(), model);
    return *model;
}

QList<ProjectModel*> ProjectRegistry::allModels() const { return m_models.values(); }

void ProjectRegistry::releaseAll()
{
    const QList<ProjectModel*> models = m_models.values();
    m_models.clear();
    qDeleteAll(models);
}

} // namespace wexly
