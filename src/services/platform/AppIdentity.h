// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::AppIdentity {

// The application's identifier: the name of its own preferences domain.
inline QString bundleIdentifier() { return QStringLiteral("io.wexly.Wexly"); }

// The identifier of earlier builds: the preferences domain settings are copied from once,
// and the service name of every secret-store item.
inline QString legacyIdentifier() { return QStringLiteral("com.wexly.WexlyBoards"); }

} // namespace wexly::AppIdentity
