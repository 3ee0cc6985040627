// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts delivered for an answered question or a pressed action: the answer with where
// the ask stands on its board.

#include "domain/core/Date.h"

#include <QtCore/QString>

namespace wexly {

struct Board;
struct BoardNode;

namespace Asks {

// "ボード「name」", then the nearest titled plain frame around the node, then how long ago
// the ask was made when it is stale.
QString context(const BoardNode& node, const Board& board, const Date& now);
// The text handed to the asker for an answer or a press.
QString deliveredText(const BoardNode& node, const QString& answer, const Board& board, const Date& now);

} // namespace Asks

} // namespace wexly
