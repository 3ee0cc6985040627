// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text exports of a board (Markdown, CSV, JSON) and what they share: the formats, the
// narrowing to a selection, the reading order and the short names of nodes.

#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;
struct BoardNode;
class JSONValue;

namespace BoardExport {

// Why the JSON export wrote nothing: the board holds a value the file form cannot hold
// (a number that is not finite).
struct EncodingError {
    QString message() const;

    friend bool operator==(const EncodingError&, const EncodingError&) = default;
};

enum class Format { png, pdf, markdown, csv, json };
inline constexpr Format allFormats[] = {Format::png, Format::pdf, Format::markdown, Format::csv, Format::json};

// PNG and PDF are drawn; the others are written as text.
bool isImage(Format format);

// The board with only the selected nodes and everything nested under them; edges with
// both ends kept. Databases and comment threads are kept whole. No selection, or an empty
// one, keeps the board as it is.
Board scope(const Board& board, const std::optional<IdSet>& selection);
// Stable, in reading order: "order" first, then rows top to bottom, then left to right.
QList<BoardNode> sorted(QList<BoardNode> nodes);
// The node's short one-line name; possibly empty.
QString name(const BoardNode& node, const Board& board);
// The kind of the node in one word: 付箋, フレーム.
QString kindWord(const BoardNode& node);
// The kind of the node in words, with its name when it has one: 付箋、Plan.
QString spokenName(const BoardNode& node, const Board& board);
// The texts of a list-like prop: an array's non-empty strings, or a string's non-blank lines.
QStringList lines(const std::optional<JSONValue>& value);
// The non-empty lines of a text, split at every line-break character.
QStringList splitLines(QStringView text);

// The board as one Markdown document, ending with one line feed.
QString markdown(const Board& board);
// Appends the lines of one node (and, for a plain frame, of its children) at a depth.
void write(const BoardNode& node, const Board& board, int depth, QStringList& lines);

// One row per written item, cells quoted where needed, rows ended by CR LF. The caller
// puts the byte-order mark in front.
QString csv(const Board& board);
// The board in its file form; the encoder's error when it cannot be written.
Expected<QByteArray, EncodingError> json(const Board& board);

} // namespace BoardExport

// The raw values "png", "pdf", "markdown", "csv", "json".
QString toString(BoardExport::Format format);
bool fromString(QStringView text, BoardExport::Format& out);

} // namespace wexly
