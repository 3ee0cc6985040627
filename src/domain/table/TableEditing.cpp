// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableEditing.h"

#include "domain/content/PropReading.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "domain/table/TableSupport.h"

#include <cmath>

namespace wexly {

namespace TableMetrics {

using namespace tablesupport;

namespace {

// The rows (columns) of a result: an old index moves there, nothing makes a new one.
using Order = QList<std::optional<qint64>>;

// Whether a stored row holds exactly these texts, as encode() would write them.
bool spells(const JSONValue& stored, const QStringList& texts)
{
    // The sizes must agree before the loop, which indexes both lists by the same position.
    if (!stored.isArray() || stored.array().size() != texts.size())
        return false;
    const JSONArray& elements = stored.array();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // A stored element that is not a string never matches, even if it shows the same text, so
        // its row is written anew as strings.
        if (!elements[i].isString() || elements[i].string() != texts[i])
            return false;
    }
    return true;
}

// What encode() gives for the rows, keeping each stored row that already spells its row: the
// edited props then share those rows with the props before, so that comparing the two (as
// the measure memos do) stops at the rows that changed.
JSONValue encodeKeeping(const Rows& rows, const JSONValue* stored)
{
    // Stays null when there is no stored array; every row is then encoded afresh.
    const JSONArray* before = stored && stored->isArray() ? &stored->array() : nullptr;
    JSONArray array;
    array.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Rows are paired by index only. That suits an edit that leaves the rows in place; after a
        // shift, rows would be compared with their former neighbours and mostly be rebuilt.
        if (before && r < before->size() && spells(before->at(r), rows[r])) {
            array.append(before->at(r));
            continue;
        }
        JSONArray texts;
        texts.reserve(rows[r].size());
        for (const QString& text : rows[r])
            texts.append(JSONValue(text));
        array.append(JSONValue(std::move(texts)));
    }
    return JSONValue(std::move(array));
}

// Each entry of the order names the old index that lands at that position, so indexes left out of
// the order vanish. [A, B, C] with the order {2, nothing, 0} gives [C, empty, A]. An index past
// the end of a short list also gives the empty value instead of reading outside it.
template <typename T>
QList<T> reorder(const QList<T>& stored, const Order& order, const T& empty)
{
    QList<T> result;
    result.reserve(order.size());
    for (const std::optional<qint64>& index : order)
        result.append(index && *index >= 0 && *index < stored.size() ? stored[*index] : empty);
    return result;
}

// A block's new start and extent along one axis, or nothing when the order breaks it up.
std::optional<std::pair<qint64, qint64>> remapAxis(qint64 start, qint64 extent, const Order& order)
{
    // The end is exclusive. The saturating sum keeps a huge stored extent from wrapping round to a
    // small end.
    const qint64 end = saturatingAdd(start, extent);
    auto inside = [&](const std::optional<qint64>& index) { return index && *index >= start && *index < end; };
    qint64 lo = -1, hi = -1;
    // After this loop, lo and hi are the first and last new positions that hold a line of the
    // block; both stay -1 when all of its lines were deleted.
    for (qint64 p = 0; p < order.size(); ++p) {
        if (!inside(order[p]))
            continue;
        if (lo < 0)
            lo = p;
        hi = p;
    }
    if (lo < 0)
        return std::nullopt;
    for (qint64 p = lo; p <= hi; ++p) {
        if (order[p] && !inside(order[p]))
            return std::nullopt;
    }
    return std::pair{lo, hi - lo + 1};
}

// A null order means that axis does not change. Blocks broken up or wholly deleted along the
// changed axis are left out of the result.
QList<Merge> remap(const JSONObject& props, const Order* rows, const Order* columns)
{
    QList<Merge> result;
    for (Merge merge : merges(props)) {
        if (rows) {
            const auto axis = remapAxis(merge.row, merge.rows, *rows);
            if (!axis)
                continue;
            // Start and extent are replaced together, only after remapAxis has read the old pair.
            std::tie(merge.row, merge.rows) = *axis;
        }
        if (columns) {
            const auto axis = remapAxis(merge.column, merge.columns, *columns);
            if (!axis)
                continue;
            std::tie(merge.column, merge.columns) = *axis;
        }
        // A deletion can shrink a block to a single cell, which is no merge any more: a block of
        // one row and two columns that loses a column is dropped here.
        if (merge.rows * merge.columns >= 2)
            result.append(merge);
    }
    return result;
}

// A grid prop rewritten by its encoder; JSON null when nothing is left, so that an update
// carrying these props removes the stored value.
template <typename Grid>
void storeOrNull(JSONObject& props, const QString& key, const Grid& grid)
{
    const std::optional<JSONValue> value = encode(grid);
    props.insert(key, value ? *value : JSONValue());
}

// A row without a height is written as null rather than skipped, so that the position in the array
// stays the row index.
JSONValue encodeHeights(const QList<std::optional<double>>& heights)
{
    JSONArray array;
    array.reserve(heights.size());
    for (const std::optional<double>& h : heights)
        array.append(h ? JSONValue(*h) : JSONValue());
    return JSONValue(std::move(array));
}

// Sends every prop stored per row through the same order, so that they stay aligned with the
// cells. The result starts as a copy, and props the table does not have are not created. Column
// widths need no change here.
JSONObject applyingRows(const JSONObject& props, const Order& order)
{
    const Rows grid = cells(props);
    // Needs at least one row in the grid. New rows get as many empty cells as the first row has.
    const qsizetype width = grid.first().size();
    JSONObject result = props;
    result.insert(QStringLiteral("cells"), encode(reorder(grid, order, QStringList(width, QString()))));
    if (props.contains(u"fills"))
        result.insert(QStringLiteral("fills"), encode(reorder(fills(props), order, QStringList(width, QString()))));
    if (props.contains(u"cellStyles"))
        storeOrNull(result, QStringLiteral("cellStyles"),
                    reorder(cellStyles(props), order, QList<CellStyle>(width)));
    if (props.contains(u"runs"))
        storeOrNull(result, QStringLiteral("runs"),
                    reorder(runs(props), order, QList<std::optional<QList<TextRun>>>(width)));
    if (props.contains(u"heights"))
        result.insert(QStringLiteral("heights"),
                      encodeHeights(reorder(storedHeights(props), order, std::optional<double>())));
    if (props.contains(u"merges"))
        result.insert(QStringLiteral("merges"), encode(remap(props, &order, nullptr)));
    return result;
}

// Applies the order within each row, leaving the number and order of the rows alone.
template <typename T>
QList<QList<T>> reorderEach(const QList<QList<T>>& grid, const Order& order, const T& empty)
{
    QList<QList<T>> result;
    result.reserve(grid.size());
    for (const QList<T>& row : grid)
        result.append(reorder(row, order, empty));
    return result;
}

// Widths follow the columns only when there is exactly one readable width per column.
std::optional<JSONValue> reorderedWidths(const JSONObject& props, qsizetype columnCount, const Order& order)
{
    const JSONValue* stored = props.find(u"widths");
    if (!stored || !stored->isArray())
        return std::nullopt;
    QList<double> widths;
    for (const JSONValue& element : stored->array()) {
        if (const std::optional<double> w = finiteNumber(&element))
            widths.append(*w);
    }
    // One unreadable element is enough to give up: for three columns, two numbers and a text leave
    // only two widths, which can no longer be matched to their columns.
    if (widths.size() != columnCount)
        return std::nullopt;
    double sum = 0;
    for (double w : widths)
        sum += w;
    // A new column gets the rounded mean of the widths, but at least 72: widths of 100, 120 and
    // 150 give 123, while 40 and 50 average 45 and give 72.
    const double fallback = std::max(std::round(sum / double(columnCount)), 72.0);
    JSONArray array;
    array.reserve(order.size());
    for (const double w : reorder(widths, order, fallback))
        array.append(JSONValue(w));
    return JSONValue(std::move(array));
}

// The counterpart of applyingRows() for columns: the order is applied inside every row, and widths
// take the place of heights, which column changes leave as they are.
JSONObject applyingColumns(const JSONObject& props, const Order& order)
{
    const Rows grid = cells(props);
    JSONObject result = props;
    result.insert(QStringLiteral("cells"), encode(reorderEach(grid, order, QString())));
    if (props.contains(u"fills"))
        result.insert(QStringLiteral("fills"), encode(reorderEach(fills(props), order, QString())));
    if (props.contains(u"cellStyles"))
        storeOrNull(result, QStringLiteral("cellStyles"), reorderEach(cellStyles(props), order, CellStyle()));
    if (props.contains(u"runs"))
        storeOrNull(result, QStringLiteral("runs"),
                    reorderEach(runs(props), order, std::optional<QList<TextRun>>()));
    // Without a usable list of widths the stored prop stays in the copy untouched.
    if (const std::optional<JSONValue> widths = reorderedWidths(props, grid.first().size(), order))
        result.insert(QStringLiteral("widths"), *widths);
    if (props.contains(u"merges"))
        result.insert(QStringLiteral("merges"), encode(remap(props, nullptr, &order)));
    return result;
}

// The indexes from `from` up to but not including `to`; an empty order when the two meet, as for
// an insertion at the very start or end.
Order identity(qint64 from, qint64 to)
{
    Order order;
    order.reserve(std::max<qint64>(to - from, 0));
    for (qint64 i = from; i < to; ++i)
        order.append(i);
    return order;
}

// A position outside the table is clamped, not refused. With a count of 3, inserting two at 1
// gives {0, nothing, nothing, 1, 2}; inserting at 9 appends, and at -5 puts the new lines first.
Order insertion(qint64 count, std::optional<qint64> at, qint64 added)
{
    const qint64 position = std::clamp<qint64>(at.value_or(count), 0, count);
    Order order = identity(0, position);
    for (qint64 i = 0; i < added; ++i)
        order.append(std::nullopt);
    order.append(identity(position, count));
    return order;
}

// The remaining order after deleting [at, at + count), or nothing when nothing or
// everything would go.
std::optional<Order> deletion(qint64 total, qint64 at, qint64 count)
{
    const qint64 first = std::clamp<qint64>(at, 0, total);
    // Both ends are clamped, so a range that overhangs is cut to the part inside the table:
    // deleting four of five rows from 3 on ends at 5 and leaves {0, 1, 2}. A count below 1 deletes
    // one line.
    const qint64 end = std::clamp<qint64>(saturatingAdd(at, std::max<qint64>(count, 1)), 0, total);
    if (end <= first || end - first >= total)
        return std::nullopt;
    Order order = identity(0, first);
    order.append(identity(end, total));
    return order;
}

// The target is the index after the line has been taken out: moving 0 to 2 among three lines goes
// from {0, 1, 2} over {1, 2} to {1, 2, 0}. Moving a line onto itself counts as no move.
std::optional<Order> move(qint64 total, qint64 from, qint64 to)
{
    if (from < 0 || from >= total || to < 0 || to >= total || from == to)
        return std::nullopt;
    Order order = identity(0, total);
    const std::optional<qint64> moved = order.takeAt(from);
    order.insert(to, moved);
    return order;
}

qint64 rowCount(const JSONObject& props) { return cells(props).size(); }

} // namespace

// The qualifier is needed: inside this namespace a plain maxRows would name the function itself.
// The same holds for the two below.
qint64 maxRows() { return tablesupport::maxRows; }
qint64 maxColumns() { return tablesupport::maxColumns; }
qint64 maxCells() { return tablesupport::maxCells; }

JSONObject insertingRows(const JSONObject& props, std::optional<qint64> at, qint64 count)
{
    const qint64 rows = rowCount(props);
    const qint64 added = std::max<qint64>(count, 1);
    // The saturating sum keeps a huge count from wrapping round to a total that would pass the
    // limits. A request that is too large is refused whole, not cut down to what fits.
    if (!withinLimits(saturatingAdd(rows, added), columnCount(props)))
        return props;
    return applyingRows(props, insertion(rows, at, added));
}

JSONObject insertingColumns(const JSONObject& props, std::optional<qint64> at, qint64 count)
{
    const qint64 columns = columnCount(props);
    const qint64 added = std::max<qint64>(count, 1);
    if (!withinLimits(rowCount(props), saturatingAdd(columns, added)))
        return props;
    return applyingColumns(props, insertion(columns, at, added));
}

JSONObject addingRow(const JSONObject& props, std::optional<qint64> at) { return insertingRows(props, at, 1); }
JSONObject addingColumn(const JSONObject& props, std::optional<qint64> at) { return insertingColumns(props, at, 1); }

JSONObject deletingRows(const JSONObject& props, qint64 at, qint64 count)
{
    const std::optional<Order> order = deletion(rowCount(props), at, count);
    // No order means that nothing or everything would be deleted; the props then come back as they
    // were.
    return order ? applyingRows(props, *order) : props;
}

JSONObject deletingColumns(const JSONObject& props, qint64 at, qint64 count)
{
    const std::optional<Order> order = deletion(columnCount(props), at, count);
    return order ? applyingColumns(props, *order) : props;
}

JSONObject removingRow(const JSONObject& props, qint64 at) { return deletingRows(props, at, 1); }

JSONObject movingRow(const JSONObject& props, qint64 from, qint64 to)
{
    const std::optional<Order> order = move(rowCount(props), from, to);
    return order ? applyingRows(props, *order) : props;
}

JSONObject movingColumn(const JSONObject& props, qint64 from, qint64 to)
{
    const std::optional<Order> order = move(columnCount(props), from, to);
    return order ? applyingColumns(props, *order) : props;
}

JSONObject writing(const JSONObject& props, qint64 row, qint64 column, const Rows& values)
{
    if (row < 0 || column < 0)
        return props;
    // The lines may differ in length. The longest one decides how far the table must reach, and
    // shorter lines leave the cells beyond their own end as they are.
    qsizetype longest = 0;
    for (const QStringList& line : values)
        longest = std::max(longest, line.size());
    const qint64 rowsNeeded = saturatingAdd(row, values.size());
    const qint64 columnsNeeded = saturatingAdd(column, longest);
    const qint64 rows = rowCount(props), columns = columnCount(props);
    const bool grows = rows < rowsNeeded || columns < columnsNeeded;
    // The final size is checked before anything grows, because the inserting functions refuse
    // silently and the loop below would then index outside the grid. A write that fits the present
    // table skips the check.
    if (grows && !withinLimits(std::max(rows, rowsNeeded), std::max(columns, columnsNeeded)))
        return props;
    JSONObject result = props;
    // Writing two by two texts at (2, 2) into a table of three by three needs four rows and four
    // columns, so one of each is appended. The size between the two steps never exceeds the final
    // size checked above.
    if (rows < rowsNeeded)
        result = insertingRows(result, rows, rowsNeeded - rows);
    if (columns < columnsNeeded)
        result = insertingColumns(result, columns, columnsNeeded - columns);
    // Read from the grown props, not the original ones, so that every target cell exists.
    Rows grid = cells(result);
    for (qsizetype i = 0; i < values.size(); ++i) {
        for (qsizetype j = 0; j < values[i].size(); ++j)
            grid[row + i][column + j] = values[i][j];
    }
    // Passing the present cells lets the rows this write did not alter keep their stored values.
    result.insert(QStringLiteral("cells"), encodeKeeping(grid, result.find(u"cells")));
    return result;
}

JSONObject filling(const JSONObject& props, const CellRange& range, const std::optional<QString>& color)
{
    Rows grid = fills(props);
    // The range is clipped to the grid. One that lies wholly outside gives a top past the bottom
    // or a left past the right, so the loops set nothing.
    const qint64 top = std::max<qint64>(range.top(), 0);
    const qint64 bottom = std::min<qint64>(range.bottom(), grid.size() - 1);
    const qint64 left = std::max<qint64>(range.left(), 0);
    const qint64 right = std::min<qint64>(range.right(), grid.first().size() - 1);
    for (qint64 r = top; r <= bottom; ++r) {
        // An empty text stands for a cell without a fill, which is how clearing works.
        for (qint64 c = left; c <= right; ++c)
            grid[r][c] = color.value_or(QString());
    }
    JSONObject result = props;
    // Once the last fill is cleared, the prop is removed instead of being kept as a grid of empty
    // texts.
    const bool any = std::any_of(grid.cbegin(), grid.cend(), [](const QStringList& row) {
        return std::any_of(row.cbegin(), row.cend(), [](const QString& fill) { return !fill.isEmpty(); });
    });
    if (any)
        result.insert(QStringLiteral("fills"), encode(grid));
    else
        result.remove(u"fills");
    return result;
}

JSONObject merging(const JSONObject& props, const CellRange& range)
{
    // Unlike filling(), this does not clip: a range that reaches even one cell outside the table
    // is refused.
    if (range.isSingle() || range.top() < 0 || range.left() < 0 || range.bottom() >= rowCount(props) ||
        range.right() >= columnCount(props))
        return props;
    const Merge block = range.merge();
    QList<Merge> kept;
    for (const Merge& m : merges(props)) {
        // Blocks that overlap the new one are dropped whole, so it never overlaps a kept block.
        // The new block does not grow to cover them: merging rows 1 and 2 over a block of rows 0
        // and 1 leaves row 0 unmerged.
        if (!m.intersects(block))
            kept.append(m);
    }
    kept.append(block);
    // Sorted by row, then column, so that the stored list does not depend on the order in which
    // the blocks were made.
    std::stable_sort(kept.begin(), kept.end(), [](const Merge& a, const Merge& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    JSONObject result = props;
    result.insert(QStringLiteral("merges"), encode(kept));
    return result;
}

JSONObject unmerging(const JSONObject& props, const CellRange& range)
{
    const Merge block = range.merge();
    QList<Merge> kept;
    for (const Merge& m : merges(props)) {
        // An overlap in one cell is enough, and the block goes as a whole rather than being cut
        // down to the part outside the range.
        if (!m.intersects(block))
            kept.append(m);
    }
    JSONObject result = props;
    if (kept.isEmpty())
        result.remove(u"merges");
    else
        result.insert(QStringLiteral("merges"), encode(kept));
    return result;
}

JSONObject settingHeight(const JSONObject& props, qint64 row, std::optional<double> height)
{
    QList<std::optional<double>> heights = storedHeights(props);
    // The list of heights also serves as the row limit. A height that is infinite or not a number
    // is refused here, before it could reach the rounding and the stored props.
    if (row < 0 || row >= heights.size() || (height && !std::isfinite(*height)))
        return props;
    // Rounds first, then applies the minimum: if line(props) is 20, the minimum is 36, so 30.4
    // becomes 36 and 50.6 becomes 51. No height empties the entry.
    heights[row] = height ? std::optional(std::max(std::round(*height), line(props) + 16)) : std::nullopt;
    JSONObject result = props;
    // The prop remains as long as one row has a height; clearing the last one removes it
    // altogether.
    if (std::any_of(heights.cbegin(), heights.cend(), [](const std::optional<double>& h) { return h.has_value(); }))
        result.insert(QStringLiteral("heights"), encodeHeights(heights));
    else
        result.remove(u"heights");
    return result;
}

} // namespace TableMetrics

} // namespace wexly
