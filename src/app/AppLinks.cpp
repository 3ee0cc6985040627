// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppLinks.h"

#include "services/localization/UIText.h"
#include "services/platform/BrowserPage.h"


namespace wexly::AppLinks {

namespace {

bool english() { return UIText::language() == QStringLiteral("en"); }

} // namespace

QUrl site(const QString& path)
{
    return QUrl(origin() + (english() ? QStringLiteral("/en") : QString()) + path);
}

QString origin() { return QStringLiteral("https://wexly.io"); }

QUrl docs() { return site(QStringLiteral("/docs/")); }
QUrl changelog() { return site(QStringLiteral("/docs/changelog/")); }
QUrl releaseNotes() { return site(QStringLiteral("/release-notes/")); }
QUrl download() { return site(QStringLiteral("/download/")); }

bool open(const QUrl& url)
{
    // The four addresses are rebuilt in the current language for each call, so a link made before
    // a change of language no longer matches and is refused.
    if (url != docs() && url != changelog() && url != releaseNotes() && url != download())
        return false;
    return BrowserPage::open(url);
}

} // namespace wexly::AppLinks
