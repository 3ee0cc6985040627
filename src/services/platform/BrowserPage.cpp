// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/BrowserPage.h"

#include "services/platform/TraceLog.h"

#include <QtGui/QDesktopServices>

namespace wexly::BrowserPage {

// Traces the address in the form TraceLog::urlText() gives it, then asks the desktop to open it.
bool open(const QUrl& url)
{
    TraceLog::trace(u"url", [&] { return QStringLiteral("page opened: ") + TraceLog::urlText(url); });
    return QDesktopServices::openUrl(url);
}

} // namespace wexly::BrowserPage
