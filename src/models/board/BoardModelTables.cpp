// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTables.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTableSupport.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/diagrams/DiagramQueries.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/table/TableEditing.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

using namespace table_support;
using TableMetrics::Cell;
using TableMetrics::CellRange;

namespace {

using Transform = std::function<JSONObject(const JSONObject&)>;

// The range of an operation: one that lies wholly inside the stored table.
std::optional<CellRange> usableRange(BoardModel& model, const QUuid& id)
{
    // Indices can be outdated by the time an operation runs, since shiftTableSelection moves them
    // without clamping. The operations below work on the stored lines, so a range that reaches
    // even partly outside them is refused as a whole instead of being cut down.
    const auto range = tableRange(model, id);
    const BoardNode* node = boardTable(model, id);
    // Checking the two opposite corners is enough: with both inside the grid, every cell between
    // them is inside too.
    if (!range || !node || !extent(node->props).contains(*range))
        return std::nullopt;
    return range;
}

// Adds a JSON null for each key the props lack, so that the update removes it.
void nullMissing(JSONObject& props, std::initializer_list<const char*> keys)
{
    // A key that is present keeps its value, so only what a transform left out turns into a
    // removal.
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (!props.contains(name))
            props.insert(name, JSONValue());
    }
}

std::optional<QUuid> placeTable(BoardModel& model, const JSONObject& props, const Rect& frame)
{
    return addNode(model, NodeKind::table, props, frame, false);
}

// For example, a 40 by 20 table centred at (100, 50) gets its origin at (80, 40).
Rect centred(Point at, Size size) { return {at.x - size.width / 2, at.y - size.height / 2, size.width, size.height}; }

std::optional<QUuid> addEmptyTable(BoardModel& model, const JSONObject& props, const Rect& frame)
{
    const auto id = placeTable(model, props, frame);
    // Without an interaction the table is still placed and its id returned; only the opening of
    // the editor on the first cell is left out.
    if (id && model.interaction())
        model.interaction()->beginEditing(*id, Cell{0, 0});
    return id;
}

// The edit step on the range, the cursor and range left alone.
void editRange(BoardModel& model, const QUuid& id, const QString& summary,
               const std::function<JSONObject(const JSONObject&, const CellRange&)>& transform)
{
    // The range is read before editTable runs. That call may first commit a draft, which changes
    // the text of a cell and not the grid, so the indices still fit when the transform receives
    // them. Without a usable range nothing happens at all, and the draft stays uncommitted.
    const auto range = usableRange(model, id);
    if (!range)
        return;
    editTable(model, id, summary, [&](const JSONObject& props) { return transform(props, *range); });
}

void insertLine(BoardModel& model, const QUuid& id, bool rows, bool after)
{
    const auto range = usableRange(model, id);
    if (!range)
        return;
    // With rows 2 to 3 selected, inserting above gives index 2 and inserting below gives index 4,
    // so the new line lands outside the block on either side.
    const qint64 at = rows ? (after ? range->bottom() + 1 : range->top()) : (after ? range->right() + 1 : range->left());
    editTable(model, id, rows ? QStringLiteral("行を足す") : QStringLiteral("列を足す"), [&](const JSONObject& props) {
        return rows ? TableMetrics::insertingRows(props, at, 1) : TableMetrics::insertingColumns(props, at, 1);
    });
    NodeState* state = tableState(model, id);
    // Only an open editor follows to the new line. With cells merely selected, the cursor and
    // range are not touched here and keep their indices.
    if (state && state->isEditing()) {
        state->setCellRange(std::nullopt);
        state->setEditingCell(rows ? Cell{at, range->left()} : Cell{range->top(), at});
    }
}

void stepLines(BoardModel& model, const QUuid& id, bool rows, qint64 step)
{
    if (step == 0)
        return;
    // Only the sign of `step` counts: a step of 3 and a step of 1 both move the block by one line.
    const qint64 delta = step < 0 ? -1 : 1;
    const auto range = usableRange(model, id);
    const BoardNode* node = boardTable(model, id);
    if (!range || !node)
        return;
    const Extent size = extent(node->props);
    const qint64 first = rows ? range->top() : range->left();
    const qint64 last = rows ? range->bottom() : range->right();
    // A block already at the edge stays there; checking before the edit keeps both the table and
    // the selection unchanged.
    if (first + delta < 0 || last + delta >= (rows ? size.rows : size.columns))
        return;
    // The neighbour on the side of the move crosses to the other side of the block.
    const qint64 from = delta < 0 ? first - 1 : last + 1;
    // Moving one neighbour is enough however tall the block is. With rows 2 to 3 going down, row 4
    // moves to index 2 and the block becomes rows 3 to 4; going up, row 1 moves to index 3 and the
    // block becomes rows 1 to 2.
    const qint64 to = delta < 0 ? last : first;
    const QString summary = rows ? (delta < 0 ? QStringLiteral("行を上へ") : QStringLiteral("行を下へ"))
                                 : (delta < 0 ? QStringLiteral("列を左へ") : QStringLiteral("列を右へ"));
    editTable(model, id, summary, [&](const JSONObject& props) {
        return rows ? TableMetrics::movingRow(props, from, to) : TableMetrics::movingColumn(props, from, to);
    });
    // The edit itself leaves the selection's indices alone, so they are shifted by the same one
    // line to stay on the moved cells. Pressing the same command again then carries on with the
    // same block.
    shiftTableSelection(model, id, rows ? delta : 0, rows ? 0 : delta);
}

// Does not go through editTable: the draft is thrown away instead of committed, so deleting a line
// adds no separate text step to the history beforehand.
void removeLines(BoardModel& model, const QUuid& id, bool rows)
{
    NodeState* state = tableState(model, id);
    const auto range = usableRange(model, id);
    const BoardNode* node = boardTable(model, id);
    if (!state || !range || !node)
        return;
    JSONObject props = rows ? TableMetrics::deletingRows(node->props, range->top(), range->rows())
                            : TableMetrics::deletingColumns(node->props, range->left(), range->columns());
    // This test comes before the view state is touched, so a deletion that changes nothing also
    // keeps the draft and the range.
    if (props == node->props)
        return;
    state->setDraft(std::nullopt);
    state->setCellRange(std::nullopt);
    // Row heights belong to rows, so only the row case asks for their removal when the result no
    // longer has any.
    if (rows)
        nullMissing(props, {"merges", "fills", "heights"});
    else
        nullMissing(props, {"merges", "fills"});
    (void)model.act({BoardCommand::update(id, props)}, rows ? QStringLiteral("行を消す") : QStringLiteral("列を消す"));
    // Node and state are looked up again because the update replaced the stored node; the earlier
    // pointers must not be used past this point.
    const BoardNode* after = boardTable(model, id);
    NodeState* stateAfter = tableState(model, id);
    if (!after || !stateAfter)
        return;
    const Extent size = extent(after->props);
    // The extent has no columns when the table has no rows; the lower bound keeps the index at 0
    // instead of -1.
    const qint64 lastColumnIndex = std::max<qint64>(size.columns - 1, 0);
    // The cursor stays at the index where the removed block began, or moves to the new last line.
    // Removing rows 3 to 4 of five leaves three rows, so the cursor goes to min(3, 2) = row 2.
    stateAfter->setEditingCell(rows ? Cell{std::min(range->top(), size.rows - 1), range->left()}
                                    : Cell{range->top(), std::min(range->left(), lastColumnIndex)});
}

void appendLine(BoardModel& model, const QUuid& id, bool rows, std::optional<qint64> at)
{
    // Needs only the stored node, not a view state, and leaves the draft, the cursor and the range
    // as they are. That sets it apart from insertLine, which works from the selection and goes
    // through editTable.
    const BoardNode* node = boardTable(model, id);
    if (!node)
        return;
    // An index outside the table is clamped to its nearer end by the insertion itself.
    const JSONObject props =
        rows ? TableMetrics::addingRow(node->props, at) : TableMetrics::addingColumn(node->props, at);
    if (props == node->props)
        return;
    (void)model.act({BoardCommand::update(id, props)}, rows ? QStringLiteral("行を足す") : QStringLiteral("列を足す"));
}

} // namespace

// The common path of the table edits: commit what is being typed, transform the stored props, and
// write the result as one activity if it differs. The transform runs synchronously, so callers may
// capture their locals by reference.
void editTable(BoardModel& model, const QUuid& id, const QString& summary, const Transform& transform)
{
    NodeState* state = tableState(model, id);
    if (!state)
        return;
    // The draft belongs to the cell at the cursor's index. It has to be written before the
    // transform, because after a row is inserted above, that index would mean another cell. The
    // commit is an activity of its own, so undo takes back the table edit first and the typed text
    // second.
    if (state->isEditing()) {
        commitTableDraft(model, id, true);
        if (NodeState* after = tableState(model, id))
            after->setDraft(std::nullopt);
    }
    // Fetched only after the commit, which may have replaced the node; the transform must start
    // from props that include the typed text.
    const BoardNode* node = boardTable(model, id);
    if (!node)
        return;
    JSONObject props = transform(node->props);
    // An edit without effect leaves no step in the history, though a draft committed above stays
    // committed.
    if (props == node->props)
        return;
    // Transforms take a setting off by leaving its key out. The update keeps stored keys it is not
    // told about, so without these nulls a removed setting would come back.
    nullMissing(props, {"merges", "fills", "heights", "cellStyles", "runs"});
    (void)model.act({BoardCommand::update(id, props)}, summary);
}

std::optional<QUuid> addTable(BoardModel& model, Point at)
{
    // A NaN or infinite point would pass straight into the frame through centred.
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return std::nullopt;
    const JSONObject props = TableMetrics::normalized({});
    return addEmptyTable(model, props, centred(at, TableMetrics::size(props)));
}

std::optional<QUuid> addTable(BoardModel& model, const Rect& in)
{
    if (!in.isFinite())
        return std::nullopt;
    // A rectangle dragged up or left arrives with a negative size.
    const Rect rect = in.standardized();
    // The default table is fitted to the dragged size first, so the props and the frame are handed
    // over together for the same rectangle.
    const JSONObject props = TableMetrics::sized(rect.size, TableMetrics::normalized({}));
    return addEmptyTable(model, props, rect);
}

std::optional<QUuid> importTable(BoardModel& model, const QString& text, CSVImport::Delimiter delimiter,
                                 const std::optional<QString>& source, Point at)
{
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return std::nullopt;
    const auto result = CSVImport::read(text, delimiter);
    // Unreadable text and text without rows end the same way: a notice is shown and no node is
    // placed.
    if (!result || result->rows.isEmpty()) {
        model.showNotice(UIText::l(QStringLiteral("表として読めませんでした")), true);
        return std::nullopt;
    }
    const JSONObject props = TableMetrics::normalized(CSVImport::tableProps(*result, source));
    const auto id = placeTable(model, props, centred(at, TableMetrics::size(props)));
    if (!id)
        return std::nullopt;
    // Unlike an empty table, an imported one is selected as a whole and its editor stays closed.
    model.select(QList<QUuid>{*id});
    QStringList parts;
    // Dropped rows and dropped columns can both be reported, joined into one notice. The plain row
    // count appears only when nothing was dropped.
    if (result->droppedRows > 0)
        parts.append(UIText::l(QStringLiteral("先頭 %lld 行を表にしました（残り %lld 行は省略）"),
                               {qint64(CSVImport::maxRows - 1), qint64(result->droppedRows)}));
    if (result->droppedColumns > 0)
        parts.append(UIText::l(QStringLiteral("%lld 列までを表にしました"), {qint64(CSVImport::maxColumns)}));
    if (parts.isEmpty())
        parts.append(UIText::l(QStringLiteral("%lld 行の表にしました"), {qint64(result->rows.size() - 1)}));
    model.showNotice(parts.join(UIText::l(QStringLiteral("・"))));
    return id;
}

void setTableRowHeight(BoardModel& model, const QUuid& id, qint64 row, double height)
{
    if (!std::isfinite(height))
        return;
    editTable(model, id, QStringLiteral("行の高さを変える"),
              [&](const JSONObject& props) { return TableMetrics::settingHeight(props, row, height); });
}

void insertTableRow(BoardModel& model, const QUuid& id, bool below) { insertLine(model, id, true, below); }

void insertTableColumn(BoardModel& model, const QUuid& id, bool right) { insertLine(model, id, false, right); }

void moveTableRows(BoardModel& model, const QUuid& id, qint64 step) { stepLines(model, id, true, step); }

void moveTableColumns(BoardModel& model, const QUuid& id, qint64 step) { stepLines(model, id, false, step); }

void moveTableLines(BoardModel& model, const QUuid& id, bool rows, qint64 lower, qint64 upper, qint64 to)
{
    // `to` is a gap between lines, counted before the move: 0 lies before the first line and n
    // after the last. That is why it may equal n while `upper` may not.
    const BoardNode* node = boardTable(model, id);
    if (!node)
        return;
    const Extent size = extent(node->props);
    const qint64 n = rows ? size.rows : size.columns;
    if (lower < 0 || lower > upper || upper >= n || to < 0 || to > n)
        return;
    // The gaps from `lower` to `upper + 1` touch or lie inside the block, so dropping it there
    // would change nothing.
    if (to >= lower && to <= upper + 1)
        return;
    // One less than the number of lines moved, hence the inclusive loop below.
    const qint64 k = upper - lower;
    const bool backwards = to < lower;
    // The single moves are chained inside one transform, so the whole block is one step for undo.
    editTable(model, id, rows ? QStringLiteral("行を動かす") : QStringLiteral("列を動かす"), [&](const JSONObject& props) {
        JSONObject out = props;
        for (qint64 i = 0; i <= k; ++i) {
            // The order keeps the lines still to be moved at their old indices. Going forwards it
            // starts with the last line: rows 1 to 2 to gap 5 move 2 to 4, then 1 to 3. Going
            // backwards it starts with the first: rows 3 to 4 to gap 1 move 3 to 1, then 4 to 2.
            // The reverse order would displace the rest of the block between moves.
            const qint64 from = backwards ? lower + i : upper - i;
            const qint64 target = backwards ? to + i : to - 1 - i;
            out = rows ? TableMetrics::movingRow(out, from, target) : TableMetrics::movingColumn(out, from, target);
        }
        return out;
    });
    NodeState* state = tableState(model, id);
    if (!state)
        return;
    // The block's new first line. Going forwards, its own lines no longer lie before the gap: rows
    // 1 to 2 at gap 5 start at 5 - 2 = 3.
    const qint64 s = backwards ? to : to - (k + 1);
    const BoardNode* after = boardTable(model, id);
    const Extent now = after ? extent(after->props) : Extent{};
    const qint64 lastColumnIndex = std::max<qint64>(now.columns - 1, 0);
    // The whole lines are selected at their new place, whatever was selected before, with the
    // cursor on the first cell of the block.
    const CellRange range = rows ? CellRange(Cell{s, 0}, Cell{s + k, lastColumnIndex})
                                 : CellRange(Cell{0, s}, Cell{now.rows - 1, s + k});
    state->setCellRange(range);
    state->setEditingCell(range.anchor);
}

void removeTableRow(BoardModel& model, const QUuid& id) { removeLines(model, id, true); }

void removeTableColumn(BoardModel& model, const QUuid& id) { removeLines(model, id, false); }

void addTableRow(BoardModel& model, const QUuid& id, std::optional<qint64> at) { appendLine(model, id, true, at); }

void addTableColumn(BoardModel& model, const QUuid& id, std::optional<qint64> at)
{
    appendLine(model, id, false, at);
}

void clearTableCells(BoardModel& model, const QUuid& id)
{
    editRange(model, id, QStringLiteral("セルの文字を消す"), [](const JSONObject& props, const CellRange& range) {
        JSONObject out = props;
        // One blank row as wide as the range, written once per row: a range of three rows by two
        // columns takes three writes of two empty strings. Cells beside the range are not written.
        const TableMetrics::Rows blank{QStringList(range.columns(), QString())};
        for (qint64 r = range.top(); r <= range.bottom(); ++r)
            out = TableMetrics::writing(out, r, range.left(), blank);
        return out;
    });
}

void fillTableCells(BoardModel& model, const QUuid& id, const std::optional<QString>& color)
{
    editRange(model, id, color ? QStringLiteral("セルを塗る") : QStringLiteral("セルの塗りを外す"),
              [&](const JSONObject& props, const CellRange& range) {
                  return TableMetrics::filling(props, range, color);
              });
}

void mergeTableCells(BoardModel& model, const QUuid& id)
{
    const auto range = usableRange(model, id);
    if (!range)
        return;
    editTable(model, id, QStringLiteral("セルを結合"),
              [&](const JSONObject& props) { return TableMetrics::merging(props, *range); });
    // The stored range is no longer needed: with the cursor on the top-left cell, tableRange
    // answers the whole merged block, so a following command such as unmergeTableCells reaches it
    // without a new selection.
    if (NodeState* state = tableState(model, id)) {
        state->setCellRange(std::nullopt);
        state->setEditingCell(Cell{range->top(), range->left()});
    }
}

void unmergeTableCells(BoardModel& model, const QUuid& id)
{
    editRange(model, id, QStringLiteral("結合を解く"),
              [](const JSONObject& props, const CellRange& range) { return TableMetrics::unmerging(props, range); });
}

void clearTableFormat(BoardModel& model, const QUuid& id)
{
    editRange(model, id, QStringLiteral("書式を消す"), [](const JSONObject& props, const CellRange& range) {
        return TableMetrics::clearingStyles(props, range);
    });
}

void alignTableCells(BoardModel& model, const QUuid& id, const std::optional<QString>& align,
                     const std::optional<QString>& valign)
{
    editRange(model, id, QStringLiteral("セルの揃えを変える"), [&](const JSONObject& props, const CellRange& range) {
        // Styling covers the look of the text and the alignment in one call; the empty face and
        // the empty key set keep this edit to the alignment.
        return TableMetrics::styling(props, range, TextFace(), {}, align, valign);
    });
}

namespace {

// The face's colour "default" and highlight "none" as keys to take off.
std::pair<TextFace, QSet<QString>> faceAndUnset(const TextFace& face)
{
    // An empty field in the face means "leave as it is", so taking a setting off has to be said
    // separately through the key set. Colour "default" with highlight "yellow" gives a face
    // holding only the highlight, and the set {"color"}.
    TextFace adjusted = face;
    QSet<QString> unset;
    if (adjusted.color == QStringLiteral("default")) {
        adjusted.color.reset();
        unset.insert(QStringLiteral("color"));
    }
    if (adjusted.highlight == QStringLiteral("none")) {
        adjusted.highlight.reset();
        unset.insert(QStringLiteral("highlight"));
    }
    return {adjusted, unset};
}

} // namespace

void formatTableText(BoardModel& model, const QUuid& id, const TextFace& face, const QString& mergeKey)
{
    NodeState* state = tableState(model, id);
    if (!state)
        return;
    // An open editor is asked first. When it takes the face for its own selection, the cells'
    // styles are not changed here.
    if (state->isEditing() && state->formatSelection(face))
        return;
    // These steps repeat editTable because the activity here also carries `mergeKey`, which
    // editTable has no way to pass on to the model.
    if (state->isEditing()) {
        commitTableDraft(model, id, true);
        if (NodeState* after = tableState(model, id))
            after->setDraft(std::nullopt);
    }
    // Read after the commit, so that the styles are added to props that already hold the typed
    // text.
    const auto range = usableRange(model, id);
    const BoardNode* node = boardTable(model, id);
    if (!range || !node)
        return;
    const auto [adjusted, unset] = faceAndUnset(face);
    JSONObject props = TableMetrics::styling(node->props, *range, adjusted, unset, std::nullopt, std::nullopt);
    if (props == node->props)
        return;
    nullMissing(props, {"merges", "fills", "heights", "cellStyles", "runs"});
    model.act({BoardCommand::update(id, props)}, QStringLiteral("文字の見た目を変える"), mergeKey);
}

void formatTableText(BoardModel& model, const QUuid& id, const TextFace& face)
{
    NodeState* state = tableState(model, id);
    if (!state)
        return;
    // As in the overload with a merge key, the editor's own selection comes before the cells.
    if (state->isEditing() && state->formatSelection(face))
        return;
    // Must give the same result as faceAndUnset; otherwise the same choice would be stored
    // differently depending on which overload was called.
    TextFace adjusted = face;
    QSet<QString> unset;
    if (adjusted.color == QStringLiteral("default")) {
        adjusted.color.reset();
        unset.insert(QStringLiteral("color"));
    }
    if (adjusted.highlight == QStringLiteral("none")) {
        adjusted.highlight.reset();
        unset.insert(QStringLiteral("highlight"));
    }
    // The draft is committed inside editTable here, after the range was found usable, so an
    // unusable range leaves it untouched.
    editRange(model, id, QStringLiteral("文字の見た目を変える"), [&](const JSONObject& props, const CellRange& range) {
        return TableMetrics::styling(props, range, adjusted, unset, std::nullopt, std::nullopt);
    });
}

void setTableHeader(BoardModel& model, TableMetrics::Header header)
{
    // The table being edited comes first, then the selection. It may be in both, and the selection
    // may hold other kinds of node; the loop below drops repeats and anything that is not a table.
    QList<QUuid> candidates;
    if (model.interaction() && model.interaction()->editingID())
        candidates.append(*model.interaction()->editingID());
    candidates.append(model.selection());
    const QString stored = TableMetrics::toString(header);
    IdSet seen;
    QList<BoardCommand> commands;
    for (const QUuid& id : candidates) {
        const BoardNode* node = boardTable(model, id);
        if (!node || seen.contains(id))
            continue;
        seen.insert(id);
        // A table that already shows this header needs no command.
        const JSONValue* current = node->props.find(u"header");
        // A missing header, or one that is not a string, does not count as showing the wanted one
        // and still gets a command.
        if (current && current->isString() && current->string() == stored)
            continue;
        // Only the header key is sent, so the table's other props stay as stored. All tables go
        // into one activity, and a single undo brings back every header.
        commands.append(BoardCommand::update(id, JSONObject{{QStringLiteral("header"), stored}}));
    }
    if (commands.isEmpty())
        return;
    (void)model.act(commands, TableMetrics::label(header));
}

void setTableWidths(BoardModel& model, const QUuid& id, const QList<double>& widths, std::optional<double> originX)
{
    const BoardNode* node = boardTable(model, id);
    // Exactly one width per column is needed; a list made for another number of columns is
    // refused.
    if (!node || widths.size() != extent(node->props).columns)
        return;
    if (originX && !std::isfinite(*originX))
        return;
    JSONArray rounded;
    for (double width : widths) {
        // One bad width drops the whole change. Nothing has been written yet, since the only write
        // comes at the end.
        if (!std::isfinite(width))
            return;
        // Rounded before the comparison below, so a drag from 120 to 120.4 counts as no change.
        rounded.append(JSONValue(std::round(width)));
    }
    std::optional<Rect> frame;
    // Only the left edge is replaced; the other parts of the frame are copied from the node.
    // Without `originX` no frame is sent.
    if (originX) {
        frame = node->frame;
        frame->origin.x = std::round(*originX);
    }
    const JSONValue* stored = node->props.find(u"widths");
    const bool sameWidths = stored && *stored == JSONValue(rounded);
    // The rounding alone can move the origin by up to half a unit, which must not count as a move:
    // a table at 10.3 with `originX` 10.4 rounds to 10, a difference of 0.3. Without a frame only
    // the widths decide.
    const bool sameFrame = !frame || std::abs(frame->origin.x - node->frame.origin.x) <= 0.5;
    if (sameWidths && sameFrame)
        return;
    (void)model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("widths"), JSONValue(rounded)}}, frame)},
                    QStringLiteral("列の幅を変える"));
}

} // namespace wexly
