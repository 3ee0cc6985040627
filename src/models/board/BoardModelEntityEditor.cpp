// SPDX-License-Identifier: GPL-3.0-or-later
// The row editor of an entity table and the edits of single columns.
#include "models/board/BoardModelER.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelEntitySupport.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/core/TextTrimming.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

namespace wexly {

using namespace entity_support;

namespace {

// The height one inserted row adds to the table.
constexpr double rowPreviewHeight = 26;

// Derives the preview from the inserting flag, so it must run after that flag is set. A table 120
// high previews at 146 while a row is being inserted; the stored frame does not change.
void updateEntityPreview(NodeState& state)
{
    if (state.insertingRow()) {
        Rect frame = state.node().frame;
        frame.size.height += rowPreviewHeight;
        state.setPreviewFrame(frame);
    } else {
        state.setPreviewFrame(std::nullopt);
    }
}

// Moves the focus and throws the draft away, so typed text must be committed before this is
// called. The title has no type part, hence the type field is taken only together with a row.
void moveEntityEditing(NodeState& state, std::optional<qint64> row, bool inserting, bool typeField)
{
    state.setDraft(std::nullopt);
    state.setEditingType(typeField && row.has_value());
    state.setInsertingRow(inserting);
    state.setEditingRow(row);
    updateEntityPreview(state);
}

// The editor's state when the table is open in place.
NodeState* editingState(const BoardModel& model, const QUuid& id)
{
    NodeState* state = model.state(id);
    return state && state->isEditing() ? state : nullptr;
}

// Counts from the board rather than from an earlier copy, because a commit may just have added or
// removed a column. A vanished table counts as zero.
qint64 columnCount(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node ? EntityMetrics::columns(node->props).size() : 0;
}

// The relation ends of this table that name the old column, named anew (none: the whole table).
QList<BoardCommand> renamingEdges(const BoardModel& model, const QUuid& id, const QString& from,
                                  const std::optional<QString>& to)
{
    QList<BoardCommand> commands;
    // An edit that changes only a column's type or key needs no edge updates.
    if (to && *to == from)
        return commands;
    for (const BoardEdge& edge : model.board().edges) {
        // Both ends are changed on one copy, so a table that references itself through the same
        // column gets a single command for the edge.
        BoardEdge changed = edge;
        if (edge.from == id && edge.fromColumn == from)
            changed.fromColumn = to;
        if (edge.to == id && edge.toColumn == from)
            changed.toColumn = to;
        if (changed != edge)
            commands.append(BoardCommand::updateEdge(changed));
    }
    return commands;
}

void endEditing(BoardModel& model)
{
    if (model.interaction())
        model.interaction()->endEditing();
}

} // namespace

// The point is the centre: at (500, 300) a table of 200 by 100 gets its corner at (400, 250). The
// size comes from the title and columns, so the props are built first, and the containing frame is
// looked up from the finished rectangle.
std::optional<QUuid> addEntity(BoardModel& model, Point at, const QString& name, const QList<EntityColumn>& columns)
{
    const JSONObject props{{QStringLiteral("title"), name}, {QStringLiteral("columns"), EntityMetrics::encode(columns)}};
    const Size size = EntityMetrics::size(props);
    const Rect frame(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height);
    if (!frame.isFinite())
        return std::nullopt;
    BoardNode node;
    node.id = newUuid();
    node.kind = NodeKind::entity;
    node.frame = frame;
    node.parent = containingFreeFrame(model, frame, {});
    node.props = props;
    node.author = model.humanAuthor();
    node.createdAt = node.updatedAt = Clock::shared().now();
    if (model.act({BoardCommand::create(node)}, QStringLiteral("テーブルを置く")))
        return std::nullopt;
    // Editing starts only after the create command went through, since it looks up the new table's
    // state by id.
    beginEntityEditing(model, node.id, std::nullopt, false);
    return node.id;
}

void beginEntityEditing(BoardModel& model, const QUuid& id, std::optional<qint64> row, bool inserting)
{
    NodeState* state = model.state(id);
    if (!state || state->node().kind != NodeKind::entity)
        return;
    CanvasInteraction* interaction = model.interaction();
    if (interaction && interaction->editingID() == id && state->isEditing()) {
        // The text of the field being left is written as final, which removes a column whose text
        // was cleared. The state is then looked up again, because that write may have changed the
        // board.
        commitDraft(model, id, true);
        if (NodeState* after = model.state(id))
            moveEntityEditing(*after, row, inserting, false);
        return;
    }
    // The edited table becomes the sole selection; selecting is skipped when that is already so.
    if (model.selection() != QList<QUuid>{id})
        model.select(QList<QUuid>{id});
    // Any other edit ends first, which may change the board and its states. The row is set
    // before the edit opens: the editor seeds its draft from the row once editing starts.
    if (interaction)
        interaction->endEditing();
    // Looked up again because ending the other edit may have changed the states, even removing
    // this one.
    state = model.state(id);
    if (!state)
        return;
    state->setEditingRow(row);
    state->setEditingType(false);
    state->setInsertingRow(inserting);
    updateEntityPreview(*state);
    if (interaction)
        interaction->beginEditing(id);
}

QList<std::optional<EntityColumn>> entityRows(const NodeState& state)
{
    QList<std::optional<EntityColumn>> rows;
    for (const EntityColumn& column : EntityMetrics::columns(state.node().props))
        rows.append(column);
    // The blank stands where the new column will go: inserting at 1 among a, b, c draws a, blank,
    // b, c. Indexes after the blank are therefore one higher than in the stored columns.
    if (state.isEditing() && state.insertingRow() && state.editingRow())
        rows.insert(clampedRow(*state.editingRow(), rows.size()), std::nullopt);
    return rows;
}

// The draft wins over stored text, even when it is empty, so a cleared field reads as empty.
// Without a draft it is the title or the column's line; a row being inserted or out of range gives
// empty text.
QString entityFieldText(const NodeState& state)
{
    if (state.draft())
        return *state.draft();
    if (!state.editingRow())
        return state.node().stringProp(u"title").value_or(QString());
    const qint64 k = *state.editingRow();
    const QList<EntityColumn> columns = EntityMetrics::columns(state.node().props);
    if (!state.insertingRow() && k >= 0 && k < columns.size())
        return columns[k].line();
    return QString();
}

// From the title it goes to the first column, from a column it opens a new row beneath, and on a
// blank new row it ends the editing.
void entityReturn(BoardModel& model, const QUuid& id)
{
    NodeState* state = editingState(model, id);
    if (!state)
        return;
    // The emptiness and the row are read before the commit, which may write or remove the very row
    // they describe.
    const bool empty = trimmedWhitespace(entityFieldText(*state)).isEmpty();
    const std::optional<qint64> row = state->editingRow();
    if (state->insertingRow() && empty) {
        endEditing(model);
        return;
    }
    commitDraft(model, id, true);
    const qint64 n = columnCount(model, id);
    state = model.state(id);
    if (!state)
        return;
    // A table without columns opens its first row for inserting. From row 1 of three, filled text
    // leads to a new row at 2. If row 1 was cleared, the commit removes it and the new row opens
    // at 1, in its place.
    if (!row)
        moveEntityEditing(*state, 0, n == 0, false);
    else
        moveEntityEditing(*state, std::min(n, empty ? *row : *row + 1), true, false);
}

// Moves by one row with the title counted as row -1: down from the title reaches row 0, and up
// from row 0 reaches the title. The text is committed before the target is worked out.
void entityStep(BoardModel& model, const QUuid& id, int by)
{
    NodeState* state = editingState(model, id);
    if (!state)
        return;
    const bool wasInserting = state->insertingRow();
    const bool empty = trimmedWhitespace(entityFieldText(*state)).isEmpty();
    const std::optional<qint64> row = state->editingRow();
    commitDraft(model, id, true);
    const qint64 n = columnCount(model, id);
    state = model.state(id);
    if (!state)
        return;
    // Clearing row 1 of three and stepping down leaves two columns; current becomes 0 and the
    // target 1, which is the former row 2. Stepping up needs no correction, as the rows above keep
    // their indexes.
    qint64 current = row.value_or(-1);
    // The emptied or never-filled row is gone, so the next row moved up by one.
    if (row && empty && by > 0)
        current -= 1;
    const qint64 target = current + by;
    // Past the last column a new row opens. A new row that was left blank at the end closes the
    // editor instead, so stepping down does not go from blank row to blank row.
    if (target < 0)
        moveEntityEditing(*state, std::nullopt, false, false);
    else if (target < n)
        moveEntityEditing(*state, target, false, false);
    else if (wasInserting && empty)
        endEditing(model);
    else
        moveEntityEditing(*state, n, true, false);
}

// Each row has two stops, the name and then the type, while the title has one. Moves within a row
// only switch the field and keep the draft; moves between rows go through entityStep, which
// commits it.
void entityTab(BoardModel& model, const QUuid& id, bool backward)
{
    NodeState* state = editingState(model, id);
    if (!state)
        return;
    const bool onRow = state->editingRow().has_value();
    const bool onType = onRow && state->editingType();
    if (onType && backward) {
        state->setEditingType(false);
        return;
    }
    if (onRow && !onType && !backward) {
        state->setEditingType(true);
        return;
    }
    entityStep(model, id, backward ? -1 : +1);
    // Going back enters the row above at its type, the last stop of that row. If the step led to
    // the title there is no row, and the type field stays off.
    if (backward) {
        NodeState* after = editingState(model, id);
        if (after && after->editingRow())
            after->setEditingType(true);
    }
}

// Takes the key in two cases: an empty type sends the focus back to the name, and an empty row is
// removed. Otherwise it returns false and the key deletes text as usual.
bool entityDeleteBackward(BoardModel& model, const QUuid& id)
{
    NodeState* state = editingState(model, id);
    if (!state)
        return false;
    const QString text = entityFieldText(*state);
    if (state->editingType() && EntityColumn::split(text).second.isEmpty()) {
        state->setEditingType(false);
        return true;
    }
    const std::optional<qint64> row = state->editingRow();
    // The title cannot be removed this way. The text is not trimmed, so a row holding one space
    // still counts as text to edit.
    if (!row || !text.isEmpty())
        return false;
    const qint64 k = *row;
    if (!state->insertingRow()) {
        // Dropped before the removal so that the empty draft is not taken for the text of the
        // column that moves into this index.
        state->setDraft(std::nullopt);
        removeEntityColumn(model, id, k);
    }
    // The focus goes to the row above: from row 2 to row 1, and from row 0 to the title.
    if (NodeState* after = model.state(id))
        moveEntityEditing(*after, k >= 1 ? std::optional<qint64>(k - 1) : std::nullopt, false, false);
    return true;
}

void setEntityDraftType(BoardModel& model, const QUuid& id, const QString& type)
{
    NodeState* state = editingState(model, id);
    if (!state || !state->editingRow())
        return;
    const auto [name, rest] = EntityColumn::split(entityFieldText(*state));
    Q_UNUSED(rest);
    // Changes the draft only; the board is written by a later commit. Choosing uuid while the
    // field reads id int gives id uuid.
    state->setDraft(name + u' ' + type);
}

// The editing state decides what the text is: the title, a new column or an existing one. Text
// equal to what is stored adds no step to the history.
void commitEntityDraft(BoardModel& model, const QUuid& id, const QString& draft, bool final)
{
    NodeState* state = model.state(id);
    const BoardNode* found = entityNode(model, id);
    if (!state || !found)
        return;
    // Copied because the commands below change the board that the pointer leads into.
    const BoardNode node = *found;
    QList<EntityColumn> columns = EntityMetrics::columns(node.props);
    const std::optional<qint64> row = state->editingRow();
    if (!row) {
        const QString title = trimmedWhitespace(draft);
        // A blank title is ignored, so the table keeps its former name.
        if (title.isEmpty() || title == node.stringProp(u"title").value_or(QString()))
            return;
        (void)model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("title"), title}})},
                        UIText::l(QStringLiteral("テーブルの名前を「%@」に"), {title}));
        return;
    }
    const qint64 k = *row;
    std::optional<EntityColumn> parsed = EntityColumn::fromLine(draft);
    if (state->insertingRow()) {
        if (!parsed)
            return; // the new row stays open
        columns.insert(clampedRow(k, columns.size()), *parsed);
        if (model.act({columnsUpdate(id, columns)}, UIText::l(QStringLiteral("列「%@」を足す"), {parsed->name})))
            return;
        if (NodeState* after = model.state(id)) {
            // The row is now a stored column. Without clearing the flag the next commit would
            // insert it a second time, and the preview would still add room for it.
            after->setInsertingRow(false);
            after->setPreviewFrame(std::nullopt);
        }
        return;
    }
    if (k < 0 || k >= columns.size())
        return;
    // A field cleared in the middle of typing keeps its column, so the name can be retyped. Only
    // leaving the field blank removes it.
    if (!parsed) {
        if (final)
            removeEntityColumn(model, id, k);
        return;
    }
    const EntityColumn old = columns[k];
    // Text without a key leaves the existing key in place, so retyping a name does not lose it.
    // This precedes the comparison, which would otherwise see a change in an untouched column.
    if (!parsed->key)
        parsed->key = old.key;
    if (*parsed == old)
        return;
    columns[k] = *parsed;
    QList<BoardCommand> commands{columnsUpdate(id, columns)};
    // Relations refer to columns by name. Renaming user_id to author_id updates the edge ends in
    // the same act, so undoing restores the column and its relations together.
    commands.append(renamingEdges(model, id, old.name, parsed->name));
    (void)model.act(commands, UIText::l(QStringLiteral("列「%@」を書く"), {parsed->name}));
}

bool entityKey(BoardModel& model, const QUuid& id, const EntityKeyPress& press)
{
    // While the input method is composing, keys such as Return belong to it, so this test precedes
    // all others.
    if (press.marked)
        return false;
    // Shift is left out because Tab uses it for its direction.
    const bool plain = !press.option && !press.command && !press.control;
    // Runs right after the key event, unless the model is gone by then.
    auto later = [&model, id](std::function<void(BoardModel&, const QUuid&)> action) {
        QPointer<BoardModel> guard(&model);
        QMetaObject::invokeMethod(
            &model,
            [guard, id, action] {
                if (guard)
                    action(*guard, id);
            },
            Qt::QueuedConnection);
        // The key counts as consumed before the action has run. The action checks the editing
        // state again, so it does nothing if the table was closed in the meantime.
        return true;
    };
    // Must precede the plain test, which turns away any press with option held.
    if (press.option && !press.command && (press.key == u"Up" || press.key == u"Down")) {
        const int by = press.key == u"Up" ? -1 : +1;
        return later([by](BoardModel& m, const QUuid& i) { moveEntityColumn(m, i, by); });
    }
    if (!plain)
        return false;
    if (press.key == u"Return" || press.key == u"Enter")
        return later([](BoardModel& m, const QUuid& i) { entityReturn(m, i); });
    if (press.key == u"Tab") {
        const bool backward = press.shift;
        return later([backward](BoardModel& m, const QUuid& i) { entityTab(m, i, backward); });
    }
    if (press.key == u"Up" || press.key == u"Down") {
        const int by = press.key == u"Up" ? -1 : +1;
        return later([by](BoardModel& m, const QUuid& i) { entityStep(m, i, by); });
    }
    // Runs at once because its result decides whether the key is consumed; a queued call could not
    // answer in time.
    if (press.key == u"Delete")
        return entityDeleteBackward(model, id);
    return false;
}

// The relations of the removed column are kept: their ends lose the column name and attach to the
// whole table, in the same step as the removal.
void removeEntityColumn(BoardModel& model, const QUuid& id, qint64 row)
{
    const BoardNode* node = entityNode(model, id);
    if (!node)
        return;
    QList<EntityColumn> columns = EntityMetrics::columns(node->props);
    if (row < 0 || row >= columns.size())
        return;
    const QString name = columns.takeAt(row).name;
    QList<BoardCommand> commands{columnsUpdate(id, columns)};
    commands.append(renamingEdges(model, id, name, std::nullopt));
    (void)model.act(commands, UIText::l(QStringLiteral("列「%@」を消す"), {name}));
}

void moveEntityColumn(BoardModel& model, const QUuid& id, int by)
{
    NodeState* state = editingState(model, id);
    if (!state || state->insertingRow() || !state->editingRow())
        return;
    // The index is read before the commit and the columns after it, so the swap works on the text
    // just written. If the target lies outside the table nothing moves, but the typed text stays
    // written.
    const qint64 k = *state->editingRow();
    // Typed text is written first, as its own step; a blank row is not removed by it.
    commitDraft(model, id, false);
    const BoardNode* node = entityNode(model, id);
    if (!node)
        return;
    QList<EntityColumn> columns = EntityMetrics::columns(node->props);
    const qint64 target = k + by;
    if (k < 0 || k >= columns.size() || target < 0 || target >= columns.size())
        return;
    const QString name = columns[k].name;
    // Relations name their columns, not their positions, so a swap needs no edge updates.
    columns.swapItemsAt(k, target);
    if (model.act({columnsUpdate(id, columns)},
                  QStringLiteral("列「") + name + QStringLiteral("」を") +
                      (by < 0 ? QStringLiteral("上") : QStringLiteral("下")) + QStringLiteral("へ")))
        return;
    if (NodeState* after = model.state(id)) {
        // With the draft gone the field shows the stored text of the moved column, and the focus
        // follows it: moving row 2 up leaves the focus on row 1. After a refused move both stay as
        // they were.
        after->setDraft(std::nullopt);
        after->setEditingRow(target);
    }
}

void cycleEntityKey(BoardModel& model, const QUuid& id, qint64 row)
{
    const BoardNode* node = entityNode(model, id);
    if (!node)
        return;
    QList<EntityColumn> columns = EntityMetrics::columns(node->props);
    if (row < 0 || row >= columns.size())
        return;
    // Refers to the local list, so the change reaches the board only through the update below. The
    // name is unchanged, and the relations need no update.
    EntityColumn& column = columns[row];
    if (!column.key)
        column.key = EntityColumn::Key::pk;
    else if (*column.key == EntityColumn::Key::pk)
        column.key = EntityColumn::Key::fk;
    else
        column.key.reset();
    // Built after the change so that the history names the new key, or says that the key was taken
    // off.
    const QString summary = column.key ? UIText::l(QStringLiteral("「%@」を%@に"), {column.name, label(*column.key)})
                                       : UIText::l(QStringLiteral("「%@」の鍵を外す"), {column.name});
    (void)model.act({columnsUpdate(id, columns)}, summary);
}

} // namespace wexly
