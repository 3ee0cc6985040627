// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the row and column grips of a selected table lie on screen, how each looks, and
// where a dragged block of lines would land. All positions are canvas view points. Grips
// are laid out only for lines in view, so a long table costs no more than its visible part.

#include "domain/core/Geometry.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

namespace TableLines {

enum class GripState { idle, hovered, selected };

// A closed range of line indices.
struct Span {
    qint64 lower = 0;
    qint64 upper = 0;
    bool contains(qint64 i) const { return i >= lower && i <= upper; }
    friend bool operator==(const Span&, const Span&) = default;
};

struct Grip {
    bool rows = true;
    qint64 index = 0;
    GripState state = GripState::idle;
    Rect pill;
    Rect hit;
};

// What the layout is made from.
struct Inputs {
    Rect rect;    // the table
    Rect visible; // the canvas area not under panels
    QList<double> heights; // on screen
    QList<double> widths;  // on screen
    // The table's range while it has a cursor (the cursor's cell when no range is stored).
    std::optional<TableMetrics::CellRange> range;
    std::optional<qint64> hoverRow;
    std::optional<qint64> hoverColumn;
};

struct Layout {
    Inputs in;
    QList<double> tops;  // one per row
    QList<double> lefts; // one per column
    double rowLane = 0;    // x of the row grips' centres
    double columnLane = 0; // y of the column grips' centres
    std::optional<Span> selectedRows;
    std::optional<Span> selectedColumns;
    QList<Grip> grips; // rows, then columns; only those in view
    std::optional<Rect> corner;

    qint64 rowCount() const { return in.heights.size(); }
    qint64 columnCount() const { return in.widths.size(); }
};

Layout layout(const Inputs& in);
// The inputs of the selected table now: nothing without a view state.
std::optional<Inputs> inputs(BoardModel& board, const QUuid& id);

// The lines a drag of the grip at `index` moves: the selected block it lies in, else itself.
Span block(qint64 index, const std::optional<Span>& selected);
// Where the block, moved by `offset` along its axis, would land: the index before which it
// is inserted (the line count for the end); none when it would stay in place or when the
// block names lines the table no longer has.
std::optional<qint64> landing(const QList<double>& sizes, double origin, const Span& block, double offset);
// The translucent copy of the moving lines; none when they are gone.
std::optional<Rect> ghost(const Layout& layout, bool rows, const Span& block, double offset);
// The bar marking where the lines would land.
Rect dropBar(const Layout& layout, bool rows, qint64 target);

} // namespace TableLines

} // namespace wexly
