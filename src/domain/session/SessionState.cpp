// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/SessionState.h"

namespace wexly {

namespace {
// Maps session states to and from their names through one table indexed by the enum's numeric
// value, so its order has to follow the declaration of SessionState.
const char* const names[] = {"idle", "running", "waiting", "done", "error"};
}

QString toString(SessionState state)
{
    return QString::fromLatin1(names[int(state)]);
}

std::optional<SessionState> sessionStateFromString(QStringView text)
{
    for (const SessionState state : allSessionStates()) {
        if (text == QLatin1StringView(names[int(state)]))
            return state;
    }
    return std::nullopt;
}

bool fromString(QStringView text, SessionState& out)
{
    const std::optional<SessionState> state = sessionStateFromString(text);
    // On an unknown name `out` keeps the value it had.
    if (state)
        out = *state;
    return state.has_value();
}

const QList<SessionState>& allSessionStates()
{
    // Parsing walks this list, so a state left out here would never be recognised.
    static const QList<SessionState> states{SessionState::idle, SessionState::running, SessionState::waiting,
                                            SessionState::done, SessionState::error};
    return states;
}

} // namespace wexly
