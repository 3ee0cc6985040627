// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small readers shared by the table sources; not part of the table interface.

#include "domain/json/JSONValue.h"
#include "domain/table/TableMemo.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::tablesupport {

// The prop under a key as a memo key element (absent stays absent).
inline std::optional<JSONValue> keyElement(const JSONObject& props, QStringView key)
{
    const JSONValue* value = props.find(key);
    return value ? std::optional<JSONValue>(*value) : std::nullopt;
}

// The elements of an array as texts; non-strings become empty texts.
QStringList textsOf(const JSONValue& row);
// An array of arrays as rows of texts; a non-array element becomes an empty row.
QList<QStringList> rowsOf(const JSONValue* value);

// A finite number truncated toward zero, or nothing outside the 64-bit range.
std::optional<qint64> truncatedInteger(double value);

// The largest number of rows or columns an edit may grow a table to, and of cells in all
// (also the most cells a stored grid is read with). Far larger than any table the interface
// makes (imports stop at 301 x 40), small enough that a write at a stray position or a
// ragged grid from a file cannot exhaust memory.
inline constexpr qint64 maxRows = 10000;
inline constexpr qint64 maxColumns = 1000;
inline constexpr qint64 maxCells = 1000000;
bool withinLimits(qint64 rows, qint64 columns);

} // namespace wexly::tablesupport
