// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one shared, observed wrapper of the software-update machinery. The backend finds,
// downloads and installs updates (FeedUpdater, when the configuration names a feed); the
// default backend does nothing, so no update is ever pending and the actions are inert.

#include "domain/core/Date.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class AppUpdater final : public QObject {
    Q_OBJECT
public:
    struct Pending {
        enum class Kind { available, ready };
        Kind kind = Kind::available;
        QString version;
        bool isReady() const { return kind == Kind::ready; }
        static Pending available(QString v) { return {Kind::available, std::move(v)}; }
        static Pending ready(QString v) { return {Kind::ready, std::move(v)}; }
        friend bool operator==(const Pending&, const Pending&) = default;
    };

    // Where the latest check stands, as the backend reports it.
    enum class CheckState { idle, checking, available, downloading, downloaded, upToDate, failed };

    // What the update machinery does for the wrapper.
    class Backend {
    public:
        virtual ~Backend();
        // A check the person asked for.
        virtual void checkForUpdates() {}
        // Asks before restarting to install `version`; true to go ahead.
        virtual bool confirmRestart(const QString& version);
        // The person's switches, passed on when they differ from the machinery's own.
        virtual void setAutomaticallyChecks(bool) {}
        virtual void setAutomaticallyDownloads(bool) {}
    };

    static AppUpdater& shared();
    // Replaces the backend (nullptr: the inert one).
    void setBackend(std::unique_ptr<Backend> backend);

    const std::optional<Pending>& pending() const { return m_pending; }
    // For the backend: a find, a shown update (none) or a download ready to install. Once
    // ready, a later find leaves it ready.
    void setPending(const std::optional<Pending>& value);
    const std::optional<QString>& bandDismissed() const { return m_bandDismissed; }
    void setBandDismissed(const std::optional<QString>& value);
    const std::optional<QString>& justUpdated() const { return m_justUpdated; }
    void setJustUpdated(const std::optional<QString>& value);
    // Handed over with a ready update: installs it and relaunches.
    std::function<void()> installNow;

    // Why this copy cannot install an update itself (not installed, or in a folder it cannot
    // write); nothing when it can. The backend says so.
    const std::optional<QString>& cannotInstallReason() const { return m_cannotInstallReason; }
    void setCannotInstallReason(const std::optional<QString>& value) { m_cannotInstallReason = value; }
    // The application's offer of the download page, saying why (the reason above).
    std::function<void(const QString& reason)> offerDownload;

    // Whether a check can start now; the backend says so (off while none can run).
    bool canCheck() const { return m_canCheck; }
    void setCanCheck(bool value);
    // Whether the machinery can download by itself; the backend says so.
    bool canDownloadAutomatically() const { return m_canDownloadAutomatically; }
    void setCanDownloadAutomatically(bool value);
    // The person's switches, kept in the preferences ("update.automaticallyChecks", on
    // unless a Boolean says off; "update.automaticallyDownloads", off unless a Boolean says
    // on); assigning stores the value and passes it to the backend.
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool value);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool value);
    // When the latest check ended (a find, none or a failure).
    const std::optional<Date>& lastCheckedAt() const { return m_lastCheckedAt; }
    // For the backend: the check's progress; `version` for the states that name one.
    void setCheckState(CheckState state, const QString& version = {});
    CheckState checkState() const { return m_checkState; }
    // The latest check in words, or nothing while nothing is happening.
    std::optional<QString> statusText() const;

    void checkForUpdates();
    void restartToUpdate();

    // What a restart would end, counted by the application over its open projects.
    struct OpenWork {
        int terminals = 0; // terminal tabs whose process still runs
        bool aiWorking = false;
    };
    std::function<OpenWork()> openWork;
    // The application's restart alert: "再起動して … に更新しますか？" with the warning; true for "再起動".
    std::function<bool(const QString& version, const QString& warning)> askRestart;
    // Whether the application may quit now (it asks about unsaved texts).
    std::function<bool()> mayQuit;
    // A restart to `version`, asked as the open work calls for, then cleared with unsaved texts.
    bool confirmRestartAsking(const QString& version) const;
    static std::optional<QString> restartWarning(int openTerminals, bool aiWorking);
    static bool wasUpdated(std::optional<qint64> previousBuild, qint64 currentBuild);
    // Compares this launch's build with the last one's ("update.lastLaunchedBuild") and stores
    // it; a build that is not a whole number stores nothing.
    void recordLaunch(const QString& build, const std::optional<QString>& shortVersion);
    // For the automation harness.
    void showPendingForTesting(const QString& version, bool ready);
    void showUpdatedForTesting(const QString& version);
    // Restarts into a ready update when it can; a found update this copy cannot install
    // offers the download page instead; else checks.
    void primaryAction();

signals:
    void pendingChanged();
    void bandDismissedChanged();
    void justUpdatedChanged();
    void canCheckChanged();
    void canDownloadAutomaticallyChanged();
    void automaticallyChecksChanged();
    void automaticallyDownloadsChanged();
    void lastCheckedAtChanged();
    void statusTextChanged();

private:
    AppUpdater();
    std::unique_ptr<Backend> m_backend;
    std::optional<Pending> m_pending;
    std::optional<QString> m_bandDismissed;
    std::optional<QString> m_justUpdated;
    std::optional<QString> m_cannotInstallReason;
    bool m_canCheck = false;
    bool m_canDownloadAutomatically = false;
    std::optional<Date> m_lastCheckedAt;
    CheckState m_checkState = CheckState::idle;
    QString m_checkVersion;
};

} // namespace wexly
