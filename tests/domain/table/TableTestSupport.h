// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/content/ContentTestSupport.h"
#include "table/TableMetrics.h"

#include <QtCore/QStringList>

namespace wexly::test {

// A grid written compactly: cells joined by ",", rows by "|".
inline QString gridText(const TableMetrics::Rows& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(row.join(u','));
    return lines.join(u'|');
}

inline QString cellsOf(const JSONObject& props) { return gridText(TableMetrics::cells(props)); }

// Compact JSON with sorted keys.
inline QString jsonText(const JSONObject& object) { return JSONValue(object).encodedString(); }
inline QString jsonText(const JSONValue& value) { return value.encodedString(); }

// The props with one key's value given as JSON text.
inline JSONObject with(JSONObject props, const char* key, const char* json)
{
    props.insert(QString::fromUtf8(key), parseJSON(json));
    return props;
}

} // namespace wexly::test
