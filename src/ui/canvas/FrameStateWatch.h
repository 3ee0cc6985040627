// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps a layer connected to chosen change signals of the view states of a set of nodes
// (the frames a frame layer reads), across the states coming and going with the board.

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
    struct Entry {
        QPointer<NodeState> state;
        QList<QMetaObject::Connection> connections;
    };
    static void drop(Entry& entry);

    QObject& m_context;
    QList<Signal> m_signals;
    std::function<void(const QUuid&)> m_changed;
    IdMap<Entry> m_watched;
};

} // namespace wexly
