// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

namespace wexly::AppSupport {

// The application's own folder for this user's records: "Tessary" in the per-user data
// folder (the one the local store keeps its projects under), or the override when one is set.
QString base();
// Takes the place of the folder for the rest of the process; nothing restores it.
void setOverride(const std::optional<QString>& folder);

} // namespace wexly::AppSupport
