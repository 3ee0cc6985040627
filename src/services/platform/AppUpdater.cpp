// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppUpdater.h"

#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"

namespace wexly {

namespace {

// Keeps the state of software updates for the interface and passes the person's requests on to a
// replaceable backend. The backend reports through setPending(), setCheckState() and the setCan...
// methods, which emit signals on a change; statusText() is derived from the pending update and the
// check state together. The two switches live in the preferences, not in members. Installing goes
// from primaryAction() through restartToUpdate(), which needs a ready update, installNow and the
// backend's consent.
const QString automaticallyChecksKey = QStringLiteral("update.automaticallyChecks");
const QString automaticallyDownloadsKey = QStringLiteral("update.automaticallyDownloads");
const QString lastLaunchedBuildKey = QStringLiteral("update.lastLaunchedBuild");

// A base-10 whole number with an optional sign, nothing else.
std::optional<qint64> wholeNumber(const QString& text)
{
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    // Text that is empty or only a sign has no digits and is refused.
    if (at == text.size())
        return std::nullopt;
    // The digits are checked by hand because toLongLong() would also accept surrounding spaces.
    for (qsizetype i = at; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone can still overflow 64 bits; ok is then false and the text counts as no number.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

AppUpdater::Backend::~Backend() = default;

// The inert backend never restarts.
bool AppUpdater::Backend::confirmRestart(const QString&) { return false; }

AppUpdater::AppUpdater() : m_backend(std::make_unique<Backend>()) {}

AppUpdater& AppUpdater::shared()
{
    // Allocated once and not deleted, so references to it stay valid while the process exits.
    static AppUpdater* updater = new AppUpdater;
    return *updater;
}

void AppUpdater::setBackend(std::unique_ptr<Backend> backend)
{
    // m_backend is never null, which lets the other methods call it without a check.
    m_backend = backend ? std::move(backend) : std::make_unique<Backend>();
}

void AppUpdater::setPending(const std::optional<Pending>& value)
{
    // A ready update is not demoted: with 2.0 ready, a find of 2.1 is dropped. An empty value
    // still clears it, and another ready version replaces it.
    if (m_pending && m_pending->isReady() && value && !value->isReady())
        return;
    if (m_pending == value)
        return;
    m_pending = value;
    emit pendingChanged();
    // The status text names a ready version, so it can change together with the pending update.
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
    // The getter reads the preferences, so the old value must be taken before the new one is
    // stored. The backend is told even when nothing changed; only the signal depends on a
    // difference.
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
    // The text is compared before and after because a new state need not alter it: while an update
    // is ready, its message hides the check state and no signal goes out.
    const std::optional<QString> before = statusText();
    m_checkState = state;
    m_checkVersion = version;
    // Only these three states end a check. Downloading and downloaded leave the time as it is.
    if (state == CheckState::available || state == CheckState::upToDate || state == CheckState::failed) {
        m_lastCheckedAt = Clock::shared().now();
        emit lastCheckedAtChanged();
    }
    if (statusText() != before)
        emit statusTextChanged();
}

std::optional<QString> AppUpdater::statusText() const
{
    // A ready update outranks whatever the latest check says.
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
    // Without a ready update or an install function nothing happens, and the person is not asked
    // either.
    if (!installNow || !m_pending || !m_pending->isReady())
        return;
    if (m_backend->confirmRestart(m_pending->version))
        installNow();
}

std::optional<QString> AppUpdater::restartWarning(int openTerminals, bool aiWorking)
{
    // A count of zero or less means no open terminals; with no AI work either, there is nothing to
    // warn about.
    if (openTerminals <= 0 && !aiWorking)
        return std::nullopt;
    if (openTerminals <= 0)
        return UIText::l(QStringLiteral("作業中の Wexly AI は止まります。"));
    if (!aiWorking)
        return UIText::l(QStringLiteral("開いているターミナルは終了します。"));
    return UIText::l(QStringLiteral("開いているターミナルは終了し、作業中の Wexly AI は止まります。"));
}

bool AppUpdater::wasUpdated(std::optional<qint64> previousBuild, qint64 currentBuild)
{
    // No earlier build, as at a first launch, is not an update. From 41 to 42 is one; 42 to 42 and
    // 43 to 42 are not.
    return previousBuild && *previousBuild < currentBuild;
}

bool AppUpdater::confirmRestartAsking(const QString& version) const
{
    const OpenWork work = openWork ? openWork() : OpenWork{};
    // When there is something to warn about and no askRestart is set, the answer is no. A missing
    // mayQuit, by contrast, counts as consent.
    if (const std::optional<QString> warning = restartWarning(work.terminals, work.aiWorking))
        if (!askRestart || !askRestart(version, *warning))
            return false;
    // Unsaved texts are asked about as for any quit.
    return !mayQuit || mayQuit();
}

void AppUpdater::recordLaunch(const QString& build, const std::optional<QString>& shortVersion)
{
    const std::optional<qint64> current = wholeNumber(build);
    if (!current)
        return;
    Preferences& preferences = Preferences::standard();
    std::optional<qint64> previous;
    // Only a stored whole number counts as the earlier build: 41.0 gives 41, while 41.5 or a
    // string leaves it empty and no update is announced.
    if (const std::optional<JSONValue> stored = preferences.object(lastLaunchedBuildKey);
        stored && stored->isNumber() && stored->number() == double(qint64(stored->number())))
        previous = qint64(stored->number());
    if (wasUpdated(previous, *current))
        setJustUpdated(shortVersion);
    // Stored after the comparison, which needs the old value, and also after a step down, so going
    // up again counts as an update.
    preferences.setInteger(lastLaunchedBuildKey, *current);
}

void AppUpdater::showPendingForTesting(const QString& version, bool ready)
{
    // With no install function, a ready update shown this way cannot start an installation.
    installNow = {};
    setPending(ready ? Pending::ready(version) : Pending::available(version));
}

void AppUpdater::showUpdatedForTesting(const QString& version)
{
    setJustUpdated(version);
}

void AppUpdater::primaryAction()
{
    // A ready update without installNow falls through to a plain check, as does a found one with
    // no reason or no offer to show.
    if (m_pending && m_pending->isReady() && installNow)
        restartToUpdate();
    else if (m_pending && !m_pending->isReady() && m_cannotInstallReason && offerDownload)
        offerDownload(*m_cannotInstallReason);
    else
        checkForUpdates();
}

} // namespace wexly
