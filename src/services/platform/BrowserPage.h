// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QUrl>

namespace wexly::BrowserPage {

// Hands a web page to the person's browser, with a "url" trace line naming where it goes.
// Whether the desktop took it.
bool open(const QUrl& url);

} // namespace wexly::BrowserPage
