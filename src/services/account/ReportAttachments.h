// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QString>

namespace wexly::ReportAttachments {

// What an issue report attaches: the two version lines, the newest crash of the last seven
// days, and up to 200 of this process's own log lines of the last 15 minutes. Tokens, keys and
// addresses in URLs are blanked and the home folder is written "~": the text shown under
// "送る内容を見る" is exactly what is sent.
QString collect();
QString collect(Date now, const QString& crashFolder);
// The same blanking, for one line.
QString redacted(const QString& line);

} // namespace wexly::ReportAttachments
