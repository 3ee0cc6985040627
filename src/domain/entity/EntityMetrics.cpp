// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntityMetrics.h"

#include "json/JSONValue.h"

namespace wexly::EntityMetrics {

// Reads a node's "columns" prop into a list of columns and writes such a list back as JSON.
// Elements that cannot be read as a column are skipped, so normalized(), which reads and then
// encodes, drops them and turns line-form strings into objects.
QList<EntityColumn> columns(const JSONObject& props)
{
    QList<EntityColumn> result;
    const JSONValue* value = props.find(u"columns");
    if (!value || !value->isArray())
        return result;
    for (const JSONValue& element : value->array()) {
        if (auto column = EntityColumn::fromJSON(element))
            result.append(std::move(*column));
    }
    return result;
}

JSONValue encode(const QList<EntityColumn>& columns)
{
    JSONArray array;
    array.reserve(columns.size());
    for (const EntityColumn& column : columns)
        array.append(column.json());
    return JSONValue(std::move(array));
}

JSONObject normalized(const JSONObject& props)
{
    // A missing prop stays missing, whereas a present value that is no array ends up as an empty
    // array.
    if (!props.contains(u"columns"))
        return props;
    JSONObject result = props;
    result.insert(QStringLiteral("columns"), encode(columns(props)));
    return result;
}

} // namespace wexly::EntityMetrics
