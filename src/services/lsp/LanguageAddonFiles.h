// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct LanguageAddon;

// Where an add-on's files lie once installed, and whether an installation is complete and
// made from the lock file the application carries now.
namespace LanguageAddonFiles {

// "Languages" in the application's per-user folder.
QString root();
// The install folder (created nowhere here).
QString folder(const QString& id);
// ".wexly-installed" in the install folder: the lock stamp, nothing else.
QString marker(const QString& id);
// The add-on's folder beside the catalogue, or none without resources.
std::optional<QString> lockFolder(const QString& id);
// The 64-bit hash of the lock file in lower-case hex, or none.
std::optional<QString> lockStamp(const QString& id);
QString stampOf(QByteArrayView bytes);
bool isInstalled(const LanguageAddon& addon);

} // namespace LanguageAddonFiles

} // namespace wexly
