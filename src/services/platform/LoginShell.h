// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::LoginShell {

// The person's login shell: SHELL when set, else the account's shell, else /bin/sh. Read on
// every call.
QString path();
// "-l" and "-i", then "-c" and the command line as one argument when there is one.
QStringList arguments(const std::optional<QString>& command);

} // namespace wexly::LoginShell
