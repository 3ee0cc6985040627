// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/git/SourceControlModel.h"

#include "models/git/GitStatus.h"
#include "services/ai/ModelProvider.h"
#include "services/ai/ProviderErrorText.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/project/FileTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <vector>

namespace wexly {

namespace {

// Builds the byte paths the index calls take. Callers run it before handing work to perform(), so
// the work owns its paths and doesn't depend on a change list that the next status may replace.
QList<QByteArray> gitPaths(const QList<GitRepository::Change>& changes)
{
    QList<QByteArray> out;
    for (const GitRepository::Change& change : changes)
        out.append(change.gitPath());
    return out;
}

} // namespace

// Hooks the page onto the git state in two ways: the signal covers a repository that comes or
// goes, and readAlso hands over the answers of the status run that the marks use too.
SourceControlModel::SourceControlModel(GitStatus& git, QObject* parent) : QObject(parent), m_git(git)
{
    missingProviderNotice = [] { return UIText::l(QStringLiteral("AI を使うには、設定（⌘,）で API キーを保存してください。")); };
    // A repository that went (its ".git" deleted, its folder gone) leaves nothing of itself on
    // the page; one found again is read at once.
    connect(&m_git, &GitStatus::isRepositoryChanged, this, [this] {
        // History is asked for here because forgetRepository() emptied branches, commits and
        // stashes when the repository was lost.
        if (m_git.repository())
            return refresh(true);
        forgetRepository();
    });
    m_git.readAlso = [this](const Expected<QByteArray, GitError>& answer) { return readStatus(answer); };
}

// Empties what was read from the repository. A signal goes out only for a part that really held
// something, so calling this twice is harmless. The message and the amend choice are left as they
// are.
void SourceControlModel::forgetRepository()
{
    setStatus(std::nullopt);
    setError(std::nullopt);
    if (m_hasRemote) {
        m_hasRemote = false;
        emit hasRemoteChanged();
    }
    if (!m_branches.isEmpty()) {
        m_branches.clear();
        emit branchesChanged();
    }
    if (!m_commits.isEmpty()) {
        m_commits.clear();
        emit commitsChanged();
    }
    if (!m_stashes.isEmpty()) {
        m_stashes.clear();
        emit stashesChanged();
    }
}

// readAlso holds a bare `this`, and the git state is only referenced here, not owned, so the hook
// has to be taken back before this object is gone.
SourceControlModel::~SourceControlModel() { m_git.readAlso = nullptr; }

std::optional<GitRepository> SourceControlModel::repository() const { return m_git.repository(); }

// ---- state

void SourceControlModel::setMessage(const QString& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

// Turning amend on with a blank message fetches the last commit's message as a starting point.
// Text already typed is kept, and turning amend off leaves the message alone.
void SourceControlModel::setAmend(bool amend)
{
    if (m_amend == amend)
        return;
    m_amend = amend;
    emit amendChanged();
    if (!amend || !m_message.trimmed().isEmpty())
        return;
    const std::optional<GitRepository> repo = repository();
    if (!repo)
        return;
    const QPointer<SourceControlModel> self(this);
    repo->lastCommitMessage(this, [self](const std::optional<QString>& text) {
        if (self && text)
            self->setMessage(*text);
    });
}

void SourceControlModel::clearError() { setError(std::nullopt); }

// Nothing means idle. An empty string still means busy, only without a label to show, so test for
// presence and not for emptiness.
void SourceControlModel::setBusy(std::optional<QString> busy)
{
    if (m_busy == busy)
        return;
    m_busy = std::move(busy);
    emit busyChanged();
}

void SourceControlModel::setError(std::optional<GitError> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

// Swaps in a status together with the items made from it, so the two can't drift apart. When no
// items come along, items() makes them on the first ask.
void SourceControlModel::setStatus(std::optional<GitRepository::Status> status, std::optional<QList<Item>> items)
{
    // An equal status keeps the old items and the remembered bytes, and sends no signal.
    if (m_status == status)
        return;
    // The bytes belong to the status being replaced. readStatus() puts the new ones in after this
    // call; any other caller leaves them empty, so the next answer is parsed in full.
    m_statusBytes.clear();
    // A big status takes a while to free: the old one goes on a worker thread.
    QThreadPool::globalInstance()->start(
        [old = std::exchange(m_status, std::move(status)), oldItems = std::exchange(m_items, std::move(items))] {});
    emit statusChanged();
}

void SourceControlModel::setDone(std::optional<QString> done)
{
    if (m_done == done)
        return;
    m_done = std::move(done);
    emit doneChanged();
}

void SourceControlModel::setSuggesting(bool suggesting)
{
    if (m_suggesting == suggesting)
        return;
    m_suggesting = suggesting;
    emit suggestingChanged();
}

// Shows a confirmation for doneMs. The text is expected to be localized already, which
// flashOnSuccess() does for its callers.
void SourceControlModel::flash(const QString& text)
{
    setDone(text);
    const QPointer<SourceControlModel> self(this);
    // A new confirmation replaces the old one and its timer with it.
    m_doneTimer = Clock::shared().startSingleShot(doneMs, [self] {
        if (self)
            self->setDone(std::nullopt);
    });
}

// ---- derived

const QList<SourceControlModel::Item>& SourceControlModel::items() const
{
    // Made on demand and kept until setStatus() swaps it. The returned reference is good only
    // until then.
    if (!m_items)
        m_items = items(m_status);
    return *m_items;
}

// With no previous list nothing can be kept, so this takes the full sort.
QList<SourceControlModel::Item> SourceControlModel::items(const std::optional<GitRepository::Status>& status)
{
    return items(status, {});
}

QList<SourceControlModel::Item> SourceControlModel::items(const std::optional<GitRepository::Status>& status,
                                                          const QList<Item>& previous)
{
    if (!status)
        return {};
    // What each item is made of: its staged and unstaged changes, by index. The items are made
    // once, in their final order, at the end: a big status is 100,000 changes and more.
    struct Parts {
        // -1 means the path has no change on that side. At least one of the two is set in each
        // part, and path() relies on that.
        qsizetype staged = -1;
        qsizetype unstaged = -1;
        const QString& path(const GitRepository::Status& s) const
        {
            return staged >= 0 ? s.staged.at(staged).path : s.unstaged.at(unstaged).path;
        }
    };
    std::vector<Parts> parts;
    parts.reserve(size_t(status->staged.size() + status->unstaged.size()));
    // Keyed by views of the status's paths, which outlive it; a value is a part's index + 1, so
    // that the one lookup that finds a path also makes its slot.
    QHash<QStringView, qsizetype> at;
    at.reserve(status->staged.size() + status->unstaged.size());
    for (qsizetype i = 0; i < status->staged.size(); ++i) {
        // operator[] gives a path not seen before the value 0, which is why indexes are stored
        // plus one. The first part is stored as 1.
        qsizetype& slot = at[QStringView(status->staged.at(i).path)];
        if (slot == 0) {
            parts.push_back({i, -1});
            slot = qsizetype(parts.size());
        } else
            parts[size_t(slot - 1)] = {i, -1};
    }
    for (qsizetype i = 0; i < status->unstaged.size(); ++i) {
        qsizetype& slot = at[QStringView(status->unstaged.at(i).path)];
        if (slot == 0) {
            parts.push_back({-1, i});
            slot = qsizetype(parts.size());
        } else
            parts[size_t(slot - 1)].unstaged = i;
    }
    const auto pathOf = [&](qsizetype index) -> const QString& { return parts[size_t(index)].path(*status); };
    // The paths the last list held keep their order; only the new ones are sorted, then each is
    // put in place by a binary search: a change or two in a big status costs a pass, not a
    // sort. The order is total (naturalOrder's), so this is the list a sort afresh makes.
    const qsizetype count = qsizetype(parts.size());
    QList<qsizetype> kept;
    kept.reserve(count);
    // Tells which parts already have their place from the previous list. It also keeps a path that
    // occurs twice there from being taken twice.
    std::vector<bool> placed(size_t(count), false);
    for (const Item& item : previous) {
        // A previous path that is no longer in the status isn't found and simply drops out. The
        // stored value minus one is the part's index.
        if (const auto it = at.constFind(QStringView(item.change.path)); it != at.cend() && !placed[size_t(*it - 1)]) {
            placed[size_t(*it - 1)] = true;
            kept.append(*it - 1);
        }
    }
    // The lookup is finished, so its memory is given back before the sorting starts.
    at = {};
    QStringList fresh;
    QList<qsizetype> freshIndexes;
    for (qsizetype i = 0; i < count; ++i) {
        if (!placed[size_t(i)]) {
            fresh.append(pathOf(i));
            // Runs in step with `fresh`: position k in one is position k in the other, which turns
            // the sorted positions back into part indexes later.
            freshIndexes.append(i);
        }
    }
    QList<qsizetype> order;
    order.reserve(count);
    // When most paths are new, merging would save nothing, so everything is sorted at once. The
    // first list ends up here, with nothing kept. An empty status goes to the other branch and
    // gives an empty order.
    if (kept.size() < fresh.size()) {
        QStringList paths;
        paths.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            paths.append(pathOf(i));
        order = FileTree::naturalOrder(paths);
    } else {
        // Must rank paths as naturalOrder() does, because the binary search is only right on a
        // list sorted by the same rule. Paths that compare as naturally equal are told apart by
        // plain string order.
        const auto before = [&pathOf](qsizetype a, qsizetype b) {
            const QString& x = pathOf(a);
            const QString& y = pathOf(b);
            const int natural = FileTree::naturalCompare(x, y);
            return natural != 0 ? natural < 0 : x < y;
        };
        // `from` only moves forward, since the new paths arrive sorted too. With a, c, e kept and
        // b, d new: b copies a and goes in, d copies c and goes in, and the loop after this one
        // adds e.
        auto from = kept.cbegin();
        for (const qsizetype index : FileTree::naturalOrder(fresh)) {
            // naturalOrder() answers with positions in `fresh`, while `kept` and `order` hold part
            // indexes, hence the translation.
            const qsizetype added = freshIndexes[index];
            const auto to = std::upper_bound(from, kept.cend(), added, before);
            for (; from != to; ++from)
                order.append(*from);
            order.append(added);
        }
        // Kept paths that sort after the last new one. With no new paths this copies the whole
        // kept list.
        for (; from != kept.cend(); ++from)
            order.append(*from);
    }
    QList<Item> sorted;
    sorted.reserve(count);
    for (const qsizetype index : order) {
        const Parts& p = parts[size_t(index)];
        if (p.staged < 0) {
            const Change& unstaged = status->unstaged.at(p.unstaged);
            sorted.append(Item{unstaged, Item::Inclusion::excluded, std::nullopt, unstaged});
        } else if (p.unstaged < 0) {
            const Change& staged = status->staged.at(p.staged);
            sorted.append(Item{staged, Item::Inclusion::included, staged, std::nullopt});
        } else {
            const Change& staged = status->staged.at(p.staged);
            // With both sides present the staged change is the one shown as the item's own, and
            // both stay available for staging and unstaging.
            sorted.append(Item{staged, Item::Inclusion::partly, staged, status->unstaged.at(p.unstaged)});
        }
    }
    return sorted;
}

// The branch name comes first, then the short hash of a detached HEAD. An empty label means
// neither is known.
QString SourceControlModel::branchLabel(const std::optional<GitRepository::Status>& status)
{
    if (!status)
        return {};
    if (status->branch)
        return *status->branch;
    if (status->headShort)
        return UIText::l(QStringLiteral("切り離し %@"), {*status->headShort});
    return {};
}

bool SourceControlModel::canCommit(const std::optional<GitRepository::Status>& status, const std::optional<QString>& busy,
                                   const QString& message, bool amend)
{
    // Amending is allowed with nothing staged, since it may change just the message. A message of
    // blanks counts as empty, and commit() trims it the same way.
    return status && !busy && !message.trimmed().isEmpty() && (!status->staged.isEmpty() || amend);
}

// The status names paths from the repository root, while `path` is relative to the project. Each
// conflict is therefore made absolute and then relative to the project; one outside the project
// never matches.
std::optional<GitRepository::Change> SourceControlModel::conflictedChange(const QString& path) const
{
    const std::optional<GitRepository> repo = repository();
    if (!repo || !m_status)
        return std::nullopt;
    for (const Change& change : m_status->conflicted) {
        const std::optional<QString> relative = FileTree::relativeIfInside(QDir(repo->root).filePath(change.path), m_git.project());
        if (relative && *relative == path)
            return change;
    }
    return std::nullopt;
}

// ---- reads

void SourceControlModel::refresh(bool includeHistory, Finished finished)
{
    // Counts refreshes under way, as several can overlap. Each way out of this method has to call
    // the wrapped `finished` exactly once, or settleRefresh() waits forever.
    ++m_refreshing;
    const QPointer<SourceControlModel> self(this);
    finished = [self, finished = std::move(finished)] {
        if (finished)
            finished();
        // The caller's callback has just run and may have deleted the model, so `self` is looked
        // at only now. Waiters go on when the last overlapping refresh ends.
        if (!self || --self->m_refreshing > 0)
            return;
        // The list is taken out first, so a waiter that asks to wait again lands in a new list and
        // not in the one being walked.
        const QList<Finished> waiters = std::exchange(self->m_refreshWaiters, {});
        for (const Finished& waiter : waiters)
            waiter();
    };
    const std::optional<GitRepository> repo = repository();
    if (!repo) {
        setStatus(std::nullopt);
        return finished();
    }
    const GitRepository r = *repo;
    // The status and the rest are read side by side; `finished` once both are in. The status
    // comes from the git state's own run, which the file tree's marks share.
    auto waiting = std::make_shared<int>(2);
    const Finished both = [waiting, finished] {
        if (--*waiting == 0)
            finished();
    };
    m_git.readStatus(both);
    refreshRest(r, includeHistory, both);
}

// Starts on the main thread, where it copies what the worker needs. The work it returns compares
// and builds items off that thread, and the closure returned from there applies the result back on
// the main thread.
GitStatus::ReadWork SourceControlModel::readStatus(const Expected<QByteArray, GitError>& answer)
{
    if (!answer) {
        // A failed read leaves the last good status on the page and only adds the error.
        setError(answer.error());
        return {};
    }
    // The same answer as last time: nothing of the page needs doing again.
    if (m_status && *answer == m_statusBytes)
        return {};
    struct Read {
        GitRepository::Status status;
        QList<Item> items;
        bool same = false;
    };
    const QPointer<SourceControlModel> self(this);
    return [self, data = *answer, previous = m_status, shown = m_items ? *m_items : QList<Item>()](
               GitRepository::Status status) mutable -> GitStatus::AfterRead {
        // Shared, because the closure that carries it back is a std::function and must be
        // copyable, while the status and items inside are to be moved and not copied.
        auto read = std::make_shared<Read>();
        // Different bytes can still parse to an equal status. Then only the remembered bytes
        // change, and the page gets no signal.
        read->same = previous == status;
        previous.reset(); // freed here, not on the main thread
        if (!read->same) {
            read->status = std::move(status);
            read->items = items(read->status, shown);
        }
        // Drops this copy of the shown items here, so that if it is the last one, the worker does
        // the freeing.
        shown = {};
        return [self, data, read] {
            if (!self)
                return;
            if (!read->same)
                self->setStatus(std::move(read->status), std::move(read->items));
            // Has to follow setStatus(), which clears these bytes.
            self->m_statusBytes = data;
        };
    };
}

// Reads the remote, branches, commits and stashes one after another, each asked from the answer
// before it. `finished` runs at the end of the chain, or right after the remote when history isn't
// wanted. Each list signals only when it differs.
void SourceControlModel::refreshRest(const GitRepository& r, bool includeHistory, Finished finished)
{
    const QPointer<SourceControlModel> self(this);
    r.hasRemote(this, [self, r, includeHistory, finished](bool hasRemote) {
        if (self->m_hasRemote != hasRemote) {
            self->m_hasRemote = hasRemote;
            emit self->hasRemoteChanged();
        }
        if (!includeHistory)
            return finished();
        r.branches(self, [self, r, finished](const QList<GitRepository::Branch>& branches) {
            if (self->m_branches != branches) {
                self->m_branches = branches;
                emit self->branchesChanged();
            }
            r.log(50, std::nullopt, self, [self, r, finished](const QList<GitRepository::Commit>& commits) {
                if (self->m_commits != commits) {
                    self->m_commits = commits;
                    emit self->commitsChanged();
                }
                r.stashes(self, [self, finished](const QList<GitRepository::Stash>& stashes) {
                    if (self->m_stashes != stashes) {
                        self->m_stashes = stashes;
                        emit self->stashesChanged();
                    }
                    finished();
                });
            });
        });
    });
}

// Calls back at once when no refresh is running, otherwise when the overlapping ones have all
// ended.
void SourceControlModel::settleRefresh(Finished finished)
{
    if (m_refreshing == 0)
        return finished();
    m_refreshWaiters.append(std::move(finished));
}

// Rereads the marks and the page after git changed something. onChanged runs before `finished`,
// and both wait for the two reads, so they see the new state. Neither is called once the model is
// gone.
void SourceControlModel::afterChange(bool withHistory, Finished finished)
{
    const QPointer<SourceControlModel> self(this);
    // Both asked in one turn: the page and the marks share one status run.
    auto waiting = std::make_shared<int>(2);
    const Finished both = [self, waiting, finished] {
        if (--*waiting > 0 || !self)
            return;
        if (self->onChanged)
            self->onChanged();
        if (finished)
            finished();
    };
    m_git.refresh(both);
    refresh(withHistory, both);
}

// Calls back when no index work is running or queued. Operations that depend on what is staged go
// through here first, so that earlier ticks count.
void SourceControlModel::settleIndex(Finished finished)
{
    if (!m_indexRunning && m_indexQueue.empty())
        return finished();
    m_settleWaiters.append(std::move(finished));
}

// ---- the index queue

void SourceControlModel::enqueueIndex(Work work)
{
    m_indexQueue.push_back(std::move(work));
    runIndexQueue();
}

// Runs index changes strictly one at a time, in the order asked. m_indexRunning stays set until
// the reread after a change is over, so the next work starts from a fresh status.
void SourceControlModel::runIndexQueue()
{
    if (m_indexRunning)
        return;
    // Reached when the last work has settled. The waiters are moved out first because one of them
    // may queue new work or wait again.
    if (m_indexQueue.empty()) {
        const QList<Finished> waiters = std::exchange(m_settleWaiters, {});
        for (const Finished& waiter : waiters)
            waiter();
        return;
    }
    const std::optional<GitRepository> repo = repository();
    Work work = std::move(m_indexQueue.front());
    m_indexQueue.pop_front();
    // With no repository the work is dropped and the next one tried, so the queue still drains and
    // its waiters are released.
    if (!repo)
        return runIndexQueue();
    m_indexRunning = true;
    const QPointer<SourceControlModel> self(this);
    work(*repo, [self](std::optional<GitError> error) {
        if (!self)
            return;
        // An error is shown but doesn't stop the queue; the status is reread and the next work
        // runs all the same.
        if (error)
            self->setError(std::move(error));
        self->afterChange(false, [self] {
            self->m_indexRunning = false;
            self->runIndexQueue();
        });
    });
}

// Ticking an item stages its unstaged part, and unticking unstages its staged part. A partly
// included item has both, so it can go either way; an item lacking the needed part is passed over.
void SourceControlModel::setIncluded(const QList<Item>& items, bool included)
{
    const bool noCommits = m_status && m_status->noCommits;
    QList<QByteArray> paths;
    for (const Item& item : items) {
        const std::optional<Change>& part = included ? item.unstaged : item.staged;
        if (part)
            paths.append(part->gitPath());
    }
    enqueueIndex([paths, included, noCommits, self = QPointer<SourceControlModel>(this)](const GitRepository& repo,
                                                                                         GitRepository::Done done) {
        if (included)
            repo.stage(paths, self, std::move(done));
        else
            repo.unstage(paths, noCommits, self, std::move(done));
    });
}

void SourceControlModel::toggleHunk(const GitPatch::Hunk& hunk, const GitPatch& patch, bool staged)
{
    // The patch text is made now, since the work may wait in the queue and the references may not
    // last that long.
    const QByteArray text = patch.patch(hunk);
    enqueueIndex([text, staged, self = QPointer<SourceControlModel>(this)](const GitRepository& repo, GitRepository::Done done) {
        repo.apply(text, true, staged, self, std::move(done));
    });
}

// ---- operations

void SourceControlModel::perform(const std::optional<QString>& label, Work work, std::function<void(bool)> finished)
{
    // Filled in once here, so the paths below can call it without testing.
    if (!finished)
        finished = [](bool) {};
    const std::optional<GitRepository> repo = repository();
    // One operation at a time: a second one is refused and not queued, and its caller is told
    // false at once.
    if (!repo || m_busy)
        return finished(false);
    // Without a label the model is still marked busy, with an empty string, so that the check
    // above holds for silent operations too.
    setBusy(label ? UIText::l(*label) : QString());
    setError(std::nullopt);
    const QPointer<SourceControlModel> self(this);
    work(*repo, [self, finished](std::optional<GitError> error) {
        if (!self)
            return;
        // Busy ends before the reread, but `finished` comes after it. A follow-up started from
        // `finished` therefore isn't refused because of this operation, and it sees the new
        // status. sync() and stageAllAndCommit() depend on both.
        self->setBusy(std::nullopt);
        const bool ok = !error;
        if (error)
            self->setError(std::move(error));
        self->afterChange(true, [finished, ok] { finished(ok); });
    });
}

namespace {

// Fits a callback without a result to perform(), which reports success or failure. It may be
// empty.
std::function<void(bool)> ignoring(SourceControlModel::Finished finished)
{
    return [finished = std::move(finished)](bool) {
        if (finished)
            finished();
    };
}

} // namespace

// Flashes only on success, yet calls `finished` either way. The text is localized here, when it is
// shown, so callers pass the source string.
std::function<void(bool)> SourceControlModel::flashOnSuccess(const QString& text, Finished finished)
{
    return [self = QPointer<SourceControlModel>(this), text, finished](bool ok) {
        if (ok && self)
            self->flash(UIText::l(text));
        if (finished)
            finished();
    };
}

void SourceControlModel::stage(const QList<Change>& changes, Finished finished)
{
    const QList<QByteArray> paths = gitPaths(changes);
    perform(std::nullopt, [paths, this](const GitRepository& repo, GitRepository::Done done) { repo.stage(paths, this, done); },
            ignoring(std::move(finished)));
}

void SourceControlModel::unstage(const QList<Change>& changes, Finished finished)
{
    const QList<QByteArray> paths = gitPaths(changes);
    // Read before the work starts, and passed on because unstaging is told whether the repository
    // has any commit yet.
    const bool noCommits = m_status && m_status->noCommits;
    perform(std::nullopt,
            [paths, noCommits, this](const GitRepository& repo, GitRepository::Done done) { repo.unstage(paths, noCommits, this, done); },
            ignoring(std::move(finished)));
}

void SourceControlModel::stageAll(Finished finished)
{
    if (!m_status)
        return finished ? finished() : void();
    stage(m_status->unstaged, std::move(finished));
}

void SourceControlModel::unstageAll(Finished finished)
{
    if (!m_status)
        return finished ? finished() : void();
    unstage(m_status->staged, std::move(finished));
}

void SourceControlModel::discard(const QList<Change>& changes, Finished finished)
{
    perform(std::nullopt, [changes, this](const GitRepository& repo, GitRepository::Done done) { repo.discard(changes, this, done); },
            ignoring(std::move(finished)));
}

void SourceControlModel::commit(Finished finished)
{
    const QPointer<SourceControlModel> self(this);
    // Ticks still in the queue must reach git and the status first; otherwise canCommit() would
    // judge, and the commit would hold, an older index.
    settleIndex([self, finished] {
        if (!self)
            return;
        if (!self->canCommit())
            return finished ? finished() : void();
        // Both are copied, so edits made while the commit runs don't alter it.
        const QString text = self->m_message.trimmed();
        const bool amending = self->m_amend;
        self->perform(QStringLiteral("コミットしています…"),
                      [text, amending, self](const GitRepository& repo, GitRepository::Done done) {
                          repo.commit(text, amending, self, done);
                      },
                      [self, amending, finished](bool ok) {
                          if (ok) {
                              // The message is cleared only on success, so a failed commit keeps
                              // the text. setAmend(false) then doesn't fetch the old message into
                              // the empty field.
                              self->setMessage(QString());
                              self->setAmend(false);
                              self->flash(UIText::l(amending ? QStringLiteral("直前のコミットを直しました") : QStringLiteral("コミットしました")));
                          }
                          if (finished)
                              finished();
                      });
    });
}

void SourceControlModel::stageAllAndCommit(Finished finished)
{
    const QPointer<SourceControlModel> self(this);
    settleIndex([self, finished] {
        if (!self)
            return;
        // commit() starts after the reread that ends the staging, so its canCommit() already
        // counts the files just staged.
        self->stageAll([self, finished] {
            if (self)
                self->commit(finished);
        });
    });
}

void SourceControlModel::push(Finished finished)
{
    // A status not read yet is treated like a branch without upstream, so the push sets one up.
    const bool setUpstream = !m_status || !m_status->upstream;
    perform(QStringLiteral("プッシュしています…"),
            [setUpstream, this](const GitRepository& repo, GitRepository::Done done) { repo.push(setUpstream, this, done); },
            flashOnSuccess(QStringLiteral("プッシュしました"), finished));
}

void SourceControlModel::pull(Finished finished)
{
    perform(QStringLiteral("プルしています…"), [this](const GitRepository& repo, GitRepository::Done done) { repo.pull(this, done); },
            flashOnSuccess(QStringLiteral("プルしました"), finished));
}

void SourceControlModel::fetch(Finished finished)
{
    perform(QStringLiteral("フェッチしています…"), [this](const GitRepository& repo, GitRepository::Done done) { repo.fetch(this, done); },
            flashOnSuccess(QStringLiteral("フェッチしました"), finished));
}

void SourceControlModel::sync(Finished finished)
{
    // A branch without upstream has nothing to pull from: it is published.
    if (!m_status || !m_status->upstream)
        return push(finished);
    perform(QStringLiteral("プルしています…"), [this](const GitRepository& repo, GitRepository::Done done) { repo.pull(this, done); },
            [this, finished](bool ok) {
                if (!ok)
                    return finished ? finished() : void();
                // The status was reread after the pull, so `ahead` is current. At 0 there is
                // nothing to send and the sync ends here; at 2, say, push() follows and shows its
                // own confirmation.
                if (m_status && m_status->ahead == 0 && m_status->upstream) {
                    flash(UIText::l(QStringLiteral("同期しました")));
                    return finished ? finished() : void();
                }
                push(finished);
            });
}

void SourceControlModel::switchTo(const GitRepository::Branch& branch, Finished finished)
{
    perform(QStringLiteral("切り替えています…"),
            [branch, this](const GitRepository& repo, GitRepository::Done done) { repo.switchTo(branch, this, done); },
            [this, name = branch.name, finished](bool ok) {
                if (ok)
                    flash(UIText::l(QStringLiteral("%@ に切り替えました"), {name}));
                if (finished)
                    finished();
            });
}

void SourceControlModel::createBranch(const QString& rawName, std::function<void(bool)> finished)
{
    if (!finished)
        finished = [](bool) {};
    const QString name = rawName.trimmed();
    const std::optional<GitRepository> repo = repository();
    if (!repo)
        return finished(false);
    const QPointer<SourceControlModel> self(this);
    // The name is checked before perform(), so a bad one sets the naming error without marking the
    // model busy or rereading anything.
    repo->isValidBranchName(name, this, [self, name, finished](bool valid) {
        if (!valid) {
            self->setError(GitRepository::namingError());
            return finished(false);
        }
        self->perform(QStringLiteral("ブランチを作っています…"),
                      [name, self](const GitRepository& r, GitRepository::Done done) { r.createBranch(name, self, done); },
                      [self, name, finished](bool ok) {
                          if (ok)
                              self->flash(UIText::l(QStringLiteral("%@ を作って切り替えました"), {name}));
                          finished(ok);
                      });
    });
}

void SourceControlModel::stash(Finished finished)
{
    perform(QStringLiteral("スタッシュしています…"), [this](const GitRepository& repo, GitRepository::Done done) { repo.stash(this, done); },
            flashOnSuccess(QStringLiteral("変更をスタッシュしました"), finished));
}

void SourceControlModel::popStash(const GitRepository::Stash& stash, Finished finished)
{
    perform(QStringLiteral("戻しています…"),
            [stash, this](const GitRepository& repo, GitRepository::Done done) { repo.popStash(stash, this, done); },
            flashOnSuccess(QStringLiteral("スタッシュを適用しました"), finished));
}

void SourceControlModel::dropStash(const GitRepository::Stash& stash, Finished finished)
{
    perform(std::nullopt, [stash, this](const GitRepository& repo, GitRepository::Done done) { repo.dropStash(stash, this, done); },
            ignoring(std::move(finished)));
}

void SourceControlModel::takeSide(const Change& change, bool ours, Finished finished)
{
    const QByteArray path = change.gitPath();
    perform(std::nullopt,
            [path, ours, this](const GitRepository& repo, GitRepository::Done done) {
                const QPointer<SourceControlModel> self(this);
                // Two git steps count as one operation: the file is staged, which settles the
                // conflict, only when taking the side succeeded. On failure the error goes
                // straight to `done`.
                repo.takeSide(path, ours, this, [repo, path, self, done](std::optional<GitError> error) {
                    if (error)
                        return done(std::move(error));
                    repo.stage({path}, self, done);
                });
            },
            ignoring(std::move(finished)));
}

void SourceControlModel::restoreConflict(const Change& change, std::function<void(bool)> finished)
{
    const QByteArray path = change.gitPath();
    // Unlike its neighbours, this hands `finished` on as it is, so the caller learns whether the
    // conflict was restored.
    perform(std::nullopt, [path, this](const GitRepository& repo, GitRepository::Done done) { repo.restoreConflict(path, this, done); },
            std::move(finished));
}

void SourceControlModel::removeConflicted(const Change& change, Finished finished)
{
    const QByteArray path = change.gitPath();
    perform(std::nullopt, [path, this](const GitRepository& repo, GitRepository::Done done) { repo.removeConflicted(path, this, done); },
            ignoring(std::move(finished)));
}

void SourceControlModel::discardHunk(const GitPatch::Hunk& hunk, const GitPatch& patch, Finished finished)
{
    // The text is fixed before the wait, so the hunk the user chose is the one discarded, even if
    // the status changes while the index queue empties.
    const QByteArray text = patch.patch(hunk);
    const QPointer<SourceControlModel> self(this);
    settleIndex([self, text, finished] {
        if (!self)
            return;
        self->perform(std::nullopt,
                      [text, self](const GitRepository& repo, GitRepository::Done done) { repo.apply(text, false, true, self, done); },
                      ignoring(finished));
    });
}

// Can't go through perform(), which needs a known repository. It therefore looks for git, marks
// itself busy and calls onChanged on its own.
void SourceControlModel::initRepository(const QString& folder, Finished finished)
{
    if (!finished)
        finished = [] {};
    if (isBusy())
        return finished();
    const std::optional<QString> git = m_git.locateGit();
    if (!git) {
        setError(GitError{UIText::l(QStringLiteral("git が見つかりません。git を入れてください。")), {}});
        return finished();
    }
    const QPointer<SourceControlModel> self(this);
    // The git state first, so that it knows the root; then the page, and whoever waits.
    const auto reread = [self, finished] {
        self->m_git.refresh([self, finished] {
            if (!self)
                return finished();
            self->refresh(true, [self, finished] {
                if (self->onChanged)
                    self->onChanged();
                finished();
            });
        });
    };
    // A repository already there (its folder made again, say) is read, never made over itself.
    if (GitStatus::gitFolderIsThere(folder))
        return reread();
    setBusy(QString());
    GitRepository{*git, folder}.init(this, [self, reread](const GitOutput& output) {
        self->setBusy(std::nullopt);
        // The reread follows in both cases, so the page shows what is on disk whether or not the
        // init succeeded.
        if (output.status != 0)
            self->setError(GitError::from(output));
        else
            self->flash(UIText::l(QStringLiteral("Git を始めました")));
        reread();
    });
}

} // namespace wexly
