// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableSupport.h"

#include <cmath>

namespace wexly::tablesupport {

// Reads stored JSON into rows of texts without ever failing, rowsOf passing each row to textsOf,
// and guards number conversion and table size.
QStringList textsOf(const JSONValue& row)
{
    QStringList texts;
    if (!row.isArray())
        return texts;
    const JSONArray& elements = row.array();
    texts.reserve(elements.size());
    // Every element adds a text, so columns stay in place: ["a", 1, "b"] gives "a", "", "b".
    for (const JSONValue& element : elements)
        texts.append(element.isString() ? element.string() : QString());
    return texts;
}

QList<QStringList> rowsOf(const JSONValue* value)
{
    QList<QStringList> rows;
    if (!value || !value->isArray())
        return rows;
    rows.reserve(value->array().size());
    for (const JSONValue& row : value->array())
        rows.append(textsOf(row));
    return rows;
}

std::optional<qint64> truncatedInteger(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    // 2^63 is exactly representable; every double below it and at or above -2^63 converts.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}

bool withinLimits(qint64 rows, qint64 columns)
{
    // The product comes last, when both factors are known to be within their limits, so it cannot
    // overflow. 2000 × 1000 passes the single limits but exceeds the cell limit.
    return rows >= 1 && columns >= 1 && rows <= maxRows && columns <= maxColumns && rows * columns <= maxCells;
}

} // namespace wexly::tablesupport
