// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/IdHash.h"
#include "domain/session/PermissionCategory.h"
#include "domain/session/PermissionMode.h"

#include <QtCore/QSet>

namespace wexly {

// The mode with the project's always-allowed categories and the board items entrusted to a
// run; built afresh whenever a decision is due.
struct PermissionPolicy {
    PermissionMode mode = PermissionMode::confirm;
    QSet<PermissionCategory> alwaysAllowed;
    // Items handed to the run: never asked about, whoever placed them (the board asks leave
    // them out before they look at authors).
    IdSet entrusted;

    // The one decision whether an action must be confirmed first.
    bool needsAsking(PermissionCategory category) const;
    // Asks for nothing: the policy of a run with no project to give one.
    static PermissionPolicy never();

    friend bool operator==(const PermissionPolicy&, const PermissionPolicy&) = default;
};

} // namespace wexly
