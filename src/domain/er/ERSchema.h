// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Entity tables read from SQL table definitions, and a layered placement of tables along
// their references. Both work on plain values and know nothing of boards.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/entity/EntityColumn.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <utility>

namespace wexly::ERSchema {

struct Table {
    QString name;
    QList<EntityColumn> columns;

    friend bool operator==(const Table&, const Table&) = default;
};

// One reference of a column to another table.
struct ForeignKey {
    QString table;
    QString column;
    QString refTable;
    std::optional<QString> refColumn;
    bool nullable = true; // the referencing column accepts null

    friend bool operator==(const ForeignKey&, const ForeignKey&) = default;
};

struct Parsed {
    QList<Table> tables;           // in statement order
    QList<ForeignKey> foreignKeys; // table by table, then in definition order

    friend bool operator==(const Parsed&, const Parsed&) = default;
};

// The table a REFERENCES clause names, and its first column when it names one.
struct Reference {
    QString table;
    std::optional<QString> column;

    friend bool operator==(const Reference&, const Reference&) = default;
};

// The CREATE TABLE statements of a text; nothing when there is none. Forgiving: what it
// does not understand is skipped, never reported.
std::optional<Parsed> parseSQL(QStringView text);

// Without quotes, brackets and spaces at both ends, and without a qualifying prefix.
QString unquote(QStringView text);
// Split at commas outside parentheses; every piece is kept, empty ones too. Quotes are
// not considered.
QStringList splitTopLevel(QStringView text);
// The unquoted names in the first parenthesised list after the keyword.
QStringList names(QStringView keyword, QStringView text);
// The REFERENCES clause of a definition; the keyword counts only as a whole word.
std::optional<Reference> reference(QStringView text);

// Where each table goes: referenced tables to the left of the tables that reference them.
// `references` are (from, to) pairs in which `from` references `to`.
IdMap<Point> layered(const IdMap<Size>& sizes, const QList<std::pair<QUuid, QUuid>>& references,
                            Point origin, double columnGap, double rowGap);

} // namespace wexly::ERSchema
