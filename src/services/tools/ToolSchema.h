// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small builders of the tools' input schemas: the JSON Schema subset the catalogue uses.

#include "domain/json/JSONValue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

namespace wexly::ToolSchema {

using Property = std::pair<QString, JSONValue>;

// {"type": type} with a description and an enumeration when given.
JSONValue property(const QString& type, const QString& description = {}, const QStringList& enumeration = {});
// {"type": "array", "items": items} with a description when given.
JSONValue array(const JSONValue& items, const QString& description = {});
// {"type": "object", "properties": …}, "required" when any, "additionalProperties": false
// unless open.
JSONValue object(const QList<Property>& properties, const QStringList& required = {}, bool open = false);

} // namespace wexly::ToolSchema
