// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/ToolSchema.h"

namespace wexly::ToolSchema {

namespace {

// Builds JSON Schema fragments as JSON values, so the result of one builder can serve as the items
// of an array or as a named property of an object. Optional keywords are written only when their
// argument has content: an empty description, enumeration or required list leaves its key out.
// String lists keep their given order.
JSONArray texts(const QStringList& list)
{
    JSONArray out;
    out.reserve(list.size());
    for (const QString& text : list)
        out.append(JSONValue(text));
    return out;
}

} // namespace

JSONValue property(const QString& type, const QString& description, const QStringList& enumeration)
{
    JSONObject out{{QStringLiteral("type"), JSONValue(type)}};
    if (!description.isEmpty())
        out.insert(QStringLiteral("description"), JSONValue(description));
    if (!enumeration.isEmpty())
        out.insert(QStringLiteral("enum"), JSONValue(texts(enumeration)));
    return JSONValue(out);
}

JSONValue array(const JSONValue& items, const QString& description)
{
    JSONObject out{{QStringLiteral("type"), JSONValue("array")}, {QStringLiteral("items"), items}};
    if (!description.isEmpty())
        out.insert(QStringLiteral("description"), JSONValue(description));
    return JSONValue(out);
}

JSONValue object(const QList<Property>& properties, const QStringList& required, bool open)
{
    JSONObject out{{QStringLiteral("type"), JSONValue("object")},
                   {QStringLiteral("properties"), JSONValue(JSONObject::fromMembers(properties))}};
    if (!required.isEmpty())
        out.insert(QStringLiteral("required"), JSONValue(texts(required)));
    // The keyword is written only to close the object, since JSON Schema accepts undeclared
    // members when it is absent.
    if (!open)
        out.insert(QStringLiteral("additionalProperties"), JSONValue(false));
    return JSONValue(out);
}

} // namespace wexly::ToolSchema
