// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/content/BoardFont.h"
#include "domain/content/TextFace.h"
#include "domain/core/Uuid.h"
#include "domain/geometry/ShapeReport.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/session/SessionText.h"
#include "domain/table/TableEditing.h"
#include "domain/table/TableReadable.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "domain/toolcommands/TableFields.h"
#include "domain/toolcommands/ToolCommands.h"
#include "domain/tools/GrowingFrames.h"
#include "services/tools/BoardEditing.h"
#include "services/tools/BoardToolHost.h"

#include <QtCore/QSet>

#include <algorithm>

namespace wexly::BoardTools {

namespace {

using TableMetrics::CellRange;

// Edits one table node by running a list of operations over a working copy of its props, then
// commits the outcome as a single board edit. editTable first has growsTooLarge follow the sizes
// alone, then feeds each result of applyOperation into the next operation, so indexes refer to the
// table as earlier operations left it. The first refusal returns before applyEdit, which leaves
// the board as it was. If the table has a parent, the commands that grow its frames join the same
// edit. The reply is read from the board after the edit, and refusals carry true where success
// carries false.
Outcome tableRefusal(QString text) { return Outcome{std::move(text), true, {}, std::nullopt, std::nullopt}; }

const QString rangeOutside = QStringLiteral("row・column（rows・columns）の範囲が表の外です");

// last is itself a valid index: inserting passes the length, because adding after the final row is
// allowed, while deleting passes the length minus one.
QString upTo(qint64 last) { return QStringLiteral("at は 0〜") + QString::number(last); }

QString joinedNames(const QStringList& names) { return names.join(QStringLiteral(" / ")); }

// Names accepted by fill only; format checks its colour against TextFace instead. The order here
// is the order shown in the refusal text.
const QStringList& fillColors()
{
    static const QStringList colors{"yellow", "green", "blue", "pink", "gray"};
    return colors;
}

QStringList fontNames()
{
    QStringList names;
    for (const BoardFont font : allBoardFonts())
        names.append(toString(font));
    return names;
}

// Growth past the table limits would leave the props as they are; say so instead.
std::optional<QString> tooLarge(qint64 rows, qint64 columns)
{
    // Both counts are held to their own limits before they are multiplied, so a saturated count
    // never reaches the product and cannot overflow it. A table within both limits can still be
    // refused for its number of cells.
    if (rows <= TableMetrics::maxRows() && columns <= TableMetrics::maxColumns() &&
        rows * columns <= TableMetrics::maxCells())
        return std::nullopt;
    return QStringLiteral("表は ") + QString::number(TableMetrics::maxRows()) + QStringLiteral(" 行・") +
           QString::number(TableMetrics::maxColumns()) + QStringLiteral(" 列・") +
           QString::number(TableMetrics::maxCells()) + QStringLiteral(" セルまでです");
}

struct Size2 {
    qint64 rows = 0;
    qint64 columns = 0;
};

// The column count is taken from the first row, so the rows must be of equal length; a grid
// without rows counts as 0 × 0.
Size2 sizeOf(const JSONObject& props)
{
    const TableMetrics::Rows grid = TableMetrics::cells(props);
    return {grid.size(), grid.isEmpty() ? 0 : grid.first().size()};
}

// One operation on the working props, or the refusal text without its frame.
Expected<JSONObject, QString> applyOperation(const QString& op, const JSONValue& operation, const JSONObject& props,
                                             Size2 size)
{
    // size has to be the size of props at this moment, since the index checks below rely on it and
    // do not count the cells again.
    const qint64 rows = size.rows, columns = size.columns;
    auto integer = [&](QStringView key) { return tableInteger(operation, key); };
    // A missing count, 0 or a negative one all act as 1. growsTooLarge applies the same rule, and
    // the two must agree for its predicted sizes to hold.
    const qint64 count = std::max<qint64>(integer(u"count").value_or(1), 1);
    if (op == u"write") {
        const std::optional<qint64> row = integer(u"row"), column = integer(u"column");
        // Only negative positions are refused: a write may begin or end beyond the present edge,
        // which makes the table grow.
        if (!row || !column || *row < 0 || *column < 0)
            return unexpected(QStringLiteral("row・column が要ります"));
        const JSONValue* values = operation.find(u"values");
        if (!values || !values->isArray() || values->array().isEmpty())
            return unexpected(QStringLiteral("values が空です"));
        TableMetrics::Rows grid;
        grid.reserve(values->array().size());
        // Rows in values may differ in length, and the longest decides how many columns the write
        // needs.
        qsizetype longest = 0;
        for (const JSONValue& element : values->array()) {
            grid.append(tableRowTexts(element));
            longest = std::max(longest, grid.last().size());
        }
        // For a 3 × 2 table, two rows of 1 and 4 texts written at row 2, column 1 need max(3, 2 +
        // 2) = 4 rows and max(2, 1 + 4) = 5 columns.
        if (const std::optional<QString> problem = tooLarge(std::max(rows, *row + grid.size()),
                                                            std::max(columns, *column + qint64(longest))))
            return unexpected(*problem);
        return TableMetrics::writing(props, *row, *column, grid);
    }
    if (op == u"insert_rows" || op == u"insert_columns") {
        const bool byRow = op == u"insert_rows";
        const qint64 length = byRow ? rows : columns;
        // Without at, the new rows or columns go after the last one, which is why at may equal the
        // length here.
        const qint64 at = integer(u"at").value_or(length);
        if (at < 0 || at > length)
            return unexpected(upTo(length));
        // count comes from the caller without an upper bound; a plain sum could wrap around to a
        // small or negative number and pass the limit check.
        if (const std::optional<QString> problem =
                byRow ? tooLarge(TableMetrics::saturatingAdd(rows, count), columns)
                      : tooLarge(rows, TableMetrics::saturatingAdd(columns, count)))
            return unexpected(*problem);
        return byRow ? TableMetrics::insertingRows(props, at, count) : TableMetrics::insertingColumns(props, at, count);
    }
    if (op == u"delete_rows" || op == u"delete_columns") {
        const bool byRow = op == u"delete_rows";
        const qint64 length = byRow ? rows : columns;
        const std::optional<qint64> at = integer(u"at");
        // Unlike inserting, deleting has no default position and needs the index of an existing
        // row or column.
        if (!at || *at < 0 || *at >= length)
            return unexpected(upTo(length - 1));
        JSONObject result = byRow ? TableMetrics::deletingRows(props, *at, count)
                                  : TableMetrics::deletingColumns(props, *at, count);
        // Comparing with the props passed in is how a refused deletion is noticed: a result equal
        // to them is reported as an attempt to remove every row or column.
        if (result == props)
            return unexpected(byRow ? QStringLiteral("すべての行は消せません（一行は残る）")
                                    : QStringLiteral("すべての列は消せません（一列は残る）"));
        return result;
    }
    if (op == u"move_row" || op == u"move_column") {
        const bool byRow = op == u"move_row";
        const qint64 length = byRow ? rows : columns;
        const std::optional<qint64> from = integer(u"from"), to = integer(u"to");
        // Both ends must be existing indexes, so to cannot be the length, although at can when
        // inserting.
        if (!from || !to || *from < 0 || *to < 0 || *from >= length || *to >= length)
            return unexpected(QStringLiteral("from・to は 0〜") + QString::number(length - 1));
        return byRow ? TableMetrics::movingRow(props, *from, *to) : TableMetrics::movingColumn(props, *from, *to);
    }
    if (op == u"fill" || op == u"format" || op == u"clear_format" || op == u"unmerge") {
        // The four operations share this range check. clear_format and unmerge return before any
        // colour or font is read, so a stray color on them is not refused.
        const std::optional<CellRange> range = tableRange(operation, rows, columns);
        if (!range)
            return unexpected(rangeOutside);
        if (op == u"clear_format")
            return TableMetrics::clearingStyles(props, *range);
        if (op == u"unmerge")
            return TableMetrics::unmerging(props, *range);
        if (op == u"fill") {
            const JSONValue* color = operation.find(u"color");
            // A colour that is absent or not a string, such as null, is passed on as no colour.
            // Only a string outside fillColors is refused.
            if (!color || !color->isString())
                return TableMetrics::filling(props, *range, std::nullopt);
            if (!fillColors().contains(color->string()))
                return unexpected(QStringLiteral("color は ") + joinedNames(fillColors()));
            return TableMetrics::filling(props, *range, color->string());
        }
        // Checks only values given as strings; a color or font of another type is not refused here
        // and goes on inside the operation that TextFace reads.
        if (const JSONValue* color = operation.find(u"color");
            color && color->isString() && !TextFace::validColor(color->string()))
            return unexpected(QStringLiteral("color は ") + joinedNames(TextFace::colorNames()) + QStringLiteral(" か #RRGGBB"));
        if (const JSONValue* font = operation.find(u"font");
            font && font->isString() && !boardFontFromString(font->string()))
            return unexpected(QStringLiteral("font は ") + joinedNames(fontNames()));
        QSet<QString> unset;
        for (const QString& name : strings(operation.find(u"unset")))
            unset.insert(name);
        // Gives nothing for a key that is missing or not a string, so align and valign reach
        // styling only as text.
        auto text = [&](QStringView key) -> std::optional<QString> {
            const JSONValue* value = operation.find(key);
            return value && value->isString() ? std::optional<QString>(value->string()) : std::nullopt;
        };
        return TableMetrics::styling(props, *range, TextFace(&operation), unset, text(u"align"), text(u"valign"));
    }
    if (op == u"merge") {
        const std::optional<CellRange> range = tableRange(operation, rows, columns);
        // A range outside the table and a range of one cell get the same refusal, whose text
        // states both needs.
        if (!range || range->isSingle())
            return unexpected(QStringLiteral("row・column と、2 つ以上のセルになる rows・columns が要ります"));
        return TableMetrics::merging(props, *range);
    }
    if (op == u"rich") {
        const std::optional<qint64> row = integer(u"row"), column = integer(u"column");
        // The cell has to exist already; unlike write, this operation does not make the table
        // grow.
        if (!row || !column || *row < 0 || *column < 0 || *row >= rows || *column >= columns)
            return unexpected(QStringLiteral("row・column が表の外です"));
        // Elements that tableRun cannot read are skipped, so three given runs with one unreadable
        // become two. The operation is refused only when none is left.
        QList<TextRun> runs;
        if (const JSONValue* given = operation.find(u"runs"); given && given->isArray())
            for (const JSONValue& element : given->array())
                if (std::optional<TextRun> run = tableRun(element))
                    runs.append(std::move(*run));
        if (runs.isEmpty())
            return unexpected(QStringLiteral("runs が空です（[{text, 見た目の項目}]）"));
        return TableMetrics::settingRuns(props, *row, *column, runs);
    }
    if (op == u"width") {
        const std::optional<qint64> column = integer(u"column");
        const std::optional<double> w = number(operation.find(u"w"));
        if (!column || *column < 0 || *column >= columns || !w || *w <= 0)
            return unexpected(QStringLiteral("column と w が要ります"));
        QList<double> widths = TableMetrics::columnWidths(props);
        // Stored widths of another count are not the table's: take one per column.
        widths.resize(columns, TableMetrics::minColumnWidth);
        // A positive width below the minimum is raised to it rather than refused. The whole list
        // is stored afterwards, one width for each column, not just the changed one.
        widths[*column] = std::max(*w, TableMetrics::minColumnWidth);
        JSONArray stored;
        stored.reserve(widths.size());
        for (const double width : widths)
            stored.append(JSONValue(width));
        JSONObject result = props;
        result.insert(QStringLiteral("widths"), JSONValue(std::move(stored)));
        return result;
    }
    if (op == u"height") {
        const std::optional<qint64> row = integer(u"row");
        if (!row || *row < 0 || *row >= rows)
            return unexpected(QStringLiteral("row が要ります"));
        // A missing h is not refused: it is handed to settingHeight as an empty optional.
        return TableMetrics::settingHeight(props, *row, number(operation.find(u"h")));
    }
    // An operation that is not an object, or whose op is not a string, arrives with an empty name
    // and ends here too.
    return unexpected(QStringLiteral("op が不正です"));
}

// i counts from 0, so the third operation reads ops[2]. size is the table's size just before that
// operation, which tells the caller which indexes were valid at that point.
QString failedAt(qsizetype i, const QString& op, const QString& problem, Size2 size)
{
    return QStringLiteral("ops[") + QString::number(i) + QStringLiteral("]（") + op + QStringLiteral("）：") + problem +
           QStringLiteral("。表は ") + QString::number(size.rows) + QStringLiteral(" 行 × ") +
           QString::number(size.columns) + QStringLiteral(" 列（0 から数える）");
}

// The sizes the operations give, followed without touching the table: an operation that
// would grow the table past its limits is named before any operation runs, since running
// thousands of them over a large table takes long. The walk stops, finding nothing, at an
// operation whose size it cannot follow, and the operations then run and refuse in order.
std::optional<QString> growsTooLarge(const JSONArray& operations, Size2 size)
{
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const JSONValue& operation = operations[i];
        const JSONValue* opValue = operation.isObject() ? operation.find(u"op") : nullptr;
        const QString op = opValue && opValue->isString() ? opValue->string() : QString();
        auto integer = [&](QStringView key) { return tableInteger(operation, key); };
        const qint64 count = std::max<qint64>(integer(u"count").value_or(1), 1);
        // Operations that match none of the branches below, such as fill or merge, leave the size
        // as it is.
        Size2 next = size;
        if (op == u"write") {
            const std::optional<qint64> row = integer(u"row"), column = integer(u"column");
            const JSONValue* values = operation.find(u"values");
            if (!row || !column || *row < 0 || *column < 0 || !values || !values->isArray() || values->array().isEmpty())
                return std::nullopt;
            qsizetype longest = 0;
            for (const JSONValue& element : values->array())
                longest = std::max(longest, tableRowTexts(element).size());
            // row and column have no upper bound yet, so the sums saturate; a huge position then
            // fails the limit check instead of wrapping past it.
            next = {std::max(size.rows, TableMetrics::saturatingAdd(*row, values->array().size())),
                    std::max(size.columns, TableMetrics::saturatingAdd(*column, longest))};
        } else if (op == u"insert_rows" || op == u"insert_columns") {
            const bool byRow = op == u"insert_rows";
            const qint64 length = byRow ? size.rows : size.columns;
            const qint64 at = integer(u"at").value_or(length);
            if (at < 0 || at > length)
                return std::nullopt;
            (byRow ? next.rows : next.columns) = TableMetrics::saturatingAdd(length, count);
        } else if (op == u"delete_rows" || op == u"delete_columns") {
            const bool byRow = op == u"delete_rows";
            const qint64 length = byRow ? size.rows : size.columns;
            const std::optional<qint64> at = integer(u"at");
            // Deleting everything ends the walk, because applyOperation has its own refusal for
            // that. Otherwise the count is cut to what lies after at: with 5 rows, at 3 and count
            // 10, min(10, 2) = 2 go and 3 stay.
            if (!at || *at < 0 || *at >= length || (*at == 0 && count >= length))
                return std::nullopt;
            (byRow ? next.rows : next.columns) = length - std::min(count, length - *at);
        }
        // Checked after each operation, so growth past the limits is refused even when a later
        // deletion would shrink the table again.
        if (const std::optional<QString> problem = tooLarge(next.rows, next.columns))
            return failedAt(i, op, *problem, size);
        size = next;
    }
    return std::nullopt;
}

} // namespace

Outcome editTable(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const Board& board = host.board();
    const JSONValue* idValue = input.find(u"id");
    const std::optional<QUuid> id = idValue && idValue->isString() ? uuidFromString(idValue->string()) : std::nullopt;
    // This pointer leads into the host's board, so it is used only up to applyEdit; afterwards the
    // node is looked up again by its id.
    const BoardNode* table = id ? board.node(*id) : nullptr;
    if (!table || table->kind != NodeKind::table)
        return tableRefusal(QStringLiteral("id が表ではありません"));
    if (board.isPinned(*id))
        return tableRefusal(QStringLiteral("この表は固定されています（人が固定した。触らない）"));
    const JSONValue* ops = input.find(u"ops");
    if (!ops || !ops->isArray() || ops->array().isEmpty())
        return tableRefusal(QStringLiteral("ops が空です"));

    // The edits go to this separate object, while table->props stays unchanged for finding the
    // dropped keys later on.
    JSONObject working = TableMetrics::normalized(table->props);
    const JSONArray& operations = ops->array();
    if (const std::optional<QString> problem = growsTooLarge(operations, sizeOf(working)))
        return tableRefusal(*problem);
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const JSONValue& operation = operations[i];
        const JSONValue* opValue = operation.isObject() ? operation.find(u"op") : nullptr;
        const QString op = opValue && opValue->isString() ? opValue->string() : QString();
        // Measured anew for each operation, since the one before may have changed it: after a row
        // is inserted at 0, the former row 1 is addressed as row 2.
        const Size2 size = sizeOf(working);
        Expected<JSONObject, QString> next = applyOperation(op, operation, working, size);
        if (!next)
            return tableRefusal(failedAt(i, op, next.error(), size));
        working = std::move(next).value();
    }
    // Keys the edits dropped are written as null, so the update removes them from the node.
    for (const char* key : {"merges", "fills", "heights", "cellStyles", "runs", "columns", "rows"}) {
        const QString name = QString::fromLatin1(key);
        // Only keys the node holds now are set to null: a table that had merges and lost them gets
        // the null, one that never had them gets no extra key.
        const JSONValue* now = working.find(name);
        if ((!now || now->isNull()) && table->props.contains(name))
            working.insert(name, JSONValue());
    }

    QList<BoardCommand> commands{BoardCommand::update(*id, working)};
    QStringList notes;
    if (table->parent) {
        // Frame growth has to be worked out from the table's new size, so the update is tried on a
        // copy of the board first. If the copy refuses it, growth is skipped and applyEdit still
        // receives the update alone.
        Board scratch = board;
        if (scratch.apply(commands, author)) {
            GrownFrames grown = growingFrames(IdSet{IdKey{*table->parent}}, {}, scratch);
            // The growth commands follow the table's update in the same list, so one applyEdit
            // call covers both.
            commands.append(grown.commands);
            for (const auto& [frame, note] : grown.notes)
                notes.append(note);
        }
    }

    // Built before the edit and used twice: as the summary when the caller gives none, and as the
    // text of the action row even when it does.
    const QString fallback = SessionText::localized("表「%@」を直す", {board.displayName(*id)});
    const JSONValue* given = input.find(u"summary");
    const QString summary = given && given->isString() ? given->string() : fallback;
    Expected<Activity, Outcome> applied = applyEdit(host, commands, author, summary, baseVersion(input), true);
    // The error is already a complete Outcome, so it goes back as it is, without tableRefusal.
    if (!applied)
        return std::move(applied).error();

    // Version, table and geometry are taken from the board after the edit, not from working, so
    // the reply describes what the board now holds.
    const Board& after = host.board();
    JSONObject result{{QStringLiteral("version"), JSONValue(after.version)}};
    if (!notes.isEmpty()) {
        // Notes come only from frame growth, so a table without a parent has none and the key is
        // left out.
        JSONArray texts;
        for (const QString& note : notes)
            texts.append(JSONValue(note));
        result.insert(QStringLiteral("notes"), JSONValue(std::move(texts)));
    }
    if (const BoardNode* edited = after.node(*id)) {
        result.insert(QStringLiteral("id"), JSONValue(uuidString(*id)));
        result.insert(QStringLiteral("table"), JSONValue(TableMetrics::readable(edited->props)));
        result.insert(QStringLiteral("updated"), JSONValue(geometry(*edited, after)));
    }
    result.insert(QStringLiteral("shape"), JSONValue(ShapeReport::make(after, IdSet{IdKey{*id}}).text()));
    // The id of the applied activity travels with the outcome, tying the reply to the edit that
    // was recorded.
    return Outcome{JSONValue(std::move(result)).encodedString(false), false,
                   {ActionRow::make(ActionRow::Kind::edit, fallback, {*id})}, applied->id, std::nullopt};
}

} // namespace wexly::BoardTools
