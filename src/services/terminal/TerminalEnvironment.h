// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::TerminalEnvironment {

// What every terminal starts with: its type, colour depth and locale, and what the desktop
// session needs, copied from the application's own environment when set there.
QList<QPair<QString, QString>> defaults(const QMap<QString, QString>& appEnvironment);

// The "NAME=value" list a tab's shell gets, in this order: the defaults, the project path,
// the shared environment, the tab's token, the start-up files' variables, the tab's own. A
// name given twice keeps its first place and its last value: the C library's getenv reads the
// first entry, and the later sources are the more specific ones.
QStringList list(const QMap<QString, QString>& appEnvironment, const QString& projectPath,
                 const QMap<QString, QString>& shared, const std::optional<QString>& token,
                 const QMap<QString, QString>& launch, const QMap<QString, QString>& tab);

} // namespace wexly::TerminalEnvironment
