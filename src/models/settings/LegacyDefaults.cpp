// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/LegacyDefaults.h"

#include "services/platform/AppIdentity.h"
#include "services/platform/Preferences.h"
#include "services/platform/TestRun.h"

namespace wexly {

// Carries settings over from an earlier preferences domain, with two guards: this flag stops
// repeats within a process, and a marker in the target domain stops them across launches.
// migrateOnce decides whether to run, then migrate copies.
bool LegacyDefaults::done = false;

QString LegacyDefaults::oldDomain()
{
    return AppIdentity::legacyIdentifier();
}

void LegacyDefaults::migrateOnce(Preferences& defaults, const std::optional<QString>& bundleID)
{
    if (done)
        return;
    // Set before the checks below, so a call they turn away still uses up the process's single
    // attempt.
    done = true;
    if (!bundleID || *bundleID == oldDomain() || TestRun::isRunning())
        return;
    migrate(defaults, *bundleID, oldDomain());
}

void LegacyDefaults::migrate(Preferences& defaults, const QString& to, const QString& from)
{
    JSONObject current = defaults.persistentDomain(to).value_or(JSONObject{});
    const QString marker = QStringLiteral("migratedFrom");
    if (current.contains(marker))
        return;
    if (current.isEmpty()) {
        if (const auto old = defaults.persistentDomain(from)) {
            for (const auto& [key, value] : *old) {
                if (!key.startsWith(u"NSWindow Frame") && !key.startsWith(u"NSSplitView"))
                    current.insert(key, value);
            }
        }
    }
    // Added after the emptiness test, which it would otherwise defeat, and written even when
    // nothing was copied.
    current.insert(marker, JSONValue(from));
    defaults.setPersistentDomain(current, to);
}

} // namespace wexly
