// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppUpdater.h"

#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"

namespace wexly {

namespace {

const QString automaticallyChecksKey = QStringLiteral("update.automaticallyChecks");
const QString automaticallyDownloadsKey = QStringLiteral("update.automaticallyDownloads");

} // namespace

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
    emit statusTextChanged();
}

void AppUpdater::setCanCheck(bool value)
{
    if (m_canCheck == value)
        return;
    m_canCheck = value;
    emit canCheckChanged();
}

void AppUpdater::setCanDownloadAutomatically(bool value)
{
    if (m_canDownloadAutomatically == value)
        return;
    m_canDownloadAutomatically = value;
    emit canDownloadAutomaticallyChanged();
}

bool AppUpdater::automaticallyChecks() const
{
    return Preferences::standard().storedBool(automaticallyChecksKey).value_or(true);
}

void AppUpdater::setAutomaticallyChecks(bool value)
{
    const bool old = automaticallyChecks();
    Preferences::standard().setBool(automaticallyChecksKey, value);
    m_backend->setAutomaticallyChecks(value);
    if (old != value)
        emit automaticallyChecksChanged();
}

bool AppUpdater::automaticallyDownloads() const
{
    return Preferences::standard().storedBool(automaticallyDownloadsKey).value_or(false);
}

void AppUpdater::setAutomaticallyDownloads(bool value)
{
    const bool old = automaticallyDownloads();
    Preferences::standard().setBool(automaticallyDownloadsKey, value);
    m_backend->setAutomaticallyDownloads(value);
    if (old != value)
        emit automaticallyDownloadsChanged();
}

void AppUpdater::setCheckState(CheckState state, const QString& version)
{
    const std::optional<QString> before = statusText();
    m_checkState = state;
    m_checkVersion = version;
    if (state == CheckState::available || state == CheckState::upToDate || state == CheckState::failed) {
        m_lastCheckedAt = Clock::shared().now();
        emit lastCheckedAtChanged();
    }
    if (statusText() != before)
        emit statusTextChanged();
}

std::optional<QString> AppUpdater::statusText() const
{
    if (m_pending && m_pending->isReady())
        return UIText::l(QStringLiteral("%@ をインストールできます。再起動すると更新されます"), {m_pending->version});
    switch (m_checkState) {
    case CheckState::idle:
        return std::nullopt;
    case CheckState::checking:
        return UIText::l(QStringLiteral("更新を確認中…"));
    case CheckState::available:
        return UIText::l(QStringLiteral("%@ に更新できます"), {m_checkVersion});
    case CheckState::downloading:
        return UIText::l(QStringLiteral("%@ をダウンロード中…"), {m_checkVersion});
    case CheckState::downloaded:
        return UIText::l(QStringLiteral("%@ のインストールを準備中…"), {m_checkVersion});
    case CheckState::upToDate:
        return UIText::l(QStringLiteral("利用できる更新はありません"));
    case CheckState::failed:
        return UIText::l(QStringLiteral("更新を確認できませんでした。時間をおいて再度お試しください"));
    }
    return std::nullopt;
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
