// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

namespace wexly {

class Preferences;

// The one-time copy of the settings kept under the application's earlier identifier into its
// own domain, so that a user keeps every preference. A marker ("migratedFrom") in the own
// domain says it was done (or not needed) and it never runs again.
struct LegacyDefaults {
    static QString oldDomain();
    // Set on the first call of migrateOnce in the process.
    static bool done;

    // The guarded entry, run by the settings model before it reads anything: at most once a
    // process, never under the old identifier itself nor in a test run.
    static void migrateOnce(Preferences& defaults, const std::optional<QString>& bundleID);
    // Copies the domain `from` into the domain `to` when `to` has neither the marker nor any
    // setting (leaving out saved window frames and split positions), then sets the marker.
    static void migrate(Preferences& defaults, const QString& to, const QString& from);
};

} // namespace wexly
