// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selection bar's menu of further actions: a plain frame's name and framing, the schema
// of selected entities, a tour, links, the terminal's AI, and deleting. Built when it opens.

#include <QtCore/QList>

namespace wexly {

class BoardModel;
class ProjectSeams;
class TerminalsModel;
class Button;
struct PopUpItem;

namespace MoreMenu {

QList<PopUpItem> items(BoardModel& board, ProjectSeams& seams, const TerminalsModel* terminals);
// The ellipsis button that opens it.
Button* button(BoardModel& board, ProjectSeams& seams, const TerminalsModel* terminals);

} // namespace MoreMenu

} // namespace wexly
