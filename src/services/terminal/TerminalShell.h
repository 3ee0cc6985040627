// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::TerminalShell {

// The person's login shell, read on every call.
QString path();
// "-l" and "-i" (a login and interactive shell), then "-c" and the command line when given.
QStringList arguments(const std::optional<QString>& command);

} // namespace wexly::TerminalShell
