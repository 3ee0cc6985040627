// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding the parts of a placed preset among a frame's children.

#include "board/BoardNode.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::PresetChildren {

// The nodes in the board's reading order (rows, then columns; "order" first), stably.
QList<BoardNode> inReadingOrder(QList<BoardNode> nodes);
// The first of `kids` whose "role" is `role`, or null.
const BoardNode* childFor(const QList<BoardNode>& kids, const QString& role);

} // namespace wexly::PresetChildren
