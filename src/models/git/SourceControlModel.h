// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The model behind the source-control page, the per-file diff view and the conflict view:
// the status, the change list with its inclusion states, branches, history and stashes, and
// every operation. Operations run one at a time (a second is dropped while one is busy);
// index changes (include boxes, hunk toggles) run one after another in a queue of their own.

#include "domain/diff/GitPatch.h"
#include "services/git/GitRepository.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class GitStatus;
class ModelProvider;
class ModelStream;
class Timer;

class SourceControlModel final : public QObject {
    Q_OBJECT
public:
    using Change = GitRepository::Change;
    using Finished = std::function<void()>;

    struct Item {
        enum class Inclusion { included, partly, excluded };
        Change change; // the staged change when there is one, else the unstaged one
        Inclusion inclusion = Inclusion::excluded;
        std::optional<Change> staged;
        std::optional<Change> unstaged;
        QString id() const { return change.path; }
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct ProviderChoice {
        std::shared_ptr<ModelProvider> provider;
        QString model;
    };

    explicit SourceControlModel(GitStatus& git, QObject* parent = nullptr);
    ~SourceControlModel() override;

    GitStatus& git() const { return m_git; }
    std::optional<GitRepository> repository() const;

    // ---- state
    const std::optional<GitRepository::Status>& status() const { return m_status; }
    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    bool amend() const { return m_amend; }
    // Turning it on with a blank message fills in the last commit's message.
    void setAmend(bool amend);
    const std::optional<QString>& busy() const { return m_busy; }
    bool isBusy() const { return m_busy.has_value(); }
    const std::optional<GitError>& error() const { return m_error; }
    void clearError();
    const std::optional<QString>& done() const { return m_done; }
    const QList<GitRepository::Branch>& branches() const { return m_branches; }
    const QList<GitRepository::Commit>& commits() const { return m_commits; }
    const QList<GitRepository::Stash>& stashes() const { return m_stashes; }
    bool hasRemote() const { return m_hasRemote; }
    bool suggesting() const { return m_suggesting; }

    // ---- hooks the project model sets
    std::function<std::optional<ProviderChoice>()> suggestProvider = [] { return std::optional<ProviderChoice>(); };
    std::function<QString()> missingProviderNotice;
    std::function<void()> onChanged;
    // Repository-relative paths the AI may not read; their diffs never reach the model.
    std::function<bool(const QString&)> excludedFromAI;

    // ---- derived
    // Worked out once per status: the page, the commit area and the diff view all ask.
    const QList<Item>& items() const;
    QString branchLabel() const { return branchLabel(m_status); }
    bool canCommit() const { return canCommit(m_status, m_busy, m_message, m_amend); }
    static QList<Item> items(const std::optional<GitRepository::Status>& status);
    // The same, sorted faster from the list of the status before: its paths keep their order.
    static QList<Item> items(const std::optional<GitRepository::Status>& status, const QList<Item>& previous);
    static QString branchLabel(const std::optional<GitRepository::Status>& status);
    static bool canCommit(const std::optional<GitRepository::Status>& status, const std::optional<QString>& busy,
                          const QString& message, bool amend);
    std::optional<Change> conflictedChange(const QString& path) const;

    // ---- reads
    // git's answer is parsed, merged and sorted away from the main thread; an answer with the
    // same bytes as the last one applied is not read again.
    void refresh(bool includeHistory, Finished finished = {});
    // Calls back once the refreshes started so far are over.
    void settleRefresh(Finished finished);
    // Calls back once the index changes queued so far have reached the index.
    void settleIndex(Finished finished);

    // ---- the index queue (no busy label)
    void setIncluded(const QList<Item>& items, bool included);
    void toggleHunk(const GitPatch::Hunk& hunk, const GitPatch& patch, bool staged);

    // ---- operations
    void stage(const QList<Change>& changes, Finished finished = {});
    void unstage(const QList<Change>& changes, Finished finished = {});
    void stageAll(Finished finished = {});
    void unstageAll(Finished finished = {});
    void discard(const QList<Change>& changes, Finished finished = {});
    void commit(Finished finished = {});
    void stageAllAndCommit(Finished finished = {});
    void push(Finished finished = {});
    void pull(Finished finished = {});
    void fetch(Finished finished = {});
    void sync(Finished finished = {});
    void switchTo(const GitRepository::Branch& branch, Finished finished = {});
    void createBranch(const QString& name, std::function<void(bool)> finished = {});
    void stash(Finished finished = {});
    void popStash(const GitRepository::Stash& stash, Finished finished = {});
    void dropStash(const GitRepository::Stash& stash, Finished finished = {});
    void takeSide(const Change& change, bool ours, Finished finished = {});
    void restoreConflict(const Change& change, std::function<void(bool)> finished = {});
    void removeConflicted(const Change& change, Finished finished = {});
    void discardHunk(const GitPatch::Hunk& hunk, const GitPatch& patch, Finished finished = {});
    void initRepository(const QString& folder, Finished finished = {});

    // ---- the AI commit message
    void suggestMessage(Finished finished = {});
    static QString commitSystemPrompt(const QStringList& recentSubjects);
    static QString cleanSuggestion(const QString& text);
    static constexpr int suggestionDiffLimit = 60000;
    static constexpr int doneMs = 3000;

signals:
    void statusChanged();
    void messageChanged();
    void amendChanged();
    void busyChanged();
    void errorChanged();
    void doneChanged();
    void branchesChanged();
    void commitsChanged();
    void stashesChanged();
    void hasRemoteChanged();
    void suggestingChanged();

private:
    using Work = std::function<void(const GitRepository&, GitRepository::Done)>;
    void perform(const std::optional<QString>& label, Work work, std::function<void(bool)> finished);
    void afterChange(bool withHistory, Finished finished);
    void enqueueIndex(Work work);
    void runIndexQueue();
    void flash(const QString& text);
    // Shows `text` (a lookup key) when the operation succeeded, then calls `finished`.
    std::function<void(bool)> flashOnSuccess(const QString& text, Finished finished);
    void setBusy(std::optional<QString> busy);
    void setError(std::optional<GitError> error);
    void setStatus(std::optional<GitRepository::Status> status, std::optional<QList<Item>> items = std::nullopt);
    // Each status the git state reads, for the page: what to do with it on the worker.
    std::function<std::function<void()>(GitRepository::Status)> readStatus(const Expected<QByteArray, GitError>& answer);
    void refreshRest(const GitRepository& repo, bool includeHistory, Finished finished);
    void forgetRepository();
    void setDone(std::optional<QString> done);
    void setSuggesting(bool suggesting);
    bool aiExcluded(const QString& path) const;
    void streamSuggestion(const ProviderChoice& choice, const QString& diff, Finished finished);

    GitStatus& m_git;
    std::optional<GitRepository::Status> m_status;
    mutable std::optional<QList<Item>> m_items;
    QByteArray m_statusBytes; // git's output that m_status was read from
    int m_refreshing = 0;
    QList<Finished> m_refreshWaiters;
    QString m_message;
    bool m_amend = false;
    std::optional<QString> m_busy;
    std::optional<GitError> m_error;
    std::optional<QString> m_done;
    QList<GitRepository::Branch> m_branches;
    QList<GitRepository::Commit> m_commits;
    QList<GitRepository::Stash> m_stashes;
    bool m_hasRemote = false;
    bool m_suggesting = false;
    std::unique_ptr<Timer> m_doneTimer;
    std::deque<Work> m_indexQueue;
    bool m_indexRunning = false;
    QList<Finished> m_settleWaiters;
    std::unique_ptr<ModelStream> m_suggestion;
};

} // namespace wexly
