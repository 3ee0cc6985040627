// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/UpdateBand.h"

#include "services/localization/UIText.h"
#include "services/platform/BrowserPage.h"
#include "ui/design/Button.h"
#include "ui/design/NoticeBand.h"

#include <QtWidgets/QBoxLayout>

namespace wexly {

// Turns a pending update into a notice whose buttons act on the shared updater. A window asks
// isShown first, which compares the pending version with the dismissed one: closing the band for
// 2.1 hides it for 2.1, and a pending 2.2 shows it again. Release notes go through the one opener
// that openURL hands out by reference.
std::function<void(const QUrl&)>& UpdateBand::openURL()
{
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { BrowserPage::open(url); };
    return open;
}

bool UpdateBand::isShown(const AppUpdater& updater)
{
    return updater.pending() && updater.pending()->version != updater.bandDismissed();
}

UpdateBand::UpdateBand(AppUpdater::Pending pending, QUrl releaseNotes, QWidget* parent) : QWidget(parent), m_pending(pending)
{
    NoticeBand::Content content;
    content.kind = NoticeBand::Kind::info;
    content.text = pending.isReady() ? UIText::l(QStringLiteral("Wexly %@ の準備ができました"), {pending.version})
                                     : UIText::l(QStringLiteral("Wexly %@ があります"), {pending.version});
    content.actionTitle = UIText::l(pending.isReady() ? QStringLiteral("再起動してアップデート") : QStringLiteral("アップデート"));
    content.action = [] { AppUpdater::shared().primaryAction(); };
    content.secondaryTitle = UIText::l(QStringLiteral("変更点"));
    // Looks the opener up at the click, not now, so one assigned later through openURL also serves
    // bands already built.
    content.secondary = [releaseNotes] { openURL()(releaseNotes); };
    // A copy for the dismiss action, which then names this update even if the updater has moved on
    // to another.
    const QString version = pending.version;
    content.dismiss = [version] { AppUpdater::shared().setBandDismissed(version); };
    content.floating = true;
    m_band = new NoticeBand(content, this);
    if (m_band->actionButton())
        m_band->actionButton()->setObjectName(QStringLiteral("update.action"));
    setObjectName(QStringLiteral("update.band"));
    setAccessibleName(content.text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_band);
}

} // namespace wexly
