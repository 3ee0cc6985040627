// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::AppInfo {

// The application's name as people see it.
inline QString displayName() { return QStringLiteral("Wexly"); }

} // namespace wexly::AppInfo
