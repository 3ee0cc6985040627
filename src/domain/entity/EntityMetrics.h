// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "entity/EntityColumn.h"

#include <QtCore/QList>

namespace wexly {

class JSONObject;
class JSONValue;

// Reading and writing an entity node's "columns" prop.
namespace EntityMetrics {

// The readable columns in order; nothing when "columns" is missing or no array.
QList<EntityColumn> columns(const JSONObject& props);
JSONValue encode(const QList<EntityColumn>& columns);
// "columns", whatever it held, rewritten as an array of column objects.
JSONObject normalized(const JSONObject& props);

} // namespace EntityMetrics

} // namespace wexly
