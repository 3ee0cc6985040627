// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableReadable.h"

#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"

#include <cmath>

namespace wexly {

namespace TableMetrics {

namespace {

// Builds the object agents read, mostly from what cells, merges, fills and the other readers
// return instead of from the raw props. Header, body rows and column widths are written each time,
// while the remaining parts appear only if the table has them. The small helpers turn texts,
// positions and lists into JSON, and readable puts the pieces together in one pass over each grid.
JSONValue texts(const QStringList& row)
{
    JSONArray array;
    array.reserve(row.size());
    for (const QString& text : row)
        array.append(JSONValue(text));
    return JSONValue(std::move(array));
}

// Positions count from 0 in the whole grid, heading row included: when the headings are split off
// as columns, row 1 here is the first entry of rows.
JSONObject at(qsizetype row, qsizetype column, JSONObject object = {})
{
    object.insert(QStringLiteral("row"), JSONValue(qint64(row)));
    object.insert(QStringLiteral("column"), JSONValue(qint64(column)));
    return object;
}

void insertIfAny(JSONObject& result, const QString& key, JSONArray list)
{
    if (!list.isEmpty())
        result.insert(key, JSONValue(std::move(list)));
}

} // namespace

JSONObject readable(const JSONObject& props)
{
    const Rows grid = cells(props);
    const Header heading = header(props);
    JSONObject result{{QStringLiteral("header"), JSONValue(toString(heading))}};

    // Only a heading row is taken out, and the loop below then starts at 1 so that it isn't listed
    // twice. A heading column stays inside the rows.
    const bool columns = heading == Header::row || heading == Header::both;
    if (columns)
        result.insert(QStringLiteral("columns"), texts(grid.first()));
    JSONArray rows;
    for (qsizetype r = columns ? 1 : 0; r < grid.size(); ++r)
        rows.append(texts(grid[r]));
    // Written even when empty, as for a table that is a heading row alone.
    result.insert(QStringLiteral("rows"), JSONValue(std::move(rows)));

    JSONArray fillList;
    const Rows fillGrid = fills(props);
    for (qsizetype r = 0; r < fillGrid.size(); ++r) {
        for (qsizetype c = 0; c < fillGrid[r].size(); ++c) {
            if (!fillGrid[r][c].isEmpty())
                fillList.append(JSONValue(at(r, c, {{QStringLiteral("color"), JSONValue(fillGrid[r][c])}})));
        }
    }
    insertIfAny(result, QStringLiteral("fills"), std::move(fillList));

    if (const QList<Merge> blocks = merges(props); !blocks.isEmpty())
        result.insert(QStringLiteral("merges"), encode(blocks));

    JSONArray widthList;
    for (double w : columnWidths(props))
        widthList.append(JSONValue(std::round(w)));
    result.insert(QStringLiteral("widths"), JSONValue(std::move(widthList)));

    const QList<std::optional<double>> heights = storedHeights(props);
    // One stored height is enough to list all rows, with an empty value where none is stored, so
    // that index and row agree: 40 on the second of 3 rows gives empty, 40, empty. The heading row
    // counts here too.
    if (std::any_of(heights.cbegin(), heights.cend(), [](const std::optional<double>& h) { return h.has_value(); })) {
        JSONArray heightList;
        for (const std::optional<double>& h : heights)
            heightList.append(h ? JSONValue(*h) : JSONValue());
        result.insert(QStringLiteral("heights"), JSONValue(std::move(heightList)));
    }

    JSONArray styleList;
    const StyleGrid styles = cellStyles(props);
    for (qsizetype r = 0; r < styles.size(); ++r) {
        for (qsizetype c = 0; c < styles[r].size(); ++c) {
            if (!styles[r][c].isEmpty())
                styleList.append(JSONValue(at(r, c, styles[r][c].json())));
        }
    }
    insertIfAny(result, QStringLiteral("cellStyles"), std::move(styleList));

    JSONArray runList;
    const RunGrid runGrid = runs(props);
    for (qsizetype r = 0; r < runGrid.size(); ++r) {
        for (qsizetype c = 0; c < runGrid[r].size(); ++c) {
            // A cell without runs is left out; its plain text is already in columns or rows.
            if (!runGrid[r][c])
                continue;
            JSONArray objects;
            for (const TextRun& run : *runGrid[r][c])
                objects.append(JSONValue(run.json()));
            runList.append(JSONValue(at(r, c, {{QStringLiteral("runs"), JSONValue(std::move(objects))}})));
        }
    }
    insertIfAny(result, QStringLiteral("runs"), std::move(runList));

    if (const JSONValue* font = props.find(u"font"))
        result.insert(QStringLiteral("font"), *font);
    return result;
}

} // namespace TableMetrics

} // namespace wexly
