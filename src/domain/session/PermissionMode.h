// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/PermissionCategory.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// What an agent may do without asking. `auto_` is stored as "auto".
enum class PermissionMode { confirm, acceptEdits, auto_ };

QString toString(PermissionMode mode);
// Exact, case-sensitive case names; nothing for any other text.
std::optional<PermissionMode> permissionModeFromString(QStringView text);
// Every case in order.
const QList<PermissionMode>& allPermissionModes();
// The short menu name ("Ask", "Accept edits", "Auto").
QString label(PermissionMode mode);
// What the mode allows, as a Japanese interface-text key.
QString explanation(PermissionMode mode);
// Whether the mode by itself asks before an action of the category.
bool asks(PermissionMode mode, PermissionCategory category);

} // namespace wexly
