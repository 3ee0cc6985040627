// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text controls of the selection bar: one row of family, size, emphasis, decorations,
// alignment, sizing, spacing, colour and list style for the selected text-bearing nodes, and
// the "Aa" shelf that shows the same row in a popover. The values are read from the board each
// time the row is built; every control changes the board only through its operations.

#include "domain/board/BoardNode.h"
#include "domain/content/BoardFont.h"
#include "domain/content/ThemeColor.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Popover.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace wexly {

class BoardModel;
class Button;

namespace TextStyle {

// The selected text-bearing nodes, in order; ids without a node are left out.
QList<BoardNode> nodes(const BoardModel& board);

// The values the row shows for a set of nodes.
QSet<QString> alignments(const QList<BoardNode>& nodes);
QString alignmentSymbol(const QList<BoardNode>& nodes);
// The vertical positions of the box texts and shapes among the nodes.
QSet<QString> verticalPositions(const QList<BoardNode>& nodes);
bool hasVerticalCandidates(const QList<BoardNode>& nodes);
std::optional<QString> currentColor(const QList<BoardNode>& nodes);
std::optional<BoardFont> currentFamily(const QList<BoardNode>& nodes);
QSet<QString> listStyles(const QList<BoardNode>& nodes);
QString listSymbol(const QList<BoardNode>& nodes);
ThemeColor listColor(const QList<BoardNode>& nodes);
// The list menu is left out for composite parts.
bool offersList(const QList<BoardNode>& nodes);
// Over the selected plain texts.
QString sizingSymbol(const QList<BoardNode>& plainTexts);

// The menus' entries, as they show when opened.
QList<PopUpItem> alignmentItems(BoardModel& board, const QList<BoardNode>& nodes);
QList<PopUpItem> sizingItems(BoardModel& board, const QList<BoardNode>& plainTexts);
QList<PopUpItem> listItems(BoardModel& board, const QList<BoardNode>& nodes);

// The row for the board's selection now; the font size control's popover opens on `edge`.
QWidget* row(BoardModel& board, Popover::Edge edge);
// The "Aa" button whose popover shows the row, kept current while it is open.
Button* shelf(BoardModel& board, Popover::Edge edge);

} // namespace TextStyle

} // namespace wexly
