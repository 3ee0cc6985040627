// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/toolcommands/TableFields.h"

#include "domain/toolcommands/ToolCommands.h"

#include <algorithm>

namespace wexly::BoardTools {

// Reads single fields of a table operation, giving nothing or empty texts for values of the wrong
// type; tableRange builds on tableInteger to check a whole rectangle.
std::optional<qint64> tableInteger(const JSONValue& operation, QStringView key)
{
    if (!operation.isObject())
        return std::nullopt;
    return wholeNumber(operation.find(key));
}

std::optional<TableMetrics::CellRange> tableRange(const JSONValue& operation, qint64 rows, qint64 columns)
{
    const std::optional<qint64> row = tableInteger(operation, u"row");
    const std::optional<qint64> column = tableInteger(operation, u"column");
    if (!row || !column || *row < 0 || *column < 0)
        return std::nullopt;
    // Whole numbers read here stay far inside the 64-bit range, so the ends cannot overflow.
    const qint64 height = std::max<qint64>(tableInteger(operation, u"rows").value_or(1), 1);
    // A missing, unreadable, zero or negative size counts as 1.
    const qint64 width = std::max<qint64>(tableInteger(operation, u"columns").value_or(1), 1);
    // The ends are inclusive: row 2 with 3 rows ends at row 4 and needs a table of at least 5
    // rows.
    const qint64 lastRow = *row + height - 1;
    const qint64 lastColumn = *column + width - 1;
    // A range that sticks out is refused whole, not cut to fit.
    if (lastRow >= rows || lastColumn >= columns)
        return std::nullopt;
    return TableMetrics::CellRange({*row, *column}, {lastRow, lastColumn});
}

QStringList tableRowTexts(const JSONValue& element)
{
    QStringList out;
    if (!element.isArray())
        return out;
    out.reserve(element.array().size());
    // Wrong types still take a place, so later texts keep their column.
    for (const JSONValue& member : element.array())
        out.append(member.isString() ? member.string() : QString());
    return out;
}

std::optional<TextRun> tableRun(const JSONValue& element) { return TextRun::fromJSON(element); }

} // namespace wexly::BoardTools
