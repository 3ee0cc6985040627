// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameStateWatch.h"

#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"

#include <QtCore/QMetaMethod>

namespace wexly {

// Narrows one board-wide stream of state signals to chosen signals of chosen nodes. The
// constructor stores the signals as method indexes, and watch() swaps the id map and connects to
// the board's relay. Each relayed signal must then pass both tests in relayed() before the
// callback gets the node's id.
FrameStateWatch::FrameStateWatch(QObject& context, QList<Signal> signalList, std::function<void(const QUuid&)> changed)
    : m_context(context), m_changed(std::move(changed))
{
    for (const Signal signal : std::as_const(signalList))
        m_signals.append(QMetaMethod::fromSignal(signal).methodIndex());
}

FrameStateWatch::~FrameStateWatch() { QObject::disconnect(m_connection); }

void FrameStateWatch::relayed(NodeState* state, int signal)
{
    if (!m_signals.contains(signal))
        return;
    const QUuid id = state->id();
    // The address must match too, so a state that was replaced under the same id stays silent.
    const auto it = m_watched.constFind(id);
    if (it != m_watched.cend() && it.value() == state)
        m_changed(id);
}

void FrameStateWatch::watch(BoardModel& board, const QList<QUuid>& ids)
{
    IdMap<const NodeState*> next;
    next.reserve(ids.size());
    for (const QUuid& id : ids) {
        if (const NodeState* state = board.state(id))
            next.insert(id, state);
    }
    m_watched = std::move(next);
    NodeStateSignals& relay = stateSignals(board);
    // Connecting again to the same relay would double every callback. The QPointer turns null when
    // a relay is destroyed, so its successor is always connected.
    if (m_relay != &relay) {
        QObject::disconnect(m_connection);
        m_relay = &relay;
        m_connection = QObject::connect(&relay, &NodeStateSignals::stateChanged, &m_context,
                                        [this](NodeState* state, int signal) { relayed(state, signal); });
    }
}

} // namespace wexly
