// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cell styles ("cellStyles") and rich cell runs ("runs") of a table: both read into grids
// shaped like the cells, the per-cell questions of views and sizing, and the edits that
// set runs, style a rectangle and clear it. The plain text in "cells" is always the truth:
// runs that no longer spell it are ignored.

#include "domain/content/TextFace.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

namespace wexly {

namespace TableMetrics {

struct CellStyle {
    TextFace face;                 // laid over the table's base face
    std::optional<QString> align;  // "left", "center", "right" when read
    std::optional<QString> valign; // "top", "middle", "bottom" when read

    // A cell value of "cellStyles"; anything but an object gives the default style.
    static CellStyle fromJSON(const JSONValue& json);
    // The face keys with "align" and "valign" when set.
    JSONObject json() const;
    bool isEmpty() const { return face.isEmpty() && !align && !valign; }

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

size_t qHash(const CellStyle& style, size_t seed = 0) noexcept;

using StyleGrid = QList<QList<CellStyle>>;
// Per cell: no runs (plain text) or a non-empty list of runs.
using RunGrid = QList<QList<std::optional<QList<TextRun>>>>;

// Both grids have exactly the shape of the cells.
StyleGrid cellStyles(const JSONObject& props);
CellStyle cellStyle(qint64 row, qint64 column, const JSONObject& props); // default outside
RunGrid runs(const JSONObject& props);
std::optional<QList<TextRun>> cellRuns(qint64 row, qint64 column, const JSONObject& props);
// No style face and no runs; alignment does not make a cell rich.
bool isPlain(qint64 row, qint64 column, const JSONObject& props);

// The base face of a cell from the table-wide props: size, bold and font always set.
TextFace tableFace(qint64 row, qint64 column, const JSONObject& props);
// The display pieces of a cell: its runs (or its plain text) over the cell face over the
// base face. Only for cells inside the grid.
QList<TextRun> segments(qint64 row, qint64 column, const JSONObject& props);

// Cell text with a font per piece, as rich cells are measured.
struct AttributedText {
    struct Piece {
        QString text;
        QFont font;
    };
    QList<Piece> pieces;
    QString text() const;
};
AttributedText measuring(qint64 row, qint64 column, const JSONObject& props);
// The width of the cell's widest line on one line, whole points.
double textWidth(qint64 row, qint64 column, const JSONObject& props);
// The height of the cell text in a column of the given width, whole points.
double textHeight(qint64 row, qint64 column, const JSONObject& props, double width);

// Nothing when every style is the default (the key is then left out).
std::optional<JSONValue> encode(const StyleGrid& styles);
// Nothing when no cell has runs.
std::optional<JSONValue> encode(const RunGrid& runs);

// The cell gets the joined run texts as its plain text and the normalised runs, or
// becomes plain when no run has a face. Unchanged outside the cells.
JSONObject settingRuns(const JSONObject& props, qint64 row, qint64 column, const QList<TextRun>& runs);
// Lays the face over the cells of the range, unsets the named face keys, sets the given
// alignments; run faces inside lose what the face sets, so the cell value shows through.
JSONObject styling(const JSONObject& props, const CellRange& range, const TextFace& face, const QSet<QString>& unset,
                   const std::optional<QString>& align, const std::optional<QString>& valign);
// The cells of the range get the default style and become plain; texts stay.
JSONObject clearingStyles(const JSONObject& props, const CellRange& range);

} // namespace TableMetrics

} // namespace wexly
