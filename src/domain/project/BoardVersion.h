// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONCoding.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;

// One entry of a board's version index.
struct BoardVersion {
    enum class Kind { auto_, beforeAgent, named, beforeRestore };

    QUuid id;
    Date date;
    Kind kind = Kind::auto_;
    std::optional<QString> name;
    QStringList authors;
    qint64 nodeCount = 0;
    qint64 edgeCount = 0;
    qint64 boardVersion = 0;

    // Named versions are never pruned.
    bool isKept() const { return kind == Kind::named; }
    friend bool operator==(const BoardVersion&, const BoardVersion&) = default;
};
size_t qHash(const BoardVersion& version, size_t seed = 0) noexcept;

QString toString(BoardVersion::Kind kind); // `auto_` is stored as "auto"
bool fromString(QStringView text, BoardVersion::Kind& out);

bool decode(JSONDecoder& d, const JSONValue& json, BoardVersion& out);
// The index file: a compact array, keys in field order, dates as whole-second UTC text.
std::optional<QByteArray> versionIndexText(const QList<BoardVersion>& versions);
// Any damage (also one unknown kind) fails the whole index.
Expected<QList<BoardVersion>, DecodingError> readVersionIndex(QByteArrayView utf8);

// The display names of those who changed nodes strictly after `since`, distinct, in node order.
QStringList boardAuthors(const Board& board, const Date& since);

} // namespace wexly
