// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How large a table is and where its cells lie, in the table's own board points (origin at
// its top-left corner). Column widths are fitted to the text unless stored; row heights
// come from the text wrapped at the column widths; merged blocks span columns and rows.
// The measured lists are memoised under the whole props.

#include "domain/core/Geometry.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>

#include <atomic>

#include <optional>

namespace wexly {

namespace TableMetrics {

inline constexpr double minColumnWidth = 72;
inline constexpr double maxFittedColumnWidth = 260;

// The table's point size and the height of one line of its text.
double fontSize(const JSONObject& props);
double line(const JSONObject& props);
// The larger of "rowHeight" and a line plus 16.
double minRowHeight(const JSONObject& props);

// Lets go of every measure kept for the tables measured so far (whole-table sizes and widths,
// and rows): for a caller that measured many tables once, as the repairs of a large board's
// load do, and holds none of them in hand. Later asks measure again.
void releaseKeptMeasures();

// Stored widths when there is one per column, else widths fitted to the text.
QList<double> columnWidths(const JSONObject& props);
// The same, scaled to a frame width that differs from their sum by more than 0.5.
QList<double> columnWidths(const JSONObject& props, std::optional<double> fitting);
QList<double> widths(double scaledTo, const JSONObject& props);
// Column widths scaled to a frame width, as `widths` scales a table's own.
QList<double> scaledWidths(double scaledTo, QList<double> columnWidths);
// The width `size` gives a table with these column widths.
double measuredWidth(const QList<double>& columnWidths);
QList<double> rowHeights(const JSONObject& props, const QList<double>& widths);

Size size(const JSONObject& props);
// The row height that makes the rows fill a frame height.
double rowHeight(double fitting, const JSONObject& props);
// Props with even "widths" and a "rowHeight" for a new frame size.
JSONObject sized(Size size, const JSONObject& props);

// ---- large tables measured aside
// A table of more cells than this takes too long to measure anew while the person waits: an
// edit that would measure it lands with stand-in measures and the table is measured aside.
inline constexpr qint64 measuredAsideCells = 10000;

// The number of cells `cells` gives, read from the stored rows without copying them.
qint64 cellCount(const JSONObject& props);
// Whether the table's size is kept, so that asking for it measures nothing.
bool isMeasured(const JSONObject& props);

// While one lives on a thread, ContentSizes::tableSize answers nothing (the node keeps its
// frame) for a table of more than measuredAsideCells cells whose size is not kept, and lists
// its props instead. Scopes nest; the innermost lists.
class DeferredMeasures {
public:
    DeferredMeasures();
    ~DeferredMeasures();
    DeferredMeasures(const DeferredMeasures&) = delete;
    DeferredMeasures& operator=(const DeferredMeasures&) = delete;

    static DeferredMeasures* current();
    // Whether the props are left to be measured aside; lists them when so.
    bool defers(const JSONObject& props);
    const QList<JSONObject>& deferred() const { return m_deferred; }

private:
    DeferredMeasures* m_outer = nullptr;
    QList<JSONObject> m_deferred;
};

// Measures that stand in for a table's own until it is measured: widths and row heights.
struct StandIn {
    QList<double> widths;
    QList<double> heights;
};
// The stand-in for props measured aside: the measures kept for the props before the edit
// (or their stand-in) scaled to the new line height, else even widths and one line a row.
StandIn estimated(const JSONObject& props, const std::optional<JSONObject>& before);
// While put, columnWidths, rowHeights and size of exactly these props answer the stand-in on
// every thread but the one measuring the table. Each put is dropped once.
void putStandIn(const JSONObject& props, const StandIn& standIn);
void dropStandIn(const JSONObject& props);
// Measures the table as `size` does, stand-ins aside, keeping what it measures; nothing when
// `stop` was set before it finished (then nothing whole-table is kept).
std::optional<Size> measureAside(const JSONObject& props, const std::atomic<bool>& stop);

// A cell's rectangle (a merge anchored there spans its block); the zero rectangle outside.
Rect rect(qint64 row, qint64 column, const JSONObject& props, std::optional<double> width);
// The cell under a point, a merged block answering with its anchor.
std::optional<Cell> cell(Point at, const JSONObject& props, std::optional<double> width);

} // namespace TableMetrics

} // namespace wexly
