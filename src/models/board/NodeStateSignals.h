// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QMetaMethod>
#include <QtCore/QObject>

namespace wexly {

class BoardModel;
class NodeState;

// One signal for all the node states of a board model, so that a view following every node
// joins once rather than once per node: a large board's per-node connections outweighed
// its nodes.
class NodeStateSignals final : public QObject {
    Q_OBJECT

public:
    // Whether anything follows stateChanged.
    bool stateFollowed() const
    {
        static const QMetaMethod followed = QMetaMethod::fromSignal(&NodeStateSignals::stateChanged);
        return isSignalConnected(followed);
    }

    // Counts changes of which states are live (a state's liveness, the states replaced), so
    // that the model's set of live ids is kept between them.
    quint64 liveGeneration = 0;
    // Counts shownChanged, so that what is read off the shown frames is kept between them.
    quint64 shownGeneration = 0;

signals:
    // A state's node, drag offset, preview frame or paper changed.
    void shownChanged();
    // Any observed property of a state changed: `signal` is the method index of the state's
    // own change signal. Sent only while something listens.
    void stateChanged(wexly::NodeState* state, int signal);
};

// The signals of the model's node states.
NodeStateSignals& stateSignals(BoardModel& model);

} // namespace wexly
