// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameStateWatch.h"

#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"

namespace wexly {

FrameStateWatch::FrameStateWatch(QObject& context, QList<Signal> signalList, std::function<void(const QUuid&)> changed)
    : m_context(context), m_signals(std::move(signalList)), m_changed(std::move(changed))
{
}

FrameStateWatch::~FrameStateWatch()
{
    for (auto it = m_watched.begin(); it != m_watched.end(); ++it)
        drop(it.value());
}

void FrameStateWatch::drop(Entry& entry)
{
    for (const QMetaObject::Connection& connection : std::as_const(entry.connections))
        QObject::disconnect(connection);
    entry.connections.clear();
}

void FrameStateWatch::watch(BoardModel& board, const QList<QUuid>& ids)
{
    IdMap<Entry> next;
    next.reserve(ids.size());
    for (const QUuid& id : ids) {
        NodeState* state = board.state(id);
        if (!state || next.contains(id))
            continue;
        auto old = m_watched.find(id);
        if (old != m_watched.end() && old->state == state) {
            next.insert(id, std::move(old.value()));
            m_watched.erase(old);
            continue;
        }
        Entry entry{state, {}};
        for (const Signal signal : std::as_const(m_signals))
            entry.connections.append(QObject::connect(state, signal, &m_context, [this, id] { m_changed(id); }));
        next.insert(id, std::move(entry));
    }
    for (auto it = m_watched.begin(); it != m_watched.end(); ++it)
        drop(it.value());
    m_watched = std::move(next);
}

} // namespace wexly
