// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/navigator/ProjectSearchModel.h"

#include "services/platform/BlockingWork.h"
#include "services/platform/Clock.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPromise>
#include <QtCore/QTextBoundaryFinder>

namespace wexly {

namespace {

// Characters as the person sees them, counted up to `enough`.
int graphemesUpTo(const QString& text, int enough)
{
    // An accented letter built from two code points counts once. Stopping at `enough` keeps a long
    // query as cheap as a short one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (count < enough && finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

// The default routine just forwards to the search service; setRoutine swaps it.
ProjectSearchModel::ProjectSearchModel(QString root, QObject* parent)
    : QObject(parent), m_root(std::move(root)),
      m_routine([](const QString& query, const ProjectSearch::Options& options, const QString& root,
                   const QHash<QString, QString>& unsaved, const ProjectSearch::Cancelled& cancelled) {
          return ProjectSearch::search(query, options, root, unsaved, cancelled);
      })
{
}

ProjectSearchModel::~ProjectSearchModel()
{
    // The worker is not waited for. It shares the flag and holds its own copies, so it can finish
    // after the model is gone.
    if (m_cancel)
        m_cancel->store(true);
}

void ProjectSearchModel::setQuery(const QString& value)
{
    if (m_query == value)
        return;
    m_query = value;
    emit queryChanged();
}

void ProjectSearchModel::setOptions(const ProjectSearch::Options& value)
{
    if (m_options == value)
        return;
    m_options = value;
    emit optionsChanged();
}

void ProjectSearchModel::setShowsReplace(bool value)
{
    if (m_showsReplace == value)
        return;
    m_showsReplace = value;
    emit showsReplaceChanged();
}

void ProjectSearchModel::setReplacement(const QString& value)
{
    if (m_replacement == value)
        return;
    m_replacement = value;
    emit replacementChanged();
}

void ProjectSearchModel::setReplaceProgress(const std::optional<ReplaceProgress>& value)
{
    // Cleared ahead of the equality check, so a stop request cannot carry over into the next
    // replace.
    if (!value)
        m_replaceStopAsked = false;
    if (m_replaceProgress == value)
        return;
    m_replaceProgress = value;
    emit replaceProgressChanged();
}

void ProjectSearchModel::stopReplace()
{
    if (m_replaceProgress)
        m_replaceStopAsked = true;
}

void ProjectSearchModel::setSelected(const std::optional<ProjectSearch::Match>& value)
{
    if (m_selected == value)
        return;
    m_selected = value;
    emit selectedChanged();
}

void ProjectSearchModel::setIsSearching(bool value)
{
    if (m_isSearching == value)
        return;
    m_isSearching = value;
    emit isSearchingChanged();
}

void ProjectSearchModel::schedule()
{
    // Both steps are needed: the flag makes a running routine stop early, and the new number shuts
    // out a result that was finished before the flag was seen.
    ++m_generation;
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    if (m_pause)
        m_pause->stop();
    // A plain "a" clears the results, while "a" as a regex runs. The run replaced above cannot
    // fill them again.
    if (graphemesUpTo(m_query, 2) < (m_options.regex ? 1 : 2)) {
        publish({});
        setIsSearching(false);
        return;
    }
    setIsSearching(true);
    // Taken now and not in start(), so changes made during the pause wait for the next schedule().
    m_runQuery = m_query;
    m_runOptions = m_options;
    m_runUnsaved = unsavedTexts ? unsavedTexts() : QHash<QString, QString>();
    // One timer serves every run. It was stopped above, so steady typing keeps pushing the search
    // back.
    if (!m_pause)
        m_pause = Clock::shared().makeTimer(pauseMs, Clock::TimerKind::singleShot, [this] { start(); });
    m_pause->start();
}

void ProjectSearchModel::start()
{
    const quint64 generation = m_generation;
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    auto* watcher = new QFutureWatcher<ProjectSearch::Result>(this);
    // Connected before the future is set, so that a run that ends at once is still noticed.
    connect(watcher, &QFutureWatcher<ProjectSearch::Result>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // An outdated run must leave before the reset below, or it would drop the newer run's
        // flag. A future without a result has nothing to read.
        if (generation != m_generation || watcher->future().resultCount() == 0)
            return;
        m_cancel.reset();
        publish(watcher->future().result());
        setIsSearching(false);
    });
    // A promise cannot be copied; holding it by shared pointer keeps the lambda copyable.
    auto promise = std::make_shared<QPromise<ProjectSearch::Result>>();
    watcher->setFuture(promise->future());
    promise->start();
    // The routine works on copies: nothing it reads changes while it runs.
    BlockingWork::start([promise, cancel, routine = m_routine, query = m_runQuery, options = m_runOptions,
                          root = m_root, unsaved = std::move(m_runUnsaved)] {
        promise->addResult(routine(query, options, root, unsaved, [cancel] { return cancel->load(); }));
        promise->finish();
    });
    // A moved-from hash has no promised content, so it is emptied explicitly.
    m_runUnsaved.clear();
}

void ProjectSearchModel::publish(const ProjectSearch::Result& result)
{
    // Old results stay until a run ends. The parts are set one after another, so a listener to
    // resultsChanged still reads the previous total.
    if (m_results != result.files) {
        m_results = result.files;
        emit resultsChanged();
    }
    if (m_total != result.total) {
        m_total = result.total;
        emit totalChanged();
    }
    if (m_truncated != result.truncated) {
        m_truncated = result.truncated;
        emit truncatedChanged();
    }
}

} // namespace wexly
