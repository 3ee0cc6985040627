// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/search/ProjectSearch.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class Timer;

// The project-wide search of one window: what the person typed, the options, the last
// published run and the flags the panel shows. Each schedule() waits a short pause, then runs
// the routine on the thread pool; a run that a newer one replaced publishes nothing. Main
// thread only.
class ProjectSearchModel final : public QObject {
    Q_OBJECT
public:
    explicit ProjectSearchModel(QString root, QObject* parent = nullptr);
    ~ProjectSearchModel() override;

    static constexpr int pauseMs = 250;

    // Observed; setting a value equal to the current one notifies nobody.
    const QString& query() const { return m_query; }
    void setQuery(const QString& value);
    const ProjectSearch::Options& options() const { return m_options; }
    void setOptions(const ProjectSearch::Options& value);
    bool showsReplace() const { return m_showsReplace; }
    void setShowsReplace(bool value);
    const QString& replacement() const { return m_replacement; }
    void setReplacement(const QString& value);
    const QList<ProjectSearch::FileMatches>& results() const { return m_results; }
    int total() const { return m_total; }
    bool truncated() const { return m_truncated; }
    bool isSearching() const { return m_isSearching; }
    // The match last picked in the result list; no run changes it.
    const std::optional<ProjectSearch::Match>& selected() const { return m_selected; }
    void setSelected(const std::optional<ProjectSearch::Match>& value);
    const QString& root() const { return m_root; }

    // The open editors' texts by canonical absolute path; read when a run is scheduled.
    std::function<QHash<QString, QString>()> unsavedTexts = [] { return QHash<QString, QString>(); };
    // The routine a run calls off the main thread; tests replace it.
    using Routine = std::function<ProjectSearch::Result(const QString& query, const ProjectSearch::Options& options,
                                                        const QString& root, const QHash<QString, QString>& unsaved,
                                                        const ProjectSearch::Cancelled& cancelled)>;
    void setRoutine(Routine routine) { m_routine = std::move(routine); }

    // A replace of many files under way: files done of all, shown with a way to stop it.
    struct ReplaceProgress {
        int done = 0;
        int total = 0;
        friend bool operator==(const ReplaceProgress&, const ReplaceProgress&) = default;
    };
    const std::optional<ReplaceProgress>& replaceProgress() const { return m_replaceProgress; }
    void setReplaceProgress(const std::optional<ReplaceProgress>& value);
    // Asks the replace under way to stop after the file it is at; what is done stays.
    void stopReplace();
    bool replaceStopAsked() const { return m_replaceStopAsked; }

    // Starts a new run for the current query and options and drops the previous one. A query
    // shorter than two characters (one with `regex`) clears the results instead.
    void schedule();

signals:
    void queryChanged();
    void optionsChanged();
    void showsReplaceChanged();
    void replacementChanged();
    void resultsChanged();
    void totalChanged();
    void truncatedChanged();
    void isSearchingChanged();
    void selectedChanged();
    void replaceProgressChanged();

private:
    void start();
    void publish(const ProjectSearch::Result& result);
    void setIsSearching(bool value);

    QString m_root;
    QString m_query;
    ProjectSearch::Options m_options;
    bool m_showsReplace = false;
    QString m_replacement;
    QList<ProjectSearch::FileMatches> m_results;
    int m_total = 0;
    bool m_truncated = false;
    bool m_isSearching = false;
    std::optional<ProjectSearch::Match> m_selected;
    std::optional<ReplaceProgress> m_replaceProgress;
    bool m_replaceStopAsked = false;
    Routine m_routine;

    // What the pending run searches, taken when it was scheduled.
    QString m_runQuery;
    ProjectSearch::Options m_runOptions;
    QHash<QString, QString> m_runUnsaved;
    std::unique_ptr<Timer> m_pause;
    // Counts runs: a finished routine publishes only while its number is the newest.
    quint64 m_generation = 0;
    // Set when a newer run starts, so that the routine of the old one stops early.
    std::shared_ptr<std::atomic_bool> m_cancel;
};

} // namespace wexly
