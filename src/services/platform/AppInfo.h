// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::AppInfo {

// The application's name as people see it.
QString displayName();
// The release, as the build names it ("0" when it names none).
QString version();
// The commit count of the checkout the build was configured from ("0" outside one).
QString build();

} // namespace wexly::AppInfo
