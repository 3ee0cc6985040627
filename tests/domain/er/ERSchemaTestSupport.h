// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain-text dump of parsed tables, one line per table, column and reference, so that a
// whole result compares in one go and a difference reads at a glance.

#include "domain/er/ERSchema.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::test {

inline QString dumpColumn(const EntityColumn& column)
{
    const QString key = !column.key ? QStringLiteral("-") : toString(*column.key);
    return QStringLiteral("  %1 | %2 | %3 | %4")
        .arg(column.name, column.type, key, column.nullable ? QStringLiteral("null") : QStringLiteral("not null"));
}

inline QString dumpReference(const ERSchema::ForeignKey& key)
{
    QString line = QStringLiteral("ref %1.%2 -> %3").arg(key.table, key.column, key.refTable);
    if (key.refColumn)
        line += u'.' + *key.refColumn;
    return line + (key.nullable ? QStringLiteral(" null") : QStringLiteral(" not null"));
}

inline QString dump(const std::optional<ERSchema::Parsed>& parsed)
{
    if (!parsed)
        return QStringLiteral("none\n");
    QStringList lines;
    for (const ERSchema::Table& table : parsed->tables) {
        lines.append(QStringLiteral("table ") + table.name);
        for (const EntityColumn& column : table.columns)
            lines.append(dumpColumn(column));
    }
    for (const ERSchema::ForeignKey& key : parsed->foreignKeys)
        lines.append(dumpReference(key));
    return lines.join(u'\n') + u'\n';
}

inline QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace wexly::test
