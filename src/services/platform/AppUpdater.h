// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one shared, observed wrapper of the software-update machinery. The backend that finds,
// downloads and installs updates comes later; until then the default backend does nothing,
// so no update is ever pending and the actions are inert.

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
        // A check the person asked for; the machinery shows its own window.
        // Seam(the update backend): does nothing until an update server is reachable.
        virtual void checkForUpdates() {}
        // Asks before restarting to install `version`; true to go ahead.
        virtual bool confirmRestart(const QString& version);
        // The person's switches, passed on when they differ from the machinery's own.
        // Seam(the update backend): keeps nothing until an update server is reachable.
        virtual void setAutomaticallyChecks(bool) {}
        // Seam(the update backend): keeps nothing until an update server is reachable.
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
    // Restarts into a ready update when it can, else checks.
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
    bool m_canCheck = false;
    bool m_canDownloadAutomatically = false;
    std::optional<Date> m_lastCheckedAt;
    CheckState m_checkState = CheckState::idle;
    QString m_checkVersion;
};

} // namespace wexly
