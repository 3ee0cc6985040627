// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/git/GitStatus.h"

#include "domain/core/NativePath.h"
#include "services/platform/Clock.h"
#include "services/project/FileTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QStringDecoder>
#include <QtCore/QThreadPool>

#include <sys/stat.h>

#include <atomic>

namespace wexly {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Text only when the bytes are UTF-8.
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

GitStatus::GitStatus(Project project, QObject* parent) : QObject(parent), m_project(std::move(project)) {}

GitStatus::~GitStatus() = default;

std::optional<GitStatus::FileState> GitStatus::state(const QString& path) const
{
    const auto it = m_files.constFind(path);
    return it == m_files.cend() ? std::nullopt : std::optional<FileState>(*it);
}

std::optional<GitRepository> GitStatus::repository() const
{
    if (!m_git || !m_repoRoot)
        return std::nullopt;
    return GitRepository{*m_git, *m_repoRoot};
}

std::optional<QString> GitStatus::findGit()
{
    return findGit(qEnvironmentVariable("PATH"), {QStringLiteral("/usr/bin/git"), QStringLiteral("/usr/local/bin/git")});
}

std::optional<QString> GitStatus::findGit(const QString& pathVariable, const QStringList& fallbacks)
{
    for (const QString& folder : pathVariable.split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(folder))
            continue; // a relative entry would find a "git" planted in the project
        const QString candidate = QDir(folder).filePath(QStringLiteral("git"));
        if (isExecutableFile(candidate))
            return candidate;
    }
    for (const QString& candidate : fallbacks) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

QList<std::pair<QByteArray, GitStatus::FileState>> GitStatus::parsePorcelain(const QByteArray& data)
{
    QList<QByteArray> records;
    for (const QByteArray& piece : data.split('\0')) {
        if (!piece.isEmpty())
            records.append(piece);
    }
    QList<std::pair<QByteArray, FileState>> out;
    static const QByteArrayList conflicts{"DD", "AU", "UD", "UA", "DU", "AA", "UU"};
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray& record = records[i];
        // At least "XY " and one character of path; the count is of characters, as shown.
        if (QString::fromUtf8(record).size() < 4)
            continue;
        const char x = record[0], y = record[1];
        const QByteArray xy = record.left(2);
        const QByteArray path = record.mid(3);
        FileState state = FileState::modified;
        if (xy == "??") {
            state = FileState::untracked;
        } else if (conflicts.contains(xy)) {
            state = FileState::conflicted;
        } else if (x == 'R' || y == 'R') {
            state = FileState::renamed;
            ++i; // the name it had before
        } else if (x == 'A') {
            state = FileState::added;
        } else if (x == 'D' || y == 'D') {
            state = FileState::deleted;
        }
        out.append({path, state});
    }
    return out;
}

void GitStatus::setRepository(bool value)
{
    if (m_isRepository == value)
        return;
    m_isRepository = value;
    emit isRepositoryChanged();
}

bool GitStatus::gitFolderIsThere(const QString& root)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(root + QStringLiteral("/.git")).constData(), &info) == 0;
}

void GitStatus::forgetRepository()
{
    m_repoRoot.reset();
    ++m_filesGeneration;
    m_filesBytes.clear();
    m_headTexts.clear();
    bool changed = false;
    if (m_head) {
        m_head.reset();
        emit headChanged();
        changed = true;
    }
    if (!m_files.isEmpty()) {
        m_files.clear();
        emit filesChanged();
        changed = true;
    }
    if (!m_changedFolders.isEmpty()) {
        m_changedFolders.clear();
        emit changedFoldersChanged();
    }
    if (changed)
        bumpVersion();
    setRepository(false);
}

void GitStatus::bumpVersion()
{
    ++m_version;
    emit versionChanged();
}

void GitStatus::run(const QStringList& arguments, const QString& dir, std::function<void(GitOutput)> done)
{
    GitRepository{*m_git, dir}.run(arguments, {}, this, std::move(done));
}

void GitStatus::scheduleRefresh(int afterMs)
{
    const QPointer<GitStatus> self(this);
    m_refreshTimer = Clock::shared().startSingleShot(afterMs, [self] {
        if (self)
            self->refresh();
    });
}

void GitStatus::refresh(std::function<void()> done)
{
    if (!done)
        done = [] {};
    if (!m_git)
        m_git = locateGit();
    if (!m_git) {
        setRepository(false);
        return done();
    }
    // A working tree whose ".git" was deleted, or whose folder went, is no repository any
    // more: it is looked for again, and what it marked goes with it.
    if (m_repoRoot && !gitFolderIsThere(*m_repoRoot))
        forgetRepository();
    if (!m_repoRoot) {
        const QPointer<GitStatus> self(this);
        run({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, m_project.rootURL,
            [self, done](const GitOutput& output) {
                if (!self)
                    return;
                const std::optional<QString> text = strictUtf8(output.data);
                const QString root = text ? text->trimmed() : QString();
                if (output.status != 0 || root.isEmpty()) {
                    self->setRepository(false);
                    return done();
                }
                self->m_repoRoot = root;
                self->refresh(done);
            });
        return;
    }
    if (!m_isRepository) {
        setRepository(true);
        bumpVersion();
    }
    // HEAD and the status side by side; `done` once both are in.
    auto waiting = std::make_shared<int>(2);
    const auto both = [waiting, done] {
        if (--*waiting == 0)
            done();
    };
    readHead(both);
    readStatus(both);
}

void GitStatus::readHead(std::function<void()> done)
{
    const QPointer<GitStatus> self(this);
    run({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, m_project.rootURL, [self, done](const GitOutput& output) {
        if (!self)
            return;
        const std::optional<QString> text = output.status == 0 ? strictUtf8(output.data) : std::nullopt;
        const std::optional<QString> head = text ? std::optional<QString>(text->trimmed()) : std::nullopt;
        if (head != self->m_head) {
            self->m_headTexts.clear();
            self->m_head = head;
            emit self->headChanged();
            self->bumpVersion();
        }
        done();
    });
}

namespace {

// A change's path as the file tree names it: a name whose bytes are no UTF-8 keeps its stray
// bytes, where the status's text has replacement characters.
QString markedPath(const GitRepository::Change& change)
{
    if (change.rawPath.isEmpty() || !change.path.contains(QChar::ReplacementCharacter))
        return change.path;
    return NativePath::decode(change.rawPath);
}

// Each change of a parsed status as the mark porcelain v1 gives its path: `visit(path, state,
// replaces)`, where a state that does not replace one already there is kept only when it is
// the stronger (a path in both lists takes the stronger mark, as v1 ranks its XY).
template <typename Visit>
void eachState(const GitRepository::Status& status, Visit&& visit)
{
    using Kind = GitRepository::Change::Kind;
    using FileState = GitFileState;
    for (const GitRepository::Change& change : status.staged) {
        switch (change.kind) {
        case Kind::renamed: visit(markedPath(change), FileState::renamed, false); break;
        case Kind::added: visit(markedPath(change), FileState::added, false); break;
        case Kind::deleted: visit(markedPath(change), FileState::deleted, false); break;
        default: visit(markedPath(change), FileState::modified, false); break;
        }
    }
    for (const GitRepository::Change& change : status.unstaged) {
        switch (change.kind) {
        case Kind::untracked: visit(markedPath(change), FileState::untracked, true); break;
        case Kind::renamed: visit(markedPath(change), FileState::renamed, false); break;
        case Kind::deleted: visit(markedPath(change), FileState::deleted, false); break;
        // Added in the worktree only is an intent to add: v1 shows " A", which marks modified.
        default: visit(markedPath(change), FileState::modified, false); break;
        }
    }
    for (const GitRepository::Change& change : status.conflicted)
        visit(markedPath(change), FileState::conflicted, true);
}

// Puts `state` for `path` into `marks` as eachState says.
void markInto(QHash<QString, GitFileState>& marks, const QString& path, GitFileState state, bool replaces)
{
    const auto rank = [](GitFileState s) {
        switch (s) {
        case GitFileState::renamed: return 3;
        case GitFileState::added: return 2;
        case GitFileState::deleted: return 1;
        default: return 0;
        }
    };
    const auto it = marks.find(path);
    if (it == marks.end())
        marks.insert(path, state);
    else if (replaces || rank(state) > rank(*it))
        *it = state;
}

// Whether `name` is one the file tree hides, without copying it.
bool isHidden(const QSet<QString>& hidden, QStringView name)
{
    return hidden.contains(QString::fromRawData(name.data(), name.size()));
}

} // namespace

QHash<QString, GitStatus::FileState> GitStatus::fileStates(const GitRepository::Status& status)
{
    QHash<QString, FileState> out;
    out.reserve(status.staged.size() + status.unstaged.size() + status.conflicted.size());
    eachState(status, [&](const QString& path, FileState state, bool replaces) { markInto(out, path, state, replaces); });
    return out;
}

GitStatus::Marks GitStatus::readMarks(const GitRepository::Status& status, const MarksPlace& place)
{
    const QSet<QString>& hidden = FileTree::hidden();
    Marks marks;
    const QDir root(place.repoRoot);
    marks.files.reserve(status.staged.size() + status.unstaged.size() + status.conflicted.size());
    // git lists a folder's files one after another: what is known of a folder (hidden or not,
    // marked with those above it) is known for the next file of it too.
    QString lastFolder;
    bool lastFolderKnown = false;
    bool lastFolderHidden = false;
    bool lastFolderMarked = false;
    eachState(status, [&](const QString& path, FileState state, bool replaces) {
        std::optional<QString> relative;
        if (!place.prefix)
            relative = FileTree::relativeIfInside(root.filePath(path), place.project);
        else if (path.startsWith(*place.prefix))
            relative = place.prefix->isEmpty() ? path : path.mid(place.prefix->size());
        if (!relative || relative->isEmpty())
            return;
        const qsizetype slash = relative->lastIndexOf(u'/');
        const QStringView folder = slash > 0 ? QStringView(*relative).first(slash) : QStringView();
        if (!lastFolderKnown || folder != lastFolder) {
            lastFolder = folder.toString();
            lastFolderKnown = true;
            lastFolderMarked = false;
            lastFolderHidden = false;
            for (const QStringView part : folder.split(u'/', Qt::SkipEmptyParts))
                lastFolderHidden = lastFolderHidden || isHidden(hidden, part);
        }
        const QStringView name = QStringView(*relative).sliced(slash + 1);
        if (lastFolderHidden || (!name.isEmpty() && isHidden(hidden, name)))
            return;
        markInto(marks.files, *relative, state, replaces);
        if (lastFolderMarked)
            return;
        lastFolderMarked = true;
        // A folder already there came with every folder above it.
        for (QString parent = lastFolder; !parent.isEmpty() && !marks.changedFolders.contains(parent);) {
            marks.changedFolders.insert(parent);
            const qsizetype up = parent.lastIndexOf(u'/');
            parent.truncate(up > 0 ? up : 0);
        }
    });
    return marks;
}

GitStatus::MarksPlace GitStatus::marksPlace() const
{
    MarksPlace place{m_project, *m_repoRoot, std::nullopt};
    // Where the project lies in the repository, resolved once rather than per file.
    const QString repoPath = FileTree::canonicalPath(place.repoRoot);
    const QString projectPath = FileTree::canonicalPath(place.project.rootURL);
    if (projectPath == repoPath)
        place.prefix = QString();
    else if (projectPath.startsWith(repoPath + u'/'))
        place.prefix = projectPath.mid(repoPath.size() + 1) + u'/';
    return place;
}

void GitStatus::readStatus(std::function<void()> done)
{
    if (!done)
        done = [] {};
    // Whatever asks while the newest answer is being applied (from the signals it raises) asks
    // because of it: that answer is as new as a run started now would be for it, and a later
    // change asks again itself.
    if (m_applyingStatus)
        return done();
    m_statusAsks.append(std::move(done));
    if (m_statusRunPending)
        return;
    m_statusRunPending = true;
    // Started next turn, so that the asks of this turn (the page's and the marks') share it; or,
    // when a run is under way, as soon as it ends: runs never overlap, so answers come in order.
    if (m_lastStatusRun == 0)
        QMetaObject::invokeMethod(this, &GitStatus::startStatusRun, Qt::QueuedConnection);
}

void GitStatus::startStatusRun()
{
    if (!m_statusRunPending || m_lastStatusRun != 0)
        return;
    m_statusRunPending = false;
    m_statusWaiters = std::exchange(m_statusAsks, {});
    if (!m_git || !m_repoRoot)
        return endStatusRun();
    const QPointer<GitStatus> self(this);
    const int generation = ++m_filesGeneration;
    m_lastStatusRun = generation;
    GitRepository{*m_git, *m_repoRoot}.run(
        {QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"), QStringLiteral("-z"),
         QStringLiteral("--untracked-files=all")},
        {}, this, [self, generation](const GitOutput& output) {
            if (self)
                self->statusAnswered(output, generation);
        });
}

void GitStatus::endStatusRun()
{
    m_lastStatusRun = 0;
    for (const auto& waiter : std::exchange(m_statusWaiters, {}))
        waiter();
    // What was asked for meanwhile gets a run of its own, started after the ask.
    if (m_statusRunPending && m_lastStatusRun == 0)
        QMetaObject::invokeMethod(this, &GitStatus::startStatusRun, Qt::QueuedConnection);
}

void GitStatus::statusAnswered(const GitOutput& output, int generation)
{
    if (generation != m_lastStatusRun)
        return;
    // An answer that a lost repository overtook is dropped.
    if (!m_repoRoot || generation != m_filesGeneration)
        return endStatusRun();
    if (output.status != 0) {
        if (readAlso) {
            const QScopedValueRollback applying(m_applyingStatus, true);
            readAlso(unexpected(GitError::from(output)));
        }
        return endStatusRun();
    }
    // The same answer as last time marks the same files.
    const bool marksSame = output.data == m_filesBytes;
    ReadWork also = readAlso ? readAlso(output.data) : ReadWork();
    if (marksSame && !also)
        return endStatusRun();
    readOffThread(output.data, marksSame ? std::nullopt : std::optional<MarksPlace>(marksPlace()), std::move(also),
                  generation);
}

void GitStatus::readOffThread(const QByteArray& data, std::optional<MarksPlace> place, ReadWork also, int generation)
{
    struct Read {
        Marks marks;
        bool sameFiles = true;
        bool sameFolders = true;
        AfterRead after;
        std::atomic<int> left = 0;
    };
    const QPointer<GitStatus> self(this);
    auto read = std::make_shared<Read>();
    read->left = int(place.has_value()) + int(bool(also));
    // Whichever of the marks and the other reader ends last hands both back in one step.
    const auto handBack = [self, data, generation, read, marked = place.has_value()] {
        if (--read->left > 0)
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, data, generation, read, marked] {
                if (!self || generation != self->m_lastStatusRun)
                    return;
                if (generation == self->m_filesGeneration && self->m_repoRoot) {
                    const QScopedValueRollback applying(self->m_applyingStatus, true);
                    // The page's status first, so that whoever the new marks wake finds it too.
                    if (read->after)
                        read->after();
                    if (marked)
                        self->applyMarks(std::move(read->marks), read->sameFiles, read->sameFolders, data);
                }
                self->endStatusRun();
            },
            Qt::QueuedConnection);
    };
    // A big status takes the main thread 100 ms and more to read and compare: a worker parses
    // it once; the marks (compared with copies of what is marked now) and the other reader's
    // work then run side by side on two workers.
    const bool readMarksToo = place.has_value();
    QThreadPool::globalInstance()->start([data, place = std::move(place), also = std::move(also), read, handBack,
                                          whileReading = whileReading,
                                          files = readMarksToo ? m_files : QHash<QString, FileState>(),
                                          folders = readMarksToo ? m_changedFolders : QSet<QString>()]() mutable {
        if (whileReading)
            whileReading();
        auto status = std::make_shared<const GitRepository::Status>(GitRepository::parseStatus(data));
        if (place) {
            QThreadPool::globalInstance()->start([status, place = std::move(*place), files = std::move(files),
                                                  folders = std::move(folders), read, handBack]() mutable {
                read->marks = readMarks(*status, place);
                status.reset();
                read->sameFiles = read->marks.files == files;
                read->sameFolders = read->marks.changedFolders == folders;
                if (read->sameFiles)
                    read->marks.files = {};
                if (read->sameFolders)
                    read->marks.changedFolders = {};
                files = {};
                folders = {};
                handBack();
            });
        }
        if (also) {
            GitRepository::Status own = *status;
            status.reset();
            read->after = also(GitRepository::withoutOwnFiles(std::move(own)));
            handBack();
        }
    });
}

void GitStatus::applyMarks(Marks marks, bool sameFiles, bool sameFolders, const QByteArray& data)
{
    m_filesBytes = data;
    // The old marks of a big status take a while to free: they go on a worker thread.
    if (!sameFiles) {
        QThreadPool::globalInstance()->start([old = std::exchange(m_files, std::move(marks.files))] {});
        emit filesChanged();
        bumpVersion();
    }
    if (!sameFolders) {
        QThreadPool::globalInstance()->start([old = std::exchange(m_changedFolders, std::move(marks.changedFolders))] {});
        emit changedFoldersChanged();
    }
}

void GitStatus::headText(const QString& path, std::function<void(std::optional<QString>)> done)
{
    const auto cached = m_headTexts.constFind(path);
    if (cached != m_headTexts.cend())
        return done(*cached);
    if (!m_git || !m_repoRoot)
        return done(std::nullopt);
    const QString file = FileTree::canonicalPath(QDir(m_project.rootURL).filePath(path));
    const QString root = FileTree::canonicalPath(*m_repoRoot);
    if (!file.startsWith(root + u'/'))
        return done(std::nullopt);
    const QString relative = file.mid(root.size() + 1);
    const QPointer<GitStatus> self(this);
    const std::optional<QString> headAtAsk = m_head;
    run({QStringLiteral("show"), QStringLiteral("HEAD:") + relative}, *m_repoRoot,
        [self, path, headAtAsk, done](const GitOutput& output) {
            if (!self)
                return;
            const std::optional<QString> text = output.status == 0 ? strictUtf8(output.data) : std::nullopt;
            // A HEAD that moved meanwhile makes the answer stale: it is not kept.
            if (self->m_head == headAtAsk)
                self->m_headTexts.insert(path, text);
            done(text);
        });
}

} // namespace wexly
