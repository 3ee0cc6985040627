// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Delimited text (CSV, TSV, semicolon-separated) to the props of a new table node: decoding
// file bytes, choosing the delimiter, parsing quoted cells, and cutting to the table limits.
// Pure functions; safe on any thread.

#include "domain/json/JSONValue.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace wexly::CSVImport {

enum class Delimiter { comma, tab, semicolon };

// The delimiter's one-character text.
QString toString(Delimiter value);
bool fromString(QStringView text, Delimiter& out);

inline constexpr qsizetype maxColumns = 40;
// A header row and 300 data rows.
inline constexpr qsizetype maxRows = 301;

using Rows = QList<QStringList>;

struct Result {
    Rows rows; // rectangular: at most maxColumns cells, at most maxRows rows
    qint64 droppedRows = 0;
    qint64 droppedColumns = 0;
    friend bool operator==(const Result&, const Result&) = default;
};

// Whether a file with this name extension is read as a table ("csv", "tsv", any case).
bool isTableFile(QStringView fileExtension);

// The text of file bytes: UTF-8 (byte order mark dropped), else Shift JIS, else UTF-16;
// UTF-16 with a byte order mark, or recognisable by its zero bytes, is read as UTF-16 first.
// Nothing when no encoding reads the bytes.
std::optional<QString> decode(QByteArrayView bytes);

// Tab for a "tsv" extension; otherwise the most frequent of tab, comma and semicolon in the
// first line (ties in that order), comma when none occurs.
Delimiter delimiter(QStringView text, const std::optional<QString>& fileExtension = std::nullopt);

// Every row that has a non-empty cell, cells trimmed of spaces and tabs; rows may differ in
// length. Quotes follow the usual CSV rules, read leniently: malformed quoting never fails.
Rows rows(QStringView text, Delimiter delimiter);

// At least two rows, at least two cells in the first, and all rows equally long.
bool looksTabular(QStringView text, Delimiter delimiter);

// The rows padded to the widest and cut to the limits; nothing without a non-empty cell.
std::optional<Result> read(QStringView text, Delimiter delimiter);

// Table node props: "cells", "header" "row" and, when given, "source".
JSONObject tableProps(const Result& result, const std::optional<QString>& source = std::nullopt);

} // namespace wexly::CSVImport
