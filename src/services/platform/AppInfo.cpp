// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppInfo.h"

namespace wexly::AppInfo {

namespace {

// Trims the text and falls back to "0" when nothing is left, so version() and build() never return
// an empty string; " 42 " becomes "42".
QString orZero(const char* text)
{
    const QString value = QString::fromUtf8(text).trimmed();
    return value.isEmpty() ? QStringLiteral("0") : value;
}

} // namespace

QString displayName() { return QStringLiteral("Wexly"); }

#ifndef WEXLY_VERSION
#define WEXLY_VERSION ""
#endif
#ifndef WEXLY_BUILD
#define WEXLY_BUILD ""
#endif

QString version() { return orZero(WEXLY_VERSION); }

QString build() { return orZero(WEXLY_BUILD); }

} // namespace wexly::AppInfo
