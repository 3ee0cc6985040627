// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Placing nodes and committing what was typed into them: each edit one step of the
// person's history, except the automatic size fits and the board's name.

#include "domain/board/BoardNode.h"
#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// Places one node in the smallest frame holding its centre and selects it; with
// `beginEditing`, opens its editor (never for a file card). The new id, or none when refused.
std::optional<QUuid> addNode(BoardModel& model, NodeKind kind, JSONObject props, const Rect& frame, bool beginEditing);
// Centred on the point at the given size, or the kind's default size; opens the editor.
std::optional<QUuid> addNode(BoardModel& model, NodeKind kind, JSONObject props, Point centeredAt,
                             std::optional<Size> size = std::nullopt);
void addFileCard(BoardModel& model, const QString& path, Point at);

void setDraft(BoardModel& model, const QUuid& id, const QString& text);
// Writes the editor's draft by the node's kind; `final` when the editing of the node (or
// of its cell) ends, which also clears the draft.
void commitDraft(BoardModel& model, const QUuid& id, bool final);
void commitText(BoardModel& model, const QUuid& id, const QString& text, std::optional<Size> size = std::nullopt);
// Writes the open in-place edit's draft into the board at once, as a pause in typing does;
// with `ending` the edit closes too, as the board leaves the screen.
void commitOpenEdit(BoardModel& model, bool ending);
// Removes a blank text node; when its placement is the newest step, that step goes too.
void discardIfEmptyText(BoardModel& model, const QUuid& id);

// Queues the size a node's content needs; the queue is applied once per event-loop turn,
// as no step of the history.
void fitSize(BoardModel& model, const QUuid& id, Size size);
void flushFits(BoardModel& model);

void updateProps(BoardModel& model, const QUuid& id, const JSONObject& props);
void setText(BoardModel& model, const QUuid& id, const QString& text);
void setFrame(BoardModel& model, const QUuid& id, const Rect& to);
// The board's name, written directly: no step of the history.
void rename(BoardModel& model, const QString& name);

} // namespace wexly
