// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making the parts of a placed preset and finding them among a frame's children.

#include "domain/board/BoardNode.h"
#include "domain/core/Date.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::PresetChildren {

// A new part: created and last changed now, by `author`.
BoardNode newPart(const QUuid& id, NodeKind kind, const Rect& rect, const QUuid& parent, JSONObject props,
                  const Author& author, const Date& now);

// The nodes in the board's reading order (rows, then columns; "order" first), stably.
QList<BoardNode> inReadingOrder(QList<BoardNode> nodes);
// The first of `kids` whose "role" is `role`, or null.
const BoardNode* childFor(const QList<BoardNode>& kids, const QString& role);

} // namespace wexly::PresetChildren
