// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Entity tables of ER diagrams: placing them, the row editor that walks a table's title and
// columns, column edits that keep relations attached, relations with their multiplicities,
// growth by a referencing table, the starter diagram, arranging along relations, and the
// exchange of tables as SQL and Mermaid text. Every edit is one step of the person's history.

#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"
#include "domain/entity/Cardinality.h"
#include "domain/entity/EntityColumn.h"
#include "domain/er/ERSchema.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;
class NodeState;
struct BoardNode;

// ---- tables and the row editor
// A table centred on the point, opened on its title; none when refused.
std::optional<QUuid> addEntity(BoardModel& model, Point at, const QString& name, const QList<EntityColumn>& columns);
// Opens the editor on the title (no row) or a row; moves it when the table is already open.
void beginEntityEditing(BoardModel& model, const QUuid& id, std::optional<qint64> row, bool inserting);
void entityReturn(BoardModel& model, const QUuid& id);
void entityStep(BoardModel& model, const QUuid& id, int by);
void entityTab(BoardModel& model, const QUuid& id, bool backward);
// Whether the key was handled here (otherwise it edits the text).
bool entityDeleteBackward(BoardModel& model, const QUuid& id);
// The type chosen from the chips replaces whatever followed the name.
void setEntityDraftType(BoardModel& model, const QUuid& id, const QString& type);
// Writes the focused field's typed text; `final` when the focus leaves the field.
void commitEntityDraft(BoardModel& model, const QUuid& id, const QString& draft, bool final);
// The rows to draw; none stands for the row being inserted.
QList<std::optional<EntityColumn>> entityRows(const NodeState& state);
QString entityFieldText(const NodeState& state);

// One key press while a table is open in place. `key` names it: "Return", "Enter", "Tab",
// "Up", "Down", "Delete"; anything else is not the editor's. Return, Tab and the arrows run
// right after the event, on the event loop; Delete at once. Whether the key was consumed.
struct EntityKeyPress {
    QString key;
    bool shift = false;
    bool option = false;
    bool command = false;
    bool control = false;
    bool marked = false; // the text field holds input-method text
};
bool entityKey(BoardModel& model, const QUuid& id, const EntityKeyPress& press);

// ---- column edits
void removeEntityColumn(BoardModel& model, const QUuid& id, qint64 row);
// The focused existing column, one place up (-1) or down (+1); the focus follows it.
void moveEntityColumn(BoardModel& model, const QUuid& id, int by);
// No key, then primary key, then foreign key, then no key again.
void cycleEntityKey(BoardModel& model, const QUuid& id, qint64 row);

// ---- relations, the starter diagram and arrangement
void connectEntities(BoardModel& model, const QUuid& from, std::optional<qint64> fromRow, const QUuid& to,
                     std::optional<qint64> toRow);
void setEdgeEnd(BoardModel& model, const QUuid& edgeID, bool atStart, Cardinality value);
void swapEdgeEnds(BoardModel& model, const QUuid& edgeID);
// A new table beside the parent whose foreign key references it; opened on its title.
std::optional<QUuid> addReferencingEntity(BoardModel& model, const QUuid& parentID, EdgeSide side, double gap);
// Two related tables at the rectangle's corner; the first table's id, opened on its title.
std::optional<QUuid> addERDiagram(BoardModel& model, const Rect& in);
// The given tables laid out in layers along the relations among them. A repeated id counts once.
void arrangeEntities(BoardModel& model, const QList<QUuid>& ids);

// ---- text exchange
// The selected tables as Mermaid or SQL text on the system clipboard.
void copySchema(BoardModel& model, bool mermaid);
// Every parsed table and usable foreign key, laid out and centred on the point, as one step.
// A name that several tables share is placed once, as the last of them. The placed ids.
QList<QUuid> addSchema(BoardModel& model, const ERSchema::Parsed& schema, Point centeredAt);

} // namespace wexly
