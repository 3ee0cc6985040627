// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QUrl>

namespace wexly::AppLinks {

// The web site's origin: scheme and host, no trailing slash.
QString origin();

// The site's pages in the interface language: Japanese at the root, English under "/en".
QUrl docs();
QUrl changelog();
QUrl releaseNotes();
// Where a copy that cannot update itself gets the new version.
QUrl download();
// The site's page at a path ("/docs/"), in the interface language.
QUrl site(const QString& path);

// Opens one of the pages above in the person's browser; any other address is refused, so
// nothing but our own https pages is ever handed to the desktop. Whether it was handed on.
bool open(const QUrl& url);

} // namespace wexly::AppLinks
