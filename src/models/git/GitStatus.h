// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The git state of one open project: whether it lies in a working tree, which files are
// changed and how, which folders hold changes, HEAD, and files' texts at HEAD. Everything that
// draws git marks reads it; the source-control model is built on it.

#include "domain/project/Project.h"
#include "models/git/GitFileState.h"
#include "services/git/GitRepository.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class Timer;

class GitStatus final : public QObject {
    Q_OBJECT
public:
    using FileState = GitFileState;

    explicit GitStatus(Project project, QObject* parent = nullptr);
    ~GitStatus() override;

    bool isRepository() const { return m_isRepository; }
    // Project-relative path ("/"-separated) → state, for every changed file of the project.
    const QHash<QString, FileState>& files() const { return m_files; }
    // Every folder that holds, at any depth, a file of files().
    const QSet<QString>& changedFolders() const { return m_changedFolders; }
    const std::optional<QString>& head() const { return m_head; }
    // Raised when the repository is found, HEAD moves or files() changes.
    int version() const { return m_version; }
    const Project& project() const { return m_project; }

    std::optional<FileState> state(const QString& path) const;
    // The runner once git and the repository root are known.
    std::optional<GitRepository> repository() const;

    // The file's text at HEAD, nothing when HEAD has none (read once per path and HEAD).
    void headText(const QString& path, std::function<void(std::optional<QString>)> done);
    // Replaces any pending delayed refresh by one after `afterMs`.
    void scheduleRefresh(int afterMs);
    // Brings every field up to date; `done` after the last git answer.
    void refresh(std::function<void()> done = {});

    // One run of git's status serves the marks and whoever else reads it (the source-control
    // page's model): its answer is parsed once, on a worker, and handed to each.
    // `readAlso` is called on the main thread with each answer that is the newest; it returns
    // the work to do on the worker with the parsed status (nothing: no work), which returns
    // what to do back on the main thread, done only while that answer is still the newest.
    using AfterRead = std::function<void()>;
    using ReadWork = std::function<AfterRead(GitRepository::Status status)>;
    std::function<ReadWork(const Expected<QByteArray, GitError>& answer)> readAlso;
    // Reads git's status for the marks and `readAlso`; `done` once the answer is applied (or
    // dropped with a lost repository). Asks made in one turn share one run, which starts after
    // them; asks made while a run is under way share the next, started when it ends; an ask
    // made while an answer is being applied is answered by it.
    void readStatus(std::function<void()> done);

    // git on PATH, else /usr/bin/git or /usr/local/bin/git when executable.
    static std::optional<QString> findGit();
    static std::optional<QString> findGit(const QString& pathVariable, const QStringList& fallbacks);
    // Where refresh() looks for git; tests replace it.
    std::function<std::optional<QString>()> locateGit = [] { return findGit(); };

    // (repository-relative path, state) of `status --porcelain=v1 -z` output, in record order.
    static QList<std::pair<QByteArray, FileState>> parsePorcelain(const QByteArray& data);
    // (repository-relative path, state) of a parsed status, a path once, as the records of
    // `--porcelain=v1` mark them.
    static QHash<QString, FileState> fileStates(const GitRepository::Status& status);

    // Runs on the thread that reads git's answer into files(), before it reads; tests replace it.
    std::function<void()> whileReading;

signals:
    void isRepositoryChanged();
    void filesChanged();
    void changedFoldersChanged();
    void headChanged();
    void versionChanged();

public:
    // Whether the folder holds a ".git" of its own (a folder or a worktree's file).
    static bool gitFolderIsThere(const QString& root);

private:
    void setRepository(bool value);
    void bumpVersion();
    void forgetRepository();
    void run(const QStringList& arguments, const QString& dir, std::function<void(GitOutput)> done);
    void readHead(std::function<void()> done);
    void startStatusRun();
    void statusAnswered(const GitOutput& output, int generation);
    void endStatusRun();
    struct Marks {
        QHash<QString, FileState> files;
        QSet<QString> changedFolders;
    };
    // Where the project lies in its repository: `prefix` is its repository-relative folder
    // ("" at the root, "a/b/" below it), nothing when the paths must be resolved one by one.
    struct MarksPlace {
        Project project;
        QString repoRoot;
        std::optional<QString> prefix;
    };
    MarksPlace marksPlace() const;
    // Pure, so it may run off the main thread.
    static Marks readMarks(const GitRepository::Status& status, const MarksPlace& place);
    void readOffThread(const QByteArray& data, std::optional<MarksPlace> place, ReadWork also, int generation);
    void applyMarks(Marks marks, bool sameFiles, bool sameFolders, const QByteArray& data);

    Project m_project;
    bool m_isRepository = false;
    QHash<QString, FileState> m_files;
    QSet<QString> m_changedFolders;
    // git's last answer behind files(), and the number of the newest read of it.
    QByteArray m_filesBytes;
    int m_filesGeneration = 0;
    // Who asked for the next run, and whether one is to start; who waits for the run under way,
    // and its number (0: none).
    QList<std::function<void()>> m_statusAsks;
    bool m_statusRunPending = false;
    QList<std::function<void()>> m_statusWaiters;
    int m_lastStatusRun = 0;
    bool m_applyingStatus = false;
    std::optional<QString> m_head;
    int m_version = 0;
    std::optional<QString> m_repoRoot;
    std::optional<QString> m_git;
    std::unique_ptr<Timer> m_refreshTimer;
    QHash<QString, std::optional<QString>> m_headTexts;
};

} // namespace wexly
