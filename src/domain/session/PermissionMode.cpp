// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/PermissionMode.h"

namespace wexly {

// Names, lists and describes the permission modes and decides whether a mode asks before an
// action. Reading a name back goes through the list of modes and the same names that are written.
QString toString(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::confirm:
        return QStringLiteral("confirm");
    case PermissionMode::acceptEdits:
        return QStringLiteral("acceptEdits");
    case PermissionMode::auto_:
        return QStringLiteral("auto");
    }
    return {};
}

std::optional<PermissionMode> permissionModeFromString(QStringView text)
{
    // Compares with each mode's written name, so both directions agree. A mode left out of the
    // list could be written but not read back.
    for (const PermissionMode mode : allPermissionModes()) {
        if (text == toString(mode))
            return mode;
    }
    return std::nullopt;
}

const QList<PermissionMode>& allPermissionModes()
{
    static const QList<PermissionMode> modes{PermissionMode::confirm, PermissionMode::acceptEdits, PermissionMode::auto_};
    return modes;
}

QString label(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::confirm:
        return QStringLiteral("Ask");
    case PermissionMode::acceptEdits:
        return QStringLiteral("Accept edits");
    case PermissionMode::auto_:
        return QStringLiteral("Auto");
    }
    return {};
}

QString explanation(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::confirm:
        return QStringLiteral("変える前に聞きます（ボードにすでにある物・ファイル・コマンド）");
    case PermissionMode::acceptEdits:
        return QStringLiteral("ボードとファイルの変更は聞きません。コマンドだけ聞きます");
    case PermissionMode::auto_:
        return QStringLiteral("編集を確認せずに進めます。Wexly AIのシェル実行は毎回確認します。ボードの編集は取り消せます");
    }
    return {};
}

bool asks(PermissionMode mode, PermissionCategory category)
{
    switch (mode) {
    case PermissionMode::confirm:
        return true;
    case PermissionMode::acceptEdits:
        // Changes to the board and to files pass without a question: writeFile gives false,
        // runCommand gives true.
        return category == PermissionCategory::runCommand || category == PermissionCategory::otherTool;
    case PermissionMode::auto_:
        // Holds for each category, so the always-allowed set makes no difference in this mode.
        return false;
    }
    // A value outside the enum falls back to asking, the stricter answer.
    return true;
}

} // namespace wexly
