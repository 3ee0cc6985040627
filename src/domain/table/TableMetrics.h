// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table model over a table node's props: the cell grid, header and grid-line choices,
// the AI form and its normalisation, tab-separated text, merged blocks, fills and stored
// row heights. Every function is pure and never fails; readers are lenient.

#include "domain/json/JSONValue.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <algorithm>
#include <limits>
#include <optional>

namespace wexly {

namespace TableMetrics {

// a + b, held at the ends of the 64-bit range: positions come from agents and files.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
inline qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 diff = 0;
    if (!__builtin_sub_overflow(a, b, &diff))
        return diff;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Rows of cell texts.
using Rows = QList<QStringList>;

struct Cell {
    qint64 row = 0;
    qint64 column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A merged block: its top-left (anchor) cell and its extent.
struct Merge {
    qint64 row = 0;
    qint64 column = 0;
    qint64 rows = 1;
    qint64 columns = 1;

    qint64 rowEnd() const { return saturatingAdd(row, rows); }
    qint64 columnEnd() const { return saturatingAdd(column, columns); }
    bool contains(qint64 r, qint64 c) const { return r >= row && r < rowEnd() && c >= column && c < columnEnd(); }
    // Whether the two blocks share a cell.
    bool intersects(const Merge& other) const
    {
        return row < other.rowEnd() && other.row < rowEnd() && column < other.columnEnd() &&
               other.column < columnEnd();
    }
    friend bool operator==(const Merge&, const Merge&) = default;
};

// A rectangle of cells between two corners; either corner may be the top-left one.
struct CellRange {
    Cell anchor;
    Cell focus;

    CellRange() = default;
    CellRange(Cell a, Cell f) : anchor(a), focus(f) {}
    explicit CellRange(Cell one) : anchor(one), focus(one) {}

    qint64 top() const { return std::min(anchor.row, focus.row); }
    qint64 bottom() const { return std::max(anchor.row, focus.row); }
    qint64 left() const { return std::min(anchor.column, focus.column); }
    qint64 right() const { return std::max(anchor.column, focus.column); }
    qint64 rows() const { return saturatingAdd(saturatingSub(bottom(), top()), 1); }
    qint64 columns() const { return saturatingAdd(saturatingSub(right(), left()), 1); }
    Merge merge() const { return {top(), left(), rows(), columns()}; }
    bool isSingle() const { return rows() == 1 && columns() == 1; }

    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// Which cells are headings (prop "header").
enum class Header { row, column, both, none };
// Which grid lines are drawn (prop "grid").
enum class Grid { all, rows, none };

QString toString(Header value);
bool fromString(QStringView text, Header& out);
QString label(Header value); // "上の行が見出し" ...
QString toString(Grid value);
bool fromString(QStringView text, Grid& out);
QString label(Grid value);

// The cell texts: rectangular, at least one row and one column. Non-string cells read as
// empty texts, short rows are padded.
Rows cells(const JSONObject& props);
// The number of columns `cells` gives, without reading the cells.
qsizetype columnCount(const JSONObject& props);
// The cells as tab-separated text, rows joined by line feeds (no quoting).
QString text(const JSONObject& props);
// Rows of strings as stored under "cells" (also "fills"); ragged rows are kept.
JSONValue encode(const Rows& rows);

Header header(const JSONObject& props); // `row` unless a known word is stored
Grid grid(const JSONObject& props);     // `all` unless a known word is stored
bool isHeader(qint64 row, qint64 column, const JSONObject& props);
// Semibold for heading cells and for every cell of a table with "emphasis" "strong".
QFont::Weight weight(qint64 row, qint64 column, const JSONObject& props);

// The stored form: the AI form ("columns" with "rows", or "rows" alone) becomes "cells";
// props without any cells get an empty 3 x 3 grid. Other keys pass through.
JSONObject normalized(const JSONObject& props);
// A table from tab-separated text; nothing for a single line or lines without tabs.
std::optional<JSONObject> parse(const QString& tsv);

// The valid merged blocks in stored order: inside the table, at least two cells, and
// not overlapping an earlier block.
QList<Merge> merges(const JSONObject& props);
JSONValue encode(const QList<Merge>& merges);
// The first block containing the cell.
std::optional<Merge> merge(qint64 row, qint64 column, const JSONObject& props);
// Covered by a block without being its anchor.
bool isHidden(qint64 row, qint64 column, const QList<Merge>& merges);

// One fill colour text per cell, shaped like the cells; an empty text for none.
Rows fills(const JSONObject& props);
// The fill of one cell; nothing outside the table or without a fill.
std::optional<QString> fill(qint64 row, qint64 column, const JSONObject& props);

// One optional stored height per row of the cells.
QList<std::optional<double>> storedHeights(const JSONObject& props);

inline size_t qHash(const Cell& cell, size_t seed = 0) noexcept { return qHashMulti(seed, cell.row, cell.column); }
inline size_t qHash(const Merge& merge, size_t seed = 0) noexcept
{
    return qHashMulti(seed, merge.row, merge.column, merge.rows, merge.columns);
}
inline size_t qHash(const CellRange& range, size_t seed = 0) noexcept
{
    return qHashMulti(seed, range.anchor.row, range.anchor.column, range.focus.row, range.focus.column);
}

} // namespace TableMetrics

template <typename E>
QList<E> allCases();
template <>
QList<TableMetrics::Header> allCases<TableMetrics::Header>();
template <>
QList<TableMetrics::Grid> allCases<TableMetrics::Grid>();

} // namespace wexly
