// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a chart node's props point at: the table it reads and the columns it plots.

#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;
struct BoardNode;

// The "table" prop as an id; a text of at least 6 characters also names the first table
// whose upper-case id begins with it.
std::optional<QUuid> chartTable(const BoardNode& chart, const Board& board);
// The "values" prop (numbers, numeric texts, or "1,2" text) read against the table's props;
// the table's default value columns when nothing usable is stored.
QList<qint64> chartValues(const BoardNode& chart, const JSONObject& tableProps);

} // namespace wexly
