// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/PermissionPolicy.h"

namespace wexly {

// Asks only if the mode does and the category is not always allowed; entrusted items play no part.
bool PermissionPolicy::needsAsking(PermissionCategory category) const
{
    return asks(mode, category) && !alwaysAllowed.contains(category);
}

PermissionPolicy PermissionPolicy::never()
{
    return {PermissionMode::auto_, {}, {}};
}

} // namespace wexly
