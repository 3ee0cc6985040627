// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/TableLineLayout.h"

#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Computes where a table's row and column grips, its corner handle and the marks of a line being
// dragged lie on the screen. inputs() reads the board and scales the table to screen units;
// layout() turns that into grips and line starts without touching the board. For a drag, block()
// gives the lines that move together, landing() the gap they would go to, and ghost() and
// dropBar() the rectangles to show. Gaps are numbered by the lines as they stand before the move.
constexpr double laneOutside = 11;
// Distance from the visible edge at which a lane is held once the table's own edge has scrolled
// too far.
constexpr double laneInside = 10;
// Much wider than the 4 or 6 of the pill, so a thin grip is still easy to hit.
constexpr double hitThickness = 18;
constexpr double idleThickness = 4;
constexpr double activeThickness = 6;
constexpr double pillInset = 8;
// A row 30 high gets a pill of 22; one 16 high would get 8 and is given 12 instead.
constexpr double shortestPill = 12;
constexpr double cornerSide = 18;
constexpr double barThickness = 3;
constexpr double barOverhang = 12;

// Start of each line, without the end of the last: origin 10 with sizes 20 and 30 gives 10 and 30.
// dropBar() takes the far edge from the table's rectangle for that reason.
QList<double> prefix(double origin, const QList<double>& sizes)
{
    QList<double> out;
    out.reserve(sizes.size());
    double at = origin;
    for (const double size : sizes) {
        out.append(at);
        at += size;
    }
    return out;
}

// Sums from inclusive to exclusive, cut to the lines that exist.
double total(const QList<double>& sizes, qint64 from, qint64 to)
{
    double sum = 0;
    for (qint64 i = std::max<qint64>(from, 0); i < to && i < sizes.size(); ++i)
        sum += sizes[i];
    return sum;
}

TableLines::GripState stateOf(qint64 i, const std::optional<TableLines::Span>& selected, const std::optional<qint64>& hover)
{
    // Selection goes before hover, so a selected line keeps its look under the pointer.
    if (selected && selected->contains(i))
        return TableLines::GripState::selected;
    if (hover == i)
        return TableLines::GripState::hovered;
    return TableLines::GripState::idle;
}

} // namespace

TableLines::Layout TableLines::layout(const Inputs& in)
{
    Layout out;
    out.in = in;
    const Rect& r = in.rect;
    const Rect& visible = in.visible;
    out.tops = prefix(r.minY(), in.heights);
    out.lefts = prefix(r.minX(), in.widths);
    // With the visible area starting at 0, a table at x 100 has its row lane at 89; scrolled to x
    // -50 the lane would be at -61 and is held at 10, so the grips stay reachable.
    out.rowLane = std::max(r.minX() - laneOutside, visible.minX() + laneInside);
    out.columnLane = std::max(r.minY() - laneOutside, visible.minY() + laneInside);
    const qint64 rows = in.heights.size();
    const qint64 columns = in.widths.size();
    if (in.range && rows > 0 && columns > 0) {
        const TableMetrics::CellRange& range = *in.range;
        // Whole rows count as selected when the range spans the full width, whole columns when it
        // spans the full height. A range over the entire table sets both.
        if (range.left() == 0 && range.right() + 1 == columns)
            out.selectedRows = Span{range.top(), range.bottom()};
        if (range.top() == 0 && range.bottom() + 1 == rows)
            out.selectedColumns = Span{range.left(), range.right()};
    }
    for (qint64 i = 0; i < rows; ++i) {
        const double top = out.tops[i];
        const double h = in.heights[i];
        // Rows outside the visible area get no grip, nor do those that merely touch its edge. A
        // grip's index is therefore its own field and not its place in the list.
        if (!(visible.minY() < top + h && top < visible.maxY()))
            continue;
        Grip grip{true, i, stateOf(i, out.selectedRows, in.hoverRow), {}, {}};
        const double thick = grip.state == GripState::idle ? idleThickness : activeThickness;
        const double length = std::max(h - pillInset, shortestPill);
        const double mid = top + h / 2;
        grip.pill = Rect(out.rowLane - thick / 2, mid - length / 2, thick, length);
        // The hit area spans the exact row height even where the pill is longer than the row, so
        // neighbouring rows do not compete for the pointer.
        grip.hit = Rect(out.rowLane - hitThickness / 2, top, hitThickness, h);
        out.grips.append(grip);
    }
    for (qint64 j = 0; j < columns; ++j) {
        const double left = out.lefts[j];
        const double w = in.widths[j];
        if (!(visible.minX() < left + w && left < visible.maxX()))
            continue;
        Grip grip{false, j, stateOf(j, out.selectedColumns, in.hoverColumn), {}, {}};
        const double thick = grip.state == GripState::idle ? idleThickness : activeThickness;
        const double length = std::max(w - pillInset, shortestPill);
        const double mid = left + w / 2;
        grip.pill = Rect(mid - length / 2, out.columnLane - thick / 2, length, thick);
        grip.hit = Rect(left, out.columnLane - hitThickness / 2, w, hitThickness);
        out.grips.append(grip);
    }
    // Unlike the lanes, the corner is not held inside the visible area; it is dropped once its
    // centre passes the left or top edge.
    if (r.minX() - laneOutside >= visible.minX() && r.minY() - laneOutside >= visible.minY())
        out.corner = Rect(r.minX() - laneOutside - cornerSide / 2, r.minY() - laneOutside - cornerSide / 2, cornerSide,
                          cornerSide);
    return out;
}

std::optional<TableLines::Inputs> TableLines::inputs(BoardModel& board, const QUuid& id)
{
    const NodeState* state = board.state(id);
    if (!state || state->node().kind != NodeKind::table)
        return std::nullopt;
    const JSONObject& props = state->node().props;
    const Rect frame = state->displayFrame();
    const CanvasViewport& v = board.viewport();
    const double k = v.scale;
    Inputs in;
    in.rect = Rect(v.offset.width + frame.minX() * k, v.offset.height + frame.minY() * k, frame.width() * k,
                   frame.height() * k);
    in.visible = board.visibleScreenRect();
    // Widths and heights are measured in board units and scaled afterwards, so zooming does not
    // change how the table is divided. At scale 2 a column of 80 becomes 160.
    const QList<double> widths = TableMetrics::columnWidths(props, frame.width());
    const QList<double> heights = TableMetrics::rowHeights(props, widths);
    in.widths.reserve(widths.size());
    for (const double w : widths)
        in.widths.append(w * k);
    in.heights.reserve(heights.size());
    for (const double h : heights)
        in.heights.append(h * k);
    // A range exists just while a cell is being edited; without a wider selection it is that
    // single cell.
    if (const std::optional<TableMetrics::Cell> cell = state->editingCell())
        in.range = state->cellRange().value_or(TableMetrics::CellRange(*cell));
    if (const CanvasInteraction* interaction = board.interaction()) {
        // The hover may belong to another table, hence the check of the id.
        if (const auto& hover = interaction->tableHover(); hover && hover->id == id) {
            in.hoverRow = hover->row;
            in.hoverColumn = hover->column;
        }
    }
    return in;
}

// Grabbing a line inside the selection moves the whole selection, grabbing one outside moves that
// line alone.
TableLines::Span TableLines::block(qint64 index, const std::optional<Span>& selected)
{
    if (selected && selected->contains(index))
        return *selected;
    return {index, index};
}

std::optional<qint64> TableLines::landing(const QList<double>& sizes, double origin, const Span& block, double offset)
{
    const qint64 n = sizes.size();
    if (block.lower < 0 || block.upper < block.lower || block.upper >= n)
        return std::nullopt;
    const double before = total(sizes, 0, block.lower);
    const double size = total(sizes, block.lower, block.upper + 1);
    const double centre = offset + (origin + before) + size * 0.5;
    qint64 land = n;
    double edge = origin;
    for (qint64 k = 0; k < n; ++k) {
        if (centre < edge + sizes[k] * 0.5) {
            land = k;
            break;
        }
        edge += sizes[k];
    }
    // The gaps from just before the block to just after it leave the order as it is. In the same
    // example an offset of 15 gives centre 25 and gap 1, which is no move.
    if (land >= block.lower && land <= block.upper + 1)
        return std::nullopt;
    return land;
}

std::optional<Rect> TableLines::ghost(const Layout& layout, bool rows, const Span& block, double offset)
{
    const QList<double>& sizes = rows ? layout.in.heights : layout.in.widths;
    const QList<double>& starts = rows ? layout.tops : layout.lefts;
    if (block.lower < 0 || block.upper < block.lower || block.upper >= sizes.size())
        return std::nullopt;
    const double length = total(sizes, block.lower, block.upper + 1);
    const Rect& r = layout.in.rect;
    // The offset acts along the direction of the move; across it the ghost covers the whole table.
    if (rows)
        return Rect(r.minX(), starts[block.lower] + offset, r.width(), length);
    return Rect(starts[block.lower] + offset, r.minY(), length, r.height());
}

Rect TableLines::dropBar(const Layout& layout, bool rows, qint64 target)
{
    const Rect& r = layout.in.rect;
    if (rows) {
        // A target equal to the line count means after the last line and has no start of its own,
        // so the table's far edge is used. The bar is centred on the boundary and reaches 6 beyond
        // the table on both sides.
        const double y = target >= 0 && target < layout.tops.size() ? layout.tops[target] : r.maxY();
        return Rect(r.midX() - (r.width() + barOverhang) / 2, y - barThickness / 2, r.width() + barOverhang, barThickness);
    }
    const double x = target >= 0 && target < layout.lefts.size() ? layout.lefts[target] : r.maxX();
    return Rect(x - barThickness / 2, r.midY() - (r.height() + barOverhang) / 2, barThickness, r.height() + barOverhang);
}

} // namespace wexly
