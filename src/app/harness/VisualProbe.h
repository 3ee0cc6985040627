// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The harness's canvas probes: they feed the interaction controller the pointer events a
// person's mouse would, and leave the canvas in the state they reached for the next step
// or the window capture.

#include "domain/board/BoardNode.h"
#include "domain/core/Geometry.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

namespace wexly {
class BoardModel;
class ProjectModel;
}

namespace wexly::VisualProbe {

// Press at `from`, twelve moves to `to` and, with `release`, a release there; every event in
// the viewport read at the start.
void drive(BoardModel& model, Point from, Point to, bool release, bool option);

// The first note outside any frame.
std::optional<BoardNode> loose(const BoardModel& model);
// The first frame titled "体験の流れ".
std::optional<BoardNode> rowFrame(const BoardModel& model);
// The two leftmost nodes that are not frames, left one first.
std::optional<std::pair<BoardNode, BoardNode>> twoCards(const BoardModel& model);
// The first frame laid out freely.
std::optional<BoardNode> firstFreeFrame(const BoardModel& model);

// Props of text values.
JSONObject textProps(std::initializer_list<std::pair<const char*, const char*>> pairs);
// A node of a probe board: a new id, the dates now, no last editor.
BoardNode probeNode(NodeKind kind, Rect frame, std::optional<QUuid> parent, JSONObject props, const Author& author);
// The nodes as one person's edit under `summary`, not animated; a refusal is ignored.
void seedBoard(BoardModel& model, const QList<BoardNode>& nodes, const QString& summary);

// Two frames and four notes in one edit; the viewport back to its start.
void seedFrames(BoardModel& model);
// A deck of three slides placed through the board tools, the view fitted to every deck.
void seedSlides(BoardModel& model);
// An empty deck, dark or light, placed the same way.
void seedHTMLDeck(BoardModel& model, bool dark);

void dragIntoRow(BoardModel& model);
void dragOutOfRow(BoardModel& model);
void hoverLoose(BoardModel& model);
void selectLoose(BoardModel& model);
void optionDrag(BoardModel& model);
void grabFrame(BoardModel& model);
void selectEdge(BoardModel& model);

// Content to look at and states to leave open (BoardProbes.cpp).
void tableProbe(BoardModel& model, const QString& variant, const QString& windowTitle);
void listProbe(BoardModel& model, const QString& windowTitle);
void edgeProbe(BoardModel& model);
void erProbe(BoardModel& model, const QString& variant);
void cardProbe(BoardModel& model);
void bandProbe(BoardModel& model);

// The connection ports: the pointer on them, connections drawn from them (ConnectProbes.cpp).
void connectDrag(BoardModel& model, bool release);
void connectToEmpty(BoardModel& model);
void hoverPort(BoardModel& model);
void connectToFrame(BoardModel& model);
void portClick(BoardModel& model);

// Snapping, resizing and nesting gestures held open over boards of their own.
void snapMove(BoardModel& model);
void snapGap(BoardModel& model);
void sideResize(BoardModel& model);
void nestFrames(BoardModel& model);

// A text box placed with a click and typed into through the window titled `windowTitle`
// (none: no window counts); with `finish`, the editor is left afterwards.
void textClick(BoardModel& model, const QString& typing, bool finish, const std::optional<QString>& windowTitle);
void textEmpty(BoardModel& model);

// A payment scene with comment threads, the comment interface left in the variant's state.
void commentProbe(BoardModel& model, const QString& variant);

// A booking-plan board before the tour player, and a second later the state the variant
// names, "place" when it names none (TourProbe.cpp). Returns without waiting for it.
void tourProbe(ProjectModel& model, const QString& variant);

} // namespace wexly::VisualProbe
