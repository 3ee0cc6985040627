// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppUpdater.h"

namespace wexly {

AppUpdater::Backend::~Backend() = default;

// Seam(the update backend): never goes ahead until the backend asks the person.
bool AppUpdater::Backend::confirmRestart(const QString&) { return false; }

AppUpdater::AppUpdater() : m_backend(std::make_unique<Backend>()) {}

AppUpdater& AppUpdater::shared()
{
    static AppUpdater* updater = new AppUpdater;
    return *updater;
}

void AppUpdater::setBackend(std::unique_ptr<Backend> backend)
{
    m_backend = backend ? std::move(backend) : std::make_unique<Backend>();
}

void AppUpdater::setPending(const std::optional<Pending>& value)
{
    if (m_pending && m_pending->isReady() && value && !value->isReady())
        return;
    if (m_pending == value)
        return;
    m_pending = value;
    emit pendingChanged();
}

void AppUpdater::setBandDismissed(const std::optional<QString>& value)
{
    if (m_bandDismissed == value)
        return;
    m_bandDismissed = value;
    emit bandDismissedChanged();
}

void AppUpdater::setJustUpdated(const std::optional<QString>& value)
{
    if (m_justUpdated == value)
        return;
    m_justUpdated = value;
    emit justUpdatedChanged();
}

void AppUpdater::checkForUpdates() { m_backend->checkForUpdates(); }

void AppUpdater::restartToUpdate()
{
    if (!installNow || !m_pending || !m_pending->isReady())
        return;
    if (m_backend->confirmRestart(m_pending->version))
        installNow();
}

void AppUpdater::primaryAction()
{
    if (m_pending && m_pending->isReady() && installNow)
        restartToUpdate();
    else
        checkForUpdates();
}

} // namespace wexly
