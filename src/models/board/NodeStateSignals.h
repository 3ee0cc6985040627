// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QObject>

namespace wexly {

class BoardModel;

// One signal for all the node states of a board model, so that a view following every node
// joins once rather than once per node: a large board's per-node connections outweighed
// its nodes.
class NodeStateSignals final : public QObject {
    Q_OBJECT

signals:
    // A state's node, drag offset, preview frame or paper changed.
    void shownChanged();
};

// The signals of the model's node states.
NodeStateSignals& stateSignals(BoardModel& model);

} // namespace wexly
