// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// Operations an agent may be allowed to do for good without asking.
enum class PermissionCategory { changeOthers, deleteOthers, writeFile, runCommand, otherTool };

QString toString(PermissionCategory category);
// Exact case names only.
bool fromString(QStringView text, PermissionCategory& out);
// Every case in order.
const QList<PermissionCategory>& allPermissionCategories();
// The name in the settings sheet and the mode menu, shown as it stands.
QString label(PermissionCategory category);

inline size_t qHash(PermissionCategory category, size_t seed = 0) noexcept
{
    return ::qHash(int(category), seed);
}

} // namespace wexly
