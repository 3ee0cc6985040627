// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Uuid.h"
#include "domain/database/BoardDatabase.h"

#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONValue;
struct DecodingError;

// The record of one applied batch of commands. In each map a missing key means the item
// was not touched, and a key without a value means the item did not exist (before) or no
// longer exists (after); undo and redo rely on the difference.
struct Activity {
    QUuid id = newUuid();
    Author author;
    QString summary;
    Date date = Date::now();
    qint64 version = 0; // the board version the batch produced
    IdMap<std::optional<BoardNode>> nodesBefore;
    IdMap<std::optional<BoardNode>> nodesAfter;
    IdMap<std::optional<BoardEdge>> edgesBefore;
    IdMap<std::optional<BoardEdge>> edgesAfter;
    IdMap<std::optional<BoardDatabase>> databasesBefore;
    IdMap<std::optional<BoardDatabase>> databasesAfter;

    friend bool operator==(const Activity&, const Activity&) = default;
};

size_t qHash(const Activity& activity, size_t seed = 0) noexcept;

// The undo file's record; the container's date rule applies (seconds since 2001 there).
bool decode(JSONDecoder& d, const JSONValue& json, Activity& out);
JSONValue encode(const JSONEncoder& e, const Activity& activity);

// One record of the undo file: compact JSON, dates as seconds since 2001, written and read
// straight from and into the record. Nothing when a non-finite number makes it unwritable.
std::optional<QByteArray> activityRecordText(const Activity& activity);
Expected<Activity, DecodingError> readActivityRecord(QByteArrayView utf8);

// The same through a JSONValue tree: the reference the direct reader and writer are checked
// against.
std::optional<QByteArray> activityRecordTextThroughValueTree(const Activity& activity);
Expected<Activity, DecodingError> readActivityRecordThroughValueTree(QByteArrayView utf8);

} // namespace wexly
