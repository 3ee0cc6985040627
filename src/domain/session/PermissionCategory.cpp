// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/PermissionCategory.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
const char* const permissionCategoryNames[] = {"changeOthers", "deleteOthers", "writeFile", "runCommand", "otherTool"};
}

QString toString(PermissionCategory category)
{
    return enumName(category, permissionCategoryNames);
}

bool fromString(QStringView text, PermissionCategory& out)
{
    return enumFromName(text, out, permissionCategoryNames);
}

} // namespace wexly
