// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of a table's cells, kept as laid-out text per table: a table drawn again with
// the same props, widths, heights, skipped cell, deck style and appearance (moved, hovered,
// selected, typed into elsewhere) lays out no text. Cells are laid out when they first meet
// the drawn area, so a table of a million cells costs what its visible part costs. All
// tables share one budget of bytes; the least recently drawn give way first.

#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"
#include "domain/slides/DeckStyle.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

class QPainter;

namespace wexly {

class TableCellsLayer {
public:
    // What the texts depend on.
    struct Key {
        JSONObject props;
        QList<double> widths;
        QList<double> heights;
        std::optional<TableMetrics::Cell> skip; // the cell under the editor
        std::optional<DeckStyle> paper;
        bool dark = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    static constexpr qsizetype defaultBudget = 24 * 1024 * 1024;

    TableCellsLayer();
    ~TableCellsLayer();
    TableCellsLayer(const TableCellsLayer&) = delete;
    TableCellsLayer& operator=(const TableCellsLayer&) = delete;

    static TableCellsLayer& shared();

    // Draws the texts of the cells that meet `area`, both in the table's own coordinates
    // (origin at its top-left corner, where the painter's origin must be).
    void paint(QPainter& painter, const QUuid& table, const Key& key, const QRectF& area);

    // The rectangle of a cell: a merge's anchor spans its block, cut at the table's edge.
    static QRectF cellRect(qint64 row, qint64 column, const QList<double>& widths, const QList<double>& heights,
                           const QList<TableMetrics::Merge>& merges);

    qsizetype bytes() const { return m_bytes; }
    void setBudget(qsizetype bytes) { m_budget = bytes; }
    // Cell texts laid out since the layer was made.
    qint64 layouts() const { return m_layouts; }
    void clear();

private:
    struct Entry;
    void trim(const QUuid& keep);

    IdMap<std::shared_ptr<Entry>> m_tables;
    qsizetype m_bytes = 0;
    qsizetype m_budget = defaultBudget;
    qint64 m_layouts = 0;
    quint64 m_frame = 0;
};

} // namespace wexly
