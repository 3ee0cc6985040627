// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/terminal/ExternalAgent.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly::AgentProbe {

// How long one tool's probe may take before it counts as not installed: a start-up file
// that waits for input must not hold the probe forever.
inline constexpr int timeoutMs = 10'000;

// Whether each tool is found by `command -v` in the person's login and interactive shell,
// started with `arguments` and null streams. Blocks while the shells run: call it off the
// main thread.
QMap<ExternalAgent, bool> installed(const QString& shell,
                                    const std::function<QStringList(const std::optional<QString>&)>& arguments);

} // namespace wexly::AgentProbe
