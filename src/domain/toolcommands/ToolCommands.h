// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Commands built from the words of the agents' board tools. Each reads the board it is given
// and returns commands for the caller to apply in one batch; nothing here changes a board.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardCommand.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly::NodePlacement {
class SpotObstacles;
}

namespace wexly::BoardTools {

// The refusal of a builder: the text the model gets back.
struct MoveError {
    QString message;
    friend bool operator==(const MoveError&, const MoveError&) = default;
};

// A number, or a text that reads as a decimal number, finite only.
std::optional<double> number(const JSONValue* value);
// A number read as above and truncated toward zero; nothing beyond the 64-bit range.
std::optional<qint64> wholeNumber(const JSONValue* value);
// Positions and sizes the agents give stay this close to the origin: far past it a board has
// no extent left to show, fit or route, though the numbers are finite.
inline constexpr double coordinateLimit = 1.0e7;
// The refusal of an item whose x, y, w or h lies past the limit, or nothing.
std::optional<QString> coordinateProblem(const JSONValue& item);
// Full 36-character ids only.
std::optional<QUuid> fullID(const QString& text);

struct EdgeCommands {
    QList<BoardCommand> commands;
    QList<QUuid> touched; // from and to of every item, in item order
};
using EndResolver = std::function<std::optional<QUuid>(const QString&)>;

// New lines, changes of matching lines, or nothing per item; the first bad item refuses all.
Expected<EdgeCommands, MoveError> edgeCommands(const JSONArray& items, const Board& board, const Author& author,
                                               const EndResolver& ids);

// Puts a node into a frame at a place in the frame's reading order (the end without index).
Expected<QList<BoardCommand>, MoveError> moveCommands(const QUuid& id, const QUuid& into,
                                                      std::optional<qint64> index, const Board& board);

// The x, y, w, h and fit words of an item as a resize and the moves of the node's contents;
// x and y count from `origin`. `parents`, when given, holds every id that some node of the
// board names as its parent, so that a node without contents skips their walk.
Expected<QList<BoardCommand>, MoveError> geometryCommands(const BoardNode& node, const JSONValue& item,
                                                          const Board& board, Point origin,
                                                          const IdSet* parents = nullptr);

// When an item changes a card's cell, moves a node into a band frame or places a card by
// coordinates: the band's extended name lists, the card's move to its cell, or the removal
// of its cell names. `parent`: present when the item moves the node (empty: to the top);
// `before`: the call's commands so far.
QList<BoardCommand> bandCommands(const BoardNode& node, const JSONValue& item,
                                 const std::optional<std::optional<QUuid>>& parent, const Board& board,
                                 const Author& author, const QList<BoardCommand>& before);

// Notes on the slotted children of HTML slides: slots the slide lacks and, once measured,
// children larger than their slot. The commands are always empty.
struct SlotFitting {
    QList<BoardCommand> commands;
    QStringList notes;
};
SlotFitting slotFitting(const Board& board, const IdSet& slides, const Author& author);

// The default summary of an update call: the nodes' names and what the items change of them
// (names and texts, arrangement, position, size, content), in that order.
QString changeText(const JSONArray& items, const QList<QUuid>& ids, const Board& board);

// ---- planning the nodes of one create call on scratch copies of the board
// Appends the node measured as it will be created and lays its frames out again up to the
// top, in planning mode.
void applyOneForPlanning(Board& board, const BoardNode& node);
// Free room for the size near the visible centre, away from every node of the board.
Point placeAtEnd(const Board& board, Size size, Point visibleCenter, bool labelAbove);
// The same away from kept obstacles (every node of the board, added as it grows).
Point placeAtEnd(NodePlacement::SpotObstacles& avoiding, Size size, Point visibleCenter, bool labelAbove);
// A corner that sorts directly after the node in reading order.
Point slotAfter(const BoardNode& node);
// Moves the frames of created nodes and of updates that set one by their offsets.
void offsetCommands(QList<BoardCommand>& commands, const IdMap<Point>& offsets);

} // namespace wexly::BoardTools
