// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly {

// Operations an agent may be allowed to do for good without asking.
enum class PermissionCategory { changeOthers, deleteOthers, writeFile, runCommand, otherTool };

QString toString(PermissionCategory category);
// Exact case names only.
bool fromString(QStringView text, PermissionCategory& out);

} // namespace wexly
