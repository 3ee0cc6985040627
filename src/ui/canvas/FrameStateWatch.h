// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tells a layer of chosen change signals of the view states of a set of nodes (the frames a
// frame layer reads, the asks the pins place), across the states coming and going with the
// board. It joins the board's one relay of all states rather than each state: a connection
// costs a state far more than its own fields, and a large board has thousands of frames.

#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <functional>

class QObject;

namespace wexly {

class BoardModel;
class NodeState;

class FrameStateWatch {
public:
    using Signal = void (NodeState::*)();

    FrameStateWatch(QObject& context, QList<Signal> signalList, std::function<void(const QUuid&)> changed);
    ~FrameStateWatch();
    FrameStateWatch(const FrameStateWatch&) = delete;
    FrameStateWatch& operator=(const FrameStateWatch&) = delete;

    // Watches exactly the states of these ids; states already watched keep their connections.
    void watch(BoardModel& board, const QList<QUuid>& ids);
    qsizetype count() const { return m_watched.size(); }

private:
    void relayed(NodeState* state, int signal);

    QObject& m_context;
    // Method indexes of the chosen signals.
    QList<int> m_signals;
    std::function<void(const QUuid&)> m_changed;
    // The watched states, compared by address only.
    IdMap<const NodeState*> m_watched;
    QPointer<QObject> m_relay;
    QMetaObject::Connection m_connection;
};

} // namespace wexly
