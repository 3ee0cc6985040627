// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppSupport.h"

#include <QtCore/QStandardPaths>

#include <mutex>

namespace wexly::AppSupport {

namespace {
// Gives the folder for the user's records: the override when one is set, else "Tessary" under the
// generic data location. One mutex guards the override, so base() and setOverride() may run on
// different threads.
std::mutex overrideMutex;
std::optional<QString> overrideFolder;
} // namespace

QString base()
{
    {
        const std::lock_guard lock(overrideMutex);
        if (overrideFolder)
            return *overrideFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessary");
}

void setOverride(const std::optional<QString>& folder)
{
    const std::lock_guard lock(overrideMutex);
    overrideFolder = folder;
}

} // namespace wexly::AppSupport
