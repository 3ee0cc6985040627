// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/PermissionCategory.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Names the permission categories, lists them and gives their Japanese labels; the list is made
// from the same name table that the conversions use.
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

const QList<PermissionCategory>& allPermissionCategories()
{
    // Made once, on the first call; callers share this one list by reference.
    static const QList<PermissionCategory> categories = enumCases<PermissionCategory>(permissionCategoryNames);
    return categories;
}

QString label(PermissionCategory category)
{
    // With no default case, compilers that check enum switches can point out a category that lacks
    // a label.
    switch (category) {
    case PermissionCategory::changeOthers:
        return QStringLiteral("既存の要素を変更");
    case PermissionCategory::deleteOthers:
        return QStringLiteral("既存の要素を削除");
    case PermissionCategory::writeFile:
        return QStringLiteral("ファイルを書き込み");
    case PermissionCategory::runCommand:
        return QStringLiteral("コマンドを実行");
    case PermissionCategory::otherTool:
        return QStringLiteral("その他のツールを使用");
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return {};
}

} // namespace wexly
