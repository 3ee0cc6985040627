// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// Where an agent session stands.
enum class SessionState { idle, running, waiting, done, error };

QString toString(SessionState state);
std::optional<SessionState> sessionStateFromString(QStringView text);
bool fromString(QStringView text, SessionState& out);
const QList<SessionState>& allSessionStates();

} // namespace wexly
