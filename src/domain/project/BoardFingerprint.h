// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Activity.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONCoding.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct Board;

// Which board state an undo history belongs to.
struct BoardFingerprint {
    qint64 version = 0;
    qint64 nodes = 0;
    qint64 edges = 0;
    std::optional<QString> digest; // base64 SHA-256 of the canonical text

    BoardFingerprint() = default;
    explicit BoardFingerprint(const Board& board);
    friend bool operator==(const BoardFingerprint&, const BoardFingerprint&) = default;
};
size_t qHash(const BoardFingerprint& fingerprint, size_t seed = 0) noexcept;

// The text the digest covers: the board with the default viewport, compact, keys sorted,
// each date as the board file keeps it (whole seconds, so a reopened board hashes the
// same), every "/" escaped. Nothing when the board cannot be encoded.
std::optional<QByteArray> canonicalBoardText(const Board& board);
// The same text made from the board file's value tree: the reference the direct writer is
// checked against.
std::optional<QByteArray> canonicalBoardTextThroughValueTree(const Board& board);

// A board's saved undo and redo history.
struct UndoFile {
    int format = 1;
    BoardFingerprint fingerprint;
    QList<Activity> activities; // oldest first
    QList<Activity> redo;

    friend bool operator==(const UndoFile&, const UndoFile&) = default;
};
bool decode(JSONDecoder& d, const JSONValue& json, BoardFingerprint& out);
bool decode(JSONDecoder& d, const JSONValue& json, UndoFile& out);
// Compact, keys in field order, dates as seconds since 2001, "/" escaped.
std::optional<QByteArray> undoFileText(const UndoFile& file);
// Activities are decoded straight from the parse; a file that does not read that way is
// read through a value tree, which names what is wrong.
Expected<UndoFile, DecodingError> readUndoFile(QByteArrayView utf8);
Expected<UndoFile, DecodingError> readUndoFileThroughValueTree(QByteArrayView utf8);

// The history as it is written: the last 100 of each list, then halved from the oldest end
// (the redo list only once the history is empty) until the text fits in 8 MiB. The text
// is nothing when both lists end up empty or the record cannot be encoded.
struct TrimmedUndo {
    UndoFile file;
    std::optional<QByteArray> text;
};
TrimmedUndo trimmedUndoFile(UndoFile file, qsizetype limit = 8 * 1024 * 1024);

} // namespace wexly
