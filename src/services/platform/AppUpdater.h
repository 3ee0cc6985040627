// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one shared, observed wrapper of the software-update machinery. The backend that finds,
// downloads and installs updates comes later; until then the default backend does nothing,
// so no update is ever pending and the actions are inert.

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

    // What the update machinery does for the wrapper.
    class Backend {
    public:
        virtual ~Backend();
        // A check the person asked for; the machinery shows its own window.
        // Seam(the update backend): does nothing until an update server is reachable.
        virtual void checkForUpdates() {}
        // Asks before restarting to install `version`; true to go ahead.
        virtual bool confirmRestart(const QString& version);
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

    void checkForUpdates();
    void restartToUpdate();
    // Restarts into a ready update when it can, else checks.
    void primaryAction();

signals:
    void pendingChanged();
    void bandDismissedChanged();
    void justUpdatedChanged();

private:
    AppUpdater();
    std::unique_ptr<Backend> m_backend;
    std::optional<Pending> m_pending;
    std::optional<QString> m_bandDismissed;
    std::optional<QString> m_justUpdated;
};

} // namespace wexly
