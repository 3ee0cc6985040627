// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/content/ContentTestSupport.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QStringList>

#include <string>

namespace wexly::test {

// Helpers return UTF-8 std::strings so that failures print readably.

// A grid written compactly: cells joined by ",", rows by "|".
inline std::string gridText(const TableMetrics::Rows& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(row.join(u','));
    return lines.join(u'|').toStdString();
}

inline std::string cellsOf(const JSONObject& props) { return gridText(TableMetrics::cells(props)); }

// Compact JSON with sorted keys.
inline std::string jsonText(const JSONObject& object) { return JSONValue(object).encodedString().toStdString(); }
inline std::string jsonText(const JSONValue& value) { return value.encodedString().toStdString(); }

// The props with one key's value given as JSON text.
inline JSONObject with(JSONObject props, const char* key, const char* json)
{
    props.insert(QString::fromUtf8(key), parseJSON(json));
    return props;
}

} // namespace wexly::test
