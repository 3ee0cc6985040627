// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selection bar's menu of a table's header cells: the top row, the left column, both or
// none, for every table among the selection and the node being edited.

#include "domain/board/BoardNode.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QList>

namespace wexly {

class BoardModel;
class Button;

namespace TableHeaderMenu {

QList<PopUpItem> items(BoardModel& board, const BoardNode& table);
// The "見出し" face, named after the current choice.
Button* make(BoardModel& board, const BoardNode& table);

} // namespace TableHeaderMenu

} // namespace wexly
