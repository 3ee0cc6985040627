// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the table editing tool reads the fields of one operation object. The readers never
// fail: they give nothing (or an empty row) and leave the wording of errors to the tool.

#include "domain/content/TextFace.h"
#include "domain/json/JSONValue.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace wexly::BoardTools {

// A number or a numeric text, truncated toward zero; nothing for any other value, for a
// number that is not finite or lies beyond the 64-bit range, or when `operation` is no object.
std::optional<qint64> tableInteger(const JSONValue& operation, QStringView key);

// The cells from (row, column) over rows × columns (each at least 1), when they all lie
// inside a table of the given size; the anchor is the top-left cell.
std::optional<TableMetrics::CellRange> tableRange(const JSONValue& operation, qint64 rows, qint64 columns);

// One element of "values": its strings, every other member an empty text; no array is an
// empty row.
QStringList tableRowTexts(const JSONValue& element);

// One element of "runs": its text and the face read from the same object; nothing without a
// string "text".
std::optional<TextRun> tableRun(const JSONValue& element);

} // namespace wexly::BoardTools
